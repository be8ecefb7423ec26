#!/usr/bin/env bash
# Installs what is missing, builds, and starts the station. Without arguments it runs on the
# built-in simulator; any arguments are passed to zentrix2 instead (e.g. "test", "--help").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" >/dev/null
build=${ZX_BUILD_DIR:-$root/build}
[ $# -eq 0 ] && set -- --simulate
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<TXT
zentrix2: no display found (DISPLAY and WAYLAND_DISPLAY are empty).
Run the station on a virtual display instead:
    xvfb-run -a -s "-screen 0 1920x1080x24" $0 $*
or without a window, with its events as JSON lines on standard output:
    $build/src/app/zentrix2 --headless --simulate --seconds 10
TXT
  exit 2
fi
exec "$build/src/app/zentrix2" "$@"
