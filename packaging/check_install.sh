#!/usr/bin/env bash
# Installs a build into a temporary DESTDIR and plays from there alone: the installed game finds
# the assets beside its own executable, validates them and cooks a dish, and the desktop entry and
# the AppStream metadata pass their validators.
#
#   packaging/check_install.sh BUILD_DIR SOURCE_ASSETS_DIR
#
# SOURCE_ASSETS_DIR is the folder compiled into the build as its fallback. Where the machine allows
# a private mount namespace, the game runs with that folder hidden behind an empty one, so only the
# installed copy can serve it.
set -euo pipefail
build=$1
source_assets=$2
id=org.wokstreet.WokStreet

fail() { echo "check_install: $*" >&2; exit 1; }
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" > /dev/null || fail "$tool is missing: run scripts/install-deps.sh"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root/dest" cmake --install "$build" --prefix /usr > /dev/null
share=$root/dest/usr/share
game=$root/dest/usr/bin/wokstreet

for f in "applications/$id.desktop" "metainfo/$id.metainfo.xml" "icons/hicolor/scalable/apps/$id.svg" \
         wokstreet/scenes/build.json wokstreet/fonts/Quicksand-LICENSE.txt wokstreet/audio/LICENSE.txt; do
  [ -f "$share/$f" ] || fail "not installed: share/$f"
done
for size in 32 48 64 128 256; do
  [ -f "$share/icons/hicolor/${size}x${size}/apps/$id.png" ] || fail "not installed: the ${size} px icon"
done

desktop-file-validate "$share/applications/$id.desktop" || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" > "$root/appstream.log" 2>&1 \
  || { cat "$root/appstream.log"; fail "the AppStream metadata does not validate"; }

# With the source assets in view too, the installed copy is still the one chosen.
out=$(cd "$root" && "$game" --validate) || fail "the installed game's --validate failed: $out"
[[ $out == *"under $share/wokstreet loads"* ]] || fail "the installed game chose another folder: $out"

# What the installed game is asked to do, from a working folder with no assets in it.
cat > "$root/play.sh" <<PLAY
set -euo pipefail
cd "$root"
out=\$("$game" --validate)
[[ \$out == *"under $share/wokstreet loads"* ]] || { echo "validated another folder: \$out" >&2; exit 1; }
"$game" --headless --no-render --fast --autoplay --autoplay-dishes 1 --data-dir "$root/data" --log "$root/game.log"
! grep -q "audio clip" "$root/game.log" || { grep "audio clip" "$root/game.log" >&2; exit 1; }
# Without --data-dir the player's files go under the XDG data home, never into the install.
XDG_DATA_HOME="$root/xdg" "$game" --headless --no-render --scene Empty --seconds 1
[ -f "$root/xdg/wokstreet/settings.sqlite" ] || { echo "no settings under XDG_DATA_HOME" >&2; exit 1; }
PLAY

# Hides the source assets behind an empty folder in a private mount namespace, where allowed.
hidden() { unshare "$@" sh -c "mount -t tmpfs none '$source_assets' && bash '$root/play.sh'"; }
can_hide() { unshare "$@" sh -c "mount -t tmpfs none '$source_assets'" 2> /dev/null; }
if [ ! -d "$source_assets" ]; then
  bash "$root/play.sh" || fail "the installed game does not play from its prefix"
elif can_hide --mount; then
  hidden --mount || fail "the installed game does not play from its prefix with the source assets hidden"
elif can_hide --user --map-root-user --mount; then
  hidden --user --map-root-user --mount \
    || fail "the installed game does not play from its prefix with the source assets hidden"
else
  echo "check_install: no private mount namespace here to hide the source assets in;" \
       "the installed game plays with them in view"
  bash "$root/play.sh" || fail "the installed game does not play from its prefix"
fi
echo "check_install: the installed game validates and cooks a dish from $share/wokstreet"
