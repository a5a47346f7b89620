#!/usr/bin/env bash
# One run of the program inside an X display (started by screenshots.sh through xvfb-run):
# sizes the window to the screen, takes a screenshot, and optionally walks it with the keyboard.
set -euo pipefail
w=$1 h=$2 shot=$3 data=$4 walk=${5:-}

# The interface in its first language, German (a fresh installation follows the system language).
LANG=de_DE.UTF-8 APPDATA="$data" build/host/koru42 >"$shot.log" 2>&1 &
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
    press Tab            # from the live tab to the next tab button
    press Right          # along the tab row
    press Return         # OK opens that tab (series)
    press Right          # favourites
    press Return         # the favourites tab: edit order and view buttons appear
    press Right Right Right Right   # search, settings, edit order, view
    press Return         # OK on the view button cycles the view mode
    press Right          # on to the player
    press Left           # back to the header: its last control
    press Escape         # back: the focus goes to the current tab's button
    press Escape         # back: the live tab
    # Back on the live tab button leaves the application; it may end before the key is released.
    xdotool key --window "$wid" Escape 2>/dev/null || true
    # An ended child stays a zombie until it is waited for: look at its state, not its existence.
    running() { [ -e /proc/$pid ] && ! grep -q '^State:[[:space:]]*Z' /proc/$pid/status 2>/dev/null; }
    for _ in $(seq 50); do
        running || break
        sleep 0.1
    done
    if running; then
        echo "the program did not end after the last Escape" >&2
        exit 1
    fi
    code=0
    wait $pid || code=$?
    trap - EXIT
    echo "program ended with exit code $code"
    [ $code -eq 0 ]
fi
