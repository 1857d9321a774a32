#!/usr/bin/python3
"""How the cost per node grows with the ring, drawn as an SVG.

Measures ns per node of both printers, both yardsticks and the walk alone,
for rings of 10 to 10^7 nodes whose values have every width from 1 to 10
digits, twice: with the nodes allocated in ring order, and shuffled in
memory, where every step of the walk is a cache miss once the ring
outgrows the caches. Each figure is the fastest of several repetitions in
one process per ring; each process builds only its own ring. Progress goes
to stderr; the whole takes about four minutes. Needs Debian's
python3-matplotlib, which serves /usr/bin/python3 whatever python3 comes
first on the PATH.

    bench/growth.py [path/to/print_bench] [out.svg]
"""
import json
import subprocess
import sys
import tempfile
import time

import matplotlib

matplotlib.use("svg")
import matplotlib.pyplot as plt  # noqa: E402

bench = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/print_bench"
svg = sys.argv[2] if len(sys.argv) > 2 else "docs/growth.svg"
sizes = [10 ** k for k in range(1, 8)]
layouts = {"order": "nodes allocated in ring order",
           "shuffled": "nodes shuffled in memory"}
ways = {"printRingForward": "printRingForward",
        "printRingReverse": "printRingReverse",
        "toChars": "to_chars loop", "formatInt": "fmt::format_int loop",
        "walkAlone": "walk alone"}
pattern = "^(" + "|".join(ways) + ")/"

figures = {}  # (layout, way) -> {nodes: ns per node}
started = time.monotonic()
steps = len(layouts) * len(sizes)
step = 0
for layout in layouts:
    for nodes in sizes:
        step += 1
        print(f"growth.py: {layout}, {nodes:,} nodes ({step} of {steps})",
              end="", file=sys.stderr, flush=True)
        # Fewer repetitions where one walk takes long.
        repetitions = 15 if nodes <= 10 ** 5 else 5
        with tempfile.NamedTemporaryFile(suffix=".json") as out:
            subprocess.run(
                [bench, f"--sizes={nodes}", "--mixes=widths",
                 f"--layouts={layout}", f"--benchmark_filter={pattern}",
                 f"--benchmark_repetitions={repetitions}",
                 "--benchmark_min_time=0.02",
                 "--benchmark_enable_random_interleaving=true",
                 "--benchmark_report_aggregates_only=true",
                 "--benchmark_out_format=json",
                 "--benchmark_out=" + out.name],
                check=True, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
            report = json.load(open(out.name))
        for row in report["benchmarks"]:
            if row.get("aggregate_name") == "min":
                way = row["run_name"].split("/")[0]
                figures.setdefault((layout, way), {})[nodes] = (
                    row["per_node"] * 1e9)
        print(f", {time.monotonic() - started:.0f} s so far", file=sys.stderr,
              flush=True)

present = [w for w in ways if any(k[1] == w for k in figures)]
print("| Layout | Nodes | " + " | ".join(ways[w] for w in present) + " |")
print("|---|---:|" + "---:|" * len(present))
for layout in layouts:
    for nodes in sizes:
        cells = [f"{figures[(layout, w)][nodes]:.2f}" for w in present]
        print(f"| {layout} | {nodes:,} | " + " | ".join(cells) + " |")

plt.rcParams["svg.hashsalt"] = "ring"
fig, axes = plt.subplots(1, 2, figsize=(11, 4.5), sharey=True)
# Both printers cost nearly the same: a line style and marker of each way's
# own keep one from hiding the other.
styles = [("-", "o"), ("--", "x"), (":", "s"), ("-.", "^"), ("-", "d")]
for axis, (layout, title) in zip(axes, layouts.items()):
    for way, (line, marker) in zip(present, styles):
        points = figures[(layout, way)]
        axis.plot(list(points), list(points.values()), linestyle=line,
                  marker=marker, fillstyle="none", label=ways[way])
    axis.set_xscale("log")
    axis.set_yscale("log")
    axis.set_title(title)
    axis.set_xlabel("nodes in the ring")
    axis.grid(True, which="both", alpha=0.3)
axes[0].set_ylabel("ns per node (fastest repetition)")
axes[1].legend()
fig.tight_layout()
fig.savefig(svg, metadata={"Date": None})
print(f"growth.py: {svg} written, {time.monotonic() - started:.0f} s in all",
      file=sys.stderr, flush=True)
