#!/usr/bin/env bash
# Configures and builds into build/ (or $ZX_BUILD_DIR). Extra arguments go to CMake,
# e.g. -DZX_SANITIZE=ON or -DZX_TSAN=ON.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZX_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${ZX_BUILD_TYPE:-RelWithDebInfo} "$@"
cmake --build "$build"
