#!/usr/bin/env bash
# Remakes the committed desktop media from their sources: the icon's PNG sizes, rasterised from its
# SVG by the game's own image codec, and the store screenshot of the kitchen, taken by a headless
# run of the chow mein scene with the automated player cooking. Run it after changing the icon or
# the kitchen, and commit what it writes.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
id=org.wokstreet.WokStreet
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" --target wokstreet ws_svg_to_png

icons=packaging/icons/hicolor
for size in 32 48 64 128 256; do
  mkdir -p "$icons/${size}x${size}/apps"
  "$build/packaging/ws_svg_to_png" "$icons/scalable/apps/$id.svg" "$size" "$icons/${size}x${size}/apps/$id.png"
done

# The frame where the jug pours into the pot on the lit stove; a fresh data folder so the run
# starts as a first-time player's does.
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p packaging/screenshots
"$build/app/wokstreet" --headless --scene 3_ChowMein --autoplay --data-dir "$data" \
  --screenshot-at 52 packaging/screenshots/kitchen.png --seconds 53 > /dev/null
echo "wrote $icons/*/apps/$id.png and packaging/screenshots/kitchen.png"
