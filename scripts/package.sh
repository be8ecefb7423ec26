#!/usr/bin/env bash
# Builds the Debian package of the station into build-package/ (or $ZX_PACKAGE_DIR): a Release
# build of the program alone, installed under /usr, packed with its desktop entry, icon and udev
# rules. Prints the path of the .deb on its last line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZX_PACKAGE_DIR:-$root/build-package}
options=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DZX_WERROR=OFF
         -DZX_BUILD_TESTS=OFF -DZX_BUILD_BENCH=OFF)
if command -v ccache >/dev/null 2>&1; then
  options+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" "${options[@]}" "$@" >&2
cmake --build "$build" >&2  # the log; standard output names the package
rm -f "$build"/zentrix2_*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$build"/zentrix2_*.deb
