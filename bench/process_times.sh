#!/usr/bin/env bash
# Whole-process wall time of both demos against a program that includes
# <iostream> and does nothing, each with standard input at its end: the
# median of many runs, read from hyperfine's --export-json file.
#   bench/process_times.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build/release}
runs=${2:-2000}
for tool in hyperfine python3; do
  command -v "$tool" >/dev/null ||
    { echo "process_times.sh needs $tool: apt-get install $tool" >&2; exit 127; }
done
json=$(mktemp)
trap 'rm -f "$json"' EXIT

# Standard input at its end: both demos read it at once and run straight
# through.
hyperfine -N --warmup 100 --runs "$runs" --style none --export-json "$json" \
  "$build/bench/empty-iostream" "$build/ring-demo" \
  "$build/examples/ring-removal-demo" </dev/null >/dev/null 2>&1
python3 - "$json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
floor = results[0]["median"]
for r in results:
    print(f"{r['command'].rsplit('/', 1)[-1]:<20} {r['median'] * 1e3:8.3f} ms"
          f"  {r['median'] / floor:5.2f}x")
PY
