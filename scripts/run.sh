#!/usr/bin/env bash
# Installs what is missing, builds, and starts the station. Without arguments it runs on the
# hardware when a touch controller is attached, else on the built-in simulator; any arguments
# are passed to zentrix2 instead (e.g. "test", "--help", "--simulate=scenarios/low-node.json").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" >/dev/null
build=${ZX_BUILD_DIR:-$root/build}
# Without arguments: the real station when a touch controller (03EB:212C) is plugged in,
# else the simulator.
controller_attached() {
  local d
  for d in /sys/bus/usb/devices/*; do
    [ "$(cat "$d/idVendor" 2>/dev/null)" = 03eb ] && [ "$(cat "$d/idProduct" 2>/dev/null)" = 212c ] && return 0
  done
  return 1
}
if [ $# -eq 0 ] && ! controller_attached; then set -- --simulate; fi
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
