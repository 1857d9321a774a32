#!/usr/bin/env bash
# The Windows package of a MinGW-w64 build as a Windows user gets it, run
# under Wine: installed, its programs run from bin/ with no path set, and the
# consumer in tests/package (programs, and a DLL of theirs that takes ring
# in) built on it through find_package and run. Every program writes CRLF
# line ends, as a text-mode stream does on Windows. What libring.dll exports
# is the LibringDll test's to check. ctest runs it with the Wine fixture,
# which sets WINEPREFIX and keeps the server:
#   windows_install_test.sh BUILD-DIR static|shared WINE OBJDUMP
set -euo pipefail
build=$(cd "$1" && pwd)
kind=$2
wine=$3
objdump=$4
cd "$(dirname "$0")/../.."
toolchain=$PWD/cmake/toolchains/x86_64-w64-mingw32.cmake
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*"
  exit 1
}

# Each line end as the Windows programs write it; a last line with none,
# such as a prompt's, stays without.
crlf() { perl -pe 's/\n/\r\n/' "$1"; }

# The names a DLL exports, one a line, sorted.
exports() {
  "$objdump" -p "$1" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\t\[ *[0-9]*\] //p' | sort
}

# Installs build dir $1 into $work/$2 and checks its bin/: the programs and
# the MinGW runtime DLLs, plus the DLLs named after that.
install_and_run() {
  local build=$1 name=$2 prefix=$work/$2
  shift 2
  cmake --install "$build" --prefix "$prefix" >/dev/null
  local file
  for file in ring-demo.exe ring-removal-demo.exe ring-lab.exe libstdc++-6.dll libgcc_s_seh-1.dll \
    libwinpthread-1.dll "$@"; do
    test -f "$prefix/bin/$file" || fail "not installed beside the programs: bin/$file"
  done
  "$wine" "$prefix/bin/ring-removal-demo.exe" </dev/null |
    cmp - <(crlf examples/ring-removal-demo.expected) ||
    fail "installed ring-removal-demo.exe"
  "$wine" "$prefix/bin/ring-lab.exe" <examples/ring-lab.typed |
    cmp - <(crlf examples/ring-lab.expected) || fail "installed ring-lab.exe"
  local output
  output=$(echo 3 | "$wine" "$prefix/bin/ring-demo.exe")
  grep -qx $'finished with 0\r' <<<"$output" || { echo "$output"; fail "installed ring-demo.exe"; }
  echo "$name: installed; ring-demo.exe, ring-removal-demo.exe and ring-lab.exe run from bin/, CRLF line ends"
}

# Builds tests/package on the install in $work/$1 and runs its programs.
consumer() {
  local prefix=$work/$1 dir=$work/$1-consumer
  cmake -S tests/package -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_FIND_ROOT_PATH="$prefix" >"$dir.log" 2>&1 ||
    { cat "$dir.log"; fail "configure of the consumer on $1"; }
  cmake --build "$dir" >"$dir.log" 2>&1 || { cat "$dir.log"; fail "build of the consumer on $1"; }
  local program expected
  for program in one-file early-print own-node own-node-reversed uses-their-shared; do
    expected=${program%-reversed}
    "$wine" "$dir/$program.exe" </dev/null | cmp - <(crlf "tests/package/${expected//-/_}.expected") ||
      fail "$program.exe on $1"
  done
  test "$(exports "$dir/libtheir-shared.dll")" = _Z14printTheirRingii ||
    fail "their DLL exports: $(exports "$dir/libtheir-shared.dll")"
  echo "$1: find_package(ring 1.0 CONFIG) from the install; their programs and" \
    "their DLL (exporting its own function alone) run"
}

if [[ $kind == shared ]]; then
  install_and_run "$build" shared libring.dll
  test -f "$work/shared/lib/libring.dll.a" || fail "not installed: lib/libring.dll.a"
  consumer shared
else
  install_and_run "$build" static
  test -f "$work/static/lib/libring.a" || fail "not installed: lib/libring.a"
  test ! -e "$work/static/bin/libring.dll" || fail "a DLL beside the static library"
  consumer static
fi
