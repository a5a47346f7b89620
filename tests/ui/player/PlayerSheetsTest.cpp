// The player's sheets in the real window with real libmpv and local media over HTTP: the track choice
// reaching the engine, the channel list placed at the playing channel and playing another, the
// episodes by season, the favourites, and the requests of keys, drags and buttons that open them.
#include "GuideRows.h"
#include "MediaServer.h"
#include "UiFixture.h"

#include "LiveList.h"
#include "MpvPlayer.h"
#include "Playback.h"
#include "SqlConnection.h"
#include "Store.h"
#include "UserListStore.h"

#include <QDir>
#include <QQuickWindow>

using namespace koru42;
using namespace koru42::test;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kNews = 9761; // 40 channels "Kanal 1".."Kanal 40" numbered 101..140
constexpr qint64 kFilms = 9762;
constexpr qint64 kChannel0 = 976100; // + i for "Kanal i+1"
constexpr qint64 kTwoTracks = 976201;
constexpr qint64 kOneTrack = 976202;
constexpr qint64 kSilent = 976203;
constexpr qint64 kSeries = 976301;
constexpr int kChannels = 40;

struct SheetsUi {
    Ui ui{QSize(1280, 720), false, {{"vo", "null"}, {"ao", "null"}}};
    MediaServer server;

    SheetsUi() {
        if (!ui.window)
            return;
        const TestMedia& media = testMedia();
        server.serve(QStringLiteral("/live.ts"), media.live);
        server.serve(QStringLiteral("/two.mkv"), media.movie);
        server.serve(QStringLiteral("/one.ts"), media.live);
        server.serve(QStringLiteral("/silent.mkv"), media.silent);
        const QString live = server.url(QStringLiteral("/live.ts"));
        const QString two = server.url(QStringLiteral("/two.mkv"));
        const QString one = server.url(QStringLiteral("/one.ts"));
        const QString silent = server.url(QStringLiteral("/silent.mkv"));
        await(ui.services->store()->run([=](SqlConnection& c) {
            c.execScript(
                "INSERT INTO playlists (id, name, kind, url) VALUES (96, 'P', 'm3u', '');"
                "INSERT INTO categories (id, playlist_id, kind, external_id, name, sort_index) VALUES "
                "(9761, 96, 'live', '1', 'News', 0), (9762, 96, 'movie', '2', 'Kino', 0),"
                "(9763, 96, 'series', '3', 'Serien', 0);");
            auto insert = c.prepare(
                "INSERT INTO media_items (id, playlist_id, category_id, kind, name, name_normalized, "
                "stream_url, external_id, sort_index, channel_number) "
                "VALUES (?1, 96, ?2, ?3, ?4, lower(?4), ?5, ?6, ?7, ?8)");
            auto add = [&](qint64 id, qint64 category, const char* kind, const QString& name,
                           const QString& stream, qint64 index, std::optional<qint64> number) {
                insert.bindAll(id, category, QString::fromLatin1(kind), name, stream,
                               QStringLiteral("x%1").arg(id), index, number);
                insert.run();
                insert.reset();
            };
            for (int i = 0; i < kChannels; ++i)
                add(kChannel0 + i, kNews, "live", QStringLiteral("Kanal %1").arg(i + 1), live, i,
                    qint64(101 + i));
            add(kTwoTracks, kFilms, "movie", QStringLiteral("Zwei Spuren"), two, 0, std::nullopt);
            add(kOneTrack, kFilms, "movie", QStringLiteral("Ein Ton"), one, 1, std::nullopt);
            add(kSilent, kFilms, "movie", QStringLiteral("Stumm"), silent, 2, std::nullopt);
            add(kSeries, 9763, "series", QStringLiteral("Die Serie"), QString(), 0, std::nullopt);
        }));
        await(ui.services->store()->fillItemKeys());
        ui.services->playback()->setErrorGrace(0ms);
    }
    ~SheetsUi() {
        if (ui.services && ui.services->playback()->kind())
            await(ui.services->playback()->stop());
    }

    Playback* playback() { return ui.services->playback(); }
    MpvPlayer* engine() { return playback()->player(); }
    MediaItem item(qint64 id) { return *await(ui.services->store()->catalog().itemById(id)); }
    QQuickItem* slot() { return ui.item("playerSlot"); }
    QQuickItem* sheets() { return Ui::find(slot(), QStringLiteral("playerSheets")); }
    // The open sheet (a popup), or null.
    QObject* sheet() { return sheets()->property("current").value<QObject*>(); }
    QString sheetName() {
        QObject* s = sheet();
        return s && s->property("opened").toBool() ? s->objectName() : QString();
    }
    bool waitForSheet(const QString& name) {
        return waitUntil([&] { return sheetName() == name; });
    }
    bool waitClosed() {
        return waitUntil([&] { return sheet() == nullptr; });
    }
    QQuickItem* row(const QString& name) { return Ui::find(ui.window->contentItem(), name); }
    void show(const char* operation) {
        QVariant promise;
        QMetaObject::invokeMethod(sheets(), operation, Q_RETURN_ARG(QVariant, promise));
        ui.settle();
    }

    void playChannel(int index, bool favorites = false, int count = kChannels) {
        LiveContext context;
        context.categoryId = favorites ? std::nullopt : std::optional<qint64>(kNews);
        context.index = index;
        context.count = count;
        context.favorites = favorites;
        await(playback()->playLive(item(kChannel0 + index), context));
    }
    void playFilm(qint64 id) {
        // Stopped first, so that the previous film's tracks are gone.
        if (playback()->kind())
            await(playback()->stop());
        ASSERT_TRUE(waitUntil([&] { return !hasVideoTrack(); }));
        await(playback()->playMovie(item(id), 0ms));
        ASSERT_TRUE(waitUntil([&] { return engine()->position() > 0.2; }, 15000));
        // The engine has listed the file's tracks and chosen among them.
        ASSERT_TRUE(waitUntil([&] {
            const QString audio = engine()->selectedAudio();
            return hasVideoTrack() && !audio.isEmpty() && audio != QLatin1String("auto");
        }));
    }
    bool hasVideoTrack() {
        const QList<MediaTrack> tracks = engine()->tracks();
        return std::any_of(tracks.begin(), tracks.end(),
                           [](const MediaTrack& track) { return track.type == "video"; });
    }
    // Two episodes for each of `seasons`, long enough not to end during a test.
    void playSeries(QList<int> seasons, int index) {
        SeriesInfo info;
        for (int season : seasons) {
            for (int e = 1; e <= 2; ++e)
                info.episodes.append(Episode{season, e, QStringLiteral("Folge %1.%2").arg(season).arg(e),
                                             server.url(QStringLiteral("/one.ts")), std::nullopt,
                                             QStringLiteral("0:30")});
        }
        await(playback()->playEpisodes(item(kSeries), info, index, 0ms));
        ASSERT_TRUE(waitUntil([&] { return playback()->episodeIndex() == index; }, 15000));
    }
    // Found while hidden too.
    QQuickItem* controls() { return slot()->findChild<QQuickItem*>(QStringLiteral("playerControls")); }
    // Shows the player's controls unless they are shown (a tap would hide them).
    void showControls() {
        if (!controls()->isEnabled())
            ui.click(slot());
        ASSERT_TRUE(waitUntil([&] { return controls()->opacity() > 0.99; }));
    }
    QStringList rowTitles(const QString& prefix, int count) {
        QStringList titles;
        for (int i = 0; i < count; ++i) {
            QQuickItem* r = row(prefix + QString::number(i));
            titles << (r ? r->property("title").toString() : QStringLiteral("<none>"));
        }
        return titles;
    }
    QStringList rowLeadings(const QString& prefix, int count) {
        QStringList leadings;
        for (int i = 0; i < count; ++i) {
            QQuickItem* r = row(prefix + QString::number(i));
            leadings << (r ? r->property("leading").toString() : QStringLiteral("<none>"));
        }
        return leadings;
    }
};

} // namespace

// Each film's tracks as the sheet lists them; the choice reaches the engine.
TEST(PlayerSheets, TracksSheetListsTheRealTracksAndChoosesThem) {
    SheetsUi t;
    ASSERT_NE(t.ui.window, nullptr);
    const struct {
        qint64 film;
        QStringList audio;
        QStringList subtitles;
        bool singleTrackText;
    } cases[] = {
        {kTwoTracks, {"Deutsch", "Englisch"}, {"Englisch"}, false},
        {kOneTrack, {"Spur 1"}, {}, false},
        {kSilent, {}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.film);
        t.playFilm(c.film);
        t.show("showTracksSheet");
        ASSERT_TRUE(t.waitForSheet(QStringLiteral("tracksSheet")));
        // The sheet follows the engine, which may still be reading the file's tracks.
        const QStringList audio = c.audio + QStringList{QStringLiteral("<none>")};
        const QStringList subtitles = c.subtitles + QStringList{QStringLiteral("<none>")};
        EXPECT_TRUE(waitUntil([&] {
            return t.rowTitles(QStringLiteral("audioRow"), int(audio.size())) == audio &&
                   t.rowTitles(QStringLiteral("subtitleRow"), int(subtitles.size())) == subtitles;
        })) << t.rowTitles(QStringLiteral("audioRow"), int(audio.size())).join(',').toStdString()
            << " / "
            << t.rowTitles(QStringLiteral("subtitleRow"), int(subtitles.size())).join(',').toStdString();
        EXPECT_EQ(t.row(QStringLiteral("singleTrackText")) != nullptr, c.singleTrackText);
        EXPECT_NE(t.row(QStringLiteral("subtitleOffRow")), nullptr);
        if (!c.audio.isEmpty()) {
            // The engine's pick is selected and focused.
            EXPECT_TRUE(t.row(QStringLiteral("audioRow0"))->property("selected").toBool());
            EXPECT_EQ(t.ui.focusedName(), QStringLiteral("audioRow0"));
        }
        t.ui.key(Qt::Key_Escape);
        ASSERT_TRUE(t.waitClosed());
    }

    // The second audio track, then subtitles off: each closes the sheet and reaches mpv.
    t.playFilm(kTwoTracks);
    t.show("showTracksSheet");
    ASSERT_TRUE(t.waitForSheet(QStringLiteral("tracksSheet")));
    t.ui.click(t.row(QStringLiteral("audioRow1")));
    EXPECT_TRUE(t.waitClosed());
    EXPECT_TRUE(waitUntil([&] { return t.engine()->selectedAudio() == QStringLiteral("2"); }));
    t.show("showTracksSheet");
    ASSERT_TRUE(t.waitForSheet(QStringLiteral("tracksSheet")));
    EXPECT_TRUE(t.row(QStringLiteral("audioRow1"))->property("selected").toBool());
    t.ui.click(t.row(QStringLiteral("subtitleOffRow")));
    EXPECT_TRUE(t.waitClosed());
    EXPECT_TRUE(waitUntil([&] { return t.engine()->selectedSubtitle() == QStringLiteral("no"); }));
}

// The playing channel is the third row from the top, unless it is among the first two.
TEST(PlayerSheets, ChannelSheetStartsAtThePlayingChannel) {
    SheetsUi t;
    ASSERT_NE(t.ui.window, nullptr);
    const struct {
        int index;
        double contentY;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {5, 3 * 52}, {20, 18 * 52}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        t.playChannel(c.index);
        t.show("showPlayerListSheet");
        ASSERT_TRUE(t.waitForSheet(QStringLiteral("channelSheet")));
        QQuickItem* list = t.row(QStringLiteral("channelList"));
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(waitUntil([&] { return list->property("count").toInt() == kChannels; }));
        // Measured from the list's top (above its first row's margin).
        auto scrolled = [&] {
            return list->property("contentY").toDouble() + list->property("topMargin").toDouble();
        };
        EXPECT_TRUE(waitUntil([&] { return scrolled() == c.contentY; })) << scrolled();
        // The playing channel is selected, focused, and shows its own number.
        const QString current = QStringLiteral("channelRow%1").arg(c.index);
        ASSERT_TRUE(waitUntil([&] { return t.ui.focusedName() == current; }))
            << t.ui.focusedName().toStdString() << " current " << list->property("currentIndex").toInt();
        ASSERT_TRUE(waitUntil([&] { return !t.row(current)->property("title").toString().isEmpty(); }));
        EXPECT_TRUE(t.row(current)->property("selected").toBool());
        EXPECT_EQ(t.row(current)->property("leading").toString(), QString::number(101 + c.index));
        EXPECT_EQ(t.row(current)->property("title").toString(), QStringLiteral("Kanal %1").arg(c.index + 1));
        t.ui.key(Qt::Key_Escape);
        ASSERT_TRUE(t.waitClosed());
    }
}

TEST(PlayerSheets, ChannelRowPlaysItsChannelInTheSameList) {
    SheetsUi t;
    ASSERT_NE(t.ui.window, nullptr);
    t.playChannel(5);
    t.slot()->forceActiveFocus();
    t.show("showPlayerListSheet");
    ASSERT_TRUE(t.waitForSheet(QStringLiteral("channelSheet")));
    ASSERT_TRUE(waitUntil([&] { return t.row(QStringLiteral("channelRow7")) != nullptr; }));
    t.ui.click(t.row(QStringLiteral("channelRow7")));
    EXPECT_TRUE(t.waitClosed());
    ASSERT_TRUE(waitUntil([&] { return t.playback()->title() == QStringLiteral("Kanal 8"); }));
    ASSERT_TRUE(t.playback()->live());
    EXPECT_EQ(t.playback()->live()->index, 7);
    EXPECT_EQ(t.playback()->live()->categoryId, kNews);
    // The focus is back on the player.
    EXPECT_EQ(t.ui.focusedName(), QStringLiteral("playerSlot"));
}

// Rows of channels with a stored guide show what runs now under the name; the others only the name.
TEST(PlayerSheets, ChannelRowsShowTheProgrammeOnNow) {
    SheetsUi t;
    ASSERT_NE(t.ui.window, nullptr);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    storeGuide(*t.ui.services->store(), 96,
               {{QStringLiteral("Kanal 2"), {{QStringLiteral("Tagesschau"), now - 300, now + 600}}},
                {QStringLiteral("Kanal 3"), {{QStringLiteral("Wetter"), now - 60, now + 240}}}});
    t.playChannel(1);
    t.show("showPlayerListSheet");
    ASSERT_TRUE(t.waitForSheet(QStringLiteral("channelSheet")));
    auto programme = [&](int index) {
        QQuickItem* r = t.row(QStringLiteral("channelRow%1").arg(index));
        return r ? r->property("programme").toString() : QStringLiteral("<none>");
    };
    EXPECT_TRUE(waitUntil([&] { return programme(1) == QStringLiteral("Tagesschau"); }))
        << programme(1).toStdString();
    EXPECT_EQ(programme(2), QStringLiteral("Wetter"));
    EXPECT_EQ(programme(0), QString());
    EXPECT_EQ(programme(3), QString());
    QDir().mkpath(QString::fromUtf8(KORU42_JOURNEY_SCREENSHOTS));
    t.ui.settle(200);
    t.ui.window->grabWindow().save(QString::fromUtf8(KORU42_JOURNEY_SCREENSHOTS) +
                                   QStringLiteral("/guide-channel-sheet.png"));
}

// Favourites: the channel sheet numbers them 1…n whatever their channel numbers; the favourites
// sheet plays a live one within the favourites, and says when there are none.
TEST(PlayerSheets, FavouritesAreNumberedInOrderAndPlayWithinTheFavourites) {
    SheetsUi t;
    ASSERT_NE(t.ui.window, nullptr);
    // No live favourites yet.
    t.playChannel(0);
    t.show("showFavoritesSheet");
    ASSERT_TRUE(t.waitForSheet(QStringLiteral("favoritesSheet")));
    EXPECT_TRUE(waitUntil([&] { return t.row(QStringLiteral("favoritesEmpty")) != nullptr; }));
    EXPECT_EQ(t.row(QStringLiteral("favoritesEmpty"))->property("text").toString(),
              QStringLiteral("Noch keine Favoriten. Titel lange drücken → „Zu Favoriten“."));
    // A favourite added while the sheet is open shows at once.
    for (int i : {9, 3, 6})
        await(t.ui.services->store()->userLists().toggleFavorite(t.item(kChannel0 + i)));
    EXPECT_TRUE(waitUntil([&] {
        return t.rowTitles(QStringLiteral("favoriteRow"), 3) == QStringList{"Kanal 10", "Kanal 4", "Kanal 7"};
    }));
    EXPECT_EQ(t.row(QStringLiteral("favoritesEmpty")), nullptr);
    // The second plays within the favourites.
    t.ui.click(t.row(QStringLiteral("favoriteRow1")));
    EXPECT_TRUE(t.waitClosed());
    ASSERT_TRUE(waitUntil([&] { return t.playback()->title() == QStringLiteral("Kanal 4"); }));
    ASSERT_TRUE(t.playback()->live());
    EXPECT_TRUE(t.playback()->live()->favorites);
    EXPECT_EQ(t.playback()->live()->categoryId, std::nullopt);
    EXPECT_EQ(t.playback()->live()->index, 1);
    EXPECT_EQ(t.playback()->live()->count, 3);

    t.show("showPlayerListSheet");
    ASSERT_TRUE(t.waitForSheet(QStringLiteral("channelSheet")));
    ASSERT_TRUE(waitUntil([&] { return t.row(QStringLiteral("channelRow2")) != nullptr; }));
    EXPECT_EQ(t.rowLeadings(QStringLiteral("channelRow"), 3), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(t.rowTitles(QStringLiteral("channelRow"), 3), (QStringList{"Kanal 10", "Kanal 4", "Kanal 7"}));
    EXPECT_TRUE(t.row(QStringLiteral("channelRow1"))->property("selected").toBool());
    t.ui.key(Qt::Key_Escape);
    EXPECT_TRUE(t.waitClosed());
}

// The episodes sheet shows the playing episode's season; season pills only with several seasons.
TEST(PlayerSheets, EpisodesSheetShowsSeasonsAndJumps) {
    SheetsUi t;
    ASSERT_NE(t.ui.window, nullptr);
    const struct {
        QList<int> seasons;
        int index;
        bool seasonRow;
        QStringList rows;
    } cases[] = {
        {{1}, 1, false, {"Folge 1.1", "Folge 1.2"}},
        {{1, 2}, 3, true, {"Folge 2.1", "Folge 2.2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seasons.size());
        t.playSeries(c.seasons, c.index);
        t.show("showPlayerListSheet");
        ASSERT_TRUE(t.waitForSheet(QStringLiteral("episodesSheet")));
        EXPECT_EQ(t.row(QStringLiteral("seasonPills")) != nullptr, c.seasonRow);
        EXPECT_EQ(t.rowTitles(QStringLiteral("episodeRow"), 3), c.rows + QStringList{"<none>"});
        EXPECT_EQ(t.rowLeadings(QStringLiteral("episodeRow"), 2), (QStringList{"E1", "E2"}));
        EXPECT_EQ(t.row(QStringLiteral("episodeRow1"))->property("trailing").toString(),
                  QStringLiteral("0:30"));
        EXPECT_TRUE(t.row(QStringLiteral("episodeRow1"))->property("selected").toBool());
        EXPECT_EQ(t.ui.focusedName(), QStringLiteral("episodeRow1"));
        t.ui.key(Qt::Key_Escape);
        ASSERT_TRUE(t.waitClosed());
    }
    // Another season's pill shows its episodes; the first of them plays.
    t.show("showPlayerListSheet");
    ASSERT_TRUE(t.waitForSheet(QStringLiteral("episodesSheet")));
    t.ui.click(t.row(QStringLiteral("season-1")));
    EXPECT_EQ(t.rowTitles(QStringLiteral("episodeRow"), 2), (QStringList{"Folge 1.1", "Folge 1.2"}));
    t.ui.click(t.row(QStringLiteral("episodeRow0")));
    EXPECT_TRUE(t.waitClosed());
    EXPECT_TRUE(waitUntil([&] { return t.playback()->episodeIndex() == 0; }, 10000));
}

// What asks for a sheet, and what each request opens for what plays; back closes it.
TEST(PlayerSheets, KeysDragsAndButtonsOpenTheRightSheet) {
    SheetsUi t;
    ASSERT_NE(t.ui.window, nullptr);
    QQuickItem* slot = t.slot();

    // A film has no list sheet.
    t.playFilm(kOneTrack);
    t.show("showPlayerListSheet");
    EXPECT_EQ(t.sheet(), nullptr);
    // Its controls offer the tracks, not channels or episodes.
    t.showControls();
    QQuickItem* controls = t.controls();
    EXPECT_EQ(Ui::find(controls, QStringLiteral("channelsButton")), nullptr);
    EXPECT_EQ(Ui::find(controls, QStringLiteral("episodesButton")), nullptr);
    t.ui.click(Ui::find(controls, QStringLiteral("tracksButton")));
    EXPECT_TRUE(t.waitForSheet(QStringLiteral("tracksSheet")));
    t.ui.key(Qt::Key_Escape);
    ASSERT_TRUE(t.waitClosed());
    EXPECT_EQ(t.ui.focusedName(), QStringLiteral("tracksButton"));

    // Live in full screen with the controls hidden: Left the channels, Right the favourites; back
    // closes the sheet and leaves the player full screen.
    t.playChannel(3);
    slot->forceActiveFocus();
    QMetaObject::invokeMethod(t.ui.window, "openFullscreenPlayer",
                              Q_ARG(QVariant, QVariant::fromValue(slot)));
    ASSERT_TRUE(waitUntil([&] { return slot->property("fullscreen").toBool(); }));
    ASSERT_TRUE(waitUntil([&] { return controls->opacity() < 0.01; }, 8000));
    const struct {
        Qt::Key key;
        const char* sheet;
    } keys[] = {{Qt::Key_Left, "channelSheet"}, {Qt::Key_Right, "favoritesSheet"}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.sheet);
        t.ui.key(k.key);
        EXPECT_TRUE(t.waitForSheet(QString::fromLatin1(k.sheet)));
        t.ui.key(Qt::Key_Escape);
        EXPECT_TRUE(t.waitClosed());
        EXPECT_TRUE(slot->property("fullscreen").toBool());
        EXPECT_EQ(t.ui.focusedName(), QStringLiteral("playerSlot"));
    }
    // A drag up in the middle opens the channels, a drag down from the top the favourites.
    const struct {
        QPoint from, to;
        const char* sheet;
    } drags[] = {{{640, 600}, {640, 300}, "channelSheet"}, {{300, 40}, {300, 400}, "favoritesSheet"}};
    for (const auto& d : drags) {
        SCOPED_TRACE(d.sheet);
        QTest::mousePress(t.ui.window, Qt::LeftButton, {}, d.from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(t.ui.window, d.from + (d.to - d.from) * step / 10, 15);
        QTest::mouseRelease(t.ui.window, Qt::LeftButton, {}, d.to);
        EXPECT_TRUE(t.waitForSheet(QString::fromLatin1(d.sheet)));
        t.ui.key(Qt::Key_Escape);
        EXPECT_TRUE(t.waitClosed());
    }
    t.ui.key(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !slot->property("fullscreen").toBool(); }));

    // Embedded, the channels button opens the channel sheet over the player.
    t.showControls();
    EXPECT_EQ(Ui::find(controls, QStringLiteral("tracksButton")), nullptr);
    t.ui.click(Ui::find(controls, QStringLiteral("channelsButton")));
    EXPECT_TRUE(t.waitForSheet(QStringLiteral("channelSheet")));
    t.ui.key(Qt::Key_Escape);
    EXPECT_TRUE(t.waitClosed());

    // An episode: the episodes button opens the episodes sheet.
    t.playSeries({1}, 0);
    t.showControls();
    t.ui.click(Ui::find(controls, QStringLiteral("episodesButton")));
    EXPECT_TRUE(t.waitForSheet(QStringLiteral("episodesSheet")));
    t.ui.key(Qt::Key_Escape);
    EXPECT_TRUE(t.waitClosed());
}
