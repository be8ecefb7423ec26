#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest (the long unplug/replug
# soak has its own script, scripts/soak.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$@"
build=${ZX_BUILD_DIR:-$root/build}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -LE soak
