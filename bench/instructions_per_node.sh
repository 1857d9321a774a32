#!/usr/bin/env bash
# Instructions per node of each way of printing in print_bench, counted by
# callgrind: unlike wall time, the count repeats exactly from run to run.
# MIX picks the values (widths, uniform or digits; widths by default).
#   [MIX=uniform] bench/instructions_per_node.sh [path/to/print_bench] [sizes...]
set -euo pipefail
bench=${1:-build/release/bench/print_bench}
shift || true
sizes=("${@:-10 1000 100000 1000000}")
read -ra sizes <<<"${sizes[*]}"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
mix=${MIX:-widths}

printf '%-10s %10s %10s %18s %18s %10s\n' nodes toChars formatInt printRingForward printRingReverse plainLoop
for size in "${sizes[@]}"; do
  valgrind --tool=callgrind --callgrind-out-file="$out" "$bench" \
    --sizes="$size" --mixes="$mix" --benchmark_filter='^(toChars|formatInt|print|plain)' \
    --benchmark_min_time=0.01 >/dev/null 2>&1
  # Each function's block lists its callers, with call counts, above the
  # function's own line, which holds its inclusive cost.
  callgrind_annotate --inclusive=yes --tree=caller "$out" 2>/dev/null |
    awk -v size="$size" '
      /^$/ { calls = 0 }
      / < / && match($0, /\([0-9,]+x\)/) {
        n = substr($0, RSTART + 1, RLENGTH - 3); gsub(",", "", n); calls += n
      }
      / \* / {
        cost = $1; gsub(",", "", cost)
        if (/ringlib::(v[0-9]+::)?printRingForward\(/) forward = cost / calls / size
        if (/ringlib::(v[0-9]+::)?printRingReverse\(/) reverse = cost / calls / size
        if (/toCharsWalk\(/) base = cost / calls / size
        if (/formatIntWalk\(/) fmt = cost / calls / size
        if (/plainLoopWalk/) plain = cost / calls / size
      }
      END { printf "%-10s %10.1f %10.1f %18.1f %18.1f %10.1f\n", size, base, fmt, forward, reverse, plain }'
done
