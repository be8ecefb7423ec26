#!/usr/bin/env bash
# Configures and builds into build/ (or $ZX_BUILD_DIR) with warnings as errors, through ccache
# when it is installed. Extra arguments go to CMake, e.g. -DZX_SANITIZE=ON or -DZX_TSAN=ON.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZX_BUILD_DIR:-$root/build}
options=(-G Ninja -DCMAKE_BUILD_TYPE="${ZX_BUILD_TYPE:-RelWithDebInfo}" -DZX_WERROR=ON)
if command -v ccache >/dev/null 2>&1; then
  options+=(-DCMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-ccache}"
            -DCMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}")
fi
cmake -S "$root" -B "$build" "${options[@]}" "$@"
cmake --build "$build"
