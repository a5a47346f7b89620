#pragma once

#include "JsonReader.h"
#include "ParsedCatalog.h"
#include "ProviderHttp.h"
#include "SourceConfig.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <array>
#include <optional>
#include <stdexcept>
#include <utility>

namespace koru42 {

// A server address that cannot become a base address; the message is the parser's and is not translated.
class AddressFormatError : public std::runtime_error {
public:
    explicit AddressFormatError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Scheme, host and the port if one was typed, without trailing slash ("http://host:8080"). A missing
// scheme means http. Throws AddressFormatError ("Host fehlt" or the parser's message).
QString xtreamBase(const QString& server);

// xtreamBase with a format error turned into the translated invalid-server ImportException.
QString xtreamBaseForImport(const QString& server);

// The player-API address: base + "/player_api.php" with username, password and, if given, action, each
// form-encoded (a blank becomes "+", a "+" becomes "%2B").
QUrl playerApiAddress(const QString& base, const QString& username, const QString& password,
                      const std::optional<QString>& action = std::nullopt,
                      const QList<std::pair<QString, QString>>& more = {});

// The account's programme guide: base + "/xmltv.php" with username and password encoded the same way.
QUrl xmltvAddress(const QString& base, const QString& username, const QString& password);

// Strict decoding raises the not-an-Xtream-server ImportException; lenient decoding yields nothing.
JsonDocument parseProviderJson(const QByteArray& body);
std::optional<JsonDocument> parseProviderJsonLenient(const QByteArray& body);

// What the account check learns.
struct XtreamAccount {
    std::optional<QString> status;
    std::optional<QDateTime> expiry;
    std::optional<qint64> maxConnections;
    // The server's clock, kept with the playlist for addresses that name a time in it.
    ServerClock serverClock;

    // One line for the playlist editor, e.g. "Verbunden · gültig bis 05.03.2026 · 2 Verbindungen", or
    // "abgelaufen am" once `now` has passed the expiry.
    QString describe(const QDateTime& now = QDateTime::currentDateTime()) const;
};

// Verifies the account of an Xtream source within `timeoutMs`; every failure is an ImportException. UI
// thread.
QCoro::Task<XtreamAccount> checkXtream(SourceConfig config, int timeoutMs = kProviderTimeoutMs);

// One kind of the catalog and the player-API actions that fetch it.
struct XtreamKind {
    MediaKind kind;
    const char* categoriesAction;
    const char* streamsAction;
    const char* label; // German; shown through tr()
};

// In import order.
inline constexpr std::array<XtreamKind, 3> kXtreamKinds{{
    {MediaKind::live, "get_live_categories", "get_live_streams", "Live-TV"},
    {MediaKind::movie, "get_vod_categories", "get_vod_streams", "Filme"},
    {MediaKind::series, "get_series_categories", "get_series", "Serien"},
}};

// The two answers of one kind, as downloaded.
struct XtreamPartBodies {
    QByteArray categories;
    QByteArray streams;
};
struct XtreamPart {
    QList<ParsedCategory> categories;
    QList<ParsedItem> items;
    // Both answers were JSON lists. Anything else (an HTML error page, an empty or cut body, an object)
    // says nothing about the provider's catalog, unlike a readable empty list.
    bool readable = true;
    // xtreamPartDigest of the answers it was read from.
    QByteArray digest;
};

// Downloads the categories and then the entries of one kind (UI thread, without blocking it); a
// download failure raises its ImportException.
QCoro::Task<XtreamPartBodies> xtreamPartDownload(QString base, QString username, QString password,
                                                 XtreamKind kind, int timeoutMs = kProviderTimeoutMs);
// A digest of both answers of one kind, and of the three kinds' digests in import order: equal when
// the provider sent the same bytes. Worker thread (a large answer takes a while).
QByteArray xtreamPartDigest(const XtreamPartBodies& bodies);
QString xtreamCatalogHash(const QList<QByteArray>& partDigests);

// Parses both answers on a worker thread. An answer that is not a JSON list gives an empty list and
// marks the part unreadable.
QCoro::Task<XtreamPart> xtreamPartParse(XtreamPartBodies bodies, QString base, QString username,
                                        QString password, XtreamKind kind);

} // namespace koru42
