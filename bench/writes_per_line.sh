#!/usr/bin/env bash
# The write calls that one long line costs when standard output is a file,
# counted by strace around bench/long_line.cpp.
#   bench/writes_per_line.sh [path/to/long-line] [nodes]
set -euo pipefail
program=${1:-build/release/bench/long-line}
nodes=${2:-1000000}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

strace -o "$dir/trace" -e trace=write "$program" "$nodes" >"$dir/line"
bytes=$(stat -c %s "$dir/line")
writes=$(grep -c '^write(1,' "$dir/trace")
awk -v nodes="$nodes" -v bytes="$bytes" -v writes="$writes" 'BEGIN {
  printf "%s nodes: %s bytes in %s writes, %.2f writes per 64 KiB\n",
    nodes, bytes, writes, writes / (bytes / 65536) }'
