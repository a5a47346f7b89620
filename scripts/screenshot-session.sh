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
# small Xtream series, films and channels, live favourites and a hidden channel are added to the
# demo catalog while the program runs; a local provider (screenshot-provider.py) serves their
# streams, guide, details and episodes.
if [ "$walk" = search ] || [ "${walk%%-*}" = player ] || [ "${walk#info-}" != "$walk" ]; then
    store="$data/koru_app/katalog.sqlite"
    web=$(mktemp -d)
    # The added channel, the film and the episodes play a short generated picture from the same server.
    mkdir -p "$web/live/u/p" "$web/movie/u/p" "$web/series/u/p" "$web/img"
    ffmpeg -loglevel error -f lavfi -i testsrc2=size=640x360:rate=25 -f lavfi -i sine=frequency=440 \
        -t 60 -c:v libx264 -preset ultrafast -g 25 -c:a aac -f mpegts "$web/live/u/p/900.ts"
    if [ "${walk#info-}" != "$walk" ]; then
        ffmpeg -loglevel error -i "$web/live/u/p/900.ts" -c copy -movflags +faststart "$web/movie/u/p/901.mp4"
        for e in 1 2 3 4 5; do
            ln -s ../../../movie/u/p/901.mp4 "$web/series/u/p/$e.mp4"
            ffmpeg -loglevel error -f lavfi -i "testsrc2=size=480x270:rate=1" -vf "hue=h=$((e * 60))" \
                -frames:v 1 "$web/img/$e.png"
        done
    fi
    # A film with two audio languages and a subtitle, for the tracks sheet.
    mkdir -p "$web/movie/u/p"
    printf '1\n00:00:00,000 --> 00:01:00,000\nGuten Abend\n' >"$web/film.srt"
    ffmpeg -loglevel error -f lavfi -i testsrc2=size=640x360:rate=25 -f lavfi -i sine=frequency=330 \
        -f lavfi -i sine=frequency=660 -i "$web/film.srt" -map 0:v -map 1:a -map 2:a -map 3:s -t 60 \
        -c:v libx264 -preset ultrafast -g 25 -c:a aac -c:s srt -metadata:s:a:0 language=deu \
        -metadata:s:a:1 language=eng -metadata:s:s:0 language=deu "$web/movie/u/p/910.mkv"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    python3 scripts/screenshot-provider.py "$port" "$web" >/dev/null 2>&1 &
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
films = db.execute("INSERT INTO categories (playlist_id, kind, name, sort_index) VALUES (?, 'movie', 'Drama', 0)", (pl,)).lastrowid
db.execute("INSERT INTO hidden_categories (kind, name) VALUES ('live', 'Nachtprogramm')")
db.execute("INSERT INTO media_items (playlist_id, category_id, kind, name, name_normalized, stream_url, external_id, sort_index, item_key) "
           "VALUES (?, ?, 'live', 'Kino Nacht HD', 'kino nacht hd', ?, '900', 0, 'live|900')", (pl, live, base + "/live/u/p/900.ts"))
db.execute("INSERT INTO media_items (playlist_id, category_id, kind, name, name_normalized, stream_url, external_id, sort_index, item_key) "
           "VALUES (?, ?, 'series', 'Kino Agenten', 'kino agenten', '', '77', 0, 'series|77')", (pl, series))
db.execute("INSERT INTO media_items (playlist_id, category_id, kind, name, name_normalized, stream_url, external_id, sort_index, year, rating, item_key) "
           "VALUES (?, ?, 'movie', 'Mondscheinsonate', 'mondscheinsonate', ?, '901', 0, '2021', 7.4, 'movie|901')", (pl, films, base + "/movie/u/p/901.mp4"))
# More channels beside the added one, a film with tracks to choose, and live favourites, for the
# player's sheets.
for n in range(1, 13):
    db.execute("INSERT INTO media_items (playlist_id, category_id, kind, name, name_normalized, stream_url, external_id, sort_index, item_key) "
               "VALUES (?, ?, 'live', ?, ?, ?, ?, ?, ?)", (pl, live, "Nachtkanal %d" % n, "nachtkanal %d" % n,
               base + "/live/u/p/900.ts", str(900 + n), n, "live|%d" % (900 + n)))
movies = db.execute("INSERT INTO categories (playlist_id, kind, name, sort_index) VALUES (?, 'movie', 'Spätfilme', 0)", (pl,)).lastrowid
db.execute("INSERT INTO media_items (playlist_id, category_id, kind, name, name_normalized, stream_url, external_id, sort_index, item_key) "
           "VALUES (?, ?, 'movie', 'Abendfilm', 'abendfilm', ?, '910', 0, 'movie|910')", (pl, movies, base + "/movie/u/p/910.mkv"))
keys = [r[0] for r in db.execute("SELECT item_key FROM media_items WHERE kind = 'live' AND item_key IS NOT NULL ORDER BY sort_index LIMIT 5")]
for position, key in enumerate(["live|900"] + keys, 1):
    db.execute("INSERT OR IGNORE INTO favorites (item_key, added_at, position) VALUES (?, 0, ?)", (key, position))
db.commit()
PY
    shotkey() {
        xdotool key --window "$wid" "$@"
        sleep 0.4
    }
    # The information below the player: the channel's guide, the film's details, the series' episodes.
    if [ "${walk#info-}" != "$walk" ]; then
        shotkey Right Right Right Right Return # the search tab
        sleep 1
        case $walk in
            info-live) term="kino nacht" ;;
            info-film) term="mondschein" ;;
            info-series) term="kino agenten" ;;
        esac
        xdotool type --window "$wid" --delay 60 "$term"
        shotkey Return
        sleep 1.5
        shotkey Down Down Return # over the chips to the hit: it plays (a series opens)
        if [ "$walk" = info-series ]; then
            sleep 2
            shotkey Return # the first episode
        fi
        sleep 4
        import -window root "$shot.png"
        exit 0
    fi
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
        shotkey Left                         # hidden again: Left opens the channel sheet (live)
        sleep 0.6
        import -window root "$shot-fullscreen-channels.png"
        shotkey Escape                       # back closes the sheet, full screen stays
        shotkey Right                        # Right opens the favourites sheet
        sleep 0.6
        import -window root "$shot-fullscreen-favorites.png"
        shotkey Escape Escape                # back: the sheet closes, then full screen ends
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
    if [ "$walk" = player-film ]; then
        # The film with two audio languages from the search, full screen, its tracks sheet.
        shotkey Right Right Right Right Return
        sleep 1
        xdotool type --window "$wid" --delay 60 "abendfilm"
        shotkey Return
        sleep 1.5
        shotkey Down Down Return             # over the chips to the hit: it plays
        sleep 3
        eval "$(xdotool getwindowgeometry --shell "$wid")"
        xdotool mousemove --window "$wid" $((WIDTH * 3 / 4)) $((WIDTH * 45 / 100 * 9 / 32)) click --repeat 2 --delay 120 1
        sleep 1.5
        eval "$(xdotool getwindowgeometry --shell "$wid")"
        shotkey Return                       # OK shows the controls in full screen
        sleep 0.6
        # The round buttons at the bottom right: tracks, then the full-screen switch.
        xdotool mousemove --window "$wid" $((WIDTH - 80)) $((HEIGHT - 30))
        sleep 0.3
        xdotool click 1
        sleep 0.8
        import -window root "$shot-fullscreen-tracks.png"
        exit 0
    fi
    if [ "$walk" = player-series ]; then
        # An episode from the series detail, full screen, the episodes sheet.
        shotkey Right Right Right Right Return
        sleep 1
        xdotool type --window "$wid" --delay 60 "kino agenten"
        shotkey Return
        sleep 1.5
        shotkey Down Down Return             # over the chips to the hit: its detail
        sleep 2
        shotkey Tab Return                   # the second episode plays
        sleep 3
        eval "$(xdotool getwindowgeometry --shell "$wid")"
        xdotool mousemove --window "$wid" $((WIDTH * 3 / 4)) $((WIDTH * 45 / 100 * 9 / 32)) click --repeat 2 --delay 120 1
        sleep 1.5
        eval "$(xdotool getwindowgeometry --shell "$wid")"
        shotkey Return                       # OK shows the controls in full screen
        sleep 0.6
        # The round buttons at the bottom right: tracks, episodes, then the full-screen switch.
        xdotool mousemove --window "$wid" $((WIDTH - 80)) $((HEIGHT - 30))
        sleep 0.3
        xdotool click 1
        sleep 0.8
        import -window root "$shot-fullscreen-episodes.png"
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

# The settings tab with two playlists, a playlist's action sheet, and the playlist editor: Xtream,
# an Xtream test against a closed port (its error), M3U, and an import in progress from a server
# that accepts the connection and never answers.
if [ "$walk" = settings ]; then
    store="$data/koru_app/katalog.sqlite"
    for _ in $(seq 50); do [ -f "$store" ] && break; sleep 0.1; done
    sleep 1
    python3 - "$store" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1], timeout=10)
db.execute("INSERT INTO playlists (name, kind, url, username, password) VALUES ('Mein Anbieter', 'xtream', 'http://127.0.0.1:9', 'anna', 'geheim')")
db.execute("INSERT INTO playlists (name, kind, url) VALUES ('Sportliste', 'm3u', 'http://127.0.0.1:9/sport.m3u')")
db.commit()
PY
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    python3 -c '
import socket, sys, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(4)
held = []
while True:
    held.append(s.accept()[0])
' "$port" &
    holdpid=$!
    trap 'kill $pid $holdpid 2>/dev/null || true' EXIT
    keys() {
        xdotool key --window "$wid" "$@"
        sleep 0.4
    }
    typed() {
        xdotool type --window "$wid" --delay 40 "$1"
        sleep 0.3
    }
    keys Right Right Right Right Right Return   # along the header to the settings button
    sleep 1
    import -window root "$shot-settings.png"
    keys Down                                   # the first playlist
    import -window root "$shot-settings-focus.png"
    keys Return
    sleep 0.5
    import -window root "$shot-actions.png"
    keys Escape                                 # the sheet closes (its own keys until it has)
    sleep 0.4
    keys Down Down                              # the second playlist, "Playlist hinzufügen"
    keys Return
    sleep 0.8
    import -window root "$shot-editor-xtream.png"
    keys Down; typed "Mein Anbieter"
    keys Down; typed "http://127.0.0.1:9/get.php?username=anna&password=geheim&type=m3u_plus"
    keys Down Down Down Down                    # user, password, guide, test button
    keys Return
    sleep 1.5
    import -window root "$shot-editor-error.png"
    keys Escape                                 # leaves the editor: back on "Playlist hinzufügen"
    sleep 0.5
    keys Up Return                              # the second playlist (M3U): its sheet
    sleep 0.6
    keys Return                                 # "Bearbeiten"
    sleep 0.8
    import -window root "$shot-editor-m3u.png"
    keys Down Down                              # name, link
    xdotool key --window "$wid" ctrl+a
    typed "http://127.0.0.1:$port/sport.m3u"
    keys Down Down Return                       # guide, save
    sleep 0.8
    import -window root "$shot-editor-working.png"
    keys Escape                                 # back does nothing while it works
    import -window root "$shot-editor-working-back.png"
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
