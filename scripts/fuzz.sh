#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under ASan + UBSan (fuzz/, -DZX_FUZZ=ON) in a build of
# their own and runs them, each for as long as asked, from its seed corpus in fuzz/corpus/.
#
#   scripts/fuzz.sh [--seconds N] [--build-dir DIR] [--build-only | --no-build] [--if-clang] [TARGET...]
#
# TARGET is a name such as controller_link (all targets when none is named). --seconds is per
# target (default 60). New inputs go to DIR/corpus/TARGET, crashes to DIR/crashes/. With
# --if-clang a machine without clang skips (exit 77) instead of installing it: the test run's
# fuzz tests use that. Default DIR: build-fuzz/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
dir=$root/build-fuzz
build=1
run=1
install=1
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift ;;
    --build-dir) dir=$2; shift ;;
    --build-only) run=0 ;;
    --no-build) build=0 ;;
    --if-clang) install=0 ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) targets+=("$1") ;;
  esac
  shift
done

has_libfuzzer() {
  command -v clang++ >/dev/null 2>&1 &&
    echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
      clang++ -x c++ -fsanitize=fuzzer,address,undefined - -o /dev/null 2>/dev/null
}
if ! has_libfuzzer; then
  if [ $install -eq 0 ]; then
    echo "clang with libFuzzer is not installed: the fuzz targets are skipped (scripts/fuzz.sh installs it)"
    exit 77
  fi
  "$root/scripts/install-deps.sh"  # clang, libFuzzer and the symbolizer among the rest
fi

if [ $build -eq 1 ]; then
  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZX_FUZZ=ON \
    -DZX_BUILD_TESTS=OFF -DZX_BUILD_BENCH=OFF "${launcher[@]}" \
    -DZX_COMPONENTS="src/device/backend;src/device/controller;src/device/bridge;src/device/scanner;src/sim;src/grid;src/params;src/records;src/acquisition" \
    >/dev/null
  cmake --build "$dir" --target zx_fuzz_targets
fi
[ $run -eq 1 ] || exit 0

if [ ${#targets[@]} -eq 0 ]; then
  for corpus in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$corpus")"); done
fi
for symbolizer in llvm-symbolizer llvm-symbolizer-14; do
  if command -v $symbolizer >/dev/null 2>&1; then
    export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v $symbolizer)}
    break
  fi
done
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for target in "${targets[@]}"; do
  binary=$dir/fuzz/fuzz_$target
  [ -x "$binary" ] || { echo "no fuzz target $target (built into $dir/fuzz/)"; exit 2; }
  mkdir -p "$dir/corpus/$target" "$dir/crashes"
  echo "== $target: $seconds s"
  # A crash must not leave with 77, libFuzzer's own choice: the test run takes that for skipped.
  "$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 -error_exitcode=1 \
    -artifact_prefix="$dir/crashes/$target-" "$dir/corpus/$target" "$root/fuzz/corpus/$target" || failed+=("$target")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}; their inputs are in $dir/crashes/"
  exit 1
fi
