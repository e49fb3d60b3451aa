#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: an optimised build, and one with
# AddressSanitizer and UndefinedBehaviorSanitizer. Both must pass. The suites whose code calls
# back from threads of its own (ads, http, analytics, the link opener) also run under
# ThreadSanitizer, and so does a short soak of the whole game. The optimised build is also installed
# and packaged: its .deb must install with dpkg and play. The reliability suite's short forms are
# tests like any other; its long forms are scripts/soak.sh. Last, each fuzzer runs for a minute
# (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=${WS_JOBS:-$(nproc)}  # WS_JOBS caps the build and test jobs on a shared machine

configure() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DWS_WERROR=ON "$@" > "$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log"; return 1; }
}

mkdir -p build
echo "== optimised"
configure build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs" --timeout 300
./build/release/app/wokstreet --validate

echo "== Debian package (from the optimised build)"
bash scripts/package.sh build/release
bash packaging/check_deb.sh build/release/package/wokstreet_*.deb

echo "== ThreadSanitizer (threaded services)"
threaded=(services_tests services_ads_tests services_http_tests services_analytics_tests game_ads_tests
          game_analytics_tests render_threads_tests)
configure build/tsan -DCMAKE_BUILD_TYPE=Debug -DWS_TSAN=ON -DWS_BUILD_BENCH=OFF
cmake --build build/tsan -j "$jobs" --target "${threaded[@]}" soak
for t in "${threaded[@]}"; do
  TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" "./build/tsan/tests/$t" --gtest_brief=1
done
# A short soak, all in one process: the ad networks', promo downloads' and analytics' own threads
# through whole launches of the game.
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" ./build/tsan/tests/soak/soak play --in-process --dishes 4

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
configure build/asan -DCMAKE_BUILD_TYPE=Debug -DWS_SANITIZE=ON -DWS_BUILD_BENCH=OFF
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 300

echo "== fuzzers"
bash scripts/fuzz.sh 60
