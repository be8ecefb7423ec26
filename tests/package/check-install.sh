#!/usr/bin/env bash
# Checks an installed station: what `cmake --install` (with DESTDIR) or the .deb put under ROOT.
#   check-install.sh --prefix ROOT/PREFIX [RULES]  an install tree (RULES: the udev rules folder,
#                                                 default ROOT/PREFIX/lib/udev/rules.d)
#   check-install.sh --deb FILE.deb               the package: unpacked, its control data checked
# The desktop entry must pass desktop-file-validate; the udev rules `udevadm verify` where the
# local udev has it, else the syntax check below. Prints one line a failure; exits 1 on any.
set -uo pipefail
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every rule line is comma-separated KEY[{attr}] OP "value" items.
check_rules_syntax() {
  local file=$1 number=0 line item
  local pattern='^[[:space:]]*[A-Z_]+(\{[^}]+\})?[[:space:]]*(==|!=|\+=|-=|:=|=)[[:space:]]*"[^"]*"[[:space:]]*$'
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    [[ -z "${line//[[:space:]]/}" || "$line" =~ ^[[:space:]]*# ]] && continue
    IFS=',' read -ra items <<<"$line"
    for item in "${items[@]}"; do
      [[ "$item" =~ $pattern ]] || fail "$file:$number: not a udev rule item: '$item'"
    done
  done <"$file"
}

check_rules() {
  local file=$1
  [ -s "$file" ] || { fail "missing $file"; return; }
  if command -v udevadm >/dev/null 2>&1 && udevadm verify --help >/dev/null 2>&1; then
    udevadm verify --no-summary "$file" || fail "udevadm verify $file"
  else
    check_rules_syntax "$file"
  fi
}

check_tree() {
  local prefix=$1 rules=$2
  [ -x "$prefix/bin/zentrix2" ] || fail "missing program $prefix/bin/zentrix2"
  local desktop="$prefix/share/applications/zentrix2.desktop"
  if [ -f "$desktop" ]; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
    grep -q '^Name\[zh_CN\]=' "$desktop" || fail "no Chinese name in $desktop"
    grep -q '^Icon=zentrix2$' "$desktop" || fail "desktop entry without the icon"
  else
    fail "missing desktop entry $desktop"
  fi
  for size in 16 32 48 64 128 256; do
    [ -s "$prefix/share/icons/hicolor/${size}x${size}/apps/zentrix2.png" ] || fail "missing ${size}x${size} icon"
  done
  [ -s "$prefix/share/icons/hicolor/scalable/apps/zentrix2.svg" ] || fail "missing scalable icon"
  check_rules "$rules/70-zentrix2.rules"
  check_rules "$prefix/share/zentrix2/udev/71-zentrix2-scanner.rules.example"
  grep -q 'ATTR{idVendor}=="03eb", ATTR{idProduct}=="212c"' "$rules/70-zentrix2.rules" || fail "no controller rule"
  grep -q 'ATTRS{idVendor}=="04b4", ATTRS{idProduct}=="e006"' "$rules/70-zentrix2.rules" || fail "no bridge rule"
}

case "${1:-}" in
  --prefix)
    check_tree "$2" "${3:-$2/lib/udev/rules.d}"
    ;;
  --deb)
    root=$(mktemp -d)
    trap 'rm -rf "$root"' EXIT
    dpkg-deb -x "$2" "$root" || fail "dpkg-deb -x $2"
    check_tree "$root/usr" "$root/usr/lib/udev/rules.d"
    depends=$(dpkg-deb -f "$2" Depends)
    # Derived from the program by dpkg-shlibdeps, not listed by hand.
    for library in libusb-1.0-0 libhidapi-hidraw0 libudev1 libqt6widgets6 libqt6network6 libboost-thread; do
      [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
    done
    [[ "$depends" == *qt6-qpa-plugins* ]] || fail "Depends lacks the Qt platform plugins"
    [[ "$depends" == *qt6-translations-l10n* ]] || fail "Depends lacks Qt's translations (English file dialogs)"
    dpkg-deb --ctrl-tarfile "$2" | tar -t | grep -q 'postinst$' || fail "no postinst"
    ;;
  *)
    echo "usage: $0 --prefix DIR | --deb FILE.deb" >&2
    exit 2
    ;;
esac
if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "install checks passed"
