#!/usr/bin/env bash
# Measures the embedded web server against nginx (one worker, sendfile on), the disk's own write
# speed (dd with fsync) and a node server streaming uploads with busboy, in one run side by side
# on the loopback interface, and prints each goal as a ratio:
#   download of a 256 MiB file over one connection        >= 0.8 x nginx
#   keep-alive requests for a 4 KiB file (wrk -t2 -c32 10s) >= 0.3 x nginx
#   the same file through the web file manager ("/files")  >= 0.5 x our own static path
#   256 keep-alive clients at once (wrk -t2 -c256 10s)      no socket errors
#   upload of a 512 MiB multipart body                     >= 0.6 x dd with fsync, >= 2 x busboy,
#                                                             resident memory growth < 50 MB
# Every server runs on 127.0.0.1 and is stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_BENCH=ON -DQV_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench --target http_serve >/dev/null
(cd bench && [ -d node_modules/busboy ] || npm ci --silent --no-audit --no-fund)

work=$(mktemp -d /var/tmp/qv-http-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/www" "$work/uploads" "$work/nginx" "$work/home"
# nginx's worker runs as an unprivileged user: it must be able to read the files.
chmod 755 "$work" "$work/www"
head -c $((256 * 1024 * 1024)) /dev/urandom >"$work/www/big.bin"
head -c 4096 /dev/urandom >"$work/www/small.bin"
chmod 644 "$work/www"/*
head -c $((512 * 1024 * 1024)) /dev/urandom >"$work/upload.bin"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# nginx: one worker, sendfile, keep-alive, no logs.
nginx_port=$(free_port)
cat >"$work/nginx/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 1000000;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server { listen 127.0.0.1:$nginx_port; root $work/www; }
}
CONF
nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" &
pids+=($!)

build/bench/bench/http_serve "$work/www" "$work/home" >"$work/serve.out" 2>/dev/null &
serve_pid=$!
pids+=($serve_pid)
busboy_port=$(free_port)
node bench/busboy_upload_server.js "$busboy_port" "$work/uploads" &
pids+=($!)

for _ in $(seq 100); do
  grep -q '^port ' "$work/serve.out" 2>/dev/null && curl -sf -o /dev/null "http://127.0.0.1:$nginx_port/small.bin" \
    && curl -s -o /dev/null "http://127.0.0.1:$busboy_port/" && break
  sleep 0.1
done
port=$(awk '/^port /{print $2}' "$work/serve.out")

# Best of three: the run is short and the first pass also warms the page cache.
download() {
  local best=0
  for _ in 1 2 3; do
    local speed
    speed=$(curl -s -o /dev/null -w '%{speed_download}' "$1")
    best=$(python3 -c "print(max($best, $speed))")
  done
  echo "$best"
}
requests() { wrk -t2 -c32 -d10s "$1" | awk '/Requests\/sec/{print $2}'; }
# Socket errors of many clients at once: connect, read, write and time-out errors summed.
socket_errors() {
  wrk -t2 -c256 -d10s "$1" | awk '/Socket errors/{gsub(",", ""); print $4 + $6 + $8 + $10; found=1} END{if (!found) print 0}'
}
upload() {
  local best=0
  for _ in 1 2; do
    local speed
    speed=$(curl -s -o /dev/null -w '%{speed_upload}' -F "newfile=@$work/upload.bin" "$1")
    best=$(python3 -c "print(max($best, $speed))")
    rm -f "$work"/uploads/* "$work"/home/Library/Quelvarin/Bench/upload*
  done
  echo "$best"
}
rss_kb() { awk '/^VmRSS/{print $2}' "/proc/$1/status"; }
hwm_kb() { awk '/^VmHWM/{print $2}' "/proc/$1/status"; }

ours_download=$(download "http://127.0.0.1:$port/big.bin")
nginx_download=$(download "http://127.0.0.1:$nginx_port/big.bin")
ours_requests=$(requests "http://127.0.0.1:$port/small.bin")
nginx_requests=$(requests "http://127.0.0.1:$nginx_port/small.bin")
files_requests=$(requests "http://127.0.0.1:$port/files/small.bin")
many_clients_errors=$(socket_errors "http://127.0.0.1:$port/small.bin")

rss_before=$(rss_kb "$serve_pid")
ours_upload=$(upload "http://127.0.0.1:$port/files")
hwm_after=$(hwm_kb "$serve_pid")
busboy_upload=$(upload "http://127.0.0.1:$busboy_port/files")
dd_speed=$(dd if="$work/upload.bin" of="$work/dd.bin" bs=1M conv=fsync 2>&1 | awk '/copied/{print $(NF-1), $NF}')
rm -f "$work/dd.bin"
dd_bytes=$(python3 -c "
v, unit = '$dd_speed'.split()
scale = {'B/s':1, 'kB/s':1e3, 'MB/s':1e6, 'GB/s':1e9, 'KiB/s':1024, 'MiB/s':1024**2, 'GiB/s':1024**3}[unit]
print(float(v.replace(',', '.')) * scale)")

python3 - "$ours_download" "$nginx_download" "$ours_requests" "$nginx_requests" "$ours_upload" "$busboy_upload" \
  "$dd_bytes" "$rss_before" "$hwm_after" "$files_requests" "$many_clients_errors" <<'PY'
import sys
od, nd, orq, nrq, ou, bu, dd, rss, hwm, frq, errors = map(float, sys.argv[1:])
gb = lambda v: f"{v / 1e9:.2f} GB/s"
rows = [
    ("download 256 MiB, one connection", gb(od), f"nginx {gb(nd)}", od / nd, 0.8),
    ("keep-alive 4 KiB, wrk -t2 -c32", f"{orq:,.0f} req/s", f"nginx {nrq:,.0f} req/s", orq / nrq, 0.3),
    ("keep-alive 4 KiB via /files", f"{frq:,.0f} req/s", f"static {orq:,.0f} req/s", frq / orq, 0.5),
    ("upload 512 MiB vs disk (dd, fsync)", gb(ou), f"dd {gb(dd)}", ou / dd, 0.6),
    ("upload 512 MiB vs busboy", gb(ou), f"busboy {gb(bu)}", ou / bu, 2.0),
]
failed = False
for name, ours, theirs, ratio, goal in rows:
    ok = ratio >= goal
    failed |= not ok
    print(f"{name:38} {ours:>16}  {theirs:>24}  ratio {ratio:5.2f} (goal {goal}) {'ok' if ok else 'MISSED'}")
growth = (hwm - rss) / 1024
print(f"{'upload resident memory growth':38} {growth:13.1f} MB  (goal < 50 MB) {'ok' if growth < 50 else 'MISSED'}")
print(f"{'socket errors, wrk -t2 -c256 10s':38} {errors:16,.0f}  (goal 0) {'ok' if errors == 0 else 'MISSED'}")
sys.exit(1 if failed or growth >= 50 or errors > 0 else 0)
PY
