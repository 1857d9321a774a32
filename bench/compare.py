#!/usr/bin/env python3
"""Time per node of each way of printing, against both yardsticks.

Runs print_bench RUNS times. Each run interleaves many repetitions of every
benchmark in random order and keeps the fastest of each. For every value mix
the table gives the median of those fastest times over the runs, and the
median over the runs of each way's ratio to the to_chars yardstick of the
same run (and, for the printers, to the fmt::format_int one and to the walk
alone), since the machine's speed can change between runs more than the
ratios do. Progress goes to stderr: each run takes about a minute.
RING_SIMD names the path the printers take.

    [RING_SIMD=path] bench/compare.py [path/to/print_bench] [runs]
"""
import json
import statistics
import subprocess
import sys
import tempfile
import time

bench = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/print_bench"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
ways = ["toChars", "formatInt", "printRingForward", "printRingReverse",
        "plainLoop", "walkAlone", "writeAlone"]
heads = {"toChars": "`to_chars` loop", "formatInt": "`fmt::format_int` loop",
         "printRingForward": "`printRingForward`",
         "printRingReverse": "`printRingReverse`",
         "plainLoop": "plain `std::cout` loop", "walkAlone": "walk alone",
         "writeAlone": "write alone"}
mixes = {"widths": "every width from 1 to 10 digits equally, either sign",
         "uniform": "uniform over int",
         "digits": "the demo's values, 0 to 9 in turn"}
printers = ["printRingForward", "printRingReverse"]

fastest = {}  # (way, mix, nodes) -> [ns per node, one per run]
started = time.monotonic()
for run in range(1, runs + 1):
    print(f"compare.py: run {run} of {runs}", end="", file=sys.stderr,
          flush=True)
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run(
            [bench, "--benchmark_repetitions=15",
             "--benchmark_min_time=0.03",
             "--benchmark_enable_random_interleaving=true",
             "--benchmark_report_aggregates_only=true",
             "--benchmark_out_format=json", "--benchmark_out=" + out.name],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        report = json.load(open(out.name))
    for row in report["benchmarks"]:
        if row.get("aggregate_name") == "min":
            way, mix, _, nodes = row["run_name"].split("/")
            fastest.setdefault((way, mix, int(nodes)), []).append(
                row["per_node"] * 1e9)
    # This run's own ratios at the largest size, to show how far runs
    # differ from each other.
    top = max(nodes for _, _, nodes in fastest)
    own = []
    for mix in mixes:
        if ("toChars", mix, top) in fastest:
            base = fastest[("toChars", mix, top)][-1]
            forward = fastest[("printRingForward", mix, top)][-1]
            own.append(f"{mix} {forward / base:.2f}x")
    print(f", {time.monotonic() - started:.0f} s so far; printRingForward "
          f"at {top:,} nodes: " + ", ".join(own), file=sys.stderr, flush=True)

print(f"compare.py: {runs} runs in {time.monotonic() - started:.0f} s",
      file=sys.stderr, flush=True)


def ratio(way, over, mix, nodes):
    pairs = zip(fastest[(way, mix, nodes)], fastest[(over, mix, nodes)])
    return statistics.median(w / b for w, b in pairs)


present = [way for way in ways if any(k[0] == way for k in fastest)]
for mix, title in mixes.items():
    sizes = sorted({n for w, m, n in fastest if m == mix})
    if not sizes:
        continue
    print(f"\nValues: {title}. Median of {runs} runs; in brackets, the "
          "median ratio to the `to_chars` loop"
          + (" and, for the printers, to the `fmt::format_int` loop"
             if "formatInt" in present else "")
          + (" and to the walk alone." if "walkAlone" in present else "."))
    print("\n| Nodes | " + " | ".join(heads[w] for w in present) + " |")
    print("|---:|" + "---:|" * len(present))
    for nodes in sizes:
        cells = []
        for way in present:
            t = statistics.median(fastest[(way, mix, nodes)])
            if way == "toChars":
                cells.append(f"{t:.2f} ns")
                continue
            brackets = f"{ratio(way, 'toChars', mix, nodes):.2f}x"
            if way in printers and "formatInt" in present:
                brackets += f", {ratio(way, 'formatInt', mix, nodes):.2f}x"
            if way in printers and "walkAlone" in present:
                brackets += f", {ratio(way, 'walkAlone', mix, nodes):.2f}x"
            cells.append(f"{t:.2f} ns ({brackets})")
        print(f"| {nodes:,} | " + " | ".join(cells) + " |")
