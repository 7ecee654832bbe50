#!/usr/bin/env bash
# Measures the embedded web server side by side with its peers on the loopback interface, in
# alternating rounds (the project first in odd rounds, the peer first in even ones), and prints
# for each figure both medians and the median of the per-round ratios (project / peer):
#   keep-alive requests for a 4 KiB file, wrk -t2 -c32       vs nginx, one worker      goal >= 1.0
#   the same file through "/files"                           vs our own static path    goal >= 0.9
#   256 keep-alive clients at once, wrk -t2 -c256 (0 errors)  vs nginx, one worker      goal >= 1.0
#   upload of a 512 MiB multipart body                       vs dd with fsync          goal >= 0.95
# With each request figure it prints the server's CPU time per request (user + system, read
# from /proc), which a busy machine disturbs less than the rate. The machine's load is printed
# before and after: other work on the machine moves every figure.
#
#   bench/http_server_bench.sh [ROUNDS] [FIGURES]   (default 5 rounds; QV_BENCH_SECONDS per wrk run)
#
# FIGURES picks figures by a regular expression on their names, e.g. "upload" for the upload
# alone or "keep-alive|c256" for the two rates against nginx; all of them by default.
#
# QV_BENCH_ONLY, when FIGURES is not given, picks them the same way (for example
# QV_BENCH_ONLY='c32|files|c256' while working on the request path).
#
# Every server runs on 127.0.0.1 and is stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
only=${2:-${QV_BENCH_ONLY:-}}
seconds=${QV_BENCH_SECONDS:-5}

source bench/http_bench_common.sh

mkdir -p "$work/nginx"
# nginx's worker runs as an unprivileged user: it must be able to read the files.
chmod 755 "$work" "$work/www"
head -c 4096 /dev/urandom >"$work/www/small.bin"
chmod 644 "$work/www"/*

# nginx: one worker, sendfile, keep-alive, no logs.
nginx_port=$(free_port)
cat >"$work/nginx/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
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

start_server
for _ in $(seq 100); do
  curl -sf -o /dev/null "http://127.0.0.1:$nginx_port/small.bin" && break
  sleep 0.1
done
nginx_worker=$(pgrep -P "$(cat "$work/nginx/nginx.pid")" | head -1)

# CPU ticks (user + system) a process has used.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# One wrk run: "requests/s errors cpu-microseconds-per-request" for the server process $1.
requests() {
  local pid=$1 clients=$2 url=$3 before after out
  before=$(cpu_ticks "$pid")
  out=$(wrk -t2 -c"$clients" -d"${seconds}s" "$url")
  after=$(cpu_ticks "$pid")
  python3 - "$before" "$after" "$(getconf CLK_TCK)" <<PY
import re, sys
out = """$out"""
before, after, hz = map(float, sys.argv[1:])
rate = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
total = int(re.search(r"(\d+) requests in", out).group(1))
errors = sum(map(int, re.findall(r"(?:connect|read|write|timeout) (\d+)", out)))
m = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
errors += int(m.group(1)) if m else 0
print(rate, errors, (after - before) / hz * 1e6 / max(total, 1))
PY
}
upload() {
  local status speed
  read -r status speed < <(curl -s -o /dev/null -w '%{http_code} %{speed_upload}\n' \
    -F "newfile=@$work/upload.bin" "http://127.0.0.1:$port/files")
  # Only a stored upload counts: the web file manager answers it with a redirect.
  if [[ $status != 302 ]] || [[ -z $(find "$work/home/Library" -name 'upload*.bin' -size $((512 * 1024))k) ]]; then
    echo "upload failed (HTTP $status)" >&2
    exit 1
  fi
  find "$work/home/Library" -name 'upload*.bin' -delete
  echo "$speed 0 0"
}
dd_fsync() {
  local text
  text=$(dd if="$work/upload.bin" of="$work/dd.bin" bs=1M conv=fsync 2>&1 | awk '/copied/{print $(NF-1), $NF}')
  rm -f "$work/dd.bin"
  python3 -c "
v, unit = '$text'.split()
scale = {'B/s':1, 'kB/s':1e3, 'MB/s':1e6, 'GB/s':1e9, 'KiB/s':1024, 'MiB/s':1024**2, 'GiB/s':1024**3}[unit]
print(float(v.replace(',', '.')) * scale, 0, 0)"
}

ours_static() { requests "$serve_pid" 32 "http://127.0.0.1:$port/small.bin"; }
nginx_static() { requests "$nginx_worker" 32 "http://127.0.0.1:$nginx_port/small.bin"; }
ours_files() { requests "$serve_pid" 32 "http://127.0.0.1:$port/files/small.bin"; }
ours_many() { requests "$serve_pid" 256 "http://127.0.0.1:$port/small.bin"; }
nginx_many() { requests "$nginx_worker" 256 "http://127.0.0.1:$nginx_port/small.bin"; }

figures=(
  "keep-alive 4 KiB, wrk -t2 -c32|vs nginx one worker|1.0|ours_static|nginx_static"
  "the same file via /files|vs our static path|0.9|ours_files|ours_static"
  "wrk -t2 -c256 requests/s|vs nginx one worker|1.0|ours_many|nginx_many"
  "upload 512 MiB multipart|vs dd with fsync|0.95|upload|dd_fsync"
)

if [[ -n $only ]]; then
  chosen=()
  for figure in "${figures[@]}"; do
    [[ ${figure%%|*} =~ $only ]] && chosen+=("$figure")
  done
  ((${#chosen[@]})) || { echo "no figure matches '$only'" >&2; exit 2; }
  figures=("${chosen[@]}")
fi
if [[ ${figures[*]} == *upload* ]]; then
  head -c $((512 * 1024 * 1024)) /dev/urandom >"$work/upload.bin"
fi

echo "command: bench/http_server_bench.sh $rounds${only:+ '$only'} (QV_BENCH_SECONDS=$seconds), $(nproc) cores"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
results="$work/results"
: >"$results"
for round in $(seq "$rounds"); do
  for figure in "${figures[@]}"; do
    IFS='|' read -r name _ _ ours peer <<<"$figure"
    if ((round % 2)); then
      o=$($ours); p=$($peer)
    else
      p=$($peer); o=$($ours)
    fi
    echo "$name|$o|$p" >>"$results"
  done
  echo "round $round done, load $(cut -d' ' -f1 /proc/loadavg)" >&2
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$results" "${figures[@]}" <<'PY'
import statistics, sys
rows = [line.rstrip("\n").split("|") for line in open(sys.argv[1])]
missed = False
for figure in sys.argv[2:]:
    name, against, goal, *_ = figure.split("|")
    pairs = [(list(map(float, o.split())), list(map(float, p.split()))) for n, o, p in rows if n == name]
    ratios = [o[0] / p[0] for o, p in pairs if p[0] > 0]
    ratio = statistics.median(ratios)
    ours = statistics.median(o[0] for o, _ in pairs)
    peer = statistics.median(p[0] for _, p in pairs)
    unit = "B/s" if "upload" in name else "req/s"
    errors = f"  errors {sum(o[1] for o, _ in pairs):.0f} / {sum(p[1] for _, p in pairs):.0f}" if "c256" in name else ""
    cpu = ""
    if unit == "req/s":
        cpu = f"  CPU/request {statistics.median(o[2] for o, _ in pairs):.1f} / {statistics.median(p[2] for _, p in pairs):.1f} us"
    ok = ratio >= float(goal) and not (errors and sum(o[1] for o, _ in pairs))
    missed |= not ok
    print(f"{name:30} {against:22} {ours:14,.0f} / {peer:14,.0f} {unit}  ratio {ratio:5.2f} "
          f"(rounds {', '.join(f'{r:.2f}' for r in ratios)}) goal >= {goal} {'ok' if ok else 'MISSED'}{errors}{cpu}")
sys.exit(1 if missed else 0)
PY
