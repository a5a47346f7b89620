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

# The search tab with hits of every kind and a kind filter, then a series detail with its seasons. A
# small Xtream series and a hidden channel are added to the demo catalog while the program runs; the
# series' episodes come from a local file server that answers every provider request alike.
if [ "$walk" = search ] || [ "$walk" = player ]; then
    store="$data/koru_app/katalog.sqlite"
    web=$(mktemp -d)
    # The added channel plays a short generated picture from the same server.
    mkdir -p "$web/live/u/p"
    ffmpeg -loglevel error -f lavfi -i testsrc2=size=640x360:rate=25 -f lavfi -i sine=frequency=440 \
        -t 60 -c:v libx264 -preset ultrafast -g 25 -c:a aac -f mpegts "$web/live/u/p/900.ts"
    cat >"$web/player_api.php" <<'JSON'
{"episodes":{"1":[{"id":"1","episode_num":1,"title":"Der Anruf","container_extension":"mp4","info":{"duration":"00:44:12"}},
{"id":"2","episode_num":2,"title":"Die Übergabe","container_extension":"mp4","info":{"duration":"00:42:50"}},
{"id":"3","episode_num":3,"title":"Nachtzug nach Wien","container_extension":"mp4","info":{"duration":"00:47:03"}}],
"2":[{"id":"4","episode_num":1,"title":"Neue Namen","container_extension":"mp4","info":{"duration":"00:45:31"}},
{"id":"5","episode_num":2,"title":"Funkstille","container_extension":"mp4","info":{"duration":"00:43:09"}}]}}
JSON
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    python3 -m http.server "$port" --bind 127.0.0.1 --directory "$web" >/dev/null 2>&1 &
    webpid=$!
    trap 'kill $pid $webpid 2>/dev/null || true; rm -rf "$web"' EXIT
    for _ in $(seq 50); do [ -f "$store" ] && break; sleep 0.1; done
    python3 - "$store" "$port" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1], timeout=10)
base = "http://127.0.0.1:" + sys.argv[2]
cur = db.execute("INSERT INTO playlists (name, kind, url, username, password) VALUES ('Anbieter', 'xtream', ?, 'u', 'p')", (base,))
pl = cur.lastrowid
live = db.execute("INSERT INTO categories (playlist_id, kind, name, sort_index) VALUES (?, 'live', 'Nachtprogramm', 0)", (pl,)).lastrowid
series = db.execute("INSERT INTO categories (playlist_id, kind, name, sort_index) VALUES (?, 'series', 'Krimi', 0)", (pl,)).lastrowid
db.execute("INSERT INTO hidden_categories (kind, name) VALUES ('live', 'Nachtprogramm')")
db.execute("INSERT INTO media_items (playlist_id, category_id, kind, name, name_normalized, stream_url, external_id, sort_index, item_key) "
           "VALUES (?, ?, 'live', 'Kino Nacht HD', 'kino nacht hd', ?, '900', 0, 'live|900')", (pl, live, base + "/live/u/p/900.ts"))
db.execute("INSERT INTO media_items (playlist_id, category_id, kind, name, name_normalized, stream_url, external_id, sort_index, item_key) "
           "VALUES (?, ?, 'series', 'Kino Agenten', 'kino agenten', '', '77', 0, 'series|77')", (pl, series))
db.commit()
PY
    shotkey() {
        xdotool key --window "$wid" "$@"
        sleep 0.4
    }
    if [ "$walk" = player ]; then
        # The channel from the search, then its controls, full screen and its controls there.
        shotkey Right Right Right Right Return
        sleep 1
        xdotool type --window "$wid" --delay 60 "kino nacht"
        shotkey Return
        sleep 1.5
        shotkey Down Down Return             # over the chips to the hit: it plays
        sleep 3
        import -window root "$shot-embedded.png"
        eval "$(xdotool getwindowgeometry --shell "$wid")"
        # The player is the right-hand pane in landscape: a click in its picture shows the controls.
        xdotool mousemove --window "$wid" $((WIDTH * 3 / 4)) $((WIDTH * 45 / 100 * 9 / 32)) click 1
        sleep 0.8
        import -window root "$shot-controls.png"
        xdotool key --window "$wid" Escape   # (the controls stay a few seconds)
        sleep 3.5
        xdotool mousemove --window "$wid" $((WIDTH * 3 / 4)) $((WIDTH * 45 / 100 * 9 / 32)) click --repeat 2 --delay 120 1
        sleep 1.5
        import -window root "$shot-fullscreen.png"
        shotkey Return                       # OK shows the controls in full screen
        sleep 0.6
        import -window root "$shot-fullscreen-controls.png"
        sleep 5.5
        shotkey Right                        # hidden again: Right zaps to the favourites sheet (live)
        shotkey Escape Escape                # back: full screen ends
        sleep 1
        import -window root "$shot-back.png"
        # Picture-in-picture from the controls' button (left of the full-screen switch): the window
        # becomes a small picture at the lower right of the screen; the pointer over it shows the
        # mini buttons; Escape makes it big again.
        player_h=$((WIDTH * 45 / 100 * 9 / 16))
        xdotool mousemove --window "$wid" $((WIDTH * 3 / 4)) $((player_h / 2)) click 1
        sleep 0.6
        xdotool mousemove --window "$wid" $((WIDTH - 80)) $((player_h - 30)) click 1
        sleep 1.5
        import -window root "$shot-pip.png"
        xdotool mousemove $((w - 24 - 240)) $((h - 72 - 135))
        sleep 0.6
        import -window root "$shot-pip-hover.png"
        import -window "$wid" "$shot-pip-window.png"
        shotkey Escape
        sleep 1
        import -window root "$shot-pip-back.png"
        exit 0
    fi
    shotkey Right Right Right Right Return   # along the tabs to the search button: the search tab
    sleep 1
    xdotool type --window "$wid" --delay 60 "kino"
    shotkey Return
    sleep 1.5
    import -window root "$shot-hits.png"
    shotkey Down Right Right Right Return    # the chips: all, live, films, series
    sleep 0.6
    import -window root "$shot-filter-series.png"
    shotkey Down Return                      # the first series: its detail
    sleep 2
    import -window root "$shot-series.png"
    shotkey Tab
    sleep 0.5
    import -window root "$shot-series-focus.png"
    exit 0
fi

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
        # Into the grid: over the chips to the first tile, two to the right and one row down.
        keys Down Down Right Right Down
        shoot "$tab-grid-keys"
        case $tab in
            live) # OK plays the channel
                keys Return
                shoot live-playing ;;
            series) # OK opens the series; back closes it again
                keys Return
                shoot series-detail-keys
                keys Escape ;;
        esac
        keys Escape # back to the current tab button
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

# The same screens with the mouse alone: a tile played, a star clicked, the wheel, the category
# sheet, a series opened, the favourites and the search. Positions are the layout's at 1280 × 720
# and 1920 × 1080 (the header is wider with the brand at the larger size).
if [ "$walk" = "mouse" ]; then
    if [ "$w" -ge 1920 ]; then
        films=318 series=403 favourites=502 search=874 sheet=1020 star="57 136"
    else
        films=199 series=283 favourites=381 search=534 sheet=668 star="108 265"
    fi
    click() {
        xdotool mousemove --window "$wid" "$1" "$2" click 1
        sleep 0.5
    }
    shoot() {
        sleep 1
        import -window root "$shot-$1.png"
    }
    click 60 160 # the first channel: it plays
    shoot mouse-live-play
    click $star # the star of the second row's first channel
    shoot mouse-star
    xdotool mousemove --window "$wid" 300 400 click --repeat 6 --delay 80 5
    shoot mouse-wheel
    click "$sheet" 85 # the category list
    shoot mouse-category-sheet
    xdotool key --window "$wid" Escape
    sleep 0.5 # the sheet's closing takes the clicks meanwhile
    click "$films" 27
    click 80 200 # the first film
    shoot mouse-film
    click "$series" 27
    click 80 200 # the first series: its episodes
    shoot mouse-series-detail
    xdotool key --window "$wid" Escape
    sleep 0.3
    click "$favourites" 27
    shoot mouse-favorites
    click "$search" 27
    xdotool type --window "$wid" --delay 60 "kino"
    shoot mouse-search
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
