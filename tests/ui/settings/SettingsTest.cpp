// The settings tab and the playlist editor in the real window, over a real store, a local provider
// (Xtream and M3U, checking the account on every request) and a local portal.
#include "GuideRows.h"
#include "LocalPortal.h"
#include "LocalProvider.h"
#include "UiFixture.h"

#include "CatalogImporter.h"
#include "ParentalPin.h"
#include "PlaylistEditorModel.h"
#include "PlaylistImports.h"
#include "PortalHttp.h"
#include "ProviderHttp.h"
#include "SettingsModel.h"
#include "SqlConnection.h"
#include "UserListStore.h"

#include <QDir>

using namespace koru42;
using namespace koru42::test;

namespace {

// --- The editor's rules, without a window ---

struct SplitCase {
    // Printed with every failed expectation of the case, so a failure names the case it came from.
    const char* what;
    const char* url;
    const char* user;
    const char* pass;
    // The form as it should be after splitPastedLink; compared with url(), username() and
    // password() in that order.
    const char* wantUrl;
    const char* wantUser;
    const char* wantPass;
};

TEST(PlaylistEditorRules, PastedLinkBecomesServerUserAndPassword) {
    const SplitCase cases[] = {
        {"full link into an empty form",
         " http://prov.example:8080/get.php?username=anna&password=geh%2Bim&type=m3u_plus&output=ts ", "", "",
         "http://prov.example:8080", "anna", "geh+im"},
        {"a typed user name is kept, the empty password filled",
         "http://prov.example:8080/get.php?username=anna&password=geheim", "bert", "",
         "http://prov.example:8080", "bert", "geheim"},
        {"a typed password is kept", "https://prov.example/get.php?username=anna&password=geheim", "", "mein",
         "https://prov.example", "anna", "mein"},
        {"form-encoded blanks", "http://prov.example/get.php?username=anna+b&password=a+b", "", "",
         "http://prov.example", "anna b", "a b"},
        {"no port given: none added", "http://prov.example/player_api.php?username=a&password=b", "", "",
         "http://prov.example", "a", "b"},
        {"without scheme", "prov.example:81/get.php?username=a&password=b", "", "", "http://prov.example:81",
         "a", "b"},
        {"no password in the query: unchanged", "http://prov.example:8080/get.php?username=anna", "", "",
         "http://prov.example:8080/get.php?username=anna", "", ""},
        {"no query at all: unchanged", "http://prov.example:8080", "", "", "http://prov.example:8080", "",
         ""},
        {"unparsable: unchanged", "http://prov example/get.php?username=a&password=b", "", "",
         "http://prov example/get.php?username=a&password=b", "", ""},
    };
    // A fresh editor per case, so no field or status carries over from the case before.
    for (const SplitCase& c : cases) {
        PlaylistEditorModel editor;
        editor.setUrl(QString::fromUtf8(c.url));
        editor.setUsername(QString::fromUtf8(c.user));
        editor.setPassword(QString::fromUtf8(c.pass));
        // The fields are set before the split, so it sees which of user and password were typed
        // and fills only the empty ones.
        editor.splitPastedLink();
        EXPECT_EQ(editor.url(), QString::fromUtf8(c.wantUrl)) << c.what;
        EXPECT_EQ(editor.username(), QString::fromUtf8(c.wantUser)) << c.what;
        EXPECT_EQ(editor.password(), QString::fromUtf8(c.wantPass)) << c.what;
    }
}

// config() both validates and, as a side effect, sets message() and status(). A blank-only value
// counts as missing for server and user but not for the password. A pasted Xtream link is split
// before the check, so its user and password are not reported missing.
TEST(PlaylistEditorRules, ValidationNamesTheMissingFieldsInOrder) {
    const struct {
        const char* kind;
        const char* url;
        const char* user;
        const char* pass;
        const char* message; // empty: valid
    } cases[] = {
        {"xtream", "", "", "", "Bitte ausfüllen: Server, Benutzername, Passwort"},
        {"xtream", "  ", " ", "", "Bitte ausfüllen: Server, Benutzername, Passwort"},
        {"xtream", "http://h", "", "p", "Bitte ausfüllen: Benutzername"},
        {"xtream", "http://h", "u", "", "Bitte ausfüllen: Passwort"},
        {"xtream", "http://h", "u", "   ", ""}, // blanks are a password
        {"m3u", "", "", "", "Bitte ausfüllen: Link"},
        {"m3u", "http://h/list.m3u", "", "", ""},
        // A pasted link fills what it carries before anything counts as missing.
        {"xtream", "http://h/get.php?username=u&password=p", "", "", ""},
    };
    for (const auto& c : cases) {
        PlaylistEditorModel editor;
        // The kind is chosen first because it decides which fields are required: Xtream needs
        // server, user and password, M3U only the link.
        editor.chooseKind(QString::fromLatin1(c.kind));
        editor.setUrl(QString::fromUtf8(c.url));
        editor.setUsername(QString::fromUtf8(c.user));
        editor.setPassword(QString::fromUtf8(c.pass));
        // An empty optional means the form is incomplete; the message then lists the missing
        // fields in form order.
        const auto config = editor.config();
        const QString expected = QString::fromUtf8(c.message);
        EXPECT_EQ(config.has_value(), expected.isEmpty()) << c.kind << " '" << c.url << "'";
        EXPECT_EQ(editor.message(), expected) << c.kind << " '" << c.url << "'";
        // A valid form leaves the editor idle rather than ok; only an invalid one switches it to
        // error.
        EXPECT_EQ(editor.status(), expected.isEmpty() ? QStringLiteral("idle") : QStringLiteral("error"));
        if (config) {
            // The URL is handed on trimmed, while the password keeps its blanks exactly as typed.
            EXPECT_EQ(config->url, config->url.trimmed());
            EXPECT_EQ(config->password, editor.password()) << "the password goes as typed";
            // An M3U config never carries account data, even if the fields still hold values from
            // the Xtream form.
            if (config->kind == SourceKind::m3u) {
                EXPECT_TRUE(config->username.isEmpty() && config->password.isEmpty());
            }
        }
    }
}

// --- The screens ---

// The window with the settings tab open, a provider with the account user/pass and an M3U list, and
// a portal that records what the device sends.
struct SettingsScreen {
    // Serves the Xtream API and the M3U file at its base URL, and records every request for the
    // assertions.
    LocalProvider provider;
    LocalPortal portal;
    // Held by pointer so the destructor can close the window first. Members are destroyed in
    // reverse order anyway, so the window also goes before the portal and the provider it talks
    // to.
    std::unique_ptr<Ui> ui;

    // Order matters here: the portal is set up and the list file is registered before the window
    // exists. The window then starts against the local portal, and the settings tab is open before
    // any test step runs.
    SettingsScreen() {
        // No device record: the sync at start stays out of the way; what the screens send is recorded
        // all the same.
        portal.setDevice(std::nullopt);
        // Registered under "/list.m3u", so m3uLink() and imports find the list.
        provider.setFile(QStringLiteral("/list.m3u"), m3uList());
        // The last argument points the window's portal traffic at the local portal instead of a
        // public one.
        ui = std::make_unique<Ui>(QSize(1280, 720), false, EngineOptions{}, QString(),
                                  PortalEndpoint{QUrl(portal.base())});
        // Gives provider requests 5000 ms before the importer gives up. This is inside every
        // waitUntil limit used below (8000 and 10000 ms).
        ui->services->imports()->setProviderTimeoutMs(5000);
        openSettings();
    }
    // The language is reset to German after the window is gone. Several tests switch to English or
    // Turkish, and the others compare German texts.
    ~SettingsScreen() {
        ui.reset();
        applyLanguage(AppLanguage::de);
    }

    // Two live channels in "News" and one film under "/movie/", so a reimport reports "2 Sender ·
    // 1 Filme · 0 Serien". The url-tvg header names a guide that is never served. The guide-row
    // test relies on this for its "0 von 2 Sendern" before anything was read.
    static QByteArray m3uList() {
        return "#EXTM3U url-tvg=\"http://guide.example/epg.xml\"\n"
               "#EXTINF:-1 group-title=\"News\",Channel One\nhttp://streams/1.ts\n"
               "#EXTINF:-1 group-title=\"News\",Channel Two\nhttp://streams/2.ts\n"
               "#EXTINF:-1 group-title=\"Kino\",Film (2001)\nhttp://streams/movie/5.mkv\n";
    }
    // The same URL that importM3u stores, so the editor's URL field can be compared with it
    // directly.
    QString m3uLink() const { return provider.base() + QStringLiteral("/list.m3u"); }

    // Selects the tab through the shell's select method and treats the appearance of
    // addPlaylistRow as proof that it loaded. An ASSERT in this void helper only leaves the
    // helper, not the calling test.
    void openSettings() {
        QMetaObject::invokeMethod(item("shell"), "select", Q_ARG(QVariant, QStringLiteral("settings")));
        ASSERT_TRUE(waitUntil([this] { return item("addPlaylistRow") != nullptr; }));
        ui->settle();
    }

    QQuickItem* item(const char* name) const { return ui->item(name); }
    // A missing item yields "<missing>", so a comparison fails with a readable value instead of
    // matching an empty text.
    QString text(const char* name) const {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }
    QQuickItem* view() const { return item("screen-settings"); }
    // The message bar keeps its last text after hiding, so the text only counts while the bar
    // reports showing; otherwise this returns an empty string.
    QString message() const {
        auto* bar = view()->property("messages").value<QObject*>();
        return bar && bar->property("showing").toBool() ? bar->property("text").toString() : QString();
    }

    // The open editor page, or nullptr.
    QQuickItem* page() const {
        // The editor pages live in pageLayer; the first visible child is the open page. No layer
        // or no visible child means no editor is open.
        QQuickItem* layer = ui->find(ui->window->contentItem(), QStringLiteral("pageLayer"));
        if (!layer)
            return nullptr;
        for (QQuickItem* child : layer->childItems()) {
            if (child->isVisible())
                return child;
        }
        return nullptr;
    }
    // The page's QML exposes its model through the "editor" property; without an open page this is
    // nullptr.
    PlaylistEditorModel* editor() const {
        return page() ? page()->property("editor").value<PlaylistEditorModel*>() : nullptr;
    }
    // "<closed>" cannot equal any real status, so waiting for a status fails cleanly once the page
    // has closed.
    QString status() const { return editor() ? editor()->status() : QStringLiteral("<closed>"); }

    // Types into a field of the editor as a user would.
    void type(const char* field, const QString& value) {
        // Each form field's text input is named after the field with "Input" appended, for example
        // "urlFieldInput".
        QQuickItem* input = item((QByteArray(field) + "Input").constData());
        ASSERT_NE(input, nullptr) << field;
        // The click gives the input focus; then each character is sent as its own key press, as
        // from a keyboard.
        ui->click(input);
        for (const QChar c : value)
            QTest::keyClick(ui->window, c.toLatin1());
        // A short settle lets bindings on the typed text update before the caller reads them.
        ui->settle(20);
    }
    void press(const char* name) {
        QQuickItem* button = item(name);
        ASSERT_NE(button, nullptr) << name;
        ui->click(button);
    }
    // The default of 8000 ms covers the provider timeout of 5000 ms plus the time the work needs.
    bool waitForStatus(const QString& wanted, int ms = 8000) {
        return waitUntil([&] { return status() == wanted; }, ms);
    }

    // Imports through CatalogImporter straight into the window's store, bypassing the editor, and
    // returns the new playlist's id. The settle gives the screens time to react to the store's
    // change.
    qint64 importM3u(const QString& name) {
        SourceConfig config;
        config.kind = SourceKind::m3u;
        config.name = name;
        config.url = m3uLink();
        CatalogImporter importer(*ui->services->store());
        const qint64 id = await(importer.run(config, {}, std::nullopt)).playlistId;
        ui->settle(100);
        return id;
    }
    // Runs the statement on the store's connection and collects the first column of each row as
    // text.
    QStringList rows(const QByteArray& sql) {
        return await(ui->services->store()->run([sql](SqlConnection& c) {
            QStringList out;
            auto stmt = c.prepare(sql);
            while (stmt.step())
                out << stmt.text(0);
            return out;
        }));
    }
    QStringList playlistRows() {
        return rows(
            "SELECT id || '|' || name || '|' || kind || '|' || url FROM playlists WHERE kind <> 'demo' "
            "ORDER BY id");
    }
    // Opens the action sheet of the first playlist and picks an action.
    void act(const char* action) {
        // Focus arriving on actionEdit shows that the action sheet has opened and is ready for
        // keys. Only after that is the chosen action pressed.
        press("playlistRow0");
        ASSERT_TRUE(waitUntil([this] { return item("actionEdit") && item("actionEdit")->hasActiveFocus(); }))
            << "Bearbeiten takes the focus";
        press(action);
        ui->settle(200);
    }
};

// With an empty store the list shows only the demo note and the add row, next to the curation rows
// and the device card.
TEST(SettingsView, WithoutPlaylistsShowsTheDemoNoteAndOnlyTheAddRow) {
    SettingsScreen s;
    EXPECT_EQ(s.text("settingsTitle"), QStringLiteral("Einstellungen"));
    ASSERT_NE(s.item("demoNote"), nullptr);
    EXPECT_TRUE(
        s.text("demoNote").startsWith(QStringLiteral("Noch keine Playlist – zu sehen sind Demo-Daten.")));
    EXPECT_EQ(s.item("playlistRow0"), nullptr) << "the demo playlist is never listed";
    EXPECT_NE(s.item("hideCategoriesRow"), nullptr);
    EXPECT_NE(s.item("hideChannelsRow"), nullptr);
    EXPECT_NE(s.item("deviceCard"), nullptr);

    // A stored playlist replaces the note with its row, by the store's own announcement.
    s.importM3u(QStringLiteral("Meine Liste"));
    // The row appears without any reload by the test; the screen reacts to the store.
    ASSERT_TRUE(waitUntil([&] { return s.item("playlistRow0") != nullptr; }));
    EXPECT_EQ(s.item("playlistRow0")->property("title").toString(), QStringLiteral("Meine Liste"));
    EXPECT_EQ(s.item("demoNote"), nullptr);
    EXPECT_EQ(s.item("playlistRow1"), nullptr);

    // The curation rows open their screens in place of the list; back closes them.
    s.press("hideCategoriesRow");
    // kindPages appearing and settingsList vanishing show that the curation screen has replaced
    // the list.
    ASSERT_TRUE(waitUntil([&] { return s.item("kindPages") != nullptr; }));
    EXPECT_EQ(s.item("settingsList"), nullptr);
    // Escape is back: the list returns, and the focus goes back to the row that opened the screen.
    s.ui->key(Qt::Key_Escape);
    EXPECT_NE(s.item("settingsList"), nullptr);
    EXPECT_EQ(s.ui->focusedName(), QStringLiteral("hideCategoriesRow"));
}

// Testing a connection reports the importer's own texts. Switching the kind resets the status, and
// nothing at all is written to the store.
TEST(PlaylistEditor, TestFailuresShowTheImportersMessagesAndStoreNothing) {
    SettingsScreen s;
    s.press("addPlaylistRow");
    ASSERT_NE(s.editor(), nullptr);
    EXPECT_EQ(s.text("editorTitle"), QStringLiteral("Playlist hinzufügen"));
    EXPECT_EQ(s.editor()->kind(), QStringLiteral("xtream"));
    EXPECT_EQ(s.ui->focusedName(), QStringLiteral("kindXtream")) << "the current kind takes the focus";
    EXPECT_FALSE(s.item("statusBox")) << "no status box while idle";

    // A pasted provider link with a wrong password: the link is split, the provider refuses.
    s.type("urlField", s.provider.base() + QStringLiteral("/get.php?username=user&password=falsch&type=m3u"));
    // The test button first splits the typed link into server, user ("user") and password
    // ("falsch"), then asks the provider. The provider refuses the wrong password.
    s.press("testButton");
    ASSERT_TRUE(s.waitForStatus(QStringLiteral("error")));
    EXPECT_EQ(s.text("statusText"), QStringLiteral("Benutzername oder Passwort falsch."));
    // After the split the URL field holds only the provider's base URL.
    EXPECT_EQ(s.item("urlFieldInput")->property("text").toString(), s.provider.base());
    EXPECT_EQ(s.item("userFieldInput")->property("text").toString(), QStringLiteral("user"));
    // echoMode 2 is TextInput.Password in QML, so the split password is shown masked.
    EXPECT_EQ(s.item("passwordFieldInput")->property("echoMode").toInt(), 2) << "the password stays hidden";
    ASSERT_FALSE(s.provider.requests().isEmpty());
    // The last request to the provider carried the password taken from the link.
    EXPECT_EQ(s.provider.requests().last().query.value(QStringLiteral("password")), QStringLiteral("falsch"));

    // Switching the kind clears the status box; the fields stay.
    s.press("kindM3u");
    // The kind switch resets the status at once, with no wait.
    EXPECT_EQ(s.status(), QStringLiteral("idle"));
    EXPECT_FALSE(s.item("statusBox"));
    EXPECT_FALSE(s.item("userField")) << "M3U asks for no account";
    EXPECT_EQ(s.item("urlFieldInput")->property("text").toString(), s.provider.base());
    s.press("kindXtream");

    // A dead server.
    s.editor()->setUrl(QStringLiteral("http://127.0.0.1:1"));
    // Port 1 on the local host refuses connections, which yields the unreachable-server text
    // rather than an account error.
    s.press("testButton");
    ASSERT_TRUE(s.waitForStatus(QStringLiteral("error")));
    EXPECT_EQ(s.text("statusText"), QStringLiteral("Server nicht erreichbar – Internet und Host prüfen."));

    // The right account: the summary of the account check.
    s.editor()->setUrl(s.provider.base());
    // The user is still "user" from the split, so only the password needs to change to the
    // account's "pass".
    s.editor()->setPassword(QStringLiteral("pass"));
    s.press("testButton");
    // A good account reports ok, with the expiry date and the connection count from the account
    // check.
    ASSERT_TRUE(s.waitForStatus(QStringLiteral("ok")));
    EXPECT_TRUE(s.text("statusText").startsWith(QStringLiteral("Verbunden · gültig bis ")));
    EXPECT_TRUE(s.text("statusText").endsWith(QStringLiteral(" · 2 Verbindungen")));
    // While the test runs the button loses the focus; it must get it back when the work ends.
    EXPECT_EQ(s.ui->focusedName(), QStringLiteral("testButton")) << "the focus is back after the work";

    // Neither a playlist row nor a revision bump: a test never changes the catalog.
    EXPECT_TRUE(s.playlistRows().isEmpty()) << "testing stores nothing";
    EXPECT_EQ(s.ui->services->revision()->value(), 0);
}

TEST(PlaylistEditor, SaveImportsClosesWithTheSummaryAndPushesToThePortal) {
    SettingsScreen s;
    // The revision before the save; it must grow once the import has written the catalog.
    const int revision = s.ui->services->revision()->value();
    s.press("addPlaylistRow");
    s.type("nameField", QStringLiteral("Anbieter"));
    s.type("urlField", s.provider.base());
    s.type("userField", QStringLiteral("user"));
    s.type("passwordField", QStringLiteral("pass"));
    // Validation first: the progress texts only follow a complete form.
    QStringList progress;
    // Records the messages only while the editor is working. Validation and error texts never
    // enter the list, so its first entry is the first progress step.
    QObject::connect(s.editor(), &PlaylistEditorModel::statusChanged, s.editor(), [&] {
        if (s.editor()->working())
            progress << s.editor()->message();
    });
    s.press("saveButton");
    // The page closes on its own after a successful import. On a timeout the status is printed to
    // help explain it.
    ASSERT_TRUE(waitUntil([&] { return s.page() == nullptr; }, 10000)) << s.status().toStdString();
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.first(), QStringLiteral("Starte …"));
    EXPECT_TRUE(progress.contains(QStringLiteral("Prüfe Zugangsdaten …")))
        << progress.join(" | ").toStdString();

    // The summary reports the counts of the provider's Xtream catalog.
    EXPECT_EQ(s.message(), QStringLiteral("Geladen: 2 Sender · 2 Filme · 1 Serien"));
    EXPECT_GT(s.ui->services->revision()->value(), revision);
    const QStringList rows = s.playlistRows();
    ASSERT_EQ(rows.size(), 1);
    // The id depends on the store, so only the part after it is compared.
    EXPECT_TRUE(rows.first().endsWith(QStringLiteral("|Anbieter|xtream|") + s.provider.base()));
    // The save is also sent to the portal as a playlist_save request named after the playlist.
    ASSERT_TRUE(waitUntil([&] { return !s.portal.requests(QStringLiteral("playlist_save")).isEmpty(); }));
    EXPECT_EQ(s.portal.requests(QStringLiteral("playlist_save")).first().json.value("name").toString(),
              QStringLiteral("Anbieter"));
    // 100 is the id the local portal answers with; it ends up in the playlist's remote_id.
    EXPECT_TRUE(waitUntil([&] { return s.rows("SELECT remote_id FROM playlists") == QStringList{"100"}; }))
        << "the portal's id is kept with the playlist";
    // Focus returns to addPlaylistRow, the row that opened the editor.
    EXPECT_EQ(s.ui->focusedName(), QStringLiteral("addPlaylistRow")) << "the focus returns to the opener";
}

// Editing keeps the row's id. The editor starts from the stored values, including an EPG URL set
// directly in the store.
TEST(PlaylistEditor, EditingAnM3uPlaylistReimportsIntoTheSameRow) {
    SettingsScreen s;
    const qint64 id = s.importM3u(QStringLiteral("Liste"));
    // A stored EPG URL that differs from the list's url-tvg. The field must show this value, not
    // the list's.
    await(s.ui->services->store()->run([id](SqlConnection& c) {
        c.run("UPDATE playlists SET epg_url = 'http://guide.example/mine.xml' WHERE id = ?1", id);
    }));
    ASSERT_TRUE(waitUntil([&] { return s.item("playlistRow0") != nullptr; }));
    s.act("actionEdit");
    ASSERT_NE(s.editor(), nullptr);
    EXPECT_EQ(s.text("editorTitle"), QStringLiteral("Playlist bearbeiten"));
    EXPECT_EQ(s.editor()->kind(), QStringLiteral("m3u"));
    EXPECT_EQ(s.ui->focusedName(), QStringLiteral("kindM3u"));
    EXPECT_EQ(s.item("urlFieldInput")->property("text").toString(), s.m3uLink());
    EXPECT_EQ(s.item("epgFieldInput")->property("text").toString(),
              QStringLiteral("http://guide.example/mine.xml"));
    EXPECT_EQ(s.item("nameFieldInput")->property("text").toString(), QStringLiteral("Liste"));

    // The provider answers slowly: while the import runs, back does not close the page and every
    // control is disabled.
    s.provider.setSlowMs(1500);
    // The slow mode delays the provider's answers by the 1500 ms set above, long enough to inspect
    // the page mid-import.
    s.provider.misbehave(LocalProvider::Misbehaviour::slow);
    s.press("saveButton");
    // Checked right after the press with no wait, so the editor must enter working synchronously.
    ASSERT_EQ(s.status(), QStringLiteral("working"));
    EXPECT_FALSE(s.item("saveButton")->isEnabled());
    EXPECT_FALSE(s.item("editorBack")->isEnabled());
    // Escape during the import must not close the page; the next line checks that it stays.
    s.ui->key(Qt::Key_Escape);
    EXPECT_NE(s.page(), nullptr) << "back is blocked while working";
    // The slow mode is switched off so the rest of the import can finish within the wait.
    s.provider.misbehave(LocalProvider::Misbehaviour::none);
    ASSERT_TRUE(waitUntil([&] { return s.page() == nullptr; }, 10000)) << s.status().toStdString();

    const QStringList rows = s.playlistRows();
    ASSERT_EQ(rows.size(), 1);
    // Same id, name, kind and URL: the reimport wrote into the existing row and did not add a
    // second one.
    EXPECT_EQ(rows.first(), QStringLiteral("%1|Liste|m3u|%2").arg(id).arg(s.m3uLink()));
    // "unverändert" marks a reimport whose list content did not change.
    EXPECT_EQ(s.message(), QStringLiteral("Geladen: 2 Sender · 1 Filme · 0 Serien · unverändert"));
    // The edited playlist goes to the portal as well.
    EXPECT_TRUE(waitUntil([&] { return s.rows("SELECT remote_id FROM playlists") == QStringList{"100"}; }));
}

// Back throws away the edit: no message, the stored name stays, and nothing goes to the portal.
TEST(PlaylistEditor, LeavingWithBackDoesNothing) {
    SettingsScreen s;
    s.importM3u(QStringLiteral("Liste"));
    ASSERT_TRUE(waitUntil([&] { return s.item("playlistRow0") != nullptr; }));
    s.act("actionEdit");
    ASSERT_NE(s.page(), nullptr);
    // Typed into the name field, which already holds "Liste"; whatever the field then holds must
    // not be saved.
    s.type("nameField", QStringLiteral(" neu"));
    s.ui->key(Qt::Key_Escape);
    EXPECT_EQ(s.page(), nullptr);
    EXPECT_TRUE(s.message().isEmpty());
    EXPECT_EQ(s.playlistRows().first().section(QLatin1Char('|'), 1, 1), QStringLiteral("Liste"));
    // Waits a little, so a late playlist_save request would still be caught by the check below.
    s.ui->settle(300);
    EXPECT_TRUE(s.portal.requests(QStringLiteral("playlist_save")).isEmpty());
}

// A playlist's row says how many of its live channels have a guide and, when the last read of one of its
// guide sources failed, why; grouped and worded in the interface language.
TEST(SettingsView, PlaylistRowShowsItsGuideCountAndTheLastGuideError) {
    // A playlist row's detail and problem lines come from the store. Their counts are grouped by
    // the interface language.
    SettingsScreen s;
    const qint64 id = s.importM3u(QStringLiteral("Meine Liste"));
    ASSERT_TRUE(waitUntil([&] { return s.item("playlistRow0") != nullptr; }));
    // The row's detail: when the list was read, then the guide's part.
    auto detail = [&] {
        // The detail reads "Aktualisiert: … · <guide part>", and the guide part is returned. Any
        // other shape comes back joined with "|", so a failure shows the whole text.
        QQuickItem* found = Ui::find(s.item("playlistRow0"), QStringLiteral("rowDetail"));
        const QStringList parts =
            found ? found->property("text").toString().split(QStringLiteral(" · ")) : QStringList();
        return parts.size() == 2 ? parts[1] : parts.join(u'|');
    };
    auto problem = [&] {
        QQuickItem* found = Ui::find(s.item("playlistRow0"), QStringLiteral("rowProblem"));
        return found ? found->property("text").toString() : QString();
    };
    // The list names a guide (url-tvg) that has not been read yet.
    EXPECT_TRUE(waitUntil([&] { return detail() == QStringLiteral("Programmführer: 0 von 2 Sendern"); }))
        << detail().toStdString();
    // No guide source has failed yet, so the problem line is empty.
    EXPECT_EQ(problem(), QString());
    EXPECT_TRUE(Ui::find(s.item("playlistRow0"), QStringLiteral("rowDetail"))
                    ->property("text")
                    .toString()
                    .startsWith(QStringLiteral("Aktualisiert: ")));
    // Height of a row without extra lines, the baseline for the growth check below.
    const qreal plainHeight = s.item("hideChannelsRow")->height();

    // Many channels, some of them with a guide; the list's own guide failed to read, the user's one is
    // read.
    const QString failure =
        QStringLiteral("Der Programmführer ist beschädigt und lässt sich nicht entpacken.");
    // Adds 2498 live channels to the list's two, for 2500 in all. Every guide source of the
    // playlist is marked as failed with the given text.
    await(s.ui->services->store()->run([id, failure](SqlConnection& c) {
        // The recursive CTE yields i = 1 … 2498, which gives names "Sender i", keys "k1" … "k2498"
        // and sort_index 11 … 2508.
        c.run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2498) "
              "INSERT INTO media_items (playlist_id, kind, name, name_normalized, stream_url, sort_index, "
              "item_key) "
              "SELECT ?1, 'live', 'Sender ' || i, 'sender ' || i, 'http://s/' || i, 10 + i, 'k' || i FROM n",
              id);
        return c.run("UPDATE guide_sources SET error = ?2, checked_at = 1 WHERE playlist_id = ?1", id,
                     failure);
    }));
    // Stores a second guide source for the playlist, given as the user's own, with one channel.
    storeGuide(*s.ui->services->store(), id, {{QStringLiteral("Channel One"), {}}},
               QStringLiteral("http://guide.example/eigen.xml"));
    await(s.ui->services->store()->transaction([id](SqlConnection& c) {
        // Matches the inserted rows with sort_index up to 10 + 1233, which is i = 1 … 1233, all to
        // the newest guide channel.
        return c.run("INSERT INTO guide_matches (playlist_id, item_key, channel_ref) SELECT ?1, item_key, "
                     "(SELECT MAX(id) FROM guide_channels) FROM media_items WHERE playlist_id = ?1 AND "
                     "item_key LIKE 'k%' AND sort_index <= 10 + 1233",
                     id);
    }));
    EXPECT_TRUE(waitUntil([&] {
        // With German grouping 1234 prints as "1.234" and 2500 as "2.500".
        return detail() == QStringLiteral("Programmführer: 1.234 von 2.500 Sendern");
    })) << detail().toStdString();
    // The stored failure text shows as the row's problem line.
    EXPECT_TRUE(waitUntil([&] { return problem() == failure; })) << problem().toStdString();
    EXPECT_GT(s.item("playlistRow0")->height(), plainHeight) << "the row grows for its lines";
    // Rows without detail or problem lines keep their fixed height of 56.
    EXPECT_EQ(s.item("hideChannelsRow")->height(), 56) << "rows without lines keep their height";
    // The folder for screenshots is created first, so saving the image does not fail for a missing
    // directory.
    QDir().mkpath(QString::fromUtf8(KORU42_JOURNEY_SCREENSHOTS));
    s.ui->settle(200);
    s.ui->window->grabWindow().save(QString::fromUtf8(KORU42_JOURNEY_SCREENSHOTS) +
                                    QStringLiteral("/guide-settings-row.png"));

    // English groups with commas and words the line differently.
    applyLanguage(AppLanguage::en);
    s.ui->settle();
    EXPECT_EQ(detail(), QStringLiteral("Programme guide: 1,234 of 2,500 channels"));
    // Turkish groups with dots and writes the count as "1.234 / 2.500".
    applyLanguage(AppLanguage::tr);
    s.ui->settle();
    EXPECT_EQ(detail(), QStringLiteral("Yayın akışı: 1.234 / 2.500 kanal"));
}

TEST(SettingsView, ReloadShowsItsProgressUntilDoneAndKeepsTheCatalogOfAnUnreachableProvider) {
    // A provider apart from the fixture's, held by pointer so it can be destroyed mid-test; its
    // port then refuses connections.
    auto provider = std::make_unique<LocalProvider>();
    SettingsScreen s;
    provider->setFile(QStringLiteral("/list.m3u"), SettingsScreen::m3uList());
    SourceConfig config;
    config.kind = SourceKind::m3u;
    config.name = QStringLiteral("Weg");
    config.url = provider->base() + QStringLiteral("/list.m3u");
    // Imports the list straight into the store, so the reload below has a playlist to act on.
    CatalogImporter importer(*s.ui->services->store());
    await(importer.run(config, {}, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return s.item("playlistRow0") != nullptr; }));

    // What the progress dialog shows, as it changes.
    QStringList progress;
    // The view's model, whose progress texts feed the reload dialog.
    auto* settings = s.view()->property("settingsModel").value<SettingsModel*>();
    ASSERT_NE(settings, nullptr);
    // Keeps every non-empty progress text, so all steps of a reload can be checked afterwards.
    QObject::connect(settings, &SettingsModel::progressTextChanged, settings, [&] {
        if (!settings->progressText().isEmpty())
            progress << settings->progressText();
    });
    // A slow provider: neither back nor a click outside ends the dialog; the import does.
    provider->setSlowMs(1200);
    // The slow answers keep the dialog open for about 1200 ms, long enough to try to dismiss it.
    provider->misbehave(LocalProvider::Misbehaviour::slow);
    int revision = s.ui->services->revision()->value();
    s.act("actionReload");
    ASSERT_NE(s.item("reloadProgressText"), nullptr);
    EXPECT_EQ(s.text("reloadProgressText"), progress.last()) << "the dialog shows the current step";
    // Both Escape and a click at (5, 5), outside the dialog, must leave it open.
    s.ui->key(Qt::Key_Escape);
    QTest::mouseClick(s.ui->window, Qt::LeftButton, {}, QPoint(5, 5));
    s.ui->settle(100);
    EXPECT_NE(s.item("reloadProgressText"), nullptr) << "the dialog cannot be dismissed";
    ASSERT_TRUE(waitUntil([&] { return !s.message().isEmpty(); }));
    // The list did not change, so the summary ends in "unverändert".
    EXPECT_EQ(s.message(), QStringLiteral("Geladen: 2 Sender · 1 Filme · 0 Serien · unverändert"));
    EXPECT_TRUE(waitUntil([&] { return s.item("reloadProgressText") == nullptr; }));
    ASSERT_GE(progress.size(), 2);
    EXPECT_EQ(progress.first(), QStringLiteral("Starte …"));
    EXPECT_TRUE(progress.contains(QStringLiteral("Lade Liste …"))) << progress.join(" | ").toStdString();
    EXPECT_GT(s.ui->services->revision()->value(), revision);

    // The provider is gone (its port refuses connections): the message says so, the catalog stays.
    const QStringList before = s.rows("SELECT name FROM media_items ORDER BY id");
    // The three entries of m3uList; these must survive the failed reload.
    ASSERT_EQ(before.size(), 3);
    // Destroying the provider closes its port, so the next reload cannot connect.
    provider.reset();
    // Hides the earlier message, so the wait below sees only the message of the next reload.
    QMetaObject::invokeMethod(s.view()->property("messages").value<QObject*>(), "hide");
    ASSERT_TRUE(waitUntil([&] { return s.message().isEmpty(); }));
    revision = s.ui->services->revision()->value();
    progress.clear();
    s.act("actionReload");
    ASSERT_TRUE(waitUntil([&] { return !s.message().isEmpty(); }));
    EXPECT_EQ(s.message(), QStringLiteral("Server nicht erreichbar – Internet und Host prüfen."));
    // value(0) gives an empty string when nothing was recorded, so the check fails instead of
    // reading past the list's end.
    EXPECT_EQ(progress.value(0), QStringLiteral("Starte …"));
    EXPECT_TRUE(waitUntil([&] { return s.item("reloadProgressText") == nullptr; }));
    // A failed reload leaves the stored catalog and the revision untouched.
    EXPECT_EQ(s.rows("SELECT name FROM media_items ORDER BY id"), before);
    EXPECT_EQ(s.ui->services->revision()->value(), revision);
}

// Deleting asks for confirmation first. Once confirmed, it removes the portal copy and then the
// playlist with its catalog.
TEST(SettingsView, DeleteAsksFirstThenRemovesFromThePortalAndTheStore) {
    SettingsScreen s;
    const qint64 id = s.importM3u(QStringLiteral("Alt"));
    // A remote id of 777 gives the playlist a portal copy, so deleting must send a playlist_delete
    // for it.
    await(s.ui->services->store()->userLists().setPlaylistRemoteId(id, 777));
    ASSERT_TRUE(waitUntil([&] { return s.item("playlistRow0") != nullptr; }));

    // Cancelled: nothing changes, nothing goes to the portal.
    s.act("actionDelete");
    // The confirmation opens with Abbrechen focused, so a stray OK does not delete.
    ASSERT_TRUE(waitUntil([&] { return s.ui->focusedName() == QStringLiteral("confirmCancel"); }))
        << "Abbrechen takes the focus";
    s.press("confirmCancel");
    s.ui->settle(300);
    // After cancelling, the playlist is still there and no delete went to the portal.
    EXPECT_EQ(s.playlistRows().size(), 1);
    EXPECT_TRUE(s.portal.requests(QStringLiteral("playlist_delete")).isEmpty());

    // Confirmed: the portal copy first, then the playlist with its catalog.
    const int revision = s.ui->services->revision()->value();
    s.act("actionDelete");
    ASSERT_TRUE(waitUntil([&] { return s.item("confirmAccept") != nullptr; }));
    s.press("confirmAccept");
    ASSERT_TRUE(waitUntil([&] { return s.playlistRows().isEmpty(); }));
    const auto deletes = s.portal.requests(QStringLiteral("playlist_delete"));
    ASSERT_EQ(deletes.size(), 1);
    // The delete request names the portal's id, 777, not the local id.
    EXPECT_EQ(deletes.first().json.value("id").toInteger(), 777);
    // The playlist's media items go with it.
    EXPECT_TRUE(s.rows("SELECT id FROM media_items WHERE playlist_id = " + QByteArray::number(id)).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return s.ui->services->revision()->value() > revision; }));
    // Without playlists the demo note comes back.
    ASSERT_TRUE(waitUntil([&] { return s.item("demoNote") != nullptr; }));
}

TEST(SettingsView, TurkishSwitchesAtOnceAndIsKeptForTheNextStart) {
    SettingsScreen s;
    // The texts switch to Turkish right after the press, with no wait.
    s.press("language-tr");
    EXPECT_EQ(s.text("settingsTitle"), QStringLiteral("Ayarlar"));
    EXPECT_EQ(s.item("addPlaylistRow")->property("title").toString(), QStringLiteral("Oynatma listesi ekle"));
    EXPECT_EQ(s.item("hideChannelsRow")->property("title").toString(), QStringLiteral("Kanalları gizle"));
    EXPECT_TRUE(s.text("demoNote").startsWith(QStringLiteral("Henüz oynatma listesi yok")));
    EXPECT_TRUE(s.item("language-tr")->property("selected").toBool());
    EXPECT_FALSE(s.item("language-de")->property("selected").toBool());

    // The editor follows the language too.
    s.press("addPlaylistRow");
    EXPECT_EQ(s.text("editorTitle"), QStringLiteral("Oynatma listesi ekle"));
    // Saving the empty Xtream form shows the validation message in Turkish.
    s.press("saveButton");
    EXPECT_EQ(s.text("statusText"), QStringLiteral("Lütfen doldurun: Sunucu, Kullanıcı adı, Şifre"));
    s.ui->key(Qt::Key_Escape);

    // What the next start reads: the stored language.
    const QString path = s.ui->dir.file(QStringLiteral("katalog.sqlite"));
    // Each poll opens a separate Store on the database file and reads what was actually written
    // there.
    ASSERT_TRUE(waitUntil([&] {
        Store reopened(path);
        return await(reopened.readSetting(QStringLiteral("language"))) ==
               std::optional<QString>(QStringLiteral("tr"));
    }));
    // Back to German; the destructor resets the language as well.
    s.press("language-de");
    EXPECT_EQ(s.text("settingsTitle"), QStringLiteral("Einstellungen"));
}

} // namespace

// The message after a save stands below the device card, also with the list scrolled to its end,
// in both landscape sizes.
TEST(SettingsView, SavedMessageLeavesTheDeviceCardUncovered) {
    // The message after a save must not cover the device card, at the top of the list or scrolled
    // to its end, at 1280×720 and at 1920×1080.
    SettingsScreen s;
    for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
        // Both sizes run in one window, so the second save adds a second playlist to the list.
        s.ui->resize(size);
        s.press("addPlaylistRow");
        s.press("kindM3u");
        s.editor()->setUrl(s.m3uLink());
        // A name per size, for example "Liste 1280", so the two saves differ.
        s.editor()->setName(QStringLiteral("Liste %1").arg(size.width()));
        s.press("saveButton");
        ASSERT_TRUE(waitUntil([&] { return s.page() == nullptr; }, 8000));
        ASSERT_TRUE(waitUntil([&] { return s.message().startsWith(QStringLiteral("Geladen: ")); }));
        QQuickItem* list = s.item("settingsList");
        // An item's bounds in window coordinates, so the card, the list and the strip can be
        // compared.
        const auto sceneRect = [](QQuickItem* item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        QQuickItem* card = s.item("deviceCard");
        QQuickItem* strip = s.item("hintStrip");
        ASSERT_TRUE(card && strip);
        // Wherever the list stands (at its top the card is cut by the list's end, at its end it is
        // whole), the visible part of the card stands clear of the strip. The new playlist's row follows
        // the store's announcement and may lengthen the list after the message.
        const auto visibleCard = [&] { return sceneRect(card).intersected(sceneRect(list)); };
        // Each scroll position is retried until it holds. A late playlist row may lengthen the
        // list after the first try.
        for (const bool toEnd : {false, true}) {
            EXPECT_TRUE(waitUntil([&] {
                // The furthest scroll offset, never below zero. For example, contentHeight 900 in
                // a list 600 high gives 300; a list shorter than its view gives 0.
                const double end = std::max(0.0, list->property("contentHeight").toDouble() - list->height());
                // Sets the scroll offset directly and lets the layout settle before comparing.
                list->setProperty("contentY", toEnd ? end : 0.0);
                s.ui->settle(100);
                return !visibleCard().intersects(sceneRect(strip));
            })) << size.width()
                << (toEnd ? " at the end" : " at the top") << ": card bottom " << visibleCard().bottom()
                << ", message top " << sceneRect(strip).top();
        }
        // The message must still show after the scrolling.
        EXPECT_TRUE(strip->isVisible()) << "the message still shows";
    }
}

// The parental PIN's rows and dialog, by keys: a PIN chosen with the number keys and repeated on the
// keypad by arrows and OK, a mistyped repeat, Back dropping what waited, removal with the current PIN.
TEST(SettingsView, ThePinIsChosenChangedAndRemovedWithTheKeypad) {
    // The PIN is chosen, changed and removed by keys only, and the dialog and the lock are checked
    // along the way.
    SettingsScreen s;
    ParentalPin* lock = s.ui->services->parentalPin();
    auto title = [&] { return s.text("pinTitle"); };
    // Qt::Key_0 to Qt::Key_9 are consecutive, so the digit '2' maps to Qt::Key_2.
    auto typeDigits = [&](const char* digits) {
        for (const char* d = digits; *d; ++d)
            s.ui->key(static_cast<Qt::Key>(Qt::Key_0 + (*d - '0')));
        s.ui->settle(20);
    };
    // The dialog is a popup: found through its pad.
    auto padShown = [&] { return s.item("pinPad") && s.item("pinPad")->isVisible(); };

    // The remove row only appears once a PIN exists.
    EXPECT_EQ(s.item("removePinRow"), nullptr) << "only with a PIN";
    // The row gets the focus directly and is opened with Return, as with a remote.
    s.item("pinRow")->forceActiveFocus();
    s.ui->key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil(padShown));
    EXPECT_EQ(title(), QStringLiteral("Neue PIN wählen"));
    // The dialog opens with the keypad's middle key focused; the arrow moves below start from it.
    EXPECT_TRUE(waitUntil([&] { return s.ui->focusedName() == QStringLiteral("pinKey-5"); }))
        << "the keypad's middle takes the focus, not " << s.ui->focusedName().toStdString();

    typeDigits("2580");
    ASSERT_TRUE(waitUntil([&] { return title() == QStringLiteral("Neue PIN wiederholen"); }));
    // A repeat that differs sends the dialog back to choosing, with a mismatch message.
    typeDigits("2581");
    ASSERT_TRUE(waitUntil([&] { return title() == QStringLiteral("Neue PIN wählen"); }));
    EXPECT_EQ(s.text("pinMessage"), QStringLiteral("Die PINs stimmen nicht überein."));
    s.ui->settle(200);
    s.ui->window->grabWindow().save(QString::fromUtf8(KORU42_JOURNEY_SCREENSHOTS) +
                                    QStringLiteral("/parental-pin-dialog.png"));
    // The PIN is chosen again, and this time repeated by arrows and OK.
    typeDigits("2580");
    ASSERT_TRUE(waitUntil([&] { return title() == QStringLiteral("Neue PIN wiederholen"); }));
    // 2, 5, 8, 0 by arrows and OK from the middle key.
    for (Qt::Key move : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}) {
        // From 5, Up reaches 2, then each Down goes one row lower: 5, 8 and then 0, each confirmed
        // with Return. The result is 2580.
        s.ui->key(move);
        s.ui->key(Qt::Key_Return);
    }
    // A matching repeat stores the PIN, closes the dialog and leaves the lock open.
    ASSERT_TRUE(waitUntil([&] { return lock->hasPin() && !padShown(); }, 8000));
    EXPECT_TRUE(lock->isOpen());
    // The focus returns to pinRow, the row that opened the dialog.
    ASSERT_TRUE(waitUntil([&] { return s.ui->focusedName() == QStringLiteral("pinRow"); }))
        << "the focus comes back: " << s.ui->focusedName().toStdString();
    EXPECT_NE(s.item("removePinRow"), nullptr);

    // Locked again, something asks for the PIN; Back drops it.
    s.item("lockNowRow")->forceActiveFocus();
    // Locking now closes the lock at once.
    s.ui->key(Qt::Key_Return);
    EXPECT_FALSE(lock->isOpen());
    bool ran = false;
    // A request made while locked opens the PIN dialog. Escape closes it, and this request is
    // dropped.
    lock->whenOpen([&ran] { ran = true; });
    ASSERT_TRUE(waitUntil(padShown));
    EXPECT_EQ(title(), QStringLiteral("PIN eingeben"));
    s.ui->key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !padShown(); }));
    // A second request opens the dialog again; the right PIN lets it run.
    lock->whenOpen([&ran] { ran = true; });
    ASSERT_TRUE(waitUntil(padShown));
    typeDigits("2580");
    ASSERT_TRUE(waitUntil([&] { return !padShown(); }, 8000));
    EXPECT_TRUE(ran) << "the second request ran after the PIN";
    EXPECT_TRUE(lock->isOpen());

    // Removal asks for the current PIN; a wrong one is said and the pad starts over.
    s.item("removePinRow")->forceActiveFocus();
    s.ui->key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil(padShown));
    EXPECT_EQ(title(), QStringLiteral("Aktuelle PIN eingeben"));
    // A wrong current PIN shows "Falsche PIN" and clears what was typed.
    typeDigits("1111");
    ASSERT_TRUE(waitUntil([&] { return s.text("pinMessage") == QStringLiteral("Falsche PIN"); }, 8000));
    EXPECT_EQ(s.item("pinPad")->property("digits").toString(), QString());
    typeDigits("2580");
    // The right PIN removes it, the dialog closes and the remove row disappears.
    ASSERT_TRUE(waitUntil([&] { return !lock->hasPin() && !padShown(); }, 8000));
    EXPECT_EQ(s.item("removePinRow"), nullptr);
}
