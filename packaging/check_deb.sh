#!/usr/bin/env bash
# Installs the Debian package with dpkg, checks that the installed game validates its assets from
# /usr/share/wokstreet and cooks a dish, and removes the package again (unless it was installed
# before, which it then leaves at this build). Needs root or sudo; says so and skips without.
#
#   packaging/check_deb.sh PACKAGE.deb
set -euo pipefail
deb=$1
fail() { echo "check_deb: $*" >&2; exit 1; }

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo > /dev/null && sudo -n true 2> /dev/null; then
    sudo="sudo"
  else
    echo "check_deb: SKIPPED: installing $deb needs root or sudo without a password"
    exit 0
  fi
fi

depends=$(dpkg-deb -f "$deb" Depends)
# SDL2 is linked; the others the game opens while it runs, so the package must name them itself.
for package in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libcurl4; do
  [[ $depends == *"$package"* ]] || fail "the package's dependencies miss $package: '$depends'"
done

was_installed=no
dpkg-query -W -f='${Status}' wokstreet 2> /dev/null | grep -q 'install ok installed' && was_installed=yes
work=$(mktemp -d)
cleanup() {
  rm -rf "$work"
  if [ "$was_installed" = no ]; then $sudo dpkg -r wokstreet > /dev/null 2>&1 || true; fi
}
trap cleanup EXIT

$sudo dpkg -i "$deb" > "$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg could not install $deb"; }
out=$(cd "$work" && /usr/bin/wokstreet --validate) || fail "the installed wokstreet --validate failed"
[[ $out == *"under /usr/share/wokstreet loads"* ]] || fail "the installed game validated another folder: $out"
(cd "$work" && /usr/bin/wokstreet --headless --no-render --fast --autoplay --autoplay-dishes 1 \
  --data-dir "$work/data" > /dev/null) || fail "the installed game did not cook a dish"
echo "check_deb: $(basename "$deb") installs; its wokstreet validates /usr/share/wokstreet and cooks a dish"
[ "$was_installed" = no ] || echo "check_deb: wokstreet was installed before: left at this build"
