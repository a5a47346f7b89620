#!/usr/bin/env bash
# One run of the program inside an X display (started by screenshots.sh through xvfb-run):
# sizes the window to the screen, takes a screenshot, and optionally walks it with the keyboard.
set -euo pipefail
w=$1 h=$2 shot=$3 data=$4 walk=${5:-}

APPDATA="$data" build/host/koru42 >"$shot.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

wid=$(xdotool search --sync --onlyvisible --name '^KORU42$' | head -n 1)
xdotool windowmove "$wid" 0 0
xdotool windowsize "$wid" "$w" "$h"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 2
import -window root "$shot.png"

if [ -n "$walk" ]; then
    step=0
    press() {
        xdotool key --window "$wid" "$@"
        sleep 0.4
        step=$((step + 1))
        import -window root "$shot-$(printf '%02d' $step)-$(echo "$*" | tr ' ' '_').png"
    }
    press Tab            # the next control after the live tab
    press Right          # along the tab row
    press Return         # open that tab
    press Right Right Right
    press Return         # an action button
    press Escape         # back: to the tab bar
    press Escape         # back: to the live tab
    press Down           # into the content area
    press Right          # on to the player
    press Left           # back to the header (its last control)
    press Escape         # back: to the tab bar
    xdotool key --window "$wid" Escape   # back on the live tab: leave
    for _ in $(seq 50); do
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 $pid 2>/dev/null; then
        echo "the program did not end after the last Escape" >&2
        exit 1
    fi
    code=0
    wait $pid || code=$?
    trap - EXIT
    echo "program ended with exit code $code"
    [ $code -eq 0 ]
fi
