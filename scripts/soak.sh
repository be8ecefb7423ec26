#!/usr/bin/env bash
# The unplug/replug soak (1000 cycles on the simulator, waits shortened by a test clock), in the
# normal build and under ASan/UBSan; pass --tsan to run it under ThreadSanitizer as well.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
run() {
  local dir=$1; shift
  ZX_BUILD_DIR="$root/$dir" "$root/scripts/build.sh" -DZX_BUILD_BENCH=OFF "$@" >/dev/null
  ctest --test-dir "$root/$dir" --output-on-failure -L soak
}
run build
run build-asan -DZX_SANITIZE=ON
if [ "${1:-}" = "--tsan" ]; then run build-tsan -DZX_TSAN=ON; fi
