#!/usr/bin/env bash
# Puts the embedded web server under load on the loopback interface and reports how it holds:
# hundreds of fast keep-alive clients (wrk) while slow ones hold connections at the same time:
#   - clients that trickle a request header one byte at a time (dropped at the header deadline),
#   - clients that upload at 2 KiB/s, above the minimum body rate (served to the end),
#   - clients that upload at 200 B/s, below it (dropped when their rate window ends),
#   - clients that ask for a 64 MiB file and read nothing (held until the write time-out).
# Printed: the fast clients' rate, latency and errors beside a run without slow clients, what
# became of each kind of slow client, and the server's resident memory.
#
#   bench/http_load_bench.sh [FAST_CLIENTS] [SLOW_CLIENTS_PER_KIND]     (default 400 and 50)
#
# Every request goes to 127.0.0.1; every client stops by itself within its time bound.
set -euo pipefail
cd "$(dirname "$0")/.."
fast=${1:-400}
slow=${2:-50}
seconds=${QV_BENCH_SECONDS:-10}

source bench/http_bench_common.sh
head -c 4096 /dev/urandom >"$work/www/small.bin"
head -c $((64 * 1024 * 1024)) /dev/urandom >"$work/www/big.bin"
start_server
rss_mb() { awk '/^VmRSS/{printf "%.1f", $2 / 1024}' "/proc/$serve_pid/status"; }

fast_run() {
  wrk -t4 -c"$fast" -d"${seconds}s" --latency "http://127.0.0.1:$port/small.bin" | python3 -c '
import re, sys
out = sys.stdin.read()
rate = re.search(r"Requests/sec:\s+([\d.]+)", out).group(1)
p99 = re.search(r"99%\s+(\S+)", out).group(1)
errors = sum(map(int, re.findall(r"(?:connect|read|write|timeout) (\d+)", out)))
m = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
errors += int(m.group(1)) if m else 0
print(f"{float(rate):,.0f} req/s, p99 latency {p99}, errors {errors}")'
}

echo "command: bench/http_load_bench.sh $fast $slow (QV_BENCH_SECONDS=$seconds), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "resident memory at start: $(rss_mb) MB"
echo "$fast fast clients alone:                $(fast_run)"

# The slow clients, in one process of threads; each ends within its bound and reports a line.
python3 - "$port" "$slow" "$((seconds + 50))" >"$work/slow.out" <<'PY' &
import socket, sys, threading, time
port, per_kind, bound = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
start = time.monotonic()
results = {}
lock = threading.Lock()
def note(kind, outcome):
    with lock:
        results.setdefault(kind, {}).setdefault(outcome, 0)
        results[kind][outcome] += 1
def connect():
    s = socket.create_connection(("127.0.0.1", port), timeout=5)
    s.settimeout(1)
    return s
def closed(s):
    try:
        return s.recv(65536) == b""
    except socket.timeout:
        return False
    except OSError:
        return True
def header_trickler():
    s = connect()
    text = f"GET /small.bin HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nX-Slow: " + "a" * 4000
    for ch in text:
        if time.monotonic() - start > bound:
            return note("header trickled 1 byte/s", "still open at the bound")
        try:
            s.send(ch.encode())
        except OSError:
            return note("header trickled 1 byte/s", "dropped by the server")
        if closed(s):
            return note("header trickled 1 byte/s", "dropped by the server")
    note("header trickled 1 byte/s", "never dropped")
def uploader(kind, rate, size):
    s = connect()
    boundary = "B0undary"
    head = f"--{boundary}\r\nContent-Disposition: form-data; name=\"newfile\"; filename=\"slow.txt\"\r\n\r\n".encode()
    tail = f"\r\n--{boundary}--\r\n".encode()
    body_length = len(head) + size + len(tail)
    s.send((f"POST /files HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nContent-Type: multipart/form-data; boundary={boundary}\r\n"
            f"Content-Length: {body_length}\r\n\r\n").encode() + head)
    sent = 0
    while sent < size:
        if time.monotonic() - start > bound:
            return note(kind, "still sending at the bound")
        piece = min(rate // 10, size - sent)
        try:
            s.send(b"x" * piece)
        except OSError:
            return note(kind, "dropped by the server")
        sent += piece
        time.sleep(0.1)
    s.send(tail)
    s.settimeout(10)
    try:
        reply = s.recv(4096)
    except OSError:
        reply = b""
    note(kind, "answered " + reply.split(b" ")[1].decode() if reply.startswith(b"HTTP/1.1") else "no answer")
def stalled_reader():
    s = connect()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.send(f"GET /big.bin HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode())
    while time.monotonic() - start < bound:
        time.sleep(1)
        try:
            s.setblocking(False)
            data = s.recv(1, socket.MSG_PEEK)
            if data == b"":
                return note("download never read", "dropped by the server")
        except BlockingIOError:
            pass
        except OSError:
            return note("download never read", "dropped by the server")
    note("download never read", "still open at the bound")
threads = []
for _ in range(per_kind):
    threads.append(threading.Thread(target=header_trickler))
    threads.append(threading.Thread(target=uploader, args=("upload at 2 KiB/s", 2048, 40 * 1024)))
    threads.append(threading.Thread(target=uploader, args=("upload at 200 B/s", 200, 40 * 1024)))
    threads.append(threading.Thread(target=stalled_reader))
for t in threads:
    t.daemon = True
    t.start()
for t in threads:
    t.join(max(0.1, bound + 15 - (time.monotonic() - start)))
for kind, outcomes in sorted(results.items()):
    print(f"  {kind:28} " + ", ".join(f"{n} {what}" for what, n in sorted(outcomes.items())))
PY
slow_pid=$!
pids+=($slow_pid)
sleep 2
echo "$fast fast clients beside $((4 * slow)) slow: $(fast_run)"
echo "resident memory under load: $(rss_mb) MB"
wait "$slow_pid" || true
echo "slow clients ($slow of each kind):"
cat "$work/slow.out"
echo "$fast fast clients afterwards:           $(fast_run)"
echo "resident memory at the end: $(rss_mb) MB; load $(cut -d' ' -f1-3 /proc/loadavg)"
