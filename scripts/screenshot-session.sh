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

# The catalog tabs in each view mode, then the favourites and their editor (screenshots.sh seeds
# favourites for this run). The focus starts on the live tab button; the header reads, left to
# right: live, films, series, favourites, search, settings, then sort (catalog tabs) or edit order
# (favourites), then the view button.
if [ "$walk" = "browse" ]; then
    shoot() {
        sleep 1
        import -window root "$shot-$1.png"
    }
    keys() {
        xdotool key --window "$wid" "$@"
        sleep 0.3
    }
    view_from_tab() { # from the focused tab button to the view button, cycling the view mode
        keys $(printf 'Right %.0s' $(seq "$1"))
        keys Return
    }
    for tab in live movies series; do
        case $tab in
            live) to_view=7 ;;
            movies) to_view=6 ;;
            series) to_view=5 ;;
        esac
        shoot "$tab-largeTiles"
        view_from_tab $to_view
        shoot "$tab-list"
        keys Return
        shoot "$tab-smallTiles"
        keys Return # back to large tiles
        keys Escape # the focus goes back to the current tab button
        keys Right
        keys Return # the next tab
    done
    # Now on favourites (large tiles): the live page, then the editor of the films.
    shoot favorites-live
    keys Right Right Right # search, settings, edit order
    keys Return
    shoot favorites-editor-live
    keys Return # editing off again
    kill $pid 2>/dev/null || true
    exit 0
fi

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
