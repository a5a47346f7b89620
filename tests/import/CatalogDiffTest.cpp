#include "StoreFixture.h"

#include "CatalogImporter.h"
#include "CatalogStore.h"
#include "CurationStore.h"
#include "M3uParser.h"
#include "UserListStore.h"

#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;

namespace {

// One entry of a test list.
struct Line {
    QString name;
    QString group;
    QString url;
    QString tvgId;  // empty: none
    QString logo;   // empty: none
    int number = 0; // tvg-chno; 0: none (the list's position then numbers a channel)
};

QByteArray m3u(const QList<Line>& lines) {
    QByteArray out = "#EXTM3U\n";
    for (const Line& l : lines) {
        out += "#EXTINF:-1";
        if (!l.tvgId.isEmpty())
            out += " tvg-id=\"" + l.tvgId.toUtf8() + "\"";
        if (!l.logo.isEmpty())
            out += " tvg-logo=\"" + l.logo.toUtf8() + "\"";
        if (l.number > 0)
            out += " tvg-chno=\"" + QByteArray::number(l.number) + "\"";
        if (!l.group.isEmpty())
            out += " group-title=\"" + l.group.toUtf8() + "\"";
        out += "," + l.name.toUtf8() + "\n" + l.url.toUtf8() + "\n";
    }
    return out;
}

// The lists a provider sends on five days, each from the day before.
QList<QList<Line>> fiveDays() {
    QList<Line> day;
    for (int i = 0; i < 40; ++i) {
        const QString n = QString::number(i);
        day.append({QStringLiteral("Kanal ") + n, QStringLiteral("Gruppe ") + QString::number(i % 4),
                    QStringLiteral("http://x/live/") + n + QStringLiteral(".ts"),
                    i % 3 == 0 ? QStringLiteral("id") + n : QString(),
                    i % 5 == 0 ? QStringLiteral("http://x/logo/") + n + QStringLiteral(".png") : QString(),
                    i + 1});
    }
    for (int i = 0; i < 6; ++i)
        day.append({QStringLiteral("Film ") + QString::number(i), QStringLiteral("Kino"),
                    QStringLiteral("http://x/movie/u/p/") + QString::number(i) + QStringLiteral(".mkv"),
                    QString(), QString()});
    QList<QList<Line>> days{day};

    // Renamed, a logo changed, entries gone, new ones at the start, in the middle and at the end.
    day[3].name = QStringLiteral("Kanal 3 HD");
    day[5].logo = QStringLiteral("http://x/logo/5b.png");
    day.removeAt(7);
    day.removeAt(20);
    day.insert(10, {QStringLiteral("Neu Mitte"), QStringLiteral("Gruppe 1"),
                    QStringLiteral("http://x/live/m.ts"), QString(), QString()});
    day.prepend({QStringLiteral("Neu Vorne"), QStringLiteral("Gruppe 0"),
                 QStringLiteral("http://x/live/v.ts"), QString(), QString()});
    day.append({QStringLiteral("Neu Hinten"), QStringLiteral("Gruppe 9"),
                QStringLiteral("http://x/live/h.ts"), QString(), QString()});
    days.append(day);

    // A block moved, an entry to another group, a group renamed, a group gone.
    const QList<Line> block = day.mid(2, 4);
    day.remove(2, 4);
    day.append(block);
    day[12].group = QStringLiteral("Gruppe 3");
    for (Line& l : day) {
        if (l.group == QStringLiteral("Gruppe 2"))
            l.group = QStringLiteral("Gruppe Zwei");
    }
    day.removeIf([](const Line& l) { return l.group == QStringLiteral("Gruppe 9"); });
    days.append(day);

    // The same address twice (one key for two entries), a separator line, a film retitled.
    day.insert(
        15, {QStringLiteral("Kanal 3 Kopie"), QStringLiteral("Gruppe 0"), day[4].url, QString(), QString()});
    day.insert(1, {QStringLiteral("##### DE #####"), QString(), QStringLiteral("http://x/sep.ts"), QString(),
                   QString()});
    day[day.size() - 1].name = QStringLiteral("Film 5 (Director's Cut)");
    days.append(day);

    // Everything the other way round.
    std::reverse(day.begin(), day.end());
    days.append(day);
    return days;
}

// What a user can see of an entry: everything but the row's id and the stored position.
QString shown(const MediaItem& m, const QHash<qint64, QString>& categoryNames) {
    const auto number = [](const std::optional<qint64>& n) {
        return n ? QString::number(*n) : QStringLiteral("-");
    };
    return QStringList{mediaKindName(m.kind),
                       m.name,
                       m.itemKey.value_or(QString()),
                       m.streamUrl,
                       m.logoUrl.value_or(QStringLiteral("-")),
                       m.externalId.value_or(QStringLiteral("-")),
                       number(m.channelNumber),
                       m.epgId.value_or(QStringLiteral("-")),
                       number(m.added),
                       m.categoryId ? categoryNames.value(*m.categoryId, QStringLiteral("?"))
                                    : QStringLiteral("-")}
        .join(u'|');
}

// Every list the screens show, as text.
QStringList everythingShown(StoreFixture& f) {
    QStringList out;
    QHash<qint64, QString> categoryNames;
    for (const MediaKind kind : kAllMediaKinds) {
        const QList<Category> categories = await(f.db().catalog().categoriesWithItems(kind));
        for (const Category& c : categories)
            categoryNames.insert(c.id, c.name);
    }
    for (const MediaKind kind : kAllMediaKinds) {
        const QString k = mediaKindName(kind);
        out << k + QStringLiteral(" categories: ") + await(f.db().catalog().categoryOrder(kind)).join(u',');
        for (const SortMode sort : {SortMode::Provider, SortMode::Az, SortMode::Za, SortMode::Newest}) {
            QStringList page;
            for (const MediaItem& m : await(f.db().catalog().itemsPage(kind, 0, 1000, std::nullopt, sort)))
                page << shown(m, categoryNames);
            // Entries without a date tie under "newest" and follow their row ids, which a refresh keeps:
            // there only the set is the same.
            if (sort == SortMode::Newest)
                page.sort();
            out << k + QStringLiteral(" sorted ") + QString::number(int(sort)) + QStringLiteral(": ") +
                       page.join(u';');
        }
        for (const Category& c : await(f.db().catalog().categoriesWithItems(kind))) {
            QStringList page;
            for (const MediaItem& m : await(f.db().catalog().itemsPage(kind, 0, 1000, c.id)))
                page << shown(m, categoryNames);
            out << k + QStringLiteral(" in ") + c.name + QStringLiteral(": ") + page.join(u';');
        }
        QStringList favourites;
        for (const MediaItem& m : await(f.db().userLists().favoriteItems(kind)))
            favourites << shown(m, categoryNames);
        out << k + QStringLiteral(" favourites: ") + favourites.join(u';');
        out << k + QStringLiteral(" continue: ") +
                   QString::number(await(f.db().userLists().hasContinue(kind)));
    }
    QStringList editing;
    for (const MediaItem& m : await(f.db().curation().channelsForEditing(std::nullopt)))
        editing << shown(m, categoryNames);
    out << QStringLiteral("editing: ") + editing.join(u';');
    QStringList hits;
    for (const SearchHit& hit : await(f.db().catalog().search(QStringLiteral("kanal"))))
        hits << shown(hit.item, categoryNames) + (hit.hidden ? QStringLiteral(" hidden") : QString());
    out << QStringLiteral("search: ") + hits.join(u';');
    for (const char* table :
         {"SELECT group_concat(item_key || ':' || is_new) FROM (SELECT * FROM hidden_channels "
          "ORDER BY item_key)",
          "SELECT group_concat(kind || name || ':' || is_new) FROM (SELECT * FROM "
          "hidden_categories ORDER BY kind, name)",
          "SELECT group_concat(entry) FROM (SELECT entry FROM seen_entries ORDER BY entry)",
          "SELECT group_concat(scope || item_key || position) FROM (SELECT * FROM "
          "channel_order ORDER BY scope, position)",
          "SELECT group_concat(kind || name) FROM (SELECT * FROM locked_categories ORDER BY kind, name)",
          "SELECT group_concat(item_key) FROM (SELECT * FROM locked_entries ORDER BY item_key)"})
        out << f.column(table).join(u',');
    return out;
}

// What a user does between two imports, the same in both stores.
void useIt(StoreFixture& f, int day) {
    const QList<MediaItem> live = await(f.db().catalog().itemsPage(MediaKind::live, 0, 1000, std::nullopt));
    ASSERT_GT(live.size(), 12);
    await(f.db().userLists().toggleFavorite(live[size_t(day * 3 % live.size())]));
    await(f.db().userLists().saveProgress(*live[5].itemKey, 1000, std::nullopt, std::nullopt));
    await(f.db().curation().setChannelsHidden({*live[size_t(day + 2)].itemKey}, true));
    await(f.db().curation().setChannelOrder(std::nullopt, {*live[9].itemKey, *live[1].itemKey}));
    // Locks by name and by key, of a channel and of a film; the lists above are read with the lock closed.
    await(f.db().curation().setEntriesLocked({*live[size_t(day + 4)].itemKey}, true));
    if (day == 1) {
        await(f.db().curation().setCategoriesLocked(MediaKind::live, {QStringLiteral("Gruppe 1")}, true));
        const QList<MediaItem> films =
            await(f.db().catalog().itemsPage(MediaKind::movie, 0, 10, std::nullopt));
        await(f.db().curation().setEntriesLocked({*films.first().itemKey}, true));
    }
}

ImportSummary importDay(StoreFixture& f, const QList<Line>& day, std::optional<qint64> playlistId,
                        bool replaceAll, std::function<void(ImportStep, SqlConnection&)> afterStep = {}) {
    SourceConfig config;
    config.kind = SourceKind::m3u;
    config.name = QStringLiteral("Liste");
    config.url = QStringLiteral("http://x/list.m3u");
    CatalogImporter importer(f.db(),
                             ImportOptions{.afterStep = std::move(afterStep), .replaceAll = replaceAll});
    return await(importer.importParsed(config, parseM3u(m3u(day)), {}, playlistId));
}

} // namespace

// A list that changes day by day, read with only its differences written and with every row written
// anew: every list a user sees, and every mark of theirs, comes out the same.
TEST(CatalogDiff, WritingOnlyTheDifferencesShowsWhatWritingEverythingShows) {
    StoreFixture changed;
    StoreFixture whole;
    const QList<QList<Line>> days = fiveDays();
    std::optional<qint64> changedId;
    std::optional<qint64> wholeId;
    for (qsizetype d = 0; d < days.size(); ++d) {
        SCOPED_TRACE(d);
        const ImportSummary a = importDay(changed, days[d], changedId, false);
        const ImportSummary b = importDay(whole, days[d], wholeId, true);
        changedId = a.playlistId;
        wholeId = b.playlistId;
        EXPECT_EQ(a.changes.has_value(), d > 0);
        EXPECT_FALSE(b.changes.has_value());
        EXPECT_EQ((std::tuple{a.live, a.movies, a.series}), (std::tuple{b.live, b.movies, b.series}));
        const QStringList seenChanged = everythingShown(changed);
        const QStringList seenWhole = everythingShown(whole);
        for (qsizetype i = 0; i < seenWhole.size(); ++i)
            EXPECT_EQ(seenChanged.value(i), seenWhole[i]);
        useIt(changed, int(d));
        useIt(whole, int(d));
    }
}

// Locks are kept by name and key through a refresh, whichever way it is written: the locked entries
// stay out of the lists, and come back when the lock opens.
TEST(CatalogDiff, ARefreshKeepsTheLocks) {
    const QList<QList<Line>> days = fiveDays();
    for (bool replaceAll : {false, true}) {
        SCOPED_TRACE(replaceAll ? "everything written" : "differences written");
        StoreFixture f;
        const qint64 id = importDay(f, days[0], std::nullopt, false).playlistId;
        await(f.db().curation().setCategoriesLocked(MediaKind::live, {QStringLiteral("Gruppe 1")}, true));
        await(f.db().curation().setEntriesLocked(
            {QStringLiteral("live|id0"), QStringLiteral("movie|http://x/movie/u/p/2.mkv")}, true));
        const auto names = [&](MediaKind kind) {
            QStringList out;
            for (const MediaItem& m : await(f.db().catalog().itemsPage(kind, 0, 1000, std::nullopt)))
                out << m.name;
            return out;
        };
        for (qsizetype d = 1; d < 3; ++d) {
            const ImportSummary summary = importDay(f, days[d], id, replaceAll);
            EXPECT_EQ(summary.changes.has_value(), !replaceAll);
            const QStringList live = names(MediaKind::live);
            EXPECT_FALSE(live.contains(QStringLiteral("Kanal 0")));
            EXPECT_FALSE(live.contains(QStringLiteral("Kanal 1")));   // in Gruppe 1
            EXPECT_FALSE(live.contains(QStringLiteral("Neu Mitte"))); // new in Gruppe 1
            EXPECT_TRUE(live.contains(QStringLiteral("Kanal 4")));    // Gruppe 0, kept every day
            EXPECT_FALSE(names(MediaKind::movie).contains(QStringLiteral("Film 2")));
        }
        await(f.db().curation().setLocksOpen(true));
        EXPECT_TRUE(names(MediaKind::live).contains(QStringLiteral("Kanal 0")));
        EXPECT_TRUE(names(MediaKind::movie).contains(QStringLiteral("Film 2")));
    }
}

// The second day of the list above: what changed is counted per kind, and the entries that did not
// change keep their rows.
TEST(CatalogDiff, ARefreshCountsWhatChangedAndKeepsTheRest) {
    StoreFixture f;
    const QList<QList<Line>> days = fiveDays();
    const qint64 id = importDay(f, days[0], std::nullopt, false).playlistId;
    const QStringList before = f.column("SELECT item_key || '=' || id FROM media_items ORDER BY item_key");
    const ImportSummary second = importDay(f, days[1], id, false);
    ASSERT_TRUE(second.changes);
    // Changed: "Kanal 3 HD" and the logo of 5; three new; two gone.
    EXPECT_EQ(second.changes->added, (std::array<qint64, 3>{3, 0, 0}));
    EXPECT_EQ(second.changes->changed, (std::array<qint64, 3>{2, 0, 0}));
    EXPECT_EQ(second.changes->removed, (std::array<qint64, 3>{2, 0, 0}));
    EXPECT_TRUE(second.describe().endsWith(QStringLiteral(" · Live-TV: 3 neu, 2 geändert, 2 entfernt")))
        << second.describe().toStdString();
    const QStringList after = f.column("SELECT item_key || '=' || id FROM media_items ORDER BY item_key");
    qsizetype kept = 0;
    for (const QString& row : before)
        kept += after.contains(row);
    EXPECT_EQ(kept, before.size() - 2);

    // The same list again: nothing is written.
    const QByteArray commitsBefore = QByteArray::number(f.scalar("SELECT max(id) FROM media_items"));
    const ImportSummary again = importDay(f, days[1], id, false);
    ASSERT_TRUE(again.changes);
    EXPECT_EQ(*again.changes, CatalogChanges{});
    EXPECT_TRUE(again.describe().endsWith(QStringLiteral(" · unverändert")))
        << again.describe().toStdString();
    EXPECT_EQ(f.column("SELECT item_key || '=' || id FROM media_items ORDER BY item_key"), after);
    EXPECT_EQ(QByteArray::number(f.scalar("SELECT max(id) FROM media_items")), commitsBefore);
}

// A refresh that fails anywhere — after any of its steps, or at a write in the middle of its
// differences (the disk full) — leaves the catalog and everything of the user's exactly as before.
TEST(CatalogDiff, ARefreshCutShortLeavesEverythingAsItWas) {
    StoreFixture f;
    const QList<QList<Line>> days = fiveDays();
    const qint64 id = importDay(f, days[0], std::nullopt, false).playlistId;
    useIt(f, 0);
    const QStringList before = everythingShown(f);
    const QStringList rows = f.column("SELECT group_concat(id || item_key) FROM media_items");
    for (const ImportStep failAt : {ImportStep::catalogSaved, ImportStep::demoRemoved, ImportStep::keysFilled,
                                    ImportStep::entriesMarked}) {
        SCOPED_TRACE(int(failAt));
        EXPECT_THROW(importDay(f, days[1], id, false,
                               [failAt](ImportStep step, SqlConnection&) {
                                   if (step == failAt)
                                       throw StoreError(13, QStringLiteral("database or disk is full"));
                               }),
                     StoreError);
        EXPECT_EQ(everythingShown(f), before);
        EXPECT_EQ(f.column("SELECT group_concat(id || item_key) FROM media_items"), rows);
    }
    for (const char* write : {"INSERT", "UPDATE", "DELETE"}) {
        SCOPED_TRACE(write);
        f.exec(QByteArray("CREATE TEMP TRIGGER full_disk BEFORE ") + write +
               " ON media_items BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
        EXPECT_THROW(importDay(f, days[1], id, false), StoreError);
        f.exec("DROP TRIGGER full_disk");
        EXPECT_EQ(everythingShown(f), before);
        EXPECT_EQ(f.column("SELECT group_concat(id || item_key) FROM media_items"), rows);
    }
}
