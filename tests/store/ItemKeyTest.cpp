/*
 * Checks that favoriteKey, computed in code from a MediaItem, and ops::fillItemKeys, computed in
 * SQL over stored rows, give the same item key for each case. As the expected values show, the key
 * is the kind name and a bar, then the external id if one is set (even an empty one), else the
 * stream URL if it is not empty, else "name:" and the name.
 */
#include "StoreFixture.h"

#include "ItemKey.h"
#include "StoreOps.h"
#include "TestRows.h"

#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;

// The key computed in code must equal the one SQL computes for the same row, for every shape of row.
TEST(ItemKey, CodeAndSqlAgreeOnEveryShapeOfEntry) {
    struct Case {
        MediaKind kind;
        std::optional<QString> externalId;
        QString streamUrl;
        QString name;
        QString expected;
    };
    // Each case pins one branch. QString("") is a set id and beats the URL. A single space counts
    // as a non-empty address. An empty name still yields the bare "name:" prefix, and the
    // non-ASCII name checks that both sides carry it unchanged.
    const Case cases[] = {
        {MediaKind::movie, QString(""), "http://a/movie/1.mkv", "Film", "movie|"}, // an empty id still wins
        {MediaKind::live, "ch-7", "http://a/live/7.ts", "Sieben", "live|ch-7"},
        {MediaKind::live, std::nullopt, "http://a/live/7.ts", "Sieben", "live|http://a/live/7.ts"},
        {MediaKind::live, std::nullopt, "", "Sport 1", "live|name:Sport 1"},
        {MediaKind::series, std::nullopt, "", "", "series|name:"},
        {MediaKind::live, std::nullopt, "", "Şahin Haber İstanbul ü ß 📺",
         "live|name:Şahin Haber İstanbul ü ß 📺"},
        {MediaKind::movie, "0", "", "x", "movie|0"},
        {MediaKind::live, std::nullopt, " ", "blank address", "live| "},
    };
    StoreFixture f;
    const qint64 playlist = await(f.db().run([](SqlConnection& c) {
        return ops::insertRow(
            c, "playlists",
            PlaylistsCompanion{.name = QStringLiteral("P"), .kind = QStringLiteral("m3u"), .url = QString()}
                .columns());
    }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        MediaItem item;
        item.kind = c.kind;
        item.externalId = c.externalId;
        item.streamUrl = c.streamUrl;
        item.name = c.name;
        EXPECT_EQ(favoriteKey(item), c.expected);

        // The row is stored without an item_key. fillItemKeys fills it in, and the SELECT reads it
        // back by the new id, so an empty result means no row was found.
        const QString fromSql = await(f.db().run([&c, playlist](SqlConnection& conn) {
            MediaItemsCompanion row;
            row.playlistId = playlist;
            row.kind = c.kind;
            row.name = c.name;
            row.nameNormalized = c.name;
            row.streamUrl = c.streamUrl;
            row.externalId = c.externalId;
            row.sortIndex = 0;
            const qint64 id = ops::insertRow(conn, "media_items", row.columns());
            ops::fillItemKeys(conn);
            auto stmt = conn.prepare("SELECT item_key FROM media_items WHERE id = ?1");
            stmt.bindAll(id);
            return stmt.step() ? stmt.text(0) : QString();
        }));
        EXPECT_EQ(fromSql, c.expected);
    }
}
