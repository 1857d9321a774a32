#!/usr/bin/env bash
# The package as outside projects see it, on every path a user takes:
# - the static install of the build, moved: examples/ alone, a CMake
#   consumer (with a shared library of its own on the static archive), and
#   pkg-config;
# - a shared build, installed and moved: its programs and a consumer still
#   run; installed under DESTDIR, the uninstall target removes every file;
# - an install with absolute library and header folders: pkg-config and
#   find_package consumers;
# - a clone of this tree embedded with FetchContent, which adds it as a
#   subdirectory: only the library is built, and its include path holds
#   nothing else.
# What the shared library exports is the Exports test's to check. ctest runs
# it on the static build that it tests:
#   from_outside_test.sh BUILD-DIR
set -euo pipefail
build=$(cd "$1" && pwd)
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*"
  exit 1
}

# Configures and builds the consumer in tests/package into $work/$1, with the
# remaining arguments; runs its programs and checks what they write.
consumer() {
  local dir=$work/$1
  shift
  cmake -S tests/package -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >"$dir.log" 2>&1 ||
    { cat "$dir.log"; fail "configure of the consumer in $dir"; }
  cmake --build "$dir" >"$dir.log" 2>&1 || { cat "$dir.log"; fail "build of the consumer in $dir"; }
  "$dir/one-file" </dev/null | cmp - tests/package/one_file.expected
  "$dir/early-print" | cmp - tests/package/early_print.expected
  "$dir/own-node" | cmp - tests/package/own_node.expected
  "$dir/own-node-reversed" | cmp - tests/package/own_node.expected
  "$dir/uses-their-shared" | cmp - tests/package/uses_their_shared.expected
  if nm -DC --defined-only "$dir/libtheir-shared.so" | grep ringlib; then
    fail "their shared library passes ring's names on"
  fi
  local probe output
  for probe in includes_tests_support includes_main_cpp; do
    if output=$(cmake --build "$dir" --target "$probe" 2>&1); then
      fail "$probe compiled: the include path exposes more than the header"
    fi
    grep -qE 'No such file|file not found' <<<"$output" || { echo "$output"; fail "$probe"; }
  done
  if output=$(cmake --build "$dir" --target ignores_delete_node_result 2>&1); then
    fail "a dropped deleteNode result compiled without a warning"
  fi
  grep -qE 'nodiscard|unused-result' <<<"$output" || { echo "$output"; fail "ignores_delete_node_result"; }
}

# The RPATH and RUNPATH entries of an ELF file, one line each.
rpaths() { readelf -d "$1" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p'; }

echo "== the static install"
cmake --install "$build" --prefix "$work/installed" >/dev/null
mv "$work/installed" "$work/static"
prefix=$work/static
for file in bin/ring-demo include/ring/ring.h lib/libring.a \
  lib/cmake/ring/ringConfig.cmake lib/cmake/ring/ringConfigVersion.cmake \
  lib/cmake/ring/ringTargets.cmake lib/pkgconfig/ring.pc share/man/man3/ring.3.gz \
  share/man/man3/deleteNode.3.gz; do
  test -f "$prefix/$file" || fail "not installed: $file"
done
for program in "$prefix"/bin/*; do
  test -z "$(rpaths "$program")" || fail "$program carries an RPATH: $(rpaths "$program")"
done
echo "installed, then moved: every file in place; no RPATH in bin/"

cmake -S examples -B "$work/examples" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/examples" >/dev/null
"$work/examples/ring-removal-demo" </dev/null | cmp - examples/ring-removal-demo.expected
"$work/examples/ring-lab" <examples/ring-lab.typed | cmp - examples/ring-lab.expected
echo "examples/ alone: ring-removal-demo and ring-lab write their transcripts"

consumer static-consumer -DCMAKE_PREFIX_PATH="$prefix"
echo "find_package(ring 1.0 CONFIG): found, and 2.0 refused; C++11 consumers, own Node(int)" \
  "linked both ways, a shared library of theirs on the static archive"

compilers=(c++)
if command -v clang++-14 >/dev/null; then compilers+=(clang++-14); fi
read -ra flags < <(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs ring)
for compiler in "${compilers[@]}"; do
  "$compiler" -std=c++11 -Wall -Wextra -Wpedantic -Werror tests/package/one_file.cpp \
    "${flags[@]}" -o "$work/one-file"
  "$work/one-file" </dev/null | cmp - tests/package/one_file.expected
done
echo "pkg-config, C++11 with ${compilers[*]}: ${flags[*]//$work/WORK}"

echo "== a shared build, installed and moved"
cmake -S . -B "$work/shared-build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DRING_BUILD_TESTS=OFF -DRING_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$work/shared-build" >/dev/null
cmake --install "$work/shared-build" --prefix "$work/installed" >/dev/null
mv "$work/installed" "$work/shared"
prefix=$work/shared
test "$(readlink "$prefix/lib/libring.so")" = libring.so.1 || fail "libring.so -> libring.so.1"
test "$(readlink "$prefix/lib/libring.so.1")" = libring.so.1.0.0 || fail "libring.so.1 -> libring.so.1.0.0"
test ! -e "$prefix/lib/libring.a" || fail "a static library beside the shared one"
for program in "$prefix"/bin/*; do
  test "$(rpaths "$program")" = '$ORIGIN/../lib' || fail "$program: RPATH $(rpaths "$program")"
done
test -z "$(rpaths "$prefix/lib/libring.so.1.0.0")" ||
  fail "libring.so.1 carries an RPATH: $(rpaths "$prefix/lib/libring.so.1.0.0")"
output=$(echo 3 | "$prefix/bin/ring-demo")
grep -qx 'finished with 0' <<<"$output" || { echo "$output"; fail "installed ring-demo"; }
if test -e "$prefix/bin/ring-removal-demo"; then
  "$prefix/bin/ring-removal-demo" </dev/null | cmp - examples/ring-removal-demo.expected
  "$prefix/bin/ring-lab" <examples/ring-lab.typed | cmp - examples/ring-lab.expected
fi
grep -q '^Cflags: .*-DRING_SHARED' "$prefix/lib/pkgconfig/ring.pc" || fail "ring.pc lacks -DRING_SHARED"
if command -v clang++-14 >/dev/null; then
  consumer shared-consumer -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER=clang++-14
else
  consumer shared-consumer -DCMAKE_PREFIX_PATH="$prefix"
fi
echo "installed programs ($(cd "$prefix/bin" && echo *)) and a consumer (${compilers[-1]}) run" \
  "after the move"
DESTDIR=$work/stage cmake --install "$work/shared-build" --prefix /usr >/dev/null
test -x "$work/stage/usr/bin/ring-demo" || fail "cmake --install wrote no bin/ring-demo under DESTDIR"
cmake --build "$work/shared-build" --target uninstall >/dev/null
test -z "$(find "$work/stage" ! -type d)" || fail "uninstall left $(find "$work/stage" ! -type d)"
echo "uninstall removed every file that an install under DESTDIR wrote"

echo "== absolute library and header folders"
abs=$work/absolute
cmake -S . -B "$work/absolute-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_LIBDIR="$abs/lib" -DCMAKE_INSTALL_INCLUDEDIR="$abs/headers" \
  -DRING_BUILD_DEMO=OFF -DRING_BUILD_EXAMPLES=OFF -DRING_BUILD_TESTS=OFF \
  -DRING_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$work/absolute-build" >/dev/null
cmake --install "$work/absolute-build" --prefix "$work/absolute-prefix" >/dev/null
pc=$abs/lib/pkgconfig/ring.pc
test "$(PKG_CONFIG_PATH="$abs/lib/pkgconfig" pkg-config --variable=libdir ring)" = "$abs/lib" ||
  { cat "$pc"; fail "libdir in ring.pc"; }
test "$(PKG_CONFIG_PATH="$abs/lib/pkgconfig" pkg-config --variable=includedir ring)" = "$abs/headers" ||
  { cat "$pc"; fail "includedir in ring.pc"; }
read -ra flags < <(PKG_CONFIG_PATH="$abs/lib/pkgconfig" pkg-config --cflags --libs ring)
c++ tests/package/one_file.cpp "${flags[@]}" -o "$work/one-file"
"$work/one-file" </dev/null | cmp - tests/package/one_file.expected
consumer absolute-consumer -DCMAKE_PREFIX_PATH="$abs"
echo "pkg-config: ${flags[*]//$work/WORK}; find_package with CMAKE_PREFIX_PATH=WORK/absolute"

echo "== embedded"
commit=$(git rev-parse HEAD)
git clone --quiet --no-checkout . "$work/clone"
consumer fetchcontent -DRING_FROM=fetchcontent \
  -DRING_GIT_REPOSITORY="file://$work/clone" -DRING_GIT_TAG="$commit"
cmake --install "$work/fetchcontent" --prefix "$work/theirs-fetched" >/dev/null
installed=$(cd "$work/theirs-fetched" && find . -type f | sort | tr '\n' ' ')
test "$installed" = "./bin/one-file " || fail "installed: $installed"
echo "FetchContent of commit ${commit:0:12}: only ring built, only their program installed," \
  "nothing else included"
