/*
 * Sets up a test window whose player plays real streams from a local media server. The constructor
 * builds the window with null audio and video outputs. When the window exists, it serves three
 * test files, inserts a playlist, two categories and three items with fixed ids pointing at those
 * URLs, and fills their item keys. The destructor stops any playback still running before the
 * members go away. The accessors find player controls by object name under playerSlot and read the
 * playback state.
 */
#pragma once

#include "MediaServer.h"
#include "UiFixture.h"

#include "MpvPlayer.h"
#include "Playback.h"
#include "SqlConnection.h"
#include "Store.h"

namespace koru42::test {

// The application window over a store with two live channels and a film, whose streams a local
// media server serves; the engine plays without audio or video output.
struct PlayerUi {
    // The third argument passes player options that select null outputs, so no device is needed.
    Ui ui{QSize(1280, 720), false, {{"vo", "null"}, {"ao", "null"}}};
    MediaServer server;

    PlayerUi() {
        // Without a window nothing is served or inserted, and the accessors below are not usable.
        if (!ui.window)
            return;
        // Both live channels serve the same media under different paths.
        server.serve(QStringLiteral("/live/1.ts"), testMedia().live);
        server.serve(QStringLiteral("/live/2.ts"), testMedia().live);
        server.serve(QStringLiteral("/movie/film.mkv"), testMedia().movie);
        const QString live1 = server.url(QStringLiteral("/live/1.ts"));
        const QString live2 = server.url(QStringLiteral("/live/2.ts"));
        const QString film = server.url(QStringLiteral("/movie/film.mkv"));
        await(ui.services->store()->run([=](SqlConnection& c) {
            c.execScript(
                "INSERT INTO playlists (id, name, kind, url) VALUES (95, 'P', 'm3u', '');"
                "INSERT INTO categories (id, playlist_id, kind, external_id, name, sort_index) VALUES "
                "(9751, 95, 'live', '1', 'News', 0), (9752, 95, 'movie', '2', 'Kino', 0);");
            // Prepared once and reused for every row; name_normalized is computed in SQL with
            // lower(?4).
            auto insert =
                c.prepare("INSERT INTO media_items (id, playlist_id, category_id, kind, name, "
                          "name_normalized, stream_url, "
                          "external_id, sort_index) VALUES (?1, 95, ?2, ?3, ?4, lower(?4), ?5, ?6, ?7)");
            const struct {
                qint64 id, category;
                const char *kind, *name;
                QString stream;
                const char* externalId;
            } rows[] = {{970801, 9751, "live", "Erster", live1, "l1"},
                        {970802, 9751, "live", "Zweiter", live2, "l2"},
                        {970803, 9752, "movie", "Der Film", film, "m1"}};
            // sort_index runs 0, 1, 2 across both categories.
            qint64 index = 0;
            for (const auto& r : rows) {
                insert.bindAll(r.id, r.category, QString::fromLatin1(r.kind), QString::fromUtf8(r.name),
                               r.stream, QString::fromLatin1(r.externalId), index++);
                insert.run();
                // reset is needed before the statement can be bound and run again for the next
                // row.
                insert.reset();
            }
        }));
        await(ui.services->store()->fillItemKeys());
        ui.services->playback()->setErrorGrace(std::chrono::milliseconds(0));
    }
    ~PlayerUi() {
        // Checks ui.services first, because the constructor may have skipped setup; it stops only
        // when something is playing.
        if (ui.services && ui.services->playback()->kind())
            await(ui.services->playback()->stop());
    }
    Playback* playback() { return ui.services->playback(); }
    // Dereferences the lookup result; the ids inserted above are 970801, 970802 and 970803.
    MediaItem item(qint64 id) { return *await(ui.services->store()->catalog().itemById(id)); }
    QQuickItem* slot() { return ui.item("playerSlot"); }
    QQuickItem* controls() { return Ui::find(slot(), QStringLiteral("playerControls")); }
    // The 0.99 threshold means controls still fading in or out do not count as shown.
    bool controlsShown() { return controls() && controls()->opacity() > 0.99; }
    QString flash() {
        QQuickItem* pill = Ui::find(slot(), QStringLiteral("flashText"));
        return pill ? pill->property("text").toString() : QString();
    }
    // False when there is no player; otherwise true once the position has reached the given
    // second.
    bool playingFrom(double seconds) {
        return playback()->hasPlayer() && playback()->player()->position() >= seconds;
    }
};

} // namespace koru42::test
