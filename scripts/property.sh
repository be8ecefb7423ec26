#!/usr/bin/env bash
# The panel-type property test for longer than the default run: RapidCheck tries
# ${1:-500} random sequences of up to ${2:-30} steps (a failing one is shrunk and printed).
# Usage: scripts/property.sh [sequences] [longest sequence]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZX_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
cmake --build "$build" --target panel_type_property_tests
start=$(date +%s)
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} RC_PARAMS="max_success=${1:-500} max_size=${2:-30} verbose_progress=1" \
  "$build/tests/acquisition/panel_type_property_tests"
echo "property run: $(( $(date +%s) - start )) s for ${1:-500} sequences"
