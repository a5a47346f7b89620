#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Tests that need a display get a
# virtual one (Xvfb); the others run on Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
cd build
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j 2
