#!/usr/bin/env bash
# The reliability suite's long forms, on the optimised build: the randomized soak over 1,000
# dishes and 200 kills of the game (half in a window, half headless). CI runs the short forms
# (tests/soak/CMakeLists.txt).
#
#   bash scripts/soak.sh [DISHES] [KILLS]    # 1000 and 200 unless given
#
# One soak process plays half the dishes with every launch in it, so its resident memory shows
# whatever runs leave behind (it must stay flat after warm-up); the others share the other half,
# half their launches in forked children. Any crash, hang, stuck report, damaged store, lost
# unlock, replay that does not end or growing memory fails the script; each soak's log, with the
# command line that plays a failure again, is in build/soak/.
#
# WS_JOBS caps the build jobs and the soak processes at once (at most 6 either way).
set -euo pipefail
cd "$(dirname "$0")/.."

dishes=${1:-1000}
kills=${2:-200}
jobs=${WS_JOBS:-$(nproc)}
((jobs > 6)) && jobs=6
((jobs < 2)) && jobs=2

bash scripts/install-deps.sh
mkdir -p build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWS_WERROR=ON > build/release.configure.log 2>&1 \
  || { cat build/release.configure.log; exit 1; }
cmake --build build/release -j "$jobs" --target wokstreet soak
soak=build/release/tests/soak/soak
game=build/release/app/wokstreet
out=build/soak
rm -rf "$out"
mkdir -p "$out"

names=() pids=()
start() {  # NAME COMMAND...: one soak process, its log in build/soak/NAME.log
  local name=$1
  shift
  # Polled rather than waited for, so that every exit code is still there for the wait below.
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  "$@" > "$out/$name.log" 2>&1 &
  names+=("$name")
  pids+=($!)
}

echo "== soak: $dishes dishes in up to $jobs processes"
start play-in-process "$soak" play --in-process --require-flat-memory --dishes $((dishes / 2))
others=$((jobs - 1))
for i in $(seq 1 "$others"); do
  start "play-$i" "$soak" play --dishes $(((dishes - dishes / 2 + others - 1) / others))
done
start kill-headless "$soak" kill --kills $((kills / 2)) --game "$game"
start kill-window "$soak" kill --window --kills $((kills - kills / 2)) --game "$game"

failed=0
for i in "${!pids[@]}"; do
  code=0
  wait "${pids[$i]}" || code=$?
  name=${names[$i]}
  if [ "$code" = 0 ]; then
    echo "-- $name"
  elif [ "$code" = 77 ]; then
    echo "-- $name: skipped"
  else
    echo "-- $name: FAILED (exit code $code), see $out/$name.log"
    failed=1
  fi
  grep -E '^soak: ([0-9]+ (dishes|kills)|the player|[0-9]+ crashes|resident|memory|SKIPPED|FAILED|HANG)' "$out/$name.log" || tail -5 "$out/$name.log"
done
exit $failed
