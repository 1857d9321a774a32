#!/usr/bin/env python3
"""Time per node of each way of printing, against the yardstick.

Runs print_bench RUNS times. Each run interleaves many repetitions of every
benchmark in random order and keeps the fastest of each. The table gives the
median of those fastest times over the runs, and the median over the runs of
each way's ratio to the yardstick of the same run, since the machine's speed
can change between runs more than the ratio does. Progress goes to stderr:
each run takes about 40 seconds.

    bench/compare.py [path/to/print_bench] [runs]
"""
import json
import statistics
import subprocess
import sys
import tempfile
import time

bench = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/print_bench"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
ways = ["yardstick", "printRingForward", "printRingReverse", "plainLoop"]

fastest = {}  # (way, nodes) -> [ns per node, one per run]
started = time.monotonic()
for run in range(1, runs + 1):
    print(f"compare.py: run {run} of {runs}", end="", file=sys.stderr,
          flush=True)
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run(
            [bench, "--benchmark_repetitions=30",
             "--benchmark_min_time=0.05",
             "--benchmark_enable_random_interleaving=true",
             "--benchmark_report_aggregates_only=true",
             "--benchmark_out_format=json", "--benchmark_out=" + out.name],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        report = json.load(open(out.name))
    for row in report["benchmarks"]:
        if row.get("aggregate_name") == "min":
            way, nodes = row["run_name"].split("/")
            fastest.setdefault((way, int(nodes)), []).append(
                row["per_node"] * 1e9)
    # This run's own ratios at the two largest sizes, to show how far runs
    # differ from each other.
    own = []
    for nodes in sorted({nodes for _, nodes in fastest})[-2:]:
        base = fastest[("yardstick", nodes)][-1]
        forward, reverse = (fastest[(way, nodes)][-1] / base
                            for way in ways[1:3])
        own.append(f"{nodes:,} nodes {forward:.2f}x/{reverse:.2f}x")
    print(f", {time.monotonic() - started:.0f} s so far: " + ", ".join(own)
          + " (forward/reverse)", file=sys.stderr, flush=True)

print(f"compare.py: {runs} runs in {time.monotonic() - started:.0f} s",
      file=sys.stderr, flush=True)

sizes = sorted({nodes for _, nodes in fastest})
heads = ["yardstick", "`printRingForward`", "`printRingReverse`",
         "plain `std::cout` loop"]
print("| Nodes | " + " | ".join(heads) + " |")
print("|---:|" + "---:|" * len(ways))
for nodes in sizes:
    base = fastest[("yardstick", nodes)]
    cells = []
    for way in ways:
        times = fastest[(way, nodes)]
        t = statistics.median(times)
        ratio = statistics.median(w / b for w, b in zip(times, base))
        cells.append(f"{t:.2f} ns" if way == "yardstick"
                     else f"{t:.2f} ns ({ratio:.2f}x)")
    print(f"| {nodes:,} | " + " | ".join(cells) + " |")
