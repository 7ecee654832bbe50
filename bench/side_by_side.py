#!/usr/bin/env python3
"""Runs two commands alternately, pair after pair, and prints the medians of their measures and
the median of the per-pair ratios (ours / peer), with the machine's load before and after.

A measure is the wall time of the process ("wall"), its CPU time and its children's ("cpu"), or
a number the command prints as NAME=VALUE ("printed:NAME"). Each command is one shell-free
argument list given as a string (split like a shell would, no expansion).

  side_by_side.py --label TEXT --pairs N --ours 'CMD' --ours-measure M --peer 'CMD' --peer-measure M
                  [--goal-at-most X] [--warm-up] [--unit TEXT]
"""
import argparse
import os
import re
import resource
import shlex
import statistics
import subprocess
import sys
import time


def run(command, measure, as_user):
    argv = shlex.split(command)
    if as_user:
        argv = ["runuser", "-u", as_user, "--"] + argv
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=False)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        sys.exit(f"{command!r} failed with {done.returncode}")
    if measure == "wall":
        return wall * 1000.0
    if measure == "cpu":
        return (after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime) * 1000.0
    name = measure.split(":", 1)[1]
    found = re.findall(rf"\b{re.escape(name)}=([0-9.]+)", done.stdout)
    if not found:
        sys.exit(f"{command!r} printed no {name}=")
    return float(found[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--label", required=True)
    parser.add_argument("--pairs", type=int, default=9)
    parser.add_argument("--ours", required=True)
    parser.add_argument("--ours-measure", default="wall")
    parser.add_argument("--ours-user", default="")
    parser.add_argument("--peer", required=True)
    parser.add_argument("--peer-measure", default="wall")
    parser.add_argument("--peer-user", default="")
    parser.add_argument("--goal-at-most", type=float)
    parser.add_argument("--warm-up", action="store_true", help="one unmeasured run of each first")
    parser.add_argument("--unit", default="ms", help="what a printed measure counts (a wall or CPU time is ms)")
    args = parser.parse_args()

    if args.warm_up:
        run(args.ours, args.ours_measure, args.ours_user)
        run(args.peer, args.peer_measure, args.peer_user)
    load_before = os.getloadavg()[0]
    ours, peer, ratios = [], [], []
    for i in range(args.pairs):
        # Alternate which side goes first, so neither always meets the other's leftovers.
        sides = [(args.ours, args.ours_measure, args.ours_user, ours), (args.peer, args.peer_measure, args.peer_user, peer)]
        for command, measure, user, into in (sides if i % 2 == 0 else sides[::-1]):
            into.append(run(command, measure, user))
        ratios.append(ours[-1] / peer[-1])
    load_after = os.getloadavg()[0]
    ratio = statistics.median(ratios)
    goal = ""
    if args.goal_at_most is not None:
        goal = f" (goal <= {args.goal_at_most:g}: {'met' if ratio <= args.goal_at_most else 'NOT met'})"
    print(f"{args.label}: ours median {statistics.median(ours):.1f} {args.unit}, peer median {statistics.median(peer):.1f} {args.unit}, "
          f"median of {args.pairs} per-pair ratios {ratio:.2f}{goal}; "
          f"ratios {min(ratios):.2f}..{max(ratios):.2f}; load {load_before:.1f} -> {load_after:.1f} on {os.cpu_count()} cores")


if __name__ == "__main__":
    main()
