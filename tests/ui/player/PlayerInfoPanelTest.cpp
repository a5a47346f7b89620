// The information below the embedded player in the real window, over a real store, a local Xtream
// provider and real libmpv: the guide of the channel that plays (made anew for every channel,
// refreshed as time moves on), a film's details and a series' episodes that follow the player.
#include "GuideRows.h"
#include "LocalProvider.h"
#include "MediaServer.h"
#include "UiFixture.h"

#include "LiveList.h"
#include "MpvPlayer.h"
#include "OnDemand.h"
#include "Playback.h"
#include "SqlConnection.h"
#include "Store.h"

#include <QDir>

using namespace koru42;
using namespace koru42::test;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// One Xtream playlist at the local provider (ids 1xx live, 2xx films, 301 a series) and one whose
// server does not answer (its channel 190 and film 290 still play from the local provider).
class PlayerInfoPanelTest : public ::testing::Test {
protected:
    // A 1280 × 720 window whose libmpv is set to null video and audio outputs.
    Ui ui{QSize(1280, 720), false, {{"vo", "null"}, {"ao", "null"}}};
    // Serves the streams and the Xtream answers, and records every request so the tests can count
    // guide and details lookups.
    LocalProvider provider;
    // The guide's clock. SetUp hands it to the on-demand service, so tests move time by assigning
    // to it.
    QDateTime now = QDateTime::currentDateTime();

    void SetUp() override {
        // Without a window nothing is set up. Each test then stops at its own ASSERT_NE on the
        // window.
        if (!ui.window)
            return;
        // Static, so the clip is made once and reused by every test of the binary.
        static const QByteArray longClip = makeLiveStream(160, 90, 20);
        // Channel 190 belongs to the playlist whose server does not answer, yet its stream is
        // still served from here.
        for (const char* id : {"101", "102", "103", "104", "190"})
            provider.setFile(QStringLiteral("/live/user/pass/%1.ts").arg(QLatin1String(id)), longClip);
        provider.setFile(QStringLiteral("/movie/user/pass/film.mkv"), testMedia().movie);
        provider.setFile(QStringLiteral("/series/user/pass/11.ts"), testMedia().episodes[0]);
        provider.setFile(QStringLiteral("/series/user/pass/21.ts"), longClip);
        provider.setFile(QStringLiteral("/series/user/pass/22.ts"), longClip);
        const QString base = provider.base();
        await(ui.services->store()->run([base](SqlConnection& c) {
            // Playlist 81 points at the local provider. Playlist 82 points at port 1 on the
            // loopback address, where no answer comes.
            c.run("INSERT INTO playlists (id, name, kind, url, username, password) VALUES "
                  "(81, 'X', 'xtream', ?1, 'user', 'pass'), (82, 'Stumm', 'xtream', 'http://127.0.0.1:1', "
                  "'user', 'pass')",
                  base);
            c.execScript(
                "INSERT INTO categories (id, playlist_id, kind, external_id, name, sort_index) VALUES "
                "(811, 81, 'live', '1', 'News', 0), (812, 81, 'movie', '2', 'Kino', 0), "
                "(813, 81, 'series', '3', 'Krimi', 0), (821, 82, 'live', '1', 'Still', 0);");
            // The provider id ?1 becomes the external id and sort index, and ?1 + 980000 becomes
            // the row id. Id 101, for example, is stored as row 980101 with external id 101.
            auto insert = c.prepare(
                "INSERT INTO media_items (id, playlist_id, category_id, kind, name, name_normalized, "
                "stream_url, external_id, sort_index, year, rating, genre, description) "
                "VALUES (?1 + 980000, ?2, ?3, ?4, ?5, lower(?5), ?6, ?1, ?1, ?7, ?8, ?9, ?10)");
            const QString live = base + QStringLiteral("/live/user/pass/%1.ts");
            const QString film = base + QStringLiteral("/movie/user/pass/film.mkv");
            // Empty optionals are the fields a film lacks. The film details test relies on these
            // gaps for its fallbacks.
            const struct {
                qint64 id, playlist, category;
                const char *kind, *name;
                QString stream;
                std::optional<QString> year;
                std::optional<double> rating;
                std::optional<QString> genre, description;
            } rows[] = {
                {101, 81, 811, "live", "Eins", live.arg(101), {}, {}, {}, {}},
                {102, 81, 811, "live", "Zwei", live.arg(102), {}, {}, {}, {}},
                {103, 81, 811, "live", "Drei", live.arg(103), {}, {}, {}, {}},
                {104, 81, 811, "live", "Vier", live.arg(104), {}, {}, {}, {}},
                {190, 82, 821, "live", "Funkstille", live.arg(190), {}, {}, {}, {}},
                {201, 81, 812, "movie", "Ganz erzählt", film, u"2001"_s, 6.0, u"Action"_s, {}},
                {202, 81, 812, "movie", "Ohne Sterne", film, {}, 7.0, {}, {}},
                {203, 81, 812, "movie", "Unbekannt", film, u"1999"_s, {}, {}, {}},
                {290, 82, 821, "movie", "Verschollen", film, {}, {}, {}, u"Aus dem Katalog."_s},
                {301, 81, 813, "series", "Serie", QString(), {}, {}, {}, {}},
            };
            for (const auto& r : rows) {
                insert.bindAll(r.id, r.playlist, r.category, QString::fromLatin1(r.kind),
                               QString::fromUtf8(r.name), r.stream, r.year, r.rating, r.genre, r.description);
                insert.run();
                // reset() readies the same prepared statement for the next row's bindings.
                insert.reset();
            }
        }));
        await(ui.services->store()->fillItemKeys());
        ui.services->playback()->setErrorGrace(0ms);
        // The guide's time is the test's: moved on, never waited for.
        ui.services->onDemand()->setClock([this] { return now; });
    }
    // Stops whatever still plays, so the next test starts with nothing playing. ui.services is
    // checked first because SetUp may have stopped early.
    void TearDown() override {
        if (ui.services && ui.services->playback()->kind())
            await(ui.services->playback()->stop());
    }

    Playback& playback() { return *ui.services->playback(); }
    // Entries are known by their provider id; their row ids stay clear of the demo catalog's.
    static qint64 rowId(qint64 id) { return 980000 + id; }
    // identity("epg", 101) gives "epg-980101". panel() looks for "infoPanel-" followed by that.
    static QString identity(const char* kind, qint64 id) {
        return QString::fromLatin1(kind) + u'-' + QString::number(rowId(id));
    }
    MediaItem item(qint64 id) { return *await(ui.services->store()->catalog().itemById(rowId(id))); }
    // The provider context is looked up from the store for that channel, then handed to playLive.
    void playLive(qint64 id) {
        const MediaItem channel = item(id);
        LiveContext context = await(providerContextOf(*ui.services->store(), channel));
        await(playback().playLive(channel, context));
    }
    void playFilm(qint64 id) { await(playback().playMovie(item(id), 0ms)); }

    QQuickItem* area() { return ui.item("infoPanelArea"); }
    // The panel of that identity once it is the only one (the one before has faded out).
    QQuickItem* panel(const QString& name) {
        QQuickItem* shown = nullptr;
        const bool alone = waitUntil([&] {
            const auto children = area()->childItems();
            shown = nullptr;
            int panels = 0;
            for (QQuickItem* child : children) {
                if (child->objectName().startsWith(u"infoPanel-")) {
                    ++panels;
                    if (child->objectName() == QStringLiteral("infoPanel-") + name)
                        shown = child;
                }
            }
            return panels == 1 && shown && shown->opacity() > 0.99;
        });
        return alone ? shown : nullptr;
    }
    QObject* model(QQuickItem* holder) {
        // Each step is null-checked, so a missing holder or content yields nullptr instead of a
        // crash.
        auto* content = holder ? holder->property("panel").value<QQuickItem*>() : nullptr;
        return content ? content->property("model").value<QObject*>() : nullptr;
    }
    static QString text(QQuickItem* root, const char* name) {
        QQuickItem* found = Ui::find(root, QString::fromLatin1(name));
        return found ? found->property("text").toString() : QStringLiteral("<none>");
    }
    // The titles of the guide's cards, with "*" before the one on now.
    static QStringList cards(QQuickItem* root) {
        QStringList titles;
        // Counts up until the first missing index, so cards must be numbered without gaps from 0.
        for (int i = 0;; ++i) {
            QQuickItem* card = Ui::find(root, QStringLiteral("guideCard-%1").arg(i));
            if (!card)
                return titles;
            const bool onNow = Ui::find(card, QStringLiteral("guideNow")) != nullptr;
            // The check runs per card, so a progress bar on a later programme fails here as well.
            EXPECT_EQ(Ui::find(card, QStringLiteral("guideProgress")) != nullptr, onNow)
                << "only the programme on now has a progress bar";
            titles.append((onNow ? QStringLiteral("*") : QString()) + text(card, "guideTitle"));
        }
    }
    // Guide requests name the channel as stream_id and details requests name the film as vod_id.
    // Both use the provider id, such as 101, not the row id 980101.
    int requests(const char* action, qint64 id) {
        const QString key = QString::fromLatin1(action) == u"get_short_epg" ? QStringLiteral("stream_id")
                                                                            : QStringLiteral("vod_id");
        int n = 0;
        for (const auto& r : provider.requests())
            n += r.query.value(QStringLiteral("action")) == QLatin1String(action) &&
                 r.query.value(key) == QString::number(id);
        return n;
    }
    // A programme of the short guide, its title Base64 as providers send it.
    QByteArray programme(const QByteArray& title, const QDateTime& start, const QDateTime& end,
                         const QByteArray& description = {}) {
        // The timestamps are epoch seconds written as JSON strings. The description is added only
        // when it is given.
        QByteArray json = "{\"title\":\"" + title.toBase64() + "\",\"start_timestamp\":\"" +
                          QByteArray::number(start.toSecsSinceEpoch()) + "\",\"stop_timestamp\":\"" +
                          QByteArray::number(end.toSecsSinceEpoch()) + "\"";
        if (!description.isEmpty())
            json += ",\"description\":\"" + description.toBase64() + "\"";
        return json + "}";
    }
    // Every later get_short_epg answer, for any channel, is this body. An empty list still gives a
    // valid {"epg_listings":[]}.
    void setGuide(const QList<QByteArray>& programmes) {
        provider.setBody(QStringLiteral("get_short_epg"),
                         "{\"epg_listings\":[" + programmes.join(',') + "]}");
    }
};

} // namespace

TEST_F(PlayerInfoPanelTest, NothingPlayingShowsTheHint) {
    ASSERT_NE(ui.window, nullptr);
    QQuickItem* hint = panel(QStringLiteral("hint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(text(hint, "infoHintText"),
              QStringLiteral("Hier erscheinen Programm, Schauspieler oder Folgen – je nachdem, was läuft."));
}

// A guide refresh interval of 100 and a moved clock let the panel's refresh be seen without real
// waiting.
TEST_F(PlayerInfoPanelTest, EveryChannelGetsAFreshGuideThatFollowsTheClock) {
    ASSERT_NE(ui.window, nullptr);
    area()->setProperty("guideRefreshInterval", 100);
    const QDateTime start = now;
    // The news began 30 minutes before start and end 30 s after it. The weather follows until one
    // hour after start.
    setGuide({programme("Nachrichten", start.addSecs(-1800), start.addSecs(30), "Das Neueste"),
              programme("Wetter", start.addSecs(30), start.addSecs(3600))});

    playLive(101);
    QQuickItem* first = panel(identity("epg", 101));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !cards(first).isEmpty(); }));
    EXPECT_EQ(cards(first), QStringList({"*Nachrichten", "Wetter"}));
    QQuickItem* onNow = Ui::find(first, QStringLiteral("guideCard-0"));
    // The slot reads "HH:mm–HH:mm", start and end joined by an en dash.
    EXPECT_EQ(text(onNow, "guideSlot"), start.addSecs(-1800).toString(u"HH:mm") + QStringLiteral("–") +
                                            start.addSecs(30).toString(u"HH:mm"));
    EXPECT_EQ(text(onNow, "guideDescription"), QStringLiteral("Das Neueste"));
    EXPECT_EQ(requests("get_short_epg", 101), 1);

    // Another channel: a panel of its own that asks for its own guide.
    playLive(102);
    QQuickItem* second = panel(identity("epg", 102));
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !cards(second).isEmpty(); }));
    EXPECT_EQ(requests("get_short_epg", 102), 1);

    // A minute on, the refresh shows the guide as it is then: the news are over (the client answers
    // from its cache and asks nobody).
    now = start.addSecs(61);
    // At start + 61 s the news, which ended at start + 30 s, drop out. The request count staying
    // at 1 shows the answer came without a new request.
    EXPECT_TRUE(waitUntil([&] { return cards(second) == QStringList({"*Wetter"}); }));
    EXPECT_EQ(requests("get_short_epg", 102), 1);

    // Ten minutes on, the provider is asked again and its new answer replaces the list.
    now = start.addSecs(700);
    // 700 s is past the ten minutes named above, so the next refresh asks again and gets this new
    // body.
    setGuide({programme("Spätfilm", now.addSecs(-300), now.addSecs(3300)),
              programme("Nacht", now.addSecs(3300), now.addSecs(7200))});
    EXPECT_TRUE(waitUntil([&] { return cards(second) == QStringList({"*Spätfilm", "Nacht"}); }));
    EXPECT_EQ(requests("get_short_epg", 102), 2);

    // Back to the first channel: made anew, it loads anew.
    playLive(101);
    QQuickItem* again = panel(identity("epg", 101));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(waitUntil([&] { return cards(again) == QStringList({"*Spätfilm", "Nacht"}); }));
    EXPECT_EQ(requests("get_short_epg", 101), 2);
}

// While zapping, the panel waits for the picture of where the user lands: the channels passed on the
// way ask the provider for nothing.
TEST_F(PlayerInfoPanelTest, ChannelsZappedPastAskForNoGuide) {
    ASSERT_NE(ui.window, nullptr);
    setGuide({programme("Nachrichten", now.addSecs(-60), now.addSecs(600))});
    playLive(101);
    ASSERT_NE(panel(identity("epg", 101)), nullptr);

    bool restarted = false;
    // Set by libmpv's playback restart, proof that a picture came from where the user landed.
    QObject::connect(playback().player(), &MpvPlayer::playbackRestarted, ui.window,
                     [&] { restarted = true; });
    playLive(102);
    playLive(103);
    // Read straight after the zaps, before any event loop run, while the panel still belongs to
    // 101.
    const bool early = area()->property("identity").toString() != identity("epg", 101);
    EXPECT_FALSE(early) << "the panel changed before any picture";
    QQuickItem* landed = panel(identity("epg", 103));
    ASSERT_NE(landed, nullptr);
    EXPECT_TRUE(restarted);
    ASSERT_TRUE(waitUntil([&] { return !cards(landed).isEmpty(); }));
    // 102, passed on the way, never asked, while 103, the channel landed on, asked once.
    EXPECT_EQ(requests("get_short_epg", 102), 0);
    EXPECT_EQ(requests("get_short_epg", 103), 1);
}

TEST_F(PlayerInfoPanelTest, GuideShowsWhatTheProviderGivesAndNeverAnError) {
    ASSERT_NE(ui.window, nullptr);
    const struct {
        const char* name;
        qint64 channel;
        QList<QByteArray> programmes;
        LocalProvider::Misbehaviour how;
        QStringList cards; // empty: the hint
    } cases[] = {
        {"nothing on now",
         103,
         {programme("Später", now.addSecs(600), now.addSecs(1200)),
          programme("Noch später", now.addSecs(1200), now.addSecs(1800))},
         LocalProvider::Misbehaviour::none,
         {"Später", "Noch später"}},
        {"empty guide", 104, {}, LocalProvider::Misbehaviour::none, {}},
        {"answer not JSON", 102, {}, LocalProvider::Misbehaviour::html, {}},
        {"provider unreachable", 190, {}, LocalProvider::Misbehaviour::none, {}},
    };
    // Each case sets its own misbehaviour, so the HTML answer of one case does not carry into the
    // next.
    for (const auto& c : cases) {
        setGuide(c.programmes);
        provider.misbehave(c.how, QStringLiteral("get_short_epg"));
        playLive(c.channel);
        QQuickItem* shown = panel(identity("epg", c.channel));
        ASSERT_NE(shown, nullptr) << c.name;
        QObject* guide = model(shown);
        ASSERT_NE(guide, nullptr) << c.name;
        // Up to 10 s, since the unreachable server of channel 190 has to fail before loading ends.
        ASSERT_TRUE(waitUntil([&] { return !guide->property("loading").toBool(); }, 10000)) << c.name;
        ui.settle();
        EXPECT_EQ(Ui::find(shown, QStringLiteral("guideSpinner")), nullptr) << c.name;
        EXPECT_EQ(cards(shown), c.cards) << c.name;
        // No cards means the provider's hint, also when the answer was broken or never came.
        EXPECT_EQ(text(shown, "infoHintText"),
                  c.cards.isEmpty() ? QStringLiteral("Für diesen Sender liefert der Anbieter kein Programm.")
                                    : QStringLiteral("<none>"))
            << c.name;
    }
}

// Where the provider's short guide gives nothing (empty, unreachable, an M3U list), the panel shows now
// and next of the stored guide in the same cards; where it answers, its answer stays.
TEST_F(PlayerInfoPanelTest, StoredGuideFillsInWhereTheProviderGivesNone) {
    ASSERT_NE(ui.window, nullptr);
    const QString stream = provider.base() + QStringLiteral("/live/user/pass/101.ts");
    // An M3U playlist with one channel, row 980191, with no credentials and no external id. Its
    // stream is still served from the local provider.
    await(ui.services->store()->run([stream](SqlConnection& c) {
        c.run("INSERT INTO playlists (id, name, kind, url) VALUES (83, 'Liste', 'm3u', "
              "'http://127.0.0.1:1/l.m3u')");
        c.run("INSERT INTO categories (id, playlist_id, kind, name, sort_index) VALUES (831, 83, 'live', "
              "'M', 0)");
        return c.run(
            "INSERT INTO media_items (id, playlist_id, category_id, kind, name, name_normalized, "
            "stream_url, sort_index) VALUES (980191, 83, 831, 'live', 'Listensender', 'listensender', ?1, 0)",
            stream);
    }));
    await(ui.services->store()->fillItemKeys());
    const qint64 t = now.toSecsSinceEpoch();
    // The first stored programme is on now, from 10 minutes before the clock to 10 minutes after
    // it, and the next one runs until 30 minutes after.
    const QList<StoredProgramme> stored{
        {QStringLiteral("Gespeichert"), t - 600, t + 600, QStringLiteral("Aus dem Programmführer")},
        {QStringLiteral("Danach"), t + 600, t + 1800, std::nullopt}};
    // Stored guides are given per playlist and channel name. Channels 101 and 102 get none.
    storeGuide(*ui.services->store(), 81,
               {{QStringLiteral("Drei"), stored}, {QStringLiteral("Vier"), stored}});
    storeGuide(*ui.services->store(), 82, {{QStringLiteral("Funkstille"), stored}});
    storeGuide(*ui.services->store(), 83, {{QStringLiteral("Listensender"), stored}});

    const struct {
        const char* name;
        qint64 channel;
        QList<QByteArray> programmes; // the provider's short guide
        QStringList cards;
    } cases[] = {
        {"provider answers: its guide stays",
         103,
         {programme("Vom Anbieter", now.addSecs(-60), now.addSecs(600))},
         {"*Vom Anbieter"}},
        {"provider's guide empty", 104, {}, {"*Gespeichert", "Danach"}},
        {"provider unreachable", 190, {}, {"*Gespeichert", "Danach"}},
        {"M3U entry", 191, {}, {"*Gespeichert", "Danach"}},
    };
    // Declared outside the loop so that the last case's panel, the M3U channel, can be read after
    // it.
    QQuickItem* shown = nullptr;
    for (const auto& c : cases) {
        setGuide(c.programmes);
        playLive(c.channel);
        shown = panel(identity("epg", c.channel));
        ASSERT_NE(shown, nullptr) << c.name;
        EXPECT_TRUE(waitUntil([&] { return cards(shown) == c.cards; }, 10000))
            << c.name << ": " << cards(shown).join(", ").toStdString();
    }
    // The M3U channel's stored programme reads as the provider's would.
    QQuickItem* onNow = Ui::find(shown, QStringLiteral("guideCard-0"));
    ASSERT_NE(onNow, nullptr);
    EXPECT_EQ(text(onNow, "guideSlot"), QDateTime::fromSecsSinceEpoch(t - 600).toString(u"HH:mm") +
                                            QStringLiteral("–") +
                                            QDateTime::fromSecsSinceEpoch(t + 600).toString(u"HH:mm"));
    EXPECT_EQ(text(onNow, "guideDescription"), QStringLiteral("Aus dem Programmführer"));
    // The folder comes from a build-time definition and is created before the screenshot is saved.
    QDir().mkpath(QString::fromUtf8(KORU42_JOURNEY_SCREENSHOTS));
    ui.settle(200);
    ui.window->grabWindow().save(QString::fromUtf8(KORU42_JOURNEY_SCREENSHOTS) +
                                 QStringLiteral("/guide-info-panel.png"));

    // When the programme ends, the next refresh shows the next one on now.
    area()->setProperty("guideRefreshInterval", 100);
    playLive(104);
    shown = panel(identity("epg", 104));
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(waitUntil([&] { return cards(shown) == QStringList({"*Gespeichert", "Danach"}); }));
    // 601 s carries the clock past t + 600, where the stored programme on now ends.
    now = now.addSecs(601);
    EXPECT_TRUE(waitUntil([&] { return cards(shown) == QStringList({"*Danach"}); }));
}

// A live channel with an archive offers to restart its running programme (button and R key); the
// programme then plays as a catch-up, named in the title and the panel, with a seek bar, not LIVE.
TEST_F(PlayerInfoPanelTest, ARestartedProgrammeIsNamedAndSeekable) {
    ASSERT_NE(ui.window, nullptr);
    // Rounded down to a whole minute: a clock at 1000 s gives 960 s.
    const qint64 t = now.toSecsSinceEpoch() / 60 * 60;
    await(ui.services->store()->run([](SqlConnection& c) {
        // Only channel 101 gets an archive, two days deep. Channel 102 stays without one.
        c.run("UPDATE media_items SET catchup_mode = 'xc', catchup_days = 2 WHERE id = 980101");
    }));
    storeGuide(*ui.services->store(), 81,
               {{QStringLiteral("Eins"),
                 {{QStringLiteral("Frühstück"), t - 600, t + 1200, QStringLiteral("Mit Gästen")}}}});
    // The account names no zone: the panel's clock is UTC.
    provider.setArchive(QStringLiteral("UTC"),
                        {{QStringLiteral("101"), t - 600, t + 1200, makeLiveStream(160, 90, 20)}});

    playLive(102);
    QQuickItem* slot = ui.item("playerSlot");
    ASSERT_NE(slot, nullptr);
    // A tap shows the controls (hidden ones have no visible buttons).
    const auto control = [&](const char* name) {
        QQuickItem* controls = Ui::find(slot, QStringLiteral("playerControls"));
        if (!controls || controls->opacity() < 0.99) {
            ui.click(slot);
            waitUntil([&] {
                controls = Ui::find(slot, QStringLiteral("playerControls"));
                return controls && controls->opacity() > 0.99;
            });
        }
        return Ui::find(controls, QString::fromLatin1(name));
    };
    EXPECT_EQ(control("restartButton"), nullptr) << "no archive";
    EXPECT_NE(control("liveBadge"), nullptr);
    playLive(101);
    EXPECT_NE(control("restartButton"), nullptr);

    // Gives the slot focus, so the R key reaches the player's keys.
    slot->forceActiveFocus();
    ui.key(Qt::Key_R);
    ASSERT_TRUE(waitUntil([&] { return playback().kind() == PlaybackKind::catchup; }));
    // The title is the programme and the channel, joined by " · ".
    EXPECT_EQ(playback().title(), QStringLiteral("Frühstück · Eins"));
    QQuickItem* shown = panel(identity("catchup", 101));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(text(shown, "catchupTitle"), QStringLiteral("Frühstück"));
    EXPECT_EQ(text(shown, "catchupChannel"), QStringLiteral("Eins"));
    EXPECT_EQ(text(shown, "catchupDescription"), QStringLiteral("Mit Gästen"));
    // Only the end of the slot is compared. It ends in the stored times, "HH:mm–HH:mm".
    EXPECT_TRUE(text(shown, "catchupSlot")
                    .endsWith(QDateTime::fromSecsSinceEpoch(t - 600).toString(u"HH:mm") +
                              QStringLiteral("–") +
                              QDateTime::fromSecsSinceEpoch(t + 1200).toString(u"HH:mm")))
        << text(shown, "catchupSlot").toStdString();
    // A catch-up shows no LIVE badge and no restart button, but it does show a seek bar.
    EXPECT_EQ(control("liveBadge"), nullptr);
    EXPECT_NE(control("seekSlider"), nullptr);
    EXPECT_EQ(control("restartButton"), nullptr);
    QDir().mkpath(QString::fromUtf8(KORU42_JOURNEY_SCREENSHOTS));
    ui.settle(200);
    ui.window->grabWindow().save(QString::fromUtf8(KORU42_JOURNEY_SCREENSHOTS) +
                                 QStringLiteral("/catchup-info-panel.png"));
    // The catch-up really plays: its position passes 0.2 s.
    EXPECT_TRUE(waitUntil([&] { return playback().player()->position() > 0.2; }, 10000));
}

TEST_F(PlayerInfoPanelTest, FilmDetailsAndTheirFallbacks) {
    ASSERT_NE(ui.window, nullptr);
    const struct {
        const char* name;
        qint64 film;
        QByteArray details;
        QString facts;
        QStringList cast;
        QString director, description;
        bool nothingKnown;
    } cases[] = {
        {"full details",
         201,
         R"J({"info":{"plot":"Eine lange Geschichte.","cast":"Ada Berg, Bo Stein; Cem Ay / Dora Lind",
             "director":"Eva Kurz","genre":"Drama","duration":"01:45:00","releasedate":"2019-05-01",
             "rating":"7.8"}})J",
         QStringLiteral("2019 · Drama · 01:45:00 · ★ 7.8"),
         {"Ada Berg", "Bo Stein", "Cem Ay", "Dora Lind"},
         QStringLiteral("Regie: Eva Kurz"),
         QStringLiteral("Eine lange Geschichte."),
         false},
        {"rating 0.0",
         202,
         R"J({"info":{"plot":"Kurz.","genre":"Komödie","rating":"0.0"}})J",
         QStringLiteral("Komödie"),
         {},
         QStringLiteral("<none>"),
         QStringLiteral("Kurz."),
         false},
        {"details say nothing",
         203,
         R"J({"info":{"duration":"01:30:00"}})J",
         QStringLiteral("1999 · 01:30:00"),
         {},
         QStringLiteral("<none>"),
         QStringLiteral("<none>"),
         true},
        {"provider unreachable, the entry's description",
         290,
         {},
         QStringLiteral("<none>"),
         {},
         QStringLiteral("<none>"),
         QStringLiteral("Aus dem Katalog."),
         false},
    };
    for (const auto& c : cases) {
        // Set before playing, so the film's details request gets this case's body.
        provider.setBody(QStringLiteral("get_vod_info"), c.details);
        playFilm(c.film);
        QQuickItem* shown = panel(identity("vod", c.film));
        ASSERT_NE(shown, nullptr) << c.name;
        QObject* film = model(shown);
        ASSERT_NE(film, nullptr) << c.name;
        ASSERT_TRUE(waitUntil([&] { return !film->property("loading").toBool(); }, 10000)) << c.name;
        ui.settle();
        EXPECT_EQ(Ui::find(shown, QStringLiteral("filmSpinner")), nullptr) << c.name;
        EXPECT_EQ(text(shown, "filmName"), item(c.film).name) << c.name;
        EXPECT_EQ(text(shown, "filmFacts"), c.facts) << c.name;
        EXPECT_EQ(film->property("cast").toStringList(), c.cast) << c.name;
        // The cast item exists only when the cast list is non-empty.
        EXPECT_EQ(Ui::find(shown, QStringLiteral("filmCast")) != nullptr, !c.cast.isEmpty()) << c.name;
        EXPECT_EQ(text(shown, "filmDirector"), c.director) << c.name;
        EXPECT_EQ(text(shown, "filmDescription"), c.description) << c.name;
        EXPECT_EQ(text(shown, "filmNothingKnown"),
                  c.nothingKnown ? QStringLiteral("Der Anbieter liefert zu diesem Film keine Details.")
                                 : QStringLiteral("<none>"))
            << c.name;
    }
}

TEST_F(PlayerInfoPanelTest, AnAnswerForAPanelThatWentAwayIsDropped) {
    ASSERT_NE(ui.window, nullptr);
    provider.setSlowMs(1500);
    // Details answers arrive only after 1500 ms.
    provider.misbehave(LocalProvider::Misbehaviour::slow, QStringLiteral("get_vod_info"));
    provider.setBody(QStringLiteral("get_vod_info"), R"J({"info":{"plot":"Zu spät."}})J");
    setGuide({programme("Jetzt", now.addSecs(-60), now.addSecs(600))});
    playFilm(201);
    ASSERT_NE(panel(identity("vod", 201)), nullptr);
    // The request has gone out before the switch, so a late answer is sure to come.
    ASSERT_TRUE(waitUntil([&] { return requests("get_vod_info", 201) == 1; }));
    // The film's panel is gone long before its details come.
    playLive(101);
    QQuickItem* guide = panel(identity("epg", 101));
    ASSERT_NE(guide, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !cards(guide).isEmpty(); }));
    // 1800 ms outlasts the 1500 ms delay, so the late film details have arrived by now.
    QTest::qWait(1800);
    EXPECT_EQ(cards(guide), QStringList({"*Jetzt"}));
    // The late answer neither changed the guide nor brought the film's panel back.
    EXPECT_EQ(area()->property("identity").toString(), identity("epg", 101));
}

TEST_F(PlayerInfoPanelTest, EpisodesFollowThePlayerIntoTheNextSeason) {
    ASSERT_NE(ui.window, nullptr);
    // S1 E1 is a 2 s clip: the player moves on from it into season 2 by itself.
    provider.setBody(QStringLiteral("get_series_info"), R"J({"episodes":{
        "1":[{"id":"11","episode_num":1,"title":"Anfang","container_extension":"ts"}],
        "2":[{"id":"21","episode_num":1,"title":"Neu","container_extension":"ts"},
             {"id":"22","episode_num":2,"title":"Weiter","container_extension":"ts"}]}})J");
    const MediaItem series = item(301);
    const SeriesInfo info = await(ui.services->onDemand()->fetchSeriesInfo(series));
    // Episode indexes count through the whole list: 0 is season 1 episode 1, 1 is season 2 episode
    // 1, and 2 is season 2 episode 2.
    await(playback().playEpisodes(series, info, 0, 0ms));
    QQuickItem* shown = panel(identity("series", 301));
    ASSERT_NE(shown, nullptr);
    QObject* episodes = model(shown);
    ASSERT_NE(episodes, nullptr);
    // Reads up to three cards and skips indexes that have no card in the season shown.
    auto captions = [&] {
        QStringList out;
        for (int i = 0; i < 3; ++i) {
            if (QQuickItem* card = Ui::find(shown, QStringLiteral("episodeCard-%1").arg(i)))
                out.append(text(card, "episodeCaption"));
        }
        return out;
    };
    EXPECT_EQ(episodes->property("season").toInt(), 1);
    // Captions read "F" plus the episode number, then " · " and the title.
    EXPECT_EQ(captions(), QStringList({"F1 · Anfang"}));
    ASSERT_NE(Ui::find(shown, QStringLiteral("seasonChip-1")), nullptr);
    ASSERT_NE(Ui::find(shown, QStringLiteral("seasonChip-2")), nullptr);
    EXPECT_EQ(Ui::find(shown, QStringLiteral("seasonChip-2"))->property("label").toString(),
              QStringLiteral("Staffel 2"));

    // The clip ends, the next season's first episode plays, and the panel shows that season.
    ASSERT_TRUE(waitUntil([&] { return playback().episodeIndex() == 1; }, 15000));
    EXPECT_TRUE(waitUntil([&] { return episodes->property("season").toInt() == 2; }));
    ui.settle();
    EXPECT_EQ(captions(), QStringList({"F1 · Neu", "F2 · Weiter"}));
    // current follows the playback's index in the whole list, not the position within the season.
    EXPECT_EQ(episodes->property("current").toInt(), 1);
    EXPECT_EQ(panel(identity("series", 301)), shown) << "the same panel, not a new one";

    // Another season can be looked at; a card plays its episode in the running list.
    ui.click(Ui::find(shown, QStringLiteral("seasonChip-1")));
    // Picking a season only changes what the panel shows; the playing episode stays.
    EXPECT_EQ(episodes->property("season").toInt(), 1);
    EXPECT_EQ(playback().episodeIndex(), 1);
    // Each season is shown from its first card, inside the row's margin.
    QQuickItem* row = Ui::find(shown, QStringLiteral("episodeRow"));
    // Scrolled 200 px first, so the check below proves that choosing a season resets the scroll.
    row->setProperty("contentX", 200);
    ui.click(Ui::find(shown, QStringLiteral("seasonChip-2")));
    // Card names carry the index in the whole list, so season 2's first card is episodeCard-1. It
    // sits 12 px into the row, as with no scroll.
    EXPECT_EQ(Ui::find(shown, QStringLiteral("episodeCard-1"))->mapToItem(row, QPointF(0, 0)).x(), 12);
    // episodeCard-2 is season 2 episode 2. The click plays index 2 in the same running list.
    ui.click(Ui::find(shown, QStringLiteral("episodeCard-2")));
    EXPECT_TRUE(waitUntil([&] { return playback().episodeIndex() == 2; }, 10000));
    EXPECT_TRUE(waitUntil([&] { return episodes->property("current").toInt() == 2; }));
}
