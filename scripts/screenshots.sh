#!/usr/bin/env bash
# Starts the real program under a virtual display at 1280 × 720, 1920 × 1080, 720 × 1280 and
# 430 × 800 and saves a screenshot of each; then walks the header with the keyboard only (Tab,
# arrows, OK, Escape), saving a screenshot after each step, and leaves the application with
# Escape, which must end it with exit code 0. At 1280 × 720 and 1920 × 1080 it also shows the live,
# films and series tabs in each view mode and the favourites with their editor, the search tab
# (hits, a kind filter), a series detail, a playing channel with its controls and its channel and
# favourites sheets in full screen and as the small picture-in-picture window (with its mini
# buttons under the pointer), a playing film with its tracks sheet and an episode with the
# episodes sheet, both in full screen, the information below the player for a channel, a film
# and a series, and the settings with a playlist's actions and the playlist editor (Xtream, M3U,
# an error, an import in progress). The screens that hide and order categories and channels
# (switch mode with a filter, order mode, the position dialog) come from their window test at
# 1280 × 720 and 1920 × 1080. The programme grid comes from its window test at all four sizes, over a
# small catalog with a guide, a reminder set and the focus on a programme.
#
#   bash scripts/screenshots.sh [output directory]     (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build/screenshots}")"
mkdir -p "$out"

need=()
command -v xdotool >/dev/null || need+=(xdotool)
command -v import >/dev/null || need+=(imagemagick)
command -v xvfb-run >/dev/null || need+=(xvfb xauth)
if [ ${#need[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
if [ ! -x build/host/koru42 ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build --target koru42
fi

# One program run on its own display: screenshot-session W H NAME [walk]
session() {
    local w=$1 h=$2 name=$3 walk=${4:-}
    local data
    data=$(mktemp -d)
    xvfb-run -a -s "-screen 0 ${w}x${h}x24" \
        bash scripts/screenshot-session.sh "$w" "$h" "$out/$name" "$data" "$walk"
    rm -rf "$data"
}

# The catalog tabs in every view mode and the favourites with their editor, over the demo catalog
# with a few favourites of each kind (seeded after a first start has made the store).
browse() {
    local w=$1 h=$2 name=$3 walk=${4:-browse}
    local data
    data=$(mktemp -d)
    xvfb-run -a -s "-screen 0 ${w}x${h}x24" bash -c '
        APPDATA="$1" build/host/koru42 >/dev/null 2>&1 & pid=$!
        for _ in $(seq 100); do [ -s "$1/koru_app/katalog.sqlite" ] && break; sleep 0.1; done
        sleep 3; kill $pid; wait $pid 2>/dev/null || true' _ "$data"
    python3 - "$data/koru_app/katalog.sqlite" <<'PY'
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1])
for kind, count in (("live", 8), ("movie", 6), ("series", 4)):
    keys = [r[0] for r in db.execute(
        "SELECT item_key FROM media_items WHERE kind = ? ORDER BY sort_index LIMIT ?", (kind, count))]
    for position, key in enumerate(keys, 1):
        db.execute("INSERT OR IGNORE INTO favorites (item_key, added_at, position) VALUES (?, ?, ?)",
                   (key, int(time.time() * 1000), position))
db.commit()
PY
    xvfb-run -a -s "-screen 0 ${w}x${h}x24" \
        bash scripts/screenshot-session.sh "$w" "$h" "$out/$name" "$data" "$walk"
    rm -rf "$data"
}

# The curation screens, shown by their window test over its own store.
curation() {
    cmake --build build --target curation_view_tests >/dev/null
    KORU42_SCREENSHOT_DIR="$out" xvfb-run -a -s "-screen 0 1920x1080x24" \
        build/tests/ui/curation_view_tests --gtest_filter=CurationScreens.Screenshots >"$out/curation.log" 2>&1
}

session 1280 720 landscape-1280x720
session 1920 1080 landscape-1920x1080
session 720 1280 portrait-720x1280
session 430 800 narrow-430x800
session 1280 720 walk walk
session 1280 720 search-1280x720 search
session 1920 1080 search-1920x1080 search
session 1280 720 player-1280x720 player
session 1280 720 settings-1280x720 settings
session 1920 1080 settings-1920x1080 settings
session 1920 1080 player-1920x1080 player
session 1280 720 player-film-1280x720 player-film
session 1920 1080 player-film-1920x1080 player-film
session 1280 720 player-series-1280x720 player-series
session 1920 1080 player-series-1920x1080 player-series
for kind in live film series; do
    session 1280 720 info-$kind-1280x720 info-$kind
    session 1920 1080 info-$kind-1920x1080 info-$kind
done
# The programme grid at the four sizes, shown by its window test over its own store.
guide() {
    cmake --build build --target guide_tests >/dev/null
    KORU42_SCREENSHOT_DIR="$out" xvfb-run -a -s "-screen 0 1920x1280x24" \
        build/tests/ui/guide_tests --gtest_filter=GuideGrid.FitsEveryWindowSize >"$out/guide.log" 2>&1
}

browse 1280 720 browse-1280x720
browse 1920 1080 browse-1920x1080
browse 1280 720 mouse-1280x720 mouse
browse 1920 1080 mouse-1920x1080 mouse
curation
guide
echo "Screenshots in $out"
