# Shared by the web server benchmarks (sourced, not run): builds the stand-alone server in the
# Release bench tree, makes a work folder under /var/tmp that goes at exit with every process
# listed in `pids`, and starts the server over a fresh vault.
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_BENCH=ON -DQV_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench --target http_serve >/dev/null

work=$(mktemp -d /var/tmp/qv-http-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/www" "$work/home"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# Serves $work/www (which must hold small.bin) on 127.0.0.1; sets serve_pid and port.
start_server() {
  build/bench/bench/http_serve "$work/www" "$work/home" >"$work/serve.out" 2>/dev/null &
  serve_pid=$!
  pids+=($serve_pid)
  for _ in $(seq 100); do
    grep -q '^port ' "$work/serve.out" 2>/dev/null && break
    sleep 0.1
  done
  port=$(awk '/^port /{print $2}' "$work/serve.out")
}
