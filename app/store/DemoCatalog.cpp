/*
 * Seeds a made-up catalog under one playlist of kind 'demo': 1,200 live channels, 3,000 movies and
 * 800 series. It does so only when the store is writable, has no playlists and never had a real
 * one. Names come from a fixed word list, so they vary yet come out the same on every run.
 */
#include "DemoCatalog.h"

#include "SqlConnection.h"
#include "StoreOps.h"

#include <array>

namespace koru42::ops {

namespace {

constexpr std::array<const char*, 18> kWords{
    "Nord",      "Kanal",  "Sport", "Kino",  "Doku",  "Welt",  "Klassik", "Nachrichten", "Kultur",
    "Abenteuer", "Sterne", "Ozean", "Stadt", "Berge", "Retro", "Musik",   "Familie",     "Krimi"};

constexpr int kDemoLive = 1200;
constexpr int kDemoMovies = 3000;
constexpr int kDemoSeries = 800;

// Index i picks the words at i % 18 and (7i + 3) % 18. For i = 0 these are Nord and Doku, so the
// first live channel is named "Nord Doku 1 HD".
QString demoName(MediaKind kind, int i) {
    const int n = i + 1;
    const QString w1 = QString::fromUtf8(kWords[i % 18]);
    const QString w2 = QString::fromUtf8(kWords[(7 * i + 3) % 18]);
    switch (kind) {
    case MediaKind::live:
        return QStringLiteral("%1 %2 %3 HD").arg(w1, w2).arg(n);
    case MediaKind::movie:
        return QStringLiteral("Film %1: %2 und %3").arg(n).arg(w1, w2);
    case MediaKind::series:
        return QStringLiteral("Serie %1 · %2").arg(n).arg(w1);
    }
    return {};
}

} // namespace

bool ensureDemoCatalog(SqlConnection& c) {
    // A store that cannot be changed is shown as it is.
    if (!c.writable())
        return false;
    {
        auto any = c.prepare("SELECT EXISTS (SELECT 1 FROM playlists)");
        // Any playlist stops the seeding, the demo playlist included, so an existing demo is never
        // seeded twice.
        if (any.step() && any.int64(0) != 0)
            return false;
    }
    // Once a real playlist was imported the demo never comes back, even with no playlist left.
    if (readSetting(c, QStringLiteral("had_real_playlist")))
        return false;

    // All inserts share one transaction. An exception rolls back and rethrows, so no half-filled
    // demo remains.
    c.begin();
    try {
        c.run("INSERT INTO playlists (name, kind, url) VALUES (?1, ?2, ?3)", QStringLiteral("Demo"),
              QStringLiteral("demo"), QString());
        const qint64 playlistId = c.lastInsertRowId();
        auto insert =
            c.prepare("INSERT INTO media_items (playlist_id, kind, name, name_normalized, stream_url, "
                      "channel_number, sort_index) VALUES (?1, ?2, ?3, ?4, '', ?5, ?6)");
        const std::pair<MediaKind, int> kinds[] = {
            {MediaKind::live, kDemoLive}, {MediaKind::movie, kDemoMovies}, {MediaKind::series, kDemoSeries}};
        for (const auto& [kind, count] : kinds) {
            const QString kindName = mediaKindName(kind);
            for (int i = 0; i < count; ++i) {
                const QString name = demoName(kind, i);
                // Only live entries get a channel number, 1-based like the names; sort_index is
                // the 0-based creation index, which makes creation order the provider order.
                const std::optional<qint64> channel =
                    kind == MediaKind::live ? std::optional<qint64>(i + 1) : std::nullopt;
                insert.bindAll(playlistId, kindName, name, name.toLower(), channel, qint64(i));
                insert.run();
                insert.reset();
            }
        }
        // Inside the transaction: the demo never exists without its keys.
        fillItemKeys(c);
        c.commit();
    } catch (...) {
        c.rollback();
        throw;
    }
    return true;
}

void removeDemoCatalog(SqlConnection& c) {
    // Records the had_real_playlist setting that ensureDemoCatalog checks, then deletes every
    // playlist of kind 'demo'.
    writeSetting(c, QStringLiteral("had_real_playlist"), QStringLiteral("1"));
    c.run("DELETE FROM playlists WHERE kind = 'demo'");
}

} // namespace koru42::ops
