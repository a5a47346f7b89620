#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Tests that need a display get a
# virtual one (Xvfb); the others run on Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# KORU42_WINE_TESTS: the Win32 library and the installer are also cross-compiled and tested under Wine.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORU42_WINE_TESTS=ON >/dev/null
cmake --build build

# The parsers of provider data get a short fuzzing run with sanitizers (clang + libFuzzer) first.
cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz
for target in fuzz_m3u fuzz_xtream_items; do
    corpus=$(mktemp -d)
    cp fuzz/corpus/"${target#fuzz_}"/* "$corpus"/
    build-fuzz/$target -max_total_time="${FUZZ_SECONDS:-20}" "$corpus" 2>&1 | tail -n 1
    rm -rf "$corpus"
done

cd build
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j 2
