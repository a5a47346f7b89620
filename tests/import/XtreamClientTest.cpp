#include "XtreamClient.h"
#include "CatalogImporter.h"
#include "Localization.h"
#include "ProviderHttp.h"
#include "Translations.h"

#include "LocalProvider.h"
#include "LocalTlsServer.h"
#include "StoreFixture.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

using namespace koru42;
using koru42::test::LocalProvider;
using Misbehaviour = koru42::test::LocalProvider::Misbehaviour;

namespace {

// A short provider time-out: a server that does not answer fails the test quickly.
constexpr int kTimeoutMs = 500;

// Downloads and parses one kind, as the importer does in two steps.
QCoro::Task<XtreamPart> xtreamPart(QString base, QString username, QString password, XtreamKind kind) {
    auto download = xtreamPartDownload(base, username, password, kind, kTimeoutMs);
    XtreamPartBodies bodies = co_await download;
    auto parsing = xtreamPartParse(std::move(bodies), base, username, password, kind);
    auto parsed = co_await parsing;
    co_return parsed;
}

const QString kUserAgent = QStringLiteral("Mozilla/5.0 (Linux; Android 12) KoruApp/1.0");
const QString kNotXtream = QStringLiteral("Keine gültige Antwort – ist das wirklich ein Xtream-Server?");
const QString kUnreachable = QStringLiteral("Server nicht erreichbar – Internet und Host prüfen.");
const QString kTimeout = QStringLiteral("Server antwortet nicht (Zeitüberschreitung).");
const QString kInvalidAddress = QStringLiteral("Die Adresse ist ungültig.");

// Runs a task and returns the message of the ImportException it raised, or nothing when it succeeded.
template <typename T> std::optional<QString> failureOf(QCoro::Task<T>&& task) {
    try {
        koru42::test::await(std::move(task));
    } catch (const ImportException& e) {
        return e.message();
    }
    return std::nullopt;
}

// A port on 127.0.0.1 on which nothing listens.
int closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

void expectProviderUserAgent(const LocalProvider& provider) {
    const auto requests = provider.requests();
    EXPECT_FALSE(requests.isEmpty());
    for (const auto& request : requests) {
        EXPECT_EQ(request.userAgent(), kUserAgent) << request.path.toStdString();
        EXPECT_EQ(request.headers.count("User-Agent"), 1u);
    }
}

// The tests against a local server, with a short provider time-out (kTimeoutMs) wherever they do not
// name their own.
class NetTest : public ::testing::Test {};

} // namespace

TEST(ProviderHttp, DefaultsAndUserAgentConstant) {
    EXPECT_EQ(ImportOptions{}.timeoutMs, 120000);
    EXPECT_EQ(QString::fromLatin1(kProviderUserAgent), kUserAgent);
}

using ProviderGet = NetTest;

TEST_F(ProviderGet, FailureTable) {
    struct Case {
        const char* name;
        std::function<void(LocalProvider&)> arrange;
        std::optional<QString> message; // nothing: the body arrives
    };
    const std::vector<Case> cases{
        {"200", [](LocalProvider&) {}, std::nullopt},
        {"401", [](LocalProvider& p) { p.answerStatus(401); },
         QStringLiteral("Zugang abgelehnt – Benutzername oder Passwort prüfen.")},
        {"403", [](LocalProvider& p) { p.answerStatus(403); },
         QStringLiteral("Zugang abgelehnt – Benutzername oder Passwort prüfen.")},
        {"404", [](LocalProvider& p) { p.answerStatus(404); },
         QStringLiteral("Adresse nicht gefunden (404) – Host bzw. Link prüfen.")},
        {"500", [](LocalProvider& p) { p.answerStatus(500); }, QStringLiteral("Server meldet Fehler 500.")},
        {"503", [](LocalProvider& p) { p.answerStatus(503); }, QStringLiteral("Server meldet Fehler 503.")},
        {"204", [](LocalProvider& p) { p.answerStatus(204); }, QStringLiteral("Server meldet Fehler 204.")},
        {"time-out", [](LocalProvider& p) { p.misbehave(Misbehaviour::slow); }, kTimeout},
        {"closed mid-answer", [](LocalProvider& p) { p.misbehave(Misbehaviour::hangUp); }, kUnreachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalProvider provider;
        c.arrange(provider);
        const QUrl address = playerApiAddress(provider.base(), QStringLiteral("user"), QStringLiteral("pass"),
                                              QStringLiteral("get_live_categories"));
        if (!c.message) {
            const QByteArray body = koru42::test::await(providerGet(address, kTimeoutMs));
            EXPECT_EQ(body, LocalProvider::liveCategories());
        } else {
            EXPECT_EQ(failureOf(providerGet(address, kTimeoutMs)), c.message);
        }
        expectProviderUserAgent(provider);
    }
}

TEST_F(ProviderGet, TimeOutBoundsTheWholeRequest) {
    LocalProvider provider;
    provider.misbehave(Misbehaviour::slow);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureOf(providerGet(QUrl(provider.base() + QStringLiteral("/player_api.php")), 300)),
              kTimeout);
    EXPECT_LT(clock.elapsed(), 2500);
}

TEST_F(ProviderGet, TransportFailures) {
    LocalProvider provider; // plain HTTP only
    koru42::test::LocalTlsServer untrusted;
    const struct {
        const char* name;
        QUrl address;
        QString message;
    } cases[] = {
        {"refused", QUrl(QStringLiteral("http://127.0.0.1:%1/player_api.php").arg(closedPort())),
         kUnreachable},
        {"host not found", QUrl(QStringLiteral("http://no-such-host.invalid/player_api.php")), kUnreachable},
        {"untrusted certificate", QUrl(untrusted.base() + QStringLiteral("/player_api.php")),
         QStringLiteral("Sichere Verbindung fehlgeschlagen – evtl. http:// statt https:// versuchen.")},
        {"TLS to a plain port",
         QUrl(provider.base().replace(QStringLiteral("http:"), QStringLiteral("https:"))),
         QStringLiteral("Sichere Verbindung fehlgeschlagen – evtl. http:// statt https:// versuchen.")},
        {"empty", QUrl(), kInvalidAddress},
        {"no host", QUrl(QStringLiteral("http://")), kInvalidAddress},
        {"not a web address", QUrl(QStringLiteral("ftp://127.0.0.1/list.m3u")), kInvalidAddress},
        {"local file", QUrl(QStringLiteral("file:///etc/hostname")), kInvalidAddress},
        {"unparsable", QUrl(QStringLiteral("http://exa mple.com/")), kInvalidAddress},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A generous time-out, so that a slow name lookup cannot pass for a time-out.
        EXPECT_EQ(failureOf(providerGet(c.address, 20000)), c.message);
    }
}

TEST_F(ProviderGet, AnHttpsServerThatRedirectsToHttpIsNotFollowedAndTheUserLearnsWhy) {
    LocalProvider provider; // where the redirect leads: plain http
    const QString target = provider.base() + QStringLiteral("/player_api.php?username=user&password=pass");
    koru42::test::LocalTlsServer trusted;
    koru42::test::LocalTlsServer downgrading(target);
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    trusted.trustInThisProcess();
    downgrading.trustInThisProcess();
    // The certificate is trusted: an answer without a redirect arrives.
    EXPECT_EQ(koru42::test::await(providerGet(QUrl(trusted.base() + QStringLiteral("/x")), 20000)), "[]");
    EXPECT_EQ(
        failureOf(providerGet(QUrl(downgrading.base() + QStringLiteral("/player_api.php")), 20000)),
        QStringLiteral("Der Server leitet auf eine unverschlüsselte Adresse um – zum Erlauben die Adresse "
                       "mit http:// eingeben."));
    EXPECT_TRUE(provider.requests().isEmpty()) << "the account went out in the clear";
    QSslConfiguration::setDefaultConfiguration(before);
}

TEST_F(ProviderGet, LargeBodyArrivesWhole) {
    LocalProvider provider;
    // A stream list of catalog-like entries, compressed on the way as real servers do.
    QByteArray big = "[";
    for (int n = 1; big.size() < 3 * 1024 * 1024; ++n)
        big +=
            QStringLiteral(
                R"J({"num":%1,"name":"Kanal %1 HD","stream_id":%2,"stream_icon":"http://img.example/%2.png",)J"
                R"J("category_id":"%3","added":"%4"},)J")
                .arg(n)
                .arg(n * 7919 % 1000003)
                .arg(n % 97)
                .arg(1700000000 + n * 13)
                .toUtf8();
    big += "{}]";
    provider.setBody(QStringLiteral("big"), big);
    const QByteArray body =
        koru42::test::await(providerGet(playerApiAddress(provider.base(), QStringLiteral("user"),
                                                         QStringLiteral("pass"), QStringLiteral("big")),
                                        30000));
    EXPECT_EQ(body.size(), big.size());
    EXPECT_TRUE(body == big) << "the bodies differ"; // not printed: megabytes
}

TEST(XtreamBase, Addresses) {
    const struct {
        const char* server;
        const char* base;
    } cases[] = {
        {"host.example:8080", "http://host.example:8080"},
        {"  host.example:8080  ", "http://host.example:8080"},
        {"host.example", "http://host.example"},
        {"http://host.example:8080/player_api.php?username=a&password=b", "http://host.example:8080"},
        {"https://Host.Example/get.php?username=a&password=b&type=m3u#x", "https://host.example"},
        {"http://user:secret@host.example:81/path/", "http://host.example:81"},
        {"http://host.example/", "http://host.example"},
        {"http://127.0.0.1:25461", "http://127.0.0.1:25461"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        EXPECT_EQ(xtreamBase(QString::fromUtf8(c.server)), QString::fromUtf8(c.base));
        EXPECT_EQ(xtreamBaseForImport(QString::fromUtf8(c.server)), QString::fromUtf8(c.base));
    }
}

TEST(XtreamBase, InvalidServers) {
    const QString invalid = QString::fromUtf8(kInvalidServerMessage);
    EXPECT_TRUE(invalid.startsWith(QStringLiteral("Der Server (Host) ist ungültig, z. B.")));
    const struct {
        const char* server;
        std::optional<QString> formatMessage; // nothing: the parser's own message
    } cases[] = {
        {"", QStringLiteral("Host fehlt")},         {"    ", QStringLiteral("Host fehlt")},
        {"http://", QStringLiteral("Host fehlt")},  {"http:///path", QStringLiteral("Host fehlt")},
        {"http://host.example:port", std::nullopt}, {"http://exa mple.com", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        try {
            xtreamBase(QString::fromUtf8(c.server));
            ADD_FAILURE() << "accepted";
        } catch (const AddressFormatError& e) {
            if (c.formatMessage)
                EXPECT_EQ(e.message(), *c.formatMessage);
            else
                EXPECT_FALSE(e.message().isEmpty());
        }
        try {
            xtreamBaseForImport(QString::fromUtf8(c.server));
            ADD_FAILURE() << "accepted";
        } catch (const ImportException& e) {
            EXPECT_EQ(e.message(), invalid);
        }
    }
}

TEST(XtreamUri, FormEncodedQueryInOrder) {
    EXPECT_EQ(
        playerApiAddress(QStringLiteral("http://h:1"), QStringLiteral("u"), QStringLiteral("p")).toString(),
        QStringLiteral("http://h:1/player_api.php?username=u&password=p"));
    EXPECT_EQ(
        QString::fromLatin1(playerApiAddress(QStringLiteral("http://h:1"), QStringLiteral("max mustermann/x"),
                                             QStringLiteral("a+b c&d=é"), QStringLiteral("get_series"))
                                .toEncoded()),
        QStringLiteral("http://h:1/player_api.php?username=max+mustermann%2Fx&password=a%2Bb+c%26d%3D%C3%A9"
                       "&action=get_series"));
}

using XtreamServer = NetTest;

TEST_F(XtreamServer, QueryValuesRoundTripThroughTheServersDecoder) {
    const QStringList names{QStringLiteral("max mustermann/x"), QStringLiteral("a+b c&d"),
                            QStringLiteral("ü%20?#=;"), QStringLiteral(" lead")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        LocalProvider provider;
        const QString password = name + QStringLiteral("!pw");
        provider.setAccount(name, password);
        SourceConfig config{SourceKind::xtream, QString(), provider.base(), name, password, QString()};
        koru42::test::await(checkXtream(config, kTimeoutMs));
        const auto requests = provider.requests();
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].path, QStringLiteral("/player_api.php"));
        EXPECT_EQ(requests[0].query.value(QStringLiteral("username")), name);
        EXPECT_EQ(requests[0].query.value(QStringLiteral("password")), password);
        EXPECT_FALSE(requests[0].query.contains(QStringLiteral("action")));
        expectProviderUserAgent(provider);
    }
}

TEST_F(XtreamServer, AccountCheck) {
    const QString wrong = QStringLiteral("Benutzername oder Passwort falsch.");
    const QString expired = QStringLiteral("Das Abo ist abgelaufen.");
    const QString unexpected = QStringLiteral("Unerwartete Antwort vom Server.");
    // 2026-03-05 12:00 UTC: the same calendar day in every time zone within ±11 hours. The summaries are
    // read on New Year's Day before it.
    const QString until = QStringLiteral("gültig bis 05.03.2026");
    const QDateTime newYear(QDate(2026, 1, 1), QTime(0, 0));
    struct Case {
        const char* name;
        QByteArray body;
        std::variant<QString, QString> expected; // index 0: summary, index 1: failure
    };
    const auto summary = [](QString text) {
        return std::variant<QString, QString>(std::in_place_index<0>, text);
    };
    const auto failure = [](QString text) {
        return std::variant<QString, QString>(std::in_place_index<1>, text);
    };
    const std::vector<Case> cases{
        {"auth number, active, all fields",
         R"J({"user_info":{"auth":1,"status":"Active","exp_date":"1772712000","max_connections":"2"}})J",
         summary(QStringLiteral("Verbunden · ") + until + QStringLiteral(" · 2 Verbindungen"))},
        {"auth text, exp_date number, one connection",
         R"J({"user_info":{"auth":"1","status":"ACTIVE","exp_date":1772712000,"max_connections":1}})J",
         summary(QStringLiteral("Verbunden · ") + until + QStringLiteral(" · 1 Verbindung"))},
        {"exp_date null text", R"J({"user_info":{"auth":1,"status":"Active","exp_date":"null"}})J",
         summary(QStringLiteral("Verbunden"))},
        {"exp_date json null", R"J({"user_info":{"auth":1,"exp_date":null,"max_connections":"x"}})J",
         summary(QStringLiteral("Verbunden"))},
        {"status json null", R"J({"user_info":{"auth":1,"status":null,"max_connections":2}})J",
         summary(QStringLiteral("Verbunden · 2 Verbindungen"))},
        {"status empty", R"J({"user_info":{"auth":1,"status":" "}})J", summary(QStringLiteral("Verbunden"))},
        {"other status shown as sent",
         R"J({"user_info":{"auth":1,"status":"Disabled","max_connections":0}})J",
         summary(QStringLiteral("Verbunden · Status: Disabled · 0 Verbindungen"))},
        {"expired", R"J({"user_info":{"auth":"1","status":"Expired"}})J", failure(expired)},
        {"expired upper case", R"J({"user_info":{"auth":1,"status":"EXPIRED"}})J", failure(expired)},
        {"banned", R"J({"user_info":{"auth":1,"status":"Banned"}})J",
         failure(QStringLiteral("Der Zugang ist gesperrt."))},
        {"auth 0", R"J({"user_info":{"auth":0,"status":"Active"}})J", failure(wrong)},
        {"auth missing", R"J({"user_info":{"status":"Active"}})J", failure(wrong)},
        {"auth true", R"J({"user_info":{"auth":true}})J", failure(wrong)},
        {"auth 1.0", R"J({"user_info":{"auth":1.0}})J", failure(wrong)},
        {"user_info missing", R"J({"server_info":{}})J", failure(wrong)},
        {"user_info not an object", R"J({"user_info":[1]})J", failure(wrong)},
        {"not an object", R"J([{"user_info":{"auth":1}}])J", failure(unexpected)},
        {"a bare number", "1", failure(unexpected)},
        {"html", "<html><body>Hello</body></html>", failure(kNotXtream)},
        {"empty body", "", failure(kNotXtream)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalProvider provider;
        provider.setAccountBody(c.body);
        SourceConfig config{SourceKind::xtream,     QString(), provider.base(), QStringLiteral("user"),
                            QStringLiteral("pass"), QString()};
        if (c.expected.index() == 0) {
            const XtreamAccount account = koru42::test::await(checkXtream(config, kTimeoutMs));
            EXPECT_EQ(account.describe(newYear), std::get<0>(c.expected));
        } else {
            EXPECT_EQ(failureOf(checkXtream(config, kTimeoutMs)), std::get<1>(c.expected));
        }
        expectProviderUserAgent(provider);
    }
}

TEST_F(XtreamServer, AccountFieldsAsRead) {
    LocalProvider provider;
    provider.setAccountBody(R"J({"user_info":{"auth":1,"status":"Active","exp_date":"1772712000",
        "max_connections":"3"}})J");
    SourceConfig config{
        SourceKind::xtream,     QString(), provider.base() + QStringLiteral("/x?y=1"), QStringLiteral("user"),
        QStringLiteral("pass"), QString()};
    const XtreamAccount account = koru42::test::await(checkXtream(config, kTimeoutMs));
    EXPECT_EQ(account.status, QStringLiteral("Active"));
    ASSERT_TRUE(account.expiry.has_value());
    EXPECT_EQ(account.expiry->toSecsSinceEpoch(), 1772712000);
    EXPECT_EQ(account.expiry->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(account.maxConnections, 3);
    EXPECT_EQ(provider.requests().value(0).path, QStringLiteral("/player_api.php"));

    EXPECT_EQ(XtreamAccount{}.describe(), QStringLiteral("Verbunden"));

    // A panel that still answers "Active" after the date: the summary says it has expired.
    const QDateTime expiry = *account.expiry;
    EXPECT_EQ(account.describe(expiry.addSecs(-1)),
              QStringLiteral("Verbunden · gültig bis 05.03.2026 · 3 Verbindungen"));
    EXPECT_EQ(account.describe(expiry),
              QStringLiteral("Verbunden · abgelaufen am 05.03.2026 · 3 Verbindungen"));
    EXPECT_EQ(account.describe(QDateTime(QDate(2026, 12, 17), QTime(12, 0))),
              QStringLiteral("Verbunden · abgelaufen am 05.03.2026 · 3 Verbindungen"));
}

// The account answer's clock reaches the playlist's row, and the live streams' archives their entries.
TEST_F(XtreamServer, AnImportKeepsTheServersClockAndTheArchives) {
    LocalProvider provider;
    provider.setAccount(QStringLiteral("user"), QStringLiteral("pass"));
    provider.setAccountBody(R"J({"user_info":{"auth":1,"status":"Active"},"server_info":{
        "timezone":"Europe/Istanbul","time_now":"2026-03-29 03:30:00","timestamp_now":"1774744200"}})J");
    provider.setBody(QStringLiteral("get_live_streams"),
                     R"J([{"name":"Eins","stream_id":1,"tv_archive":"1","tv_archive_duration":"5"},
                          {"name":"Zwei","stream_id":2,"tv_archive":0}])J");
    koru42::test::StoreFixture f;
    CatalogImporter importer(f.db());
    const SourceConfig config{SourceKind::xtream,     QString(), provider.base(), QStringLiteral("user"),
                              QStringLiteral("pass"), QString()};
    koru42::test::await(importer.run(config, {}, std::nullopt));
    EXPECT_EQ(f.column("SELECT server_time_zone || '|' || server_utc_offset FROM playlists"),
              QStringList{"Europe/Istanbul|10800"});
    EXPECT_EQ(
        f.column("SELECT name || '|' || COALESCE(catchup_mode, '-') || '|' || COALESCE(catchup_days, '-') "
                 "FROM media_items WHERE kind = 'live' ORDER BY sort_index"),
        (QStringList{"Eins|xc|5", "Zwei|-|-"}));
}

TEST_F(XtreamServer, AccountCheckFailuresFromTheServer) {
    const struct {
        const char* name;
        std::function<void(LocalProvider&)> arrange;
        QString message;
    } cases[] = {
        {"wrong credentials",
         [](LocalProvider& p) { p.setAccount(QStringLiteral("other"), QStringLiteral("pass")); },
         QStringLiteral("Benutzername oder Passwort falsch.")},
        {"401", [](LocalProvider& p) { p.answerStatus(401); },
         QStringLiteral("Zugang abgelehnt – Benutzername oder Passwort prüfen.")},
        {"html", [](LocalProvider& p) { p.misbehave(Misbehaviour::html); }, kNotXtream},
        {"wrong types", [](LocalProvider& p) { p.misbehave(Misbehaviour::wrongTypes); },
         QStringLiteral("Benutzername oder Passwort falsch.")},
        {"time-out", [](LocalProvider& p) { p.misbehave(Misbehaviour::slow); }, kTimeout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalProvider provider;
        c.arrange(provider);
        SourceConfig config{SourceKind::xtream,     QString(), provider.base(), QStringLiteral("user"),
                            QStringLiteral("pass"), QString()};
        EXPECT_EQ(failureOf(checkXtream(config, kTimeoutMs)), c.message);
    }

    // An invalid server never reaches the network.
    SourceConfig blank{SourceKind::xtream,     QString(), QStringLiteral("   "), QStringLiteral("user"),
                       QStringLiteral("pass"), QString()};
    EXPECT_EQ(failureOf(checkXtream(blank, kTimeoutMs)), QString::fromUtf8(kInvalidServerMessage));
}

TEST(XtreamKinds, Table) {
    ASSERT_EQ(kXtreamKinds.size(), 3u);
    EXPECT_EQ(kXtreamKinds[0].kind, MediaKind::live);
    EXPECT_STREQ(kXtreamKinds[0].categoriesAction, "get_live_categories");
    EXPECT_STREQ(kXtreamKinds[0].streamsAction, "get_live_streams");
    EXPECT_STREQ(kXtreamKinds[0].label, "Live-TV");
    EXPECT_EQ(kXtreamKinds[1].kind, MediaKind::movie);
    EXPECT_STREQ(kXtreamKinds[1].categoriesAction, "get_vod_categories");
    EXPECT_STREQ(kXtreamKinds[1].streamsAction, "get_vod_streams");
    EXPECT_STREQ(kXtreamKinds[1].label, "Filme");
    EXPECT_EQ(kXtreamKinds[2].kind, MediaKind::series);
    EXPECT_STREQ(kXtreamKinds[2].categoriesAction, "get_series_categories");
    EXPECT_STREQ(kXtreamKinds[2].streamsAction, "get_series");
    EXPECT_STREQ(kXtreamKinds[2].label, "Serien");
}

TEST_F(XtreamServer, PartsOfAllKindsWithSeriesAnsweredAsHtml) {
    LocalProvider provider;
    const QString user = QStringLiteral("max mustermann/x");
    const QString password = QStringLiteral("p w");
    provider.setAccount(user, password);
    provider.misbehave(Misbehaviour::html, QStringLiteral("get_series"));
    const QString base = xtreamBaseForImport(provider.base());

    QList<ParsedCategory> categories;
    QList<ParsedItem> items;
    for (const XtreamKind& kind : kXtreamKinds) {
        auto [kindCategories, kindItems, readable, digest] =
            koru42::test::await(xtreamPart(base, user, password, kind));
        EXPECT_EQ(readable, kind.kind != MediaKind::series); // an HTML page says nothing of the catalog
        for (const auto& category : kindCategories)
            EXPECT_EQ(category.kind, kind.kind);
        for (const auto& item : kindItems)
            EXPECT_EQ(item.kind, kind.kind);
        if (kind.kind == MediaKind::series) {
            EXPECT_EQ(kindCategories.size(), 1);
            EXPECT_TRUE(kindItems.isEmpty());
        }
        categories += kindCategories;
        items += kindItems;
    }
    ASSERT_EQ(categories.size(), 4);
    EXPECT_EQ(categories[0], (ParsedCategory{MediaKind::live, QStringLiteral("1"), QStringLiteral("News")}));
    EXPECT_EQ(categories[3],
              (ParsedCategory{MediaKind::series, QStringLiteral("20"), QStringLiteral("Drama")}));
    ASSERT_EQ(items.size(), 4); // the live entry without id is dropped
    EXPECT_EQ(items[0].streamUrl, base + QStringLiteral("/live/max%20mustermann%2Fx/p%20w/101.ts"));
    EXPECT_EQ(items[0].epgId, QStringLiteral("news1"));
    EXPECT_EQ(items[2].streamUrl, base + QStringLiteral("/movie/max%20mustermann%2Fx/p%20w/201.mkv"));
    EXPECT_EQ(items[3].streamUrl, base + QStringLiteral("/movie/max%20mustermann%2Fx/p%20w/202.mp4"));
    EXPECT_EQ(items[3].container, QStringLiteral("mp4"));

    // Categories before streams, kind by kind, the user name as a query value.
    QStringList actions;
    for (const auto& request : provider.requests()) {
        actions << request.query.value(QStringLiteral("action"));
        EXPECT_EQ(request.query.value(QStringLiteral("username")), user);
        EXPECT_EQ(request.query.value(QStringLiteral("password")), password);
        EXPECT_TRUE(
            request.rawQuery.startsWith(QStringLiteral("username=max+mustermann%2Fx&password=p+w&action=")))
            << request.rawQuery.toStdString();
    }
    EXPECT_EQ(actions, (QStringList{"get_live_categories", "get_live_streams", "get_vod_categories",
                                    "get_vod_streams", "get_series_categories", "get_series"}));
    expectProviderUserAgent(provider);
}

TEST_F(XtreamServer, PartAnswersOfTheWrongShapeOrFailing) {
    {
        SCOPED_TRACE("wrong types give empty lists and an unreadable part");
        LocalProvider provider;
        provider.misbehave(Misbehaviour::wrongTypes);
        auto [categories, items, readable, digest] = koru42::test::await(
            xtreamPart(provider.base(), QStringLiteral("user"), QStringLiteral("pass"), kXtreamKinds[0]));
        EXPECT_TRUE(categories.isEmpty());
        EXPECT_TRUE(items.isEmpty());
        EXPECT_FALSE(readable);
    }
    {
        SCOPED_TRACE("categories as an object still leave the streams, but the part is unreadable");
        LocalProvider provider;
        provider.setBody(QStringLiteral("get_vod_categories"), R"J({"10":"Action"})J");
        auto [categories, items, readable, digest] = koru42::test::await(
            xtreamPart(provider.base(), QStringLiteral("user"), QStringLiteral("pass"), kXtreamKinds[1]));
        EXPECT_TRUE(categories.isEmpty());
        EXPECT_EQ(items.size(), 2);
        EXPECT_FALSE(readable);
    }
    {
        SCOPED_TRACE("empty lists are the provider's word");
        LocalProvider provider;
        provider.setBody(QStringLiteral("get_series_categories"), "[]");
        provider.setBody(QStringLiteral("get_series"), " [ ] ");
        auto [categories, items, readable, digest] = koru42::test::await(
            xtreamPart(provider.base(), QStringLiteral("user"), QStringLiteral("pass"), kXtreamKinds[2]));
        EXPECT_TRUE(categories.isEmpty());
        EXPECT_TRUE(items.isEmpty());
        EXPECT_TRUE(readable);
    }
    const struct {
        const char* name;
        const char* action;
        std::function<void(LocalProvider&, const QString&)> arrange;
        QString message;
    } failures[] = {
        {"categories 404", "get_live_categories",
         [](LocalProvider& p, const QString& a) { p.answerStatus(404, a); },
         QStringLiteral("Adresse nicht gefunden (404) – Host bzw. Link prüfen.")},
        {"streams 500", "get_live_streams",
         [](LocalProvider& p, const QString& a) { p.answerStatus(500, a); },
         QStringLiteral("Server meldet Fehler 500.")},
        {"streams slow", "get_live_streams",
         [](LocalProvider& p, const QString& a) { p.misbehave(Misbehaviour::slow, a); }, kTimeout},
        {"streams cut off", "get_live_streams",
         [](LocalProvider& p, const QString& a) { p.misbehave(Misbehaviour::hangUp, a); }, kUnreachable},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        LocalProvider provider;
        c.arrange(provider, QString::fromLatin1(c.action));
        EXPECT_EQ(failureOf(xtreamPart(provider.base(), QStringLiteral("user"), QStringLiteral("pass"),
                                       kXtreamKinds[0])),
                  c.message);
    }
}

TEST_F(ProviderGet, OtherClientFailuresKeepQtsWordsButNotTheAccount) {
    // A server that sends every request round in circles.
    QTcpServer garbage;
    ASSERT_TRUE(garbage.listen(QHostAddress::LocalHost));
    QObject::connect(&garbage, &QTcpServer::newConnection, &garbage, [&garbage] {
        while (QTcpSocket* socket = garbage.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write(
                    "HTTP/1.1 302 Found\r\nLocation: /player_api.php?username=user&password=geheim123"
                    "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
        }
    });
    const QUrl address = playerApiAddress(QStringLiteral("http://127.0.0.1:%1").arg(garbage.serverPort()),
                                          QStringLiteral("user"), QStringLiteral("geheim123"));
    const std::optional<QString> message = failureOf(providerGet(address, kTimeoutMs));
    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(message->startsWith(QStringLiteral("Verbindung fehlgeschlagen: "))) << message->toStdString();
    EXPECT_GT(message->size(), QStringLiteral("Verbindung fehlgeschlagen: ").size());
    EXPECT_FALSE(message->contains(QStringLiteral("geheim123")));
}

TEST_F(ProviderGet, MessagesFollowTheInterfaceLanguage) {
    LocalProvider provider;
    provider.answerStatus(503);
    applyLanguage(AppLanguage::en);
    const std::optional<QString> message = failureOf(providerGet(QUrl(provider.base()), kTimeoutMs));
    applyLanguage(AppLanguage::de);
    const QString english = [] {
        applyLanguage(AppLanguage::en);
        const QString text = tr(QStringLiteral("Server meldet Fehler {code}."), {{"code", 503}});
        applyLanguage(AppLanguage::de);
        return text;
    }();
    EXPECT_NE(english, QStringLiteral("Server meldet Fehler 503."));
    EXPECT_TRUE(english.contains(QStringLiteral("503")));
    EXPECT_EQ(message, english);
}
