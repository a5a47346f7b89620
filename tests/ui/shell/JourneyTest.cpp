// The first days with the program, as a user lives them: the real window over a real store file, a
// local Xtream provider with a catalog of a few thousand entries whose every stream address answers
// with real media, and libmpv. The keyboard journey uses arrows, OK and Escape only (plus typing);
// a shorter one uses the mouse. Each step leaves a screenshot in the build directory.
#include "LocalProvider.h"
#include "MediaServer.h"
#include "UiFixture.h"

#include "ItemSource.h"
#include "Localization.h"
#include "MpvPlayer.h"
#include "ParentalLocks.h"
#include "ParentalPin.h"
#include "Playback.h"
#include "PlaylistEditorModel.h"
#include "PlaylistImports.h"
#include "ProviderHttp.h"
#include "SqlConnection.h"
#include "Store.h"
#include "UserListStore.h"

#include <QDir>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

using namespace koru42;
using namespace koru42::test;
using namespace std::chrono_literals;

namespace {

// Eight live categories get ids 1 to 8 in this order. With kChannelsPerCategory that makes 8 × 250
// = 2000 channels, the count the import message must report.
const QStringList kLiveCategories = {"Nachrichten", "Sport",    "Kinder", "Musik",
                                     "Doku",        "Regional", "Wetter", "International"};
constexpr int kChannelsPerCategory = 250;
// Three film categories get ids 30 to 32. 3 × 80 = 240 films plus kMovieName gives the 241 films
// the import reports.
const QStringList kMovieCategories = {"Action", "Komödie", "Drama"};
constexpr int kMoviesPerCategory = 80;
// Two series categories get ids 40 and 41. 2 × 12 = 24 series, the count in the import message.
const QStringList kSeriesCategories = {"Krimi", "Reisen"};
constexpr int kSeriesPerCategory = 12;
// The one film whose name starts with letters nothing else has.
const QString kMovieName = QStringLiteral("Quokka Expedition");
// The first series of the first category has two seasons.
const QString kSeriesName = QStringLiteral("Abendzug");

// Compact JSON text of an array, the form every provider body below is served in.
QByteArray json(const QJsonArray& array) {
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Category ids are strings counting up from firstId. The live list gets "1" for Nachrichten
// through "8" for International.
QJsonArray categories(const QStringList& names, int firstId) {
    QJsonArray out;
    for (int i = 0; i < names.size(); ++i)
        out.append(QJsonObject{{"category_id", QString::number(firstId + i)}, {"category_name", names[i]}});
    return out;
}

// Names a live channel by its category and a three-digit number: category 0 and n 1 give
// "Nachrichten 001". The tests use it both to build the catalog and to predict what the screens
// and the player show.
QString channelName(int category, int n) {
    return QStringLiteral("%1 %2").arg(kLiveCategories[category]).arg(n, 3, 10, QLatin1Char('0'));
}

// The provider's catalog; `extra` adds a category "Neu im Angebot" with one channel.
struct XtreamCatalog {
    // Set only after the first import, before the provider is served again, so a reload sees one
    // new category and two new channels.
    bool extra = false;

    // With `extra`, the category "Neu im Angebot" is appended with id 99 after the eight regular
    // ones.
    QByteArray liveCategories() const {
        QJsonArray cats = categories(kLiveCategories, 1);
        if (extra)
            cats.append(QJsonObject{{"category_id", "99"}, {"category_name", "Neu im Angebot"}});
        return json(cats);
    }
    // Every channel gets stream_id (category + 1) × 1000 + n, so "Nachrichten 001" is stream 1001,
    // the number the played stream path must end in. num counts on from 1 across all categories,
    // and "added" grows with it.
    QByteArray liveStreams() const {
        QJsonArray out;
        int num = 1;
        for (int c = 0; c < kLiveCategories.size(); ++c) {
            for (int n = 1; n <= kChannelsPerCategory; ++n) {
                out.append(QJsonObject{{"num", num++},
                                       {"name", channelName(c, n)},
                                       {"stream_id", (c + 1) * 1000 + n},
                                       {"category_id", QString::number(c + 1)},
                                       {"added", QString::number(1700000000 + num)}});
            }
        }
        // One new channel lands in the new category 99 and one in the existing Nachrichten
        // category. The reload therefore adds exactly two live items, and both the hide-categories
        // and hide-channels screens get a new row.
        if (extra) {
            out.append(QJsonObject{
                {"num", num++}, {"name", "Neuer Sender"}, {"stream_id", 99001}, {"category_id", "99"}});
            out.append(QJsonObject{
                {"num", num++}, {"name", "Nachrichten Extra"}, {"stream_id", 99002}, {"category_id", "1"}});
        }
        return json(out);
    }
    // kMovieName comes first, in category 30 and with a rating. The other films are named like
    // "Action Film 1", with stream ids 50000 + (category + 1) × 1000 + n, so "Action Film 1" is
    // 51001.
    static QByteArray movieStreams() {
        QJsonArray out;
        out.append(QJsonObject{{"name", kMovieName},
                               {"stream_id", 50000},
                               {"category_id", "30"},
                               {"container_extension", "mkv"},
                               {"rating", "7.9"}});
        for (int c = 0; c < kMovieCategories.size(); ++c) {
            for (int n = 1; n <= kMoviesPerCategory; ++n)
                out.append(QJsonObject{{"name", QStringLiteral("%1 Film %2").arg(kMovieCategories[c]).arg(n)},
                                       {"stream_id", 50000 + (c + 1) * 1000 + n},
                                       {"category_id", QString::number(30 + c)},
                                       {"container_extension", "mkv"}});
        }
        return json(out);
    }
    // Series ids are 7000 + category × 100 + n. The first series of the first category takes
    // kSeriesName (id 7001); the rest are named like "Krimi Serie 2".
    static QByteArray series() {
        QJsonArray out;
        for (int c = 0; c < kSeriesCategories.size(); ++c) {
            for (int n = 1; n <= kSeriesPerCategory; ++n) {
                const QString name = c == 0 && n == 1
                                         ? kSeriesName
                                         : QStringLiteral("%1 Serie %2").arg(kSeriesCategories[c]).arg(n);
                out.append(QJsonObject{{"name", name},
                                       {"series_id", 7000 + c * 100 + n},
                                       {"category_id", QString::number(40 + c)}});
            }
        }
        return json(out);
    }
    // Two seasons of two episodes (the same answer for every series).
    static QByteArray seriesInfo() {
        // Episodes are grouped under the season number as a string key, with ids counting from
        // 8001: season 1 gets 8001 and 8002, season 2 gets 8003 and 8004.
        QJsonObject episodes;
        int id = 8001;
        for (int season = 1; season <= 2; ++season) {
            QJsonArray list;
            for (int e = 1; e <= 2; ++e)
                list.append(QJsonObject{{"id", QString::number(id++)},
                                        {"episode_num", e},
                                        {"season", season},
                                        {"title", QStringLiteral("Staffel %1 Folge %2").arg(season).arg(e)},
                                        {"container_extension", "mkv"}});
            // The key is "1" or "2", the season as text.
            episodes.insert(QString::number(season), list);
        }
        return QJsonDocument(
                   QJsonObject{{"info", QJsonObject{{"name", kSeriesName}}}, {"episodes", episodes}})
            .toJson(QJsonDocument::Compact);
    }

    // Serves one body per Xtream action. The reload step calls this a second time with `extra`
    // set, to change what the live actions answer.
    void serveOn(LocalProvider& provider) const {
        provider.setBody(QStringLiteral("get_live_categories"), liveCategories());
        provider.setBody(QStringLiteral("get_live_streams"), liveStreams());
        provider.setBody(QStringLiteral("get_vod_categories"), json(categories(kMovieCategories, 30)));
        provider.setBody(QStringLiteral("get_vod_streams"), movieStreams());
        provider.setBody(QStringLiteral("get_series_categories"), json(categories(kSeriesCategories, 40)));
        provider.setBody(QStringLiteral("get_series"), series());
        provider.setBody(QStringLiteral("get_series_info"), seriesInfo());
    }
};

// The screenshot directory comes from a build-time definition and is created by the Journey
// constructor.
QString screenshotDir() {
    return QString::fromUtf8(KORU42_JOURNEY_SCREENSHOTS);
}

// One user's program across restarts: the store file stays, the window and services come and go.
struct Journey {
    // The destructor quits first; the members then go in reverse order: ui, the provider, and last
    // the temporary directory holding the store file.
    TempDir home;
    LocalProvider provider;
    std::unique_ptr<Ui> ui;
    // Counts screenshots, so each file gets the next two-digit number.
    int shots = 0;
    QString shotPrefix;

    // The provider expects this account, and every stream path under /live/, /movie/ and /series/
    // answers with test media. The services start at once, so ui is ready when the constructor
    // returns.
    Journey(const QString& prefix, const QString& user, const QString& password) : shotPrefix(prefix) {
        QDir().mkpath(screenshotDir());
        provider.setAccount(user, password);
        provider.setStreamBody(QStringLiteral("/live/"), testMedia().live);
        provider.setStreamBody(QStringLiteral("/movie/"), testMedia().movie);
        // Episodes are long enough to be started (two minutes) and continued.
        provider.setStreamBody(QStringLiteral("/series/"), testMedia().movie);
        start();
    }
    // The language is set back to German after quitting, the language of the texts these tests
    // check.
    ~Journey() {
        quit();
        applyLanguage(AppLanguage::de);
    }

    // The same path on every start, so a restart opens the store file the previous run left.
    QString storePath() const { return home.file(QStringLiteral("koru.sqlite")); }
    // The window is 1280×720, and libmpv gets no video or audio output ("vo" and "ao" set to
    // "null"). The import timeout is always set; the error grace is zeroed only when a window was
    // created.
    void start() {
        ui = std::make_unique<Ui>(QSize(1280, 720), false, EngineOptions{{"vo", "null"}, {"ao", "null"}},
                                  storePath());
        ui->services->imports()->setProviderTimeoutMs(5000);
        if (ui->window)
            playback()->setErrorGrace(0ms);
    }
    // What quitting does (stop, which saves the position), then the process is gone.
    void quit() {
        if (ui && ui->services && playback()->kind())
            await(playback()->stop());
        ui.reset();
    }
    // Window and services are built anew over the same store file: what was only in memory is
    // gone, what the store holds stays.
    void restart() {
        quit();
        start();
    }

    Playback* playback() const { return ui->services->playback(); }
    QQuickItem* item(const char* name) const { return ui->item(name); }
    // "<missing>" instead of an empty string, so a failure message tells a missing item from an
    // empty text.
    QString text(const char* name) const {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }

    // Lets the window settle, then saves a file such as "<dir>/keyboard-01-demo-catalog.png": the
    // prefix, the next two-digit count and the step's name.
    void shot(const QString& name) {
        ui->settle(150);
        const QString file = QStringLiteral("%1/%2-%3-%4.png")
                                 .arg(screenshotDir(), shotPrefix)
                                 .arg(++shots, 2, 10, QLatin1Char('0'))
                                 .arg(name);
        ui->window->grabWindow().save(file);
    }

    // True when the focus is on the item named `name` or inside it.
    bool focusIn(const QString& name) const {
        // Walks from the focused item up through its parents, so focus on any child of `name`
        // counts too.
        for (QQuickItem* at = ui->focused(); at; at = at->parentItem()) {
            if (at->objectName() == name)
                return true;
        }
        return false;
    }
    // Lists the named items from the focused one outward, joined by " < ", for failure messages.
    QString focusPath() const {
        QStringList names;
        for (QQuickItem* at = ui->focused(); at; at = at->parentItem()) {
            if (!at->objectName().isEmpty())
                names << at->objectName();
        }
        return names.join(QStringLiteral(" < "));
    }
    // Presses `key` until the focus reaches `name`, at most `maxPresses` times.
    [[nodiscard]] bool moveFocusTo(const QString& name, Qt::Key key, int maxPresses) {
        // The focus is checked before each press, so no key is sent when it is already there.
        // Exactly maxPresses presses are allowed: with maxPresses 2, it fails when the target is
        // still not reached after the second press. The trail of focused names after each press,
        // the final focus path and a "lost-" screenshot go with the failure.
        QStringList trail{ui->focusedName()};
        for (int i = 0; !focusIn(name); ++i) {
            if (i == maxPresses) {
                ADD_FAILURE() << "focus did not reach " << name.toStdString() << " ("
                              << trail.join(" > ").toStdString() << "); it is on "
                              << focusPath().toStdString();
                shot(QStringLiteral("lost-") + name);
                return false;
            }
            ui->key(key);
            trail << ui->focusedName();
        }
        return true;
    }
    // Return is the OK key of the keyboard journey, and Escape is Back.
    void ok() { ui->key(Qt::Key_Return); }
    void back() { ui->key(Qt::Key_Escape); }
    // Each character is sent as one key click, and the window settles once at the end.
    void type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(ui->window, c.toLatin1());
        ui->settle(20);
    }

    // From the tab row to the first entry of the page: Arrow Down lands below the tab's centre, on
    // the second tile.
    [[nodiscard]] bool focusFirstTile() {
        // At most three Down presses reach the grid, then at most two Left presses move from the
        // second tile to tile0.
        return moveFocusTo(QStringLiteral("itemsGrid"), Qt::Key_Down, 3) &&
               moveFocusTo(QStringLiteral("tile0"), Qt::Key_Left, 2);
    }
    // Back to the tab row (Escape until a tab has the focus).
    [[nodiscard]] bool toTabs() {
        // Checks before each Escape, so at most four are sent; the last check comes after the
        // fourth.
        for (int i = 0; i < 4; ++i) {
            if (ui->focusedName().startsWith(QStringLiteral("nav-")))
                return true;
            back();
        }
        return ui->focusedName().startsWith(QStringLiteral("nav-"));
    }
    // Left first walks towards the left end of the row, stopping early if the tab is reached on
    // the way; Right then walks along the row to the tab. Success is judged by the shell's current
    // tab after OK, not by the focus.
    [[nodiscard]] bool openTab(const QString& tab) {
        if (!toTabs())
            return false;
        const QString node = QStringLiteral("nav-") + tab;
        // The tabs and the header's actions form one row.
        if (!focusIn(node)) {
            for (int i = 0; i < 8 && !focusIn(node); ++i)
                ui->key(Qt::Key_Left);
            if (!moveFocusTo(node, Qt::Key_Right, 8))
                return false;
        }
        ok();
        ui->settle(200);
        return ui->shellTab() == tab;
    }

    // The catalog screen of the current tab.
    QQuickItem* catalogScreen() const {
        // The tab's content is loaded into tabContent. Only screens named "screen-…" count as
        // catalog screens, so on the settings or search tab this returns null and the page helpers
        // read nothing.
        const QString prefix = QStringLiteral("screen-");
        QQuickItem* content = item("tabContent");
        auto* screen = content ? content->property("item").value<QQuickItem*>() : nullptr;
        return screen && screen->objectName().startsWith(prefix) ? screen : nullptr;
    }
    // Empty until the screen's model reports it has loaded. Each label comes from the screen's own
    // pageLabel function, so the texts are those the chips show.
    QStringList pageLabels() const {
        QStringList out;
        QQuickItem* screen = catalogScreen();
        if (!screen)
            return out;
        QObject* model = screen->property("model").value<QObject*>();
        if (!model || !model->property("loaded").toBool())
            return out;
        for (const QVariant& page : model->property("pages").toList()) {
            QVariant label;
            QMetaObject::invokeMethod(screen, "pageLabel", Q_RETURN_ARG(QVariant, label),
                                      Q_ARG(QVariant, page));
            out << label.toString();
        }
        return out;
    }
    // -1 when there is no catalog screen; currentEntries then finds no page item and reads
    // nothing.
    int currentPage() const {
        QQuickItem* screen = catalogScreen();
        return screen ? screen->property("currentPage").toInt() : -1;
    }
    // The first `n` entry names of the catalog screen's current page (empty while loading).
    QStringList currentEntries(int n) const {
        QQuickItem* screen = catalogScreen();
        // The current page's item is named "page" plus its index, such as "page0". Its pageSource
        // holds the item source the names are read from.
        QQuickItem* page = screen ? Ui::find(screen, QStringLiteral("page%1").arg(currentPage())) : nullptr;
        QObject* pageSource = page ? page->property("pageSource").value<QObject*>() : nullptr;
        QObject* source = pageSource ? pageSource->property("source").value<QObject*>() : nullptr;
        return entries(source, n);
    }
    // Reads nothing until the source has counted its entries, and clamps `n` to the count, so
    // asking for 300 names of a 251-entry page reads 251. One entry not yet available makes the
    // whole answer empty, which the waiters treat as still loading.
    static QStringList entries(QObject* source, int n) {
        QStringList out;
        if (!source || !source->property("counted").toBool())
            return out;
        n = std::min(n, source->property("count").toInt());
        for (int i = 0; i < n; ++i) {
            QVariant entry;
            QMetaObject::invokeMethod(source, "get", Q_RETURN_ARG(QVariant, entry), Q_ARG(int, i));
            if (!entry.isValid())
                return {};
            out << entry.toMap().value(QStringLiteral("name")).toString();
        }
        return out;
    }
    // Waits until the page gives any names. After the timeout, the last read is returned, possibly
    // empty.
    QStringList waitForEntries(int n) {
        QStringList got;
        waitUntil([&] {
            got = currentEntries(n);
            return !got.isEmpty();
        });
        return got;
    }

    // A title match alone is not enough: a position past 0.2 shows the media actually runs.
    bool playing(const QString& title, int ms = 15000) {
        return waitUntil(
            [&] { return playback()->title() == title && playback()->player()->position() > 0.2; }, ms);
    }
    double position() const { return playback()->player()->position(); }

    // A visible, enabled item whose object name starts with `prefix` and whose `property` is `value` (a row
    // of a list, a pill of a row).
    static QQuickItem* findWith(QQuickItem* root, const QString& prefix, const char* property,
                                const QString& value) {
        // Hidden or disabled (a page not shown): out of reach.
        if (!root || !root->isVisible() || !root->isEnabled())
            return nullptr;
        // Depth-first in child order: the item itself is checked before its children, and the
        // first match wins.
        if (root->objectName().startsWith(prefix) && root->property(property).toString() == value)
            return root;
        for (QQuickItem* child : root->childItems()) {
            if (QQuickItem* hit = findWith(child, prefix, property, value))
                return hit;
        }
        return nullptr;
    }
    // Searches from the window's content item, so anything shown in the window is in reach.
    QQuickItem* findWith(const QString& prefix, const char* property, const QString& value) const {
        return findWith(ui->window->contentItem(), prefix, property, value);
    }
    // Walks with `key` to the row or pill named so, by its object name.
    [[nodiscard]] bool focusRow(const QString& prefix, const char* property, const QString& value,
                                Qt::Key key, int maxPresses) {
        // Waits for the row to appear, then moves the focus by the row's own object name. A row
        // that never appears gives a failure and a "missing-" screenshot.
        QQuickItem* row = nullptr;
        if (!waitUntil([&] { return (row = findWith(prefix, property, value)) != nullptr; })) {
            ADD_FAILURE() << "no " << prefix.toStdString() << " with " << property << " "
                          << value.toStdString();
            shot(QStringLiteral("missing-") + prefix);
            return false;
        }
        return moveFocusTo(row->objectName(), key, maxPresses);
    }
    // Replaces the text of the focused field.
    void retype(const QString& text) {
        // Ctrl+A selects the whole text of the field, Delete removes it, and the new text is typed
        // after.
        QTest::keyClick(ui->window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(ui->window, Qt::Key_Delete);
        type(text);
    }
    // The message line of the settings tab.
    QString settingsMessage() const {
        // The text is read only while the settings list is shown and its message bar is showing.
        // Otherwise the result is empty, so startsWith checks on it keep waiting.
        QQuickItem* view =
            item("settingsList") ? item("tabContent")->property("item").value<QQuickItem*>() : nullptr;
        auto* bar = view ? view->property("messages").value<QObject*>() : nullptr;
        return bar && bar->property("showing").toBool() ? bar->property("text").toString() : QString();
    }
    // Opens the action sheet of the (one) playlist and picks `action`.
    [[nodiscard]] bool playlistAction(const QString& action) {
        // The action sheet opens with the focus on actionEdit. From there at most three Down
        // presses reach `action`, such as actionReload.
        if (!openTab(QStringLiteral("settings")) ||
            !moveFocusTo(QStringLiteral("playlistRow0"), Qt::Key_Down, 10))
            return false;
        ok();
        if (!waitUntil([&] { return ui->focusedName() == QStringLiteral("actionEdit"); }))
            return false;
        if (!moveFocusTo(action, Qt::Key_Down, 3))
            return false;
        ok();
        return true;
    }
    // Plays what has the focus and goes full screen from the player beside the lists.
    [[nodiscard]] bool toFullScreen() {
        // OK on the player slot goes full screen. The wait needs both the window state and the
        // focus inside the full-screen layer, so the keys sent next reach the player.
        if (!moveFocusTo(QStringLiteral("playerSlot"), Qt::Key_Right, 8))
            return false;
        ok();
        // The full-screen player takes the keys once it has the focus.
        return waitUntil([&] {
            return ui->window->visibility() == QWindow::FullScreen &&
                   focusIn(QStringLiteral("fullscreenLayer"));
        });
    }
    // Back in full screen leaves it; the wait ends once the window is no longer full screen.
    [[nodiscard]] bool leaveFullScreen() {
        back();
        return waitUntil([&] { return ui->window->visibility() != QWindow::FullScreen; });
    }
    // Forward in full screen in steps of 30 s until `seconds`.
    [[nodiscard]] bool seekTo(double seconds) {
        // At most ten steps. Each waits up to 5 s for the position to pass 20 beyond where it was,
        // a threshold below the 30 s step. Starting near 0, five steps reach about 150, enough for
        // seekTo(140). The result depends only on the final position.
        for (int i = 0; i < 10 && position() < seconds; ++i) {
            const double before = position();
            // A key without a character: sent as it is (the test library maps only characters).
            QTest::sendKeyEvent(QTest::Press, ui->window, Qt::Key_AudioForward, QString(), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, ui->window, Qt::Key_AudioForward, QString(), Qt::NoModifier);
            waitUntil([&] { return position() > before + 20; }, 5000);
        }
        return position() >= seconds;
    }
    // Favourite names in their stored order.
    QStringList favoriteOrder() {
        return rows("SELECT m.name FROM favorites f JOIN media_items m ON m.item_key = f.item_key "
                    "ORDER BY f.position");
    }

    // Runs the query on the store's connection and blocks until it is done. Each row's first
    // column comes back as text, so counts are read with value(0).toInt().
    QStringList rows(const QByteArray& sql) {
        return await(ui->services->store()->run([sql](SqlConnection& c) {
            QStringList out;
            auto stmt = c.prepare(sql);
            while (stmt.step())
                out << stmt.text(0);
            return out;
        }));
    }
};

// Escapes user and password separately and joins them with "/": "maus" and "k lick+&" give
// "maus/k%20lick%2B%26".
QString streamAccountPart(const QString& user, const QString& password) {
    return QString::fromLatin1(QUrl::toPercentEncoding(user) + '/' + QUrl::toPercentEncoding(password));
}

} // namespace

TEST(Journey, FirstDaysByKeyboard) {
    // Blanks, "+" and "&" in a password are where a hand-made address breaks.
    const QString user = QStringLiteral("anna");
    const QString password = QStringLiteral("ge+heim &1");
    // The window, the services and the provider all come up here; the catalog is served next.
    Journey j(QStringLiteral("keyboard"), user, password);
    ASSERT_NE(j.ui->window, nullptr);
    XtreamCatalog catalog;
    // Served after the services started; nothing asks for it until the playlist is added.
    catalog.serveOn(j.provider);

    // --- 1. The first start shows the demo catalog; a playlist is added by keyboard ---
    ASSERT_TRUE(waitUntil([&] { return !j.pageLabels().isEmpty(); }));
    // Kept to check later that the demo categories are gone once the provider's playlist is
    // imported.
    const QStringList demoPages = j.pageLabels();
    EXPECT_FALSE(demoPages.contains(kLiveCategories[0]));
    // A fresh store holds only the demo playlist.
    EXPECT_EQ(j.rows("SELECT kind FROM playlists"), QStringList{QStringLiteral("demo")});
    j.shot(QStringLiteral("demo-catalog"));

    // A fresh start puts the focus on the live tab.
    ASSERT_EQ(j.ui->focusedName(), QStringLiteral("nav-live"));
    ASSERT_TRUE(j.openTab(QStringLiteral("settings")));
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("addPlaylistRow"), Qt::Key_Down, 12));
    j.ok();
    ASSERT_TRUE(waitUntil([&] { return j.item("editorTitle") != nullptr; }));
    // The editor opens on the Xtream kind; Down walks through the form to the URL field.
    EXPECT_EQ(j.ui->focusedName(), QStringLiteral("kindXtream"));
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("urlField"), Qt::Key_Down, 4));
    j.type(j.provider.base());
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("userField"), Qt::Key_Down, 2));
    j.type(user);
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("passwordField"), Qt::Key_Down, 2));
    j.type(password);
    // The two buttons share a row; Arrow Down reaches the nearer one.
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("saveButton"), Qt::Key_Down, 4));
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("testButton"), Qt::Key_Left, 2));
    // The test button checks the account without saving. Its status must start with "Verbunden"
    // within 8 s.
    j.ok();
    ASSERT_TRUE(waitUntil([&] { return j.text("statusText").startsWith(QStringLiteral("Verbunden")); }, 8000))
        << j.text("statusText").toStdString();
    j.shot(QStringLiteral("account-tested"));

    // Save sits to the right of the test button in the same row.
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("saveButton"), Qt::Key_Right, 2));
    // What the status box says while the import runs, as it changes.
    QStringList progress;
    QQuickItem* statusText = nullptr;
    // The editor belongs to the last child of pageLayer. The QPointer turns null once the editor
    // is gone after the import, so the lambdas below can test it.
    QPointer<PlaylistEditorModel> editor = Ui::find(j.ui->window->contentItem(), QStringLiteral("pageLayer"))
                                               ->childItems()
                                               .constLast()
                                               ->property("editor")
                                               .value<PlaylistEditorModel*>();
    ASSERT_NE(editor, nullptr);
    // Collects each message shown while the editor is working. The editor is the connection's
    // context, so the connection ends with it.
    QObject::connect(editor, &PlaylistEditorModel::statusChanged, editor, [&] {
        if (editor->working())
            progress << editor->message();
    });
    j.ok();
    // The wait ends when the editor's title is gone, that is when the editor closed after a
    // successful import. Each poll meanwhile checks that the status box stays visible while
    // working.
    ASSERT_TRUE(waitUntil(
        [&] {
            // The box shows the step (checked while it is there).
            if (!statusText)
                statusText = j.item("statusText");
            if (editor && editor->working() && statusText && j.item("editorTitle") &&
                !statusText->isVisible())
                ADD_FAILURE() << "the status box is hidden while working";
            return j.item("editorTitle") == nullptr;
        },
        30000));
    // The first working message must be the start; each later step must appear at some point, in
    // any order.
    EXPECT_EQ(progress.value(0), QStringLiteral("Starte …"));
    for (const char* step : {"Prüfe Zugangsdaten …", "Lade Live-TV …", "Lade Filme …", "Lade Serien …"}) {
        EXPECT_TRUE(progress.contains(QString::fromUtf8(step)))
            << step << ": " << progress.join(" | ").toStdString();
    }
    // 8 × 250 = 2000 channels, 1 + 3 × 80 = 241 films and 2 × 12 = 24 series.
    EXPECT_EQ(j.settingsMessage(), QStringLiteral("Geladen: 2000 Sender · 241 Filme · 24 Serien"));
    j.shot(QStringLiteral("playlist-loaded"));

    ASSERT_TRUE(j.openTab(QStringLiteral("live")));
    ASSERT_TRUE(waitUntil([&] { return j.pageLabels().contains(kLiveCategories[0]); }, 8000))
        << j.pageLabels().join(", ").toStdString();
    // "Alle" is skipped, since the provider's catalog has that page too.
    for (const QString& demo : demoPages) {
        if (demo != QStringLiteral("Alle")) {
            EXPECT_FALSE(j.pageLabels().contains(demo)) << "the demo catalog is gone: " << demo.toStdString();
        }
    }
    // Page 0 is the all page, so the provider's first category sits at index 1.
    EXPECT_EQ(j.pageLabels().value(1), kLiveCategories[0]) << "the provider's first category comes first";
    // "Nachrichten 001" and "Nachrichten 002" lead the page in the provider's order.
    EXPECT_EQ(j.waitForEntries(2), (QStringList{channelName(0, 1), channelName(0, 2)}));
    j.shot(QStringLiteral("live-tab"));

    // --- 2. Play a channel, zap, star two channels, order the favourites ---
    ASSERT_TRUE(j.focusFirstTile());
    // Plays tile0, "Nachrichten 001".
    j.ok();
    ASSERT_TRUE(j.playing(channelName(0, 1))) << j.playback()->title().toStdString();
    QString streamPath; // the guide's fetch may come after the stream's request
    // Every request is scanned and the last one under /live/ is kept.
    for (const auto& request : j.provider.requests()) {
        if (request.path.startsWith(QStringLiteral("/live/")))
            streamPath = request.path;
    }
    // The request must carry the account as typed, blank, "+" and "&" intact, and end in stream id
    // 1001.
    EXPECT_EQ(streamPath, QStringLiteral("/live/") + user + u'/' + password + QStringLiteral("/1001.ts"));
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("playerSlot"), Qt::Key_Right, 8));
    // From the player slot, OK goes full screen, where Up and Down zap along the shown list.
    j.ok(); // full screen
    ASSERT_TRUE(waitUntil([&] { return j.ui->window->visibility() == QWindow::FullScreen; }));
    // Up zaps to the next channel, 002; Down returns to 001.
    j.ui->key(Qt::Key_Up);
    EXPECT_TRUE(j.playing(channelName(0, 2))) << j.playback()->title().toStdString();
    j.shot(QStringLiteral("zapped-up"));
    j.ui->key(Qt::Key_Down);
    EXPECT_TRUE(j.playing(channelName(0, 1))) << j.playback()->title().toStdString();
    ASSERT_TRUE(j.leaveFullScreen());

    // The star is a pointer's control (no keyboard focus on a desktop): the two stars are clicked.
    for (const int n : {1, 2}) {
        QQuickItem* tile = j.findWith(QStringLiteral("tile"), "objectName", QStringLiteral("tile%1").arg(n));
        ASSERT_NE(tile, nullptr);
        QQuickItem* star = Ui::find(tile, QStringLiteral("star"));
        ASSERT_NE(star, nullptr);
        j.ui->click(star);
    }
    ASSERT_TRUE(waitUntil([&] { return j.favoriteOrder().size() == 2; }));
    EXPECT_EQ(j.favoriteOrder(), (QStringList{channelName(0, 2), channelName(0, 3)}));
    ASSERT_TRUE(j.openTab(QStringLiteral("favorites")));
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("editOrderButton"), Qt::Key_Right, 8));
    j.ok();
    ASSERT_TRUE(waitUntil([&] { return j.item("editorRow1") != nullptr; }));
    j.shot(QStringLiteral("favourites-editor"));
    // The second row, channel 003, is moved through its place button and the position field that
    // opens.
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("editorRow1"), Qt::Key_Down, 6));
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("place"), Qt::Key_Left, 3));
    j.ok();
    ASSERT_TRUE(waitUntil([&] { return j.focusIn(QStringLiteral("positionField")); }))
        << j.focusPath().toStdString();
    // Place 1 puts 003 before 002.
    j.retype(QStringLiteral("1"));
    j.ok();
    EXPECT_TRUE(waitUntil([&] {
        return j.favoriteOrder() == QStringList{channelName(0, 3), channelName(0, 2)};
    })) << j.favoriteOrder().join(", ").toStdString();
    j.shot(QStringLiteral("favourites-ordered"));

    // --- 3. Search a film by two letters, play it, seek; start an episode; quit and start again ---
    ASSERT_TRUE(j.openTab(QStringLiteral("search")));
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("searchField"), Qt::Key_Down, 3));
    // Two letters suffice: "Qu" starts only kMovieName.
    j.type(kMovieName.left(2));
    ASSERT_TRUE(waitUntil(
        [&] { return j.findWith(QStringLiteral("hitRow"), "objectName", QStringLiteral("hitRow")); }, 5000));
    j.shot(QStringLiteral("search-hits"));
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("hitRow"), Qt::Key_Down, 4));
    // OK on the hit plays the film at once.
    j.ok();
    ASSERT_TRUE(j.playing(kMovieName)) << j.playback()->title().toStdString();
    ASSERT_TRUE(j.toFullScreen());
    // Moved past 140, so a position is saved for the resume after the restart.
    EXPECT_TRUE(j.seekTo(140)) << j.position();
    j.shot(QStringLiteral("film-seeked"));
    ASSERT_TRUE(j.leaveFullScreen());

    ASSERT_TRUE(j.openTab(QStringLiteral("series")));
    // The first series page starts with kSeriesName, the series with two seasons.
    ASSERT_TRUE(waitUntil([&] { return j.currentEntries(1) == QStringList{kSeriesName}; }, 8000))
        << j.currentEntries(3).join(", ").toStdString();
    ASSERT_TRUE(j.focusFirstTile());
    j.ok();
    // The detail lists its episodes as "episode-0" onwards; the first one is played.
    ASSERT_TRUE(waitUntil([&] { return j.item("episode-0") != nullptr; }, 8000));
    j.shot(QStringLiteral("series-detail"));
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("episode-0"), Qt::Key_Down, 8));
    j.ok();
    // Kind "episode" and a running position show that the episode plays, not just the series.
    ASSERT_TRUE(waitUntil(
        [&] { return j.playback()->kindName() == QStringLiteral("episode") && j.position() > 0.2; }, 15000))
        << j.playback()->kindName().toStdString();
    ASSERT_TRUE(j.toFullScreen());
    // Past 130, beyond the two minutes the constructor's media setup names for an episode to count
    // as started.
    EXPECT_TRUE(j.seekTo(130)) << j.position();
    ASSERT_TRUE(j.leaveFullScreen());

    // quit() stops the episode, which saves its position; the new services read the same store
    // file.
    j.restart();
    ASSERT_NE(j.ui->window, nullptr);
    ASSERT_TRUE(j.openTab(QStringLiteral("search")));
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("searchField"), Qt::Key_Down, 3));
    j.type(kMovieName.left(2));
    ASSERT_TRUE(waitUntil([&] { return j.item("hitRow") != nullptr; }));
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("hitRow"), Qt::Key_Down, 4));
    j.ok();
    // A film with a saved position asks first whether to continue from it.
    ASSERT_TRUE(waitUntil([&] { return j.item("continueFromPosition") != nullptr; }, 5000))
        << "the film offers to resume";
    j.shot(QStringLiteral("resume-question"));
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("continueFromPosition"), Qt::Key_Up, 2));
    j.ok();
    // The film resumes near where it stopped: at least 135, a margin below the 140 reached before.
    EXPECT_TRUE(waitUntil([&] { return j.playback()->title() == kMovieName && j.position() >= 135; }, 15000))
        << j.position();
    ASSERT_TRUE(j.openTab(QStringLiteral("series")));
    ASSERT_TRUE(waitUntil([&] { return !j.pageLabels().isEmpty(); }));
    // The started episode puts a "Weiterschauen" page first in the series tab.
    EXPECT_EQ(j.pageLabels().value(0), QStringLiteral("Weiterschauen"));
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("chips"), Qt::Key_Down, 2));
    // chip0 is that continue page.
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("chip0"), Qt::Key_Left, 4));
    j.ok();
    ASSERT_TRUE(waitUntil([&] { return j.currentPage() == 0; }));
    // Five names are asked for, but only the one started series is there.
    EXPECT_EQ(j.waitForEntries(5), QStringList{kSeriesName});
    j.shot(QStringLiteral("series-continue"));

    // --- 4. The provider adds a category and channels; a reload brings them hidden and new ---
    const int channelsBefore =
        j.rows("SELECT COUNT(*) FROM media_items WHERE kind = 'live'").value(0).toInt();
    // The next answers of the provider carry the extra category and its two channels.
    catalog.extra = true;
    catalog.serveOn(j.provider);
    // The reload is started from the playlist's action sheet; the settings message then reports
    // "Geladen".
    ASSERT_TRUE(j.playlistAction(QStringLiteral("actionReload")));
    ASSERT_TRUE(waitUntil([&] { return j.settingsMessage().startsWith(QStringLiteral("Geladen")); }, 30000))
        << j.settingsMessage().toStdString();
    // Exactly the two channels added by `extra` arrive, and none of the existing ones twice.
    EXPECT_EQ(j.rows("SELECT COUNT(*) FROM media_items WHERE kind = 'live'").value(0).toInt(),
              channelsBefore + 2);
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("hideCategoriesRow"), Qt::Key_Down, 6));
    j.ok();
    ASSERT_TRUE(
        j.focusRow(QStringLiteral("switchRow"), "name", QStringLiteral("Neu im Angebot"), Qt::Key_Down, 20));
    QQuickItem* row = j.findWith(QStringLiteral("switchRow"), "name", QStringLiteral("Neu im Angebot"));
    // A new category arrives hidden and marked new; OK on its row then shows it.
    EXPECT_TRUE(row->property("hidden").toBool()) << "a new category arrives hidden";
    EXPECT_TRUE(row->property("isNew").toBool());
    EXPECT_NE(Ui::find(row, QStringLiteral("newBadge")), nullptr) << "marked NEU";
    j.shot(QStringLiteral("new-category"));
    j.ok();
    EXPECT_TRUE(waitUntil([&] { return !row->property("hidden").toBool(); }));
    // Back to the settings list, for the channels screen below it.
    j.back();
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("hideChannelsRow"), Qt::Key_Down, 3));
    j.ok();
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("filterField"), Qt::Key_Down, 4));
    // The filter narrows the rows to "Nachrichten Extra".
    j.type(QStringLiteral("Extra"));
    ASSERT_TRUE(j.focusRow(QStringLiteral("switchRow"), "name", QStringLiteral("Nachrichten Extra"),
                           Qt::Key_Down, 4));
    row = j.findWith(QStringLiteral("switchRow"), "name", QStringLiteral("Nachrichten Extra"));
    EXPECT_TRUE(row->property("hidden").toBool()) << "a new channel arrives hidden";
    EXPECT_TRUE(row->property("isNew").toBool());
    j.shot(QStringLiteral("new-channel"));
    j.ok();
    EXPECT_TRUE(waitUntil([&] { return !row->property("hidden").toBool(); }));
    j.back();
    j.back();
    ASSERT_TRUE(j.openTab(QStringLiteral("live")));
    ASSERT_TRUE(waitUntil([&] { return j.pageLabels().contains(QStringLiteral("Neu im Angebot")); }))
        << j.pageLabels().join(", ").toStdString();
    // chip1 is the Nachrichten page, which now holds 251 channels. Asking for 300 names reads the
    // whole page.
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("chip1"), Qt::Key_Down, 2));
    j.ok();
    EXPECT_TRUE(
        waitUntil([&] { return j.currentEntries(300).contains(QStringLiteral("Nachrichten Extra")); }));
    j.shot(QStringLiteral("new-arrived"));

    // --- 5. Hide a category and a channel, order three channels; the lists and zapping follow ---
    ASSERT_TRUE(j.openTab(QStringLiteral("settings")));
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("hideCategoriesRow"), Qt::Key_Down, 10));
    j.ok();
    // Hiding Wetter removes its page from the live tab.
    ASSERT_TRUE(j.focusRow(QStringLiteral("switchRow"), "name", QStringLiteral("Wetter"), Qt::Key_Down, 20));
    j.ok();
    j.back();
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("hideChannelsRow"), Qt::Key_Down, 3));
    j.ok();
    // The screen starts on its back button; the mode switch is beside it.
    ASSERT_TRUE(waitUntil([&] { return j.ui->focusedName() == QStringLiteral("backButton"); }));
    // OK switches the screen to ordering; the category buttons below choose whose channels are
    // ordered.
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("orderModeButton"), Qt::Key_Right, 2));
    j.ok();
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("categoryButtons"), Qt::Key_Down, 2));
    ASSERT_TRUE(j.focusRow(QStringLiteral("categoryButton"), "text", kLiveCategories[0], Qt::Key_Left, 12));
    j.ok();
    // Order: the fifth, fourth and third channel of the first category go to the top.
    for (const int n : {3, 4, 5}) {
        // Each of 003, 004 and 005 in turn takes place 1 and pushes the earlier ones down: 003,
        // 001, 002, then 004, 003, 001, 002, then 005, 004, 003, 001, 002.
        ASSERT_TRUE(j.focusRow(QStringLiteral("orderRow"), "name", channelName(0, n), Qt::Key_Down, 12));
        ASSERT_TRUE(j.moveFocusTo(QStringLiteral("place"), Qt::Key_Left, 3));
        j.ok();
        ASSERT_TRUE(waitUntil([&] { return j.focusIn(QStringLiteral("positionField")); }));
        j.retype(QStringLiteral("1"));
        j.ok();
        // The list settles after each move, before the next row is searched.
        j.ui->settle(200);
    }
    j.shot(QStringLiteral("channels-ordered"));
    j.back(); // leaves the order mode
    EXPECT_EQ(j.ui->focusedName(), QStringLiteral("orderModeButton"));
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("listToolbar"), Qt::Key_Down, 4));
    // The filter field is at the left of the list toolbar. Filtering by "Nachrichten 002" leaves
    // that row alone to switch.
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("filterField"), Qt::Key_Left, 5));
    j.type(channelName(0, 2));
    ASSERT_TRUE(j.focusRow(QStringLiteral("switchRow"), "name", channelName(0, 2), Qt::Key_Down, 4));
    j.ok();
    // The row stays listed, now switched to hidden.
    EXPECT_TRUE(waitUntil([&] {
        return j.findWith(QStringLiteral("switchRow"), "name", channelName(0, 2))
            ->property("hidden")
            .toBool();
    }));
    j.shot(QStringLiteral("channel-hidden"));
    j.back();
    j.back();
    // The order traced above, without the hidden 002: 005, 004, 003, 001, 006.
    const QStringList ordered = {channelName(0, 5), channelName(0, 4), channelName(0, 3), channelName(0, 1),
                                 channelName(0, 6)};
    // Runs once after curating and once after a restart, so the hidden category, the hidden
    // channel and the order must all be kept in the store.
    const auto checkLive = [&](const char* when) {
        ASSERT_TRUE(j.openTab(QStringLiteral("live"))) << when;
        ASSERT_TRUE(waitUntil([&] { return j.pageLabels().contains(kLiveCategories[0]); })) << when;
        // The hidden Wetter category has no page.
        EXPECT_FALSE(j.pageLabels().contains(QStringLiteral("Wetter"))) << when;
        ASSERT_TRUE(j.moveFocusTo(QStringLiteral("chip1"), Qt::Key_Down, 2)) << when;
        j.ok();
        ASSERT_TRUE(waitUntil([&] { return j.currentEntries(5) == ordered; }))
            << when << ": " << j.currentEntries(5).join(", ").toStdString();
        // Zapping follows the list shown: from the fourth (the first of the provider) to the sixth.
        ASSERT_TRUE(j.moveFocusTo(QStringLiteral("itemsGrid"), Qt::Key_Down, 2)) << when;
        // tile3 is 001, the fourth entry of the shown list.
        ASSERT_TRUE(j.moveFocusTo(QStringLiteral("tile3"), Qt::Key_Right, 4)) << when;
        j.ok();
        ASSERT_TRUE(j.playing(channelName(0, 1))) << when;
        ASSERT_TRUE(j.toFullScreen()) << when;
        // Up goes to the next entry of the shown list, 006, not to the provider's 002.
        j.ui->key(Qt::Key_Up);
        EXPECT_TRUE(j.playing(channelName(0, 6))) << when << ": " << j.playback()->title().toStdString();
        j.ui->key(Qt::Key_Down);
        EXPECT_TRUE(j.playing(channelName(0, 1))) << when << ": " << j.playback()->title().toStdString();
        // Down again skips the hidden second channel.
        j.ui->key(Qt::Key_Down);
        EXPECT_TRUE(j.playing(channelName(0, 3))) << when << ": " << j.playback()->title().toStdString();
        ASSERT_TRUE(j.leaveFullScreen()) << when;
    };
    checkLive("after curating");
    j.shot(QStringLiteral("curated-live"));
    j.restart();
    checkLive("after a restart");

    // --- 6. A wrong password and a dead server: the editor says so, the catalog stays ---
    const QStringList catalogBefore = j.rows("SELECT name FROM media_items ORDER BY id");
    ASSERT_TRUE(j.playlistAction(QStringLiteral("actionEdit")));
    ASSERT_TRUE(waitUntil([&] { return j.item("editorTitle") != nullptr; }));
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("passwordField"), Qt::Key_Down, 6));
    // With a wrong password, the save checks the account first and reports the failure in the
    // status box.
    j.retype(QStringLiteral("falsch"));
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("saveButton"), Qt::Key_Down, 4));
    j.ok();
    ASSERT_TRUE(waitUntil(
        [&] { return j.text("statusText") == QStringLiteral("Benutzername oder Passwort falsch."); }, 8000))
        << j.text("statusText").toStdString();
    j.shot(QStringLiteral("wrong-password"));
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("urlField"), Qt::Key_Up, 8));
    // An address where no server answers, with the right password again, so only the server is
    // wrong.
    j.retype(QStringLiteral("http://127.0.0.1:1"));
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("passwordField"), Qt::Key_Down, 3));
    j.retype(password);
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("saveButton"), Qt::Key_Down, 4));
    j.ok();
    ASSERT_TRUE(waitUntil(
        [&] {
            return j.text("statusText") ==
                   QStringLiteral("Server nicht erreichbar – Internet und Host prüfen.");
        },
        8000))
        << j.text("statusText").toStdString();
    j.shot(QStringLiteral("dead-server"));
    // Back closes the editor without saving. The catalog and the stored provider URL must be as
    // they were before the failed attempts.
    j.back();
    ASSERT_TRUE(waitUntil([&] { return j.item("editorTitle") == nullptr; }));
    EXPECT_EQ(j.rows("SELECT name FROM media_items ORDER BY id"), catalogBefore);
    EXPECT_EQ(j.rows("SELECT url FROM playlists WHERE kind = 'xtream'"), QStringList{j.provider.base()});

    // --- 7. Turkish, then English: every text at once ---
    const auto visibleTexts = [&] {
        return QStringList{j.text("settingsTitle"), j.text("nav-live"), j.text("nav-favorites"),
                           j.item("addPlaylistRow")->property("title").toString(),
                           j.item("hideChannelsRow")->property("title").toString()};
    };
    const QStringList german = visibleTexts();
    // Turkish first, then English. After each switch, every German text must equal its koru42::tr
    // translation in the new language.
    for (const AppLanguage language : {AppLanguage::tr, AppLanguage::en}) {
        const QString code = appLanguageCode(language);
        // Down to the row of languages (Deutsch, Türkçe, English), then along it.
        for (int i = 0; i < 8 && !j.ui->focusedName().startsWith(QStringLiteral("language-")); ++i)
            j.ui->key(Qt::Key_Down);
        const QString pill = QStringLiteral("language-") + code;
        // Left for Turkish, Right for English, along the row named above.
        ASSERT_TRUE(j.moveFocusTo(pill, language == AppLanguage::tr ? Qt::Key_Left : Qt::Key_Right, 2));
        j.ok();
        // The chosen pill reports itself selected.
        EXPECT_TRUE(j.item(pill.toLatin1().constData())->property("selected").toBool());
        const QStringList shown = visibleTexts();
        for (int i = 0; i < german.size(); ++i) {
            EXPECT_EQ(shown[i], koru42::tr(german[i])) << code.toStdString();
            EXPECT_NE(shown[i], german[i]) << code.toStdString();
        }
        j.shot(QStringLiteral("language-") + code);
    }
    // The live tab follows the language too: its first page is "All" and the tab reads "Live TV".
    ASSERT_TRUE(j.openTab(QStringLiteral("live")));
    ASSERT_TRUE(waitUntil([&] { return !j.pageLabels().isEmpty(); }));
    EXPECT_EQ(j.pageLabels().value(0), QStringLiteral("All"));
    EXPECT_EQ(j.text("nav-live"), QStringLiteral("Live TV"));
    j.shot(QStringLiteral("english-live"));
}

TEST(Journey, AddAnM3uListAndPlayByMouse) {
    const QString user = QStringLiteral("maus");
    // A password with a blank, "+" and "&", which the list's addresses must carry escaped.
    const QString password = QStringLiteral("k lick+&");
    Journey j(QStringLiteral("mouse"), user, password);
    ASSERT_NE(j.ui->window, nullptr);
    QByteArray list = "#EXTM3U\n";
    // 300 lines, with channel n in category n % 3, so only Nachrichten, Sport and Kinder occur. n
    // = 1 gives "Sport 001" in Sport, at <base>/live/maus/k%20lick%2B%26/1.ts.
    for (int n = 1; n <= 300; ++n) {
        // Joined, not filled in: the escaped account holds "%2B", which a placeholder fill would take.
        list += QStringLiteral("#EXTINF:-1 group-title=\"%1\",%2\n")
                    .arg(kLiveCategories[n % 3], channelName(n % 3, n))
                    .toUtf8() +
                j.provider.base().toUtf8() + "/live/" + streamAccountPart(user, password).toUtf8() + '/' +
                QByteArray::number(n) + ".ts\n";
    }
    // The list is served as a plain file at /list.m3u.
    j.provider.setFile(QStringLiteral("/list.m3u"), list);
    // Keyboard mode is switched off, so this journey runs on the pointer.
    TvFocus::instance()->setKeyboardMode(false);

    // Waits for the named item and clicks it. A missing item is recorded as a failure, and the
    // test goes on.
    const auto click = [&](const char* name) {
        QQuickItem* target = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (target = j.item(name)) != nullptr; })) << name;
        if (target)
            j.ui->click(target);
    };
    click("nav-settings");
    click("addPlaylistRow");
    click("kindM3u");
    // The field's inner input is clicked, so it takes the text typed next.
    click("urlFieldInput");
    j.type(j.provider.base() + QStringLiteral("/list.m3u"));
    click("nameFieldInput");
    j.type(QStringLiteral("Meine Liste"));
    click("saveButton");
    // The editor closes once the import succeeded; on a timeout the status text is printed.
    ASSERT_TRUE(waitUntil([&] { return j.item("editorTitle") == nullptr; }, 20000))
        << j.text("statusText").toStdString();
    // 300 channels, and no films or series.
    EXPECT_EQ(j.settingsMessage(), QStringLiteral("Geladen: 300 Sender · 0 Filme · 0 Serien"));
    // The playlist's row follows the store's announcement, which may come after the editor closed.
    ASSERT_TRUE(waitUntil([&] { return j.item("playlistRow0") != nullptr; }));
    EXPECT_EQ(j.item("playlistRow0")->property("title").toString(), QStringLiteral("Meine Liste"));
    j.shot(QStringLiteral("playlist"));

    click("nav-live");
    // Four pages: the all page and the three groups.
    ASSERT_TRUE(waitUntil([&] { return j.pageLabels().size() == 4; }))
        << j.pageLabels().join(", ").toStdString();
    // The first two channels of the all page as shown. tile0 plays the first, and tile1's star
    // makes the second a favourite.
    const QStringList first = j.waitForEntries(2);
    ASSERT_EQ(first.size(), 2);
    click("tile0");
    // A click plays, and a second click on the playing tile is not needed.
    ASSERT_TRUE(j.playing(first[0])) << j.playback()->title().toStdString();
    QQuickItem* tile = j.item("tile1");
    ASSERT_NE(tile, nullptr);
    j.ui->click(Ui::find(tile, QStringLiteral("star")));
    // The only favourite is the second channel.
    ASSERT_TRUE(waitUntil([&] { return j.favoriteOrder() == QStringList{first[1]}; }));
    j.shot(QStringLiteral("live"));

    click("nav-favorites");
    ASSERT_TRUE(waitUntil([&] { return j.item("tile0") != nullptr; }));
    // In the favourites tab the one favourite is tile0, and a click plays it.
    click("tile0");
    EXPECT_TRUE(j.playing(first[1])) << j.playback()->title().toStdString();
    j.shot(QStringLiteral("favourite-plays"));
}

namespace {

// A family's list: news channels, a category whose name marks adult content, two films.
QByteArray lockList(const Journey& j, const QString& account) {
    // Each entry is an EXTINF line with its group and name, followed by its address under the
    // provider's base.
    const QByteArray base = j.provider.base().toUtf8();
    QByteArray list = "#EXTM3U\n";
    const auto add = [&](const char* group, const QString& name, const QByteArray& path) {
        list +=
            QStringLiteral("#EXTINF:-1 group-title=\"%1\",%2\n").arg(QLatin1String(group), name).toUtf8() +
            base + path + '\n';
    };
    // Kanal 1 to Kanal 5 in Nachrichten, streams 1.ts to 5.ts.
    for (int n = 1; n <= 5; ++n)
        add("Nachrichten", QStringLiteral("Kanal %1").arg(n),
            "/live/" + account.toUtf8() + '/' + QByteArray::number(n) + ".ts");
    // Nacht 1 and Nacht 2 in "XXX Nacht", streams 91.ts and 92.ts.
    for (int n = 1; n <= 2; ++n)
        add("XXX Nacht", QStringLiteral("Nacht %1").arg(n),
            "/live/" + account.toUtf8() + "/9" + QByteArray::number(n) + ".ts");
    // Two films in Kino. Film Offen stays open, and Film Zu is locked by hand later.
    add("Kino", QStringLiteral("Film Offen"), "/movie/" + account.toUtf8() + "/1.mkv");
    add("Kino", QStringLiteral("Film Zu"), "/movie/" + account.toUtf8() + "/2.mkv");
    return list;
}

// The parental lock as the family meets it, by keyboard: what it keeps out of sight and where it asks.
struct LockJourney : Journey {
    // The account "eltern/pw" in the list's addresses is the user and password the provider is set
    // up with; neither needs escaping.
    LockJourney() : Journey(QStringLiteral("locks"), QStringLiteral("eltern"), QStringLiteral("pw")) {
        provider.setFile(QStringLiteral("/list.m3u"), lockList(*this, QStringLiteral("eltern/pw")));
    }
    ParentalPin* pin() const { return ui->services->parentalPin(); }
    // The PIN pad counts as shown while an item named pinPad exists.
    bool padShown() const { return item("pinPad") != nullptr; }
    // Digit keys are consecutive in Qt, so '4' becomes Qt::Key_4.
    void typeDigits(const QString& digits) {
        for (const QChar d : digits)
            ui->key(static_cast<Qt::Key>(Qt::Key_0 + d.digitValue()));
        ui->settle(20);
    }
    // The PIN dialog is up; the right PIN closes it.
    [[nodiscard]] bool enterPin() {
        if (!waitUntil([&] { return padShown(); }))
            return false;
        // 4711 is the PIN chosen in the test. The pad must close and the PIN service must report
        // the lock open.
        typeDigits(QStringLiteral("4711"));
        return waitUntil([&] { return !padShown() && pin()->isOpen(); }, 8000);
    }
    // The PIN dialog is up; Back leaves it.
    [[nodiscard]] bool backOutOfPin() {
        if (!waitUntil([&] { return padShown(); }))
            return false;
        // Back must close the pad; the callers check that the lock stayed closed.
        back();
        return waitUntil([&] { return !padShown(); });
    }
    void lockAgain() {
        // Closes the lock and lets the screens rebuild.
        pin()->lockAgain();
        ui->settle(100);
    }
    MediaItem entry(const QString& name) {
        // Looks up the id by exact name, 0 when there is none, then loads the item. An unknown
        // name gives an empty MediaItem.
        const auto found = await(ui->services->store()->run([name](SqlConnection& c) {
            auto stmt = c.prepare("SELECT id FROM media_items WHERE name = ?1");
            stmt.bindAll(name);
            return stmt.step() ? stmt.int64(0) : qint64(0);
        }));
        return await(ui->services->store()->catalog().itemById(found)).value_or(MediaItem{});
    }
    // The entry as a variant map, the form handed to plays()->play below.
    QVariantMap entryMap(const QString& name) { return ItemSource::toVariantMap(entry(name)); }
    // Names of an item source, all of them.
    static QStringList allEntries(QObject* source) {
        // "<not counted>" appears in the result, so a comparison fails with a readable reason.
        if (!source || !waitUntil([&] { return source->property("counted").toBool(); }))
            return {QStringLiteral("<not counted>")};
        QStringList names;
        // Rereads until all counted entries are available, since one missing entry makes entries()
        // answer empty.
        waitUntil([&] {
            names = entries(source, source->property("count").toInt());
            return names.size() == source->property("count").toInt();
        });
        return names;
    }
    QStringList searchHits() {
        // The search screen's model and its hits. The read waits until the model is no longer
        // busy; "<no search>" marks a screen without them.
        QQuickItem* view = item("tabContent")->property("item").value<QQuickItem*>();
        QObject* model = view ? view->property("searchModel").value<QObject*>() : nullptr;
        QObject* hits = model ? model->property("hits").value<QObject*>() : nullptr;
        QStringList names;
        if (!hits || !waitUntil([&] { return !model->property("busy").toBool(); }))
            return {QStringLiteral("<no search>")};
        const int count = hits->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QVariantMap hit;
            QMetaObject::invokeMethod(hits, "get", Q_RETURN_ARG(QVariantMap, hit), Q_ARG(int, i));
            names << hit.value(QStringLiteral("name")).toString();
        }
        return names;
    }
    // Opens the search tab, gets the focus into the search field, replaces its text and submits it
    // with Return.
    [[nodiscard]] bool search(const QString& text) {
        if (!openTab(QStringLiteral("search")))
            return false;
        // The screen gives the field the keyboard once it is shown; else Down reaches it, or the chips
        // under it when a search is remembered (the field is above them).
        waitUntil([&] { return focusIn(QStringLiteral("searchField")); }, 500);
        // Down first, then Up: one of them reaches the field whether the focus starts above it or
        // on the chips below.
        if (!focusIn(QStringLiteral("searchField")))
            ui->key(Qt::Key_Down);
        if (!focusIn(QStringLiteral("searchField")))
            ui->key(Qt::Key_Up);
        if (!focusIn(QStringLiteral("searchField")))
            return false;
        retype(text);
        ui->key(Qt::Key_Return);
        ui->settle(300);
        return true;
    }
    // The titles of a sheet's rows once every row shown has its entry.
    QString sheetRows(const QString& prefix) {
        // Reads rows prefix0 to prefix9 in order, stopping at the first missing one. It repeats
        // until at least one row exists and none has an empty title.
        QStringList titles;
        waitUntil([&] {
            titles.clear();
            for (int i = 0; i < 10; ++i) {
                QQuickItem* row = item(qPrintable(prefix + QString::number(i)));
                if (!row)
                    break;
                titles << row->property("title").toString();
            }
            return !titles.isEmpty() && !titles.contains(QString());
        });
        return titles.join(QStringLiteral(", "));
    }
    // The catalog screen's page for `label`, the chip's place.
    int pageOf(const QString& label) const { return pageLabels().indexOf(label); }
    // True only when the page at `index` carries a true "locked" flag; an index of -1 gives false.
    bool pageLocked(int index) const {
        QQuickItem* screen = catalogScreen();
        QObject* model = screen ? screen->property("model").value<QObject*>() : nullptr;
        return model && model->property("pages").toList().value(index).toMap().value("locked").toBool();
    }
};

} // namespace

// A PIN and locks that hold everywhere a title can show, and a PIN asked at every way to a locked
// title: the adult category offered at the import and locked with the user's yes, a channel and a film
// locked one by one, then with the lock closed the lists, the sheets, the guide and zapping, each way
// of reaching a locked title with Back and with the right PIN, and the locks after a re-import and a
// restart.
TEST(Journey, TheParentalLockHoldsEverywhereUntilThePinIsGiven) {
    LockJourney j;
    ASSERT_NE(j.ui->window, nullptr);
    // The demo catalog is shown before the family's list is imported.
    ASSERT_TRUE(waitUntil([&] { return !j.pageLabels().isEmpty(); }));

    // --- The import offers the adult category once; yes sets a PIN first and locks it ---
    SourceConfig config;
    config.kind = SourceKind::m3u;
    config.name = QStringLiteral("Familie");
    config.url = j.provider.base() + QStringLiteral("/list.m3u");
    const ImportOutcome imported = await(j.ui->services->imports()->save(config, std::nullopt, {}));
    ASSERT_TRUE(imported.summary.has_value()) << imported.failure.toStdString();
    // The import found "XXX Nacht" and offers to lock it; the dialog's text lists it as a bullet.
    ASSERT_NE(j.item("lockOffer"), nullptr);
    QObject* offerDialog = j.item("lockOffer")->property("dialog").value<QObject*>();
    ASSERT_TRUE(waitUntil([&] { return offerDialog->property("opened").toBool(); }));
    EXPECT_TRUE(offerDialog->property("text").toString().startsWith(QStringLiteral("• XXX Nacht")))
        << offerDialog->property("text").toString().toStdString();
    j.shot(QStringLiteral("offer"));
    j.ui->key(Qt::Key_Right); // from "Nicht sperren" to "Sperren"
    j.ok();
    ASSERT_TRUE(waitUntil([&] { return j.padShown(); }));
    // No PIN exists yet, so the pad asks for a new one. 4711 is typed twice, once to choose and
    // once to repeat.
    EXPECT_EQ(j.text("pinTitle"), QStringLiteral("Neue PIN wählen"));
    j.typeDigits(QStringLiteral("4711"));
    j.typeDigits(QStringLiteral("4711"));
    ASSERT_TRUE(waitUntil([&] { return j.pin()->hasPin() && !j.padShown(); }, 8000));
    // The category is stored as kind and name, "live:XXX Nacht".
    ASSERT_TRUE(waitUntil([&] {
        return j.rows("SELECT kind || ':' || name FROM locked_categories") == QStringList{"live:XXX Nacht"};
    }));
    // Once answered, the offer is empty.
    EXPECT_TRUE(j.ui->services->locks()->offer().isEmpty());

    // A channel and a film locked one by one (while the lock is open no PIN is asked), a few
    // favourites, two films started.
    ASSERT_TRUE(await(j.ui->services->locks()->changeEntryLock(*j.entry("Kanal 3").itemKey, true)));
    ASSERT_TRUE(await(j.ui->services->locks()->changeEntryLock(*j.entry("Film Zu").itemKey, true)));
    // Five favourites: two of them locked, and one inside the locked category.
    for (const char* name : {"Kanal 1", "Kanal 3", "Nacht 1", "Film Offen", "Film Zu"})
        await(j.ui->services->store()->userLists().toggleFavorite(j.entry(QString::fromUtf8(name))));
    // Both films get saved progress, so both would count as started.
    for (const char* name : {"Film Offen", "Film Zu"})
        await(j.ui->services->store()->userLists().saveProgress(*j.entry(QString::fromUtf8(name)).itemKey,
                                                                600000, 6000000, std::nullopt));
    // From here on, the lock is closed.
    j.lockAgain();

    // --- Closed: each place that can show a title leaves the locked ones out ---
    struct Absent {
        const char* place;
        std::function<QStringList()> shown;
        QStringList expected;
    };
    // Each case reads what one place shows and compares it with what that place must show with the
    // lock closed. The cases run in order, and some read the screen the previous case opened: "all
    // channels" reads the live tab the chips case opened.
    const Absent absent[] = {
        {"the live tab's chips (the locked one closed)",
         [&] {
             EXPECT_TRUE(j.openTab(QStringLiteral("live")));
             waitUntil([&] { return j.pageLabels().contains(QStringLiteral("XXX Nacht")); });
             QStringList chips = j.pageLabels();
             const int locked = j.pageOf(QStringLiteral("XXX Nacht"));
             // The locked page keeps its chip but is marked. The " (closed)" suffix puts its state
             // into the compared list.
             if (locked >= 0 && j.pageLocked(locked))
                 chips[locked] += QStringLiteral(" (closed)");
             return chips;
         },
         {"Alle", "Nachrichten", "XXX Nacht (closed)"}},
        {"all channels", [&] { return j.waitForEntries(10); }, {"Kanal 1", "Kanal 2", "Kanal 4", "Kanal 5"}},
        {"search hits",
         [&] {
             // "na" matches Kanal and Nacht. Kanal 3, Nacht 1 and Nacht 2 are locked, so four hits
             // show and three are counted as left out.
             EXPECT_TRUE(j.search(QStringLiteral("na")));
             return j.searchHits();
         },
         {"Kanal 1", "Kanal 2", "Kanal 4", "Kanal 5"}},
        {"the search's count of what it left out",
         [&] { return QStringList{j.text("chip-locked")}; },
         {"3 gesperrt – mit PIN zeigen"}},
        {"continue watching",
         [&] {
             // Both films were started, but only Film Offen may show under "Weiterschauen".
             EXPECT_TRUE(j.openTab(QStringLiteral("movies")));
             waitUntil([&] { return j.pageLabels().value(0) == QStringLiteral("Weiterschauen"); });
             return j.waitForEntries(10);
         },
         {"Film Offen"}},
        {"favourites, live and films",
         [&] {
             EXPECT_TRUE(j.openTab(QStringLiteral("favorites")));
             QStringList names;
             // Page 0 holds the live favourites and page 1 the films. Down reaches the kind pills
             // once, then Left or Right picks the pill.
             for (int page = 0; page < 2; ++page) {
                 // The kind's pill, then its page.
                 if (page == 0)
                     j.ui->key(Qt::Key_Down); // onto the row of kind pills
                 EXPECT_TRUE(j.moveFocusTo(QStringLiteral("kindPill%1").arg(page),
                                           page == 0 ? Qt::Key_Left : Qt::Key_Right, 3));
                 j.ok();
                 QQuickItem* pageItem = nullptr;
                 waitUntil([&] {
                     return (pageItem = j.item(qPrintable(QStringLiteral("favoritePage%1").arg(page))));
                 });
                 QObject* pageSource =
                     pageItem ? pageItem->property("pageSource").value<QObject*>() : nullptr;
                 // Of the five favourites, only Kanal 1 and Film Offen remain.
                 names << LockJourney::allEntries(
                     pageSource ? pageSource->property("source").value<QObject*>() : nullptr);
             }
             return names;
         },
         {"Kanal 1", "Film Offen"}},
    };
    for (const Absent& c : absent) {
        SCOPED_TRACE(c.place);
        EXPECT_EQ(c.shown(), c.expected);
    }
    j.shot(QStringLiteral("closed-favourites"));

    // The player: zapping, a typed number, its sheets, then the guide's rows.
    ASSERT_TRUE(j.openTab(QStringLiteral("live")));
    // tile1 is Kanal 2 in the shown list Kanal 1, 2, 4, 5.
    ASSERT_TRUE(j.focusFirstTile());
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("tile1"), Qt::Key_Right, 2));
    j.ok();
    ASSERT_TRUE(j.playing(QStringLiteral("Kanal 2"))) << j.playback()->title().toStdString();
    ASSERT_TRUE(j.toFullScreen());
    struct InPlayer {
        const char* what;
        std::function<QString()> act;
        QString expected;
    };
    // Each action returns the title playing, with "?" appended when the expected title never
    // plays, so a mismatch shows what did play.
    const InPlayer inPlayer[] = {
        {"Up skips the locked channel",
         [&] {
             // Up from Kanal 2 goes to Kanal 4, skipping the locked Kanal 3.
             j.ui->key(Qt::Key_Up);
             return j.playing(QStringLiteral("Kanal 4")) ? j.playback()->title()
                                                         : j.playback()->title() + "?";
         },
         "Kanal 4"},
        {"Down skips it back",
         [&] {
             j.ui->key(Qt::Key_Down);
             return j.playing(QStringLiteral("Kanal 2")) ? j.playback()->title()
                                                         : j.playback()->title() + "?";
         },
         "Kanal 2"},
        {"a typed number counts the channels shown",
         [&] {
             // "3" picks the third shown channel: of Kanal 1, 2, 4 and 5 that is Kanal 4, not
             // Kanal 3.
             j.typeDigits(QStringLiteral("3"));
             return j.playing(QStringLiteral("Kanal 4")) ? j.playback()->title()
                                                         : j.playback()->title() + "?";
         },
         "Kanal 4"},
        {"the channel sheet",
         [&] {
             // Left opens the channel sheet and Right the favourites sheet; Back closes each
             // before the next case.
             j.ui->key(Qt::Key_Left);
             waitUntil([&] { return j.item("channelRow0") != nullptr; });
             const QString rows = j.sheetRows(QStringLiteral("channelRow"));
             j.back();
             j.ui->settle(300);
             return rows;
         },
         "Kanal 1, Kanal 2, Kanal 4, Kanal 5"},
        {"the favourites sheet",
         [&] {
             j.ui->key(Qt::Key_Right);
             waitUntil([&] { return j.item("favoriteRow0") != nullptr; });
             const QString rows = j.sheetRows(QStringLiteral("favoriteRow"));
             j.back();
             j.ui->settle(300);
             return rows;
         },
         "Kanal 1"},
    };
    for (const InPlayer& c : inPlayer) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.act(), c.expected);
    }
    ASSERT_TRUE(j.leaveFullScreen());
    // Back to the tab row, then along it to the guide.
    ASSERT_TRUE(j.toTabs());
    ASSERT_TRUE(j.moveFocusTo(QStringLiteral("nav-guide"), Qt::Key_Right, 8));
    j.ok();
    ASSERT_TRUE(waitUntil([&] { return j.item("guideView") != nullptr; }));
    // The guide's grid has one row per channel shown, with the locked ones left out.
    auto* grid = j.item("guideView")->property("grid").value<QObject*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(LockJourney::allEntries(grid->property("source").value<QObject*>()),
              (QStringList{"Kanal 1", "Kanal 2", "Kanal 4", "Kanal 5"}))
        << "the guide's rows";
    j.shot(QStringLiteral("closed-guide"));
    {
        // The locked category is a closed chip in the guide too: choosing it asks for the PIN, and Back
        // leaves the chip shown as it was.
        QQuickItem* guide = j.item("guideView");
        // The guide's pages are a JavaScript array; the last page flagged locked is taken.
        const QJSValue pages = guide->property("_pages").value<QJSValue>();
        int closedChip = -1;
        for (int i = 0; i < pages.property(QStringLiteral("length")).toInt(); ++i) {
            if (pages.property(quint32(i)).property(QStringLiteral("locked")).toBool())
                closedChip = i;
        }
        ASSERT_GE(closedChip, 0) << "the guide's closed chip";
        // The chip shown now, which a Back out of the pad must leave unchanged.
        const int shown = guide->property("currentChip").toInt();
        // Chips are chosen through the guide's own selectChip function.
        QMetaObject::invokeMethod(guide, "selectChip", Q_ARG(QVariant, closedChip));
        ASSERT_TRUE(waitUntil([&] { return j.padShown(); }));
        j.back();
        ASSERT_TRUE(waitUntil([&] { return !j.padShown(); }));
        EXPECT_EQ(guide->property("currentChip").toInt(), shown);
        // The right PIN opens the guide on that chip; the lock is closed again for what follows.
        QMetaObject::invokeMethod(guide, "selectChip", Q_ARG(QVariant, closedChip));
        ASSERT_TRUE(j.enterPin());
        EXPECT_TRUE(waitUntil([&] {
            const QJSValue current = guide->property("currentPage").value<QJSValue>();
            return current.property(QStringLiteral("name")).toString() == QStringLiteral("XXX Nacht");
        })) << "the chip opened after the PIN";
        // Closed again, the original chip must return to the four open channels.
        j.pin()->lockAgain();
        QMetaObject::invokeMethod(guide, "selectChip", Q_ARG(QVariant, shown));
        ASSERT_TRUE(waitUntil([&] {
            return LockJourney::allEntries(grid->property("source").value<QObject*>()) ==
                   QStringList{"Kanal 1", "Kanal 2", "Kanal 4", "Kanal 5"};
        })) << "closed again";
    }
    // Back leaves the guide, and the player is stopped, so the ways below start without playback.
    j.back();
    ASSERT_TRUE(waitUntil([&] { return j.item("guideView") == nullptr; }));
    await(j.playback()->stop());

    // --- Every way to a locked title asks for the PIN: Back leaves it, the right PIN opens it ---
    struct Asked {
        const char* way;
        std::function<void()> reach;
        std::function<bool()> reached;
    };
    // Each way has an action that reaches a locked title and a test for having reached it.
    const Asked asked[] = {
        {"the closed chip",
         [&] {
             EXPECT_TRUE(j.openTab(QStringLiteral("live")));
             // The screen is built anew after every change of the lock: its chips first.
             EXPECT_TRUE(waitUntil([&] { return j.pageLabels().contains(QStringLiteral("XXX Nacht")); }));
             // The chips are settled before the focus moves.
             j.ui->settle(200);
             // Up from the first entry to the chip above it.
             EXPECT_TRUE(j.moveFocusTo(QStringLiteral("itemsGrid"), Qt::Key_Down, 3));
             EXPECT_TRUE(j.moveFocusTo(QStringLiteral("tile0"), Qt::Key_Left, 4));
             // Up from tile0 reaches the chips; Right then walks to the XXX Nacht chip.
             EXPECT_TRUE(j.moveFocusTo(QStringLiteral("chips"), Qt::Key_Up, 2));
             EXPECT_TRUE(
                 j.focusRow(QStringLiteral("chip"), "text", QStringLiteral("XXX Nacht"), Qt::Key_Right, 4));
             j.ok();
         },
         [&] {
             // Reached when that chip's page is current and shows both Nacht channels.
             return j.currentPage() == j.pageOf(QStringLiteral("XXX Nacht")) &&
                    j.currentEntries(5) == QStringList{"Nacht 1", "Nacht 2"};
         }},
        {"the search's locked hits",
         [&] {
             EXPECT_TRUE(j.search(QStringLiteral("nacht")));
             // The chip-locked chip shows the hits left out; behind the PIN they are Nacht 1 and
             // Nacht 2.
             EXPECT_TRUE(j.moveFocusTo(QStringLiteral("chip-all"), Qt::Key_Down, 2));
             EXPECT_TRUE(j.moveFocusTo(QStringLiteral("chip-locked"), Qt::Key_Right, 4));
             j.ok();
         },
         [&] {
             return j.searchHits() == QStringList{"Nacht 1", "Nacht 2"};
         }},
        {"playing by a link (as the portal and the reminders do)",
         [&] { j.ui->services->plays()->play(j.entryMap(QStringLiteral("Nacht 2"))); },
         [&] {
             // Reached only when the locked channel actually plays.
             return j.playback()->title() == QStringLiteral("Nacht 2") && j.playback()->hasPlayer() &&
                    j.position() > 0.2;
         }},
        {"resuming a started film",
         [&] { j.ui->services->plays()->play(j.entryMap(QStringLiteral("Film Zu"))); },
         [&] { return j.item("continueFromPosition") != nullptr; }},
    };
    // For each way: reach it, Back out of the pad, then check that the lock stays closed and the
    // title is not reached within 500 ms. Reach it again, enter the PIN, and the title must be
    // reached.
    for (const Asked& c : asked) {
        SCOPED_TRACE(c.way);
        c.reach();
        ASSERT_TRUE(j.backOutOfPin());
        j.ui->settle(300);
        EXPECT_FALSE(j.pin()->isOpen());
        EXPECT_FALSE(waitUntil(c.reached, 500)) << "reached without the PIN";
        c.reach();
        ASSERT_TRUE(j.enterPin());
        EXPECT_TRUE(waitUntil(c.reached, 15000));
        j.shot(QStringLiteral("opened-") + QString::fromUtf8(c.way).left(12));
        // The resume case leaves its question open; Back dismisses it.
        if (j.item("continueFromPosition"))
            j.back();
        if (j.playback()->kind())
            await(j.playback()->stop());
        // Each way starts with the lock closed.
        j.lockAgain();
    }

    // --- A re-import and a restart keep the locks, and start closed ---
    const QList<Playlist> playlists = await(j.ui->services->store()->userLists().userPlaylists());
    // Exactly one user playlist, the one imported above.
    ASSERT_EQ(playlists.size(), 1);
    // A reload must keep the locked category and the entries locked one by one.
    const ImportOutcome again = await(j.ui->services->imports()->reload(playlists.first(), {}));
    ASSERT_TRUE(again.summary.has_value()) << again.failure.toStdString();
    ASSERT_TRUE(j.openTab(QStringLiteral("live")));
    EXPECT_TRUE(waitUntil([&] {
        return j.waitForEntries(10) == QStringList{"Kanal 1", "Kanal 2", "Kanal 4", "Kanal 5"};
    })) << "after a re-import";
    // After a restart, the lock starts closed, the locked page is still locked, and the offer is
    // not made again.
    j.restart();
    ASSERT_NE(j.ui->window, nullptr);
    EXPECT_FALSE(j.pin()->isOpen());
    ASSERT_TRUE(j.openTab(QStringLiteral("live")));
    EXPECT_TRUE(waitUntil([&] {
        return j.waitForEntries(10) == QStringList{"Kanal 1", "Kanal 2", "Kanal 4", "Kanal 5"};
    })) << "after a restart: "
        << j.currentEntries(10).join(", ").toStdString();
    EXPECT_TRUE(j.pageLocked(j.pageOf(QStringLiteral("XXX Nacht"))));
    EXPECT_TRUE(j.ui->services->locks()->offer().isEmpty()) << "offered once only";
}
