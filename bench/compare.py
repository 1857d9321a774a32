#!/usr/bin/env python3
"""Time per node of each way of printing, against the yardstick.

Runs print_bench RUNS times. Each run interleaves many repetitions of every
benchmark in random order and keeps the fastest; the table gives the median
of those over the runs, and each way's ratio to the yardstick.

    bench/compare.py [path/to/print_bench] [runs]
"""
import json
import statistics
import subprocess
import sys
import tempfile

bench = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/print_bench"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
ways = ["yardstick", "printRingForward", "printRingReverse", "plainLoop"]

fastest = {}  # (way, nodes) -> [ns per node, one per run]
for _ in range(runs):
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

sizes = sorted({nodes for _, nodes in fastest})
print("| Nodes | " + " | ".join(f"`{w}`" for w in ways) + " |")
print("|---:|" + "---:|" * len(ways))
for nodes in sizes:
    base = statistics.median(fastest[("yardstick", nodes)])
    cells = []
    for way in ways:
        t = statistics.median(fastest[(way, nodes)])
        cells.append(f"{t:.2f} ns" if way == "yardstick"
                     else f"{t:.2f} ns ({t / base:.2f}x)")
    print(f"| {nodes:,} | " + " | ".join(cells) + " |")
