/*
 * Talks to an Xtream-style player API. It turns a typed server into a base address, builds
 * form-encoded player_api.php and xmltv.php addresses with the account in the query, and checks an
 * account by reading user_info and server_info from the JSON answer. Importing the catalog takes
 * two steps per kind: xtreamPartDownload fetches the categories answer and then the streams
 * answer, and xtreamPartParse moves both bodies to a worker that digests and parses them.
 * xtreamCatalogHash combines the per-kind digests, so answers with the same bytes give the same
 * hash. Failures meant for the user are ImportExceptions with translated text.
 */
#include "XtreamClient.h"

#include "Localization.h"
#include "ProviderHttp.h"
#include "Translations.h"
#include "XtreamParsing.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

namespace koru42 {

namespace {

// Form encoding of one query value as a server's form decoder reads it back: letters, digits and
// "-._~" stay, a blank becomes "+", every other byte of the UTF-8 form is written as %XX.
QString formEncode(const QString& value) {
    // Upper-case digits, so a "+" is always written as "%2B".
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = value.toUtf8();
    QString out;
    // A byte grows to at most three characters ("%XX"), so reserving three per byte means the
    // string never has to grow.
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        // Unsigned so that the bytes of multi-byte UTF-8 compare as 128–255, and byte >> 4 indexes
        // hex with 8–15 rather than a negative value. For example, "é" is UTF-8 C3 A9 and becomes
        // "%C3%A9".
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            out += QLatin1Char(c);
        } else if (byte == ' ') {
            // "a b" becomes "a+b". A literal "+" falls to the branch below and becomes "%2B", so
            // the server does not read it back as a blank.
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[byte >> 4]);
            out += QLatin1Char(hex[byte & 0xF]);
        }
    }
    return out;
}

// Accepts the number whether the JSON holds it as a number or as a string, because it goes through
// the text form. Gives nullopt when there is no text form or the text is not a whole number.
std::optional<qint64> wholeNumber(const JsonValue& value) {
    const std::optional<QString> text = value.textForm();
    if (!text)
        return std::nullopt;
    return parseWholeNumber(*text);
}

} // namespace

QString xtreamBase(const QString& server) {
    QString text = server.trimmed();
    if (!text.contains(QStringLiteral("://")))
        text.prepend(QStringLiteral("http://"));
    // Strict mode rejects malformed input instead of correcting it, so the parser's errorString
    // becomes the AddressFormatError message.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        throw AddressFormatError(url.errorString());
    if (url.host().isEmpty())
        throw AddressFormatError(QStringLiteral("Host fehlt"));
    QUrl base;
    base.setScheme(url.scheme());
    base.setHost(url.host());
    base.setPort(url.port());
    return base.toString();
}

QString xtreamBaseForImport(const QString& server) {
    try {
        return xtreamBase(server);
    } catch (const AddressFormatError&) {
        // The parser's untranslated message is dropped in favour of the translated invalid-server
        // sentence.
        throw ImportException(tr(QString::fromUtf8(kInvalidServerMessage)));
    }
}

QUrl playerApiAddress(const QString& base, const QString& username, const QString& password,
                      const std::optional<QString>& action, const QList<std::pair<QString, QString>>& more) {
    // Username and password always come first, then the action, then the extra pairs in the order
    // given.
    QString query = QStringLiteral("username=") + formEncode(username) + QStringLiteral("&password=") +
                    formEncode(password);
    if (action)
        query += QStringLiteral("&action=") + formEncode(*action);
    for (const auto& [name, value] : more)
        query += u'&' + formEncode(name) + u'=' + formEncode(value);
    QUrl url(base + QStringLiteral("/player_api.php"));
    // Every part of the query is already encoded, so it contains only letters, digits, "-._~",
    // "+", "%XX", "&" and "=".
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

QUrl xmltvAddress(const QString& base, const QString& username, const QString& password) {
    QUrl url(base + QStringLiteral("/xmltv.php"));
    url.setQuery(QStringLiteral("username=") + formEncode(username) + QStringLiteral("&password=") +
                     formEncode(password),
                 QUrl::StrictMode);
    return url;
}

JsonDocument parseProviderJson(const QByteArray& body) {
    std::optional<JsonDocument> document = JsonDocument::parse(body);
    if (!document)
        throw ImportException(
            tr(QStringLiteral("Keine gültige Antwort – ist das wirklich ein Xtream-Server?")));
    return std::move(*document);
}

// Gives nullopt for an answer that is not JSON, so the caller can mark a part unreadable instead
// of aborting.
std::optional<JsonDocument> parseProviderJsonLenient(const QByteArray& body) {
    return JsonDocument::parse(body);
}

QString XtreamAccount::describe(const QDateTime& now) const {
    QStringList parts{tr(QStringLiteral("Verbunden"))};
    // A status of "active" in any letter case is left out; any other status is shown, e.g.
    // "Status: Disabled".
    if (status && status->toLower() != u"active")
        parts << tr(QStringLiteral("Status")) + QStringLiteral(": ") + *status;
    if (expiry) {
        // expiry is local time (see checkXtream), so the day shown is the user's day.
        const QDate date = expiry->date();
        // Panels often keep answering past the date with the status still "Active".
        const bool expired = *expiry <= now;
        // Day and month are padded to two digits: 5 March of a year gives "05.03." followed by the
        // year.
        parts << tr(expired ? QStringLiteral("abgelaufen am") : QStringLiteral("gültig bis")) +
                     QLatin1Char(' ') +
                     QStringLiteral("%1.%2.%3")
                         .arg(date.day(), 2, 10, QLatin1Char('0'))
                         .arg(date.month(), 2, 10, QLatin1Char('0'))
                         .arg(date.year());
    }
    // Only exactly one connection takes the singular; zero takes the plural.
    if (maxConnections)
        parts << QString::number(*maxConnections) + QLatin1Char(' ') +
                     (*maxConnections == 1 ? tr(QStringLiteral("Verbindung"))
                                           : tr(QStringLiteral("Verbindungen")));
    return parts.join(QStringLiteral(" · "));
}

QCoro::Task<XtreamAccount> checkXtream(SourceConfig config, int timeoutMs) {
    // An unusable server address throws before any request is made.
    const QString base = xtreamBaseForImport(config.url);
    const QUrl address = playerApiAddress(base, config.username, config.password);
    auto download = providerGet(address, timeoutMs);
    const QByteArray body = co_await download;
    const JsonDocument document = parseProviderJson(body);

    const JsonValue root = document.root();
    if (!root.isObject())
        throw ImportException(tr(QStringLiteral("Unerwartete Antwort vom Server.")));
    const JsonValue userInfo = root["user_info"];
    // auth is compared through its text form, so both 1 and "1" pass. A missing user_info, or auth
    // 0 or absent, is reported as a wrong user name or password.
    if (!userInfo.isObject() || userInfo["auth"].textForm() != QStringLiteral("1"))
        throw ImportException(tr(QStringLiteral("Benutzername oder Passwort falsch.")));

    XtreamAccount account;
    account.status = textOf(userInfo["status"]); // null and "" say nothing
    if (account.status) {
        // Lower-cased first, so "Expired" and "EXPIRED" are both rejected. Any other status is
        // kept for describe.
        const QString folded = account.status->toLower();
        if (folded == u"expired")
            throw ImportException(tr(QStringLiteral("Das Abo ist abgelaufen.")));
        if (folded == u"banned")
            throw ImportException(tr(QStringLiteral("Der Zugang ist gesperrt.")));
    }
    // exp_date is seconds since the epoch, given as a number or a string. If it is absent or not a
    // whole number, expiry stays empty and describe shows no date.
    if (const std::optional<qint64> seconds = wholeNumber(userInfo["exp_date"]))
        account.expiry = QDateTime::fromSecsSinceEpoch(*seconds).toLocalTime();
    account.maxConnections = wholeNumber(userInfo["max_connections"]);
    account.serverClock = parseServerClock(root["server_info"]);
    co_return account;
}

QCoro::Task<XtreamPartBodies> xtreamPartDownload(QString base, QString username, QString password,
                                                 XtreamKind kind, int timeoutMs) {
    const QUrl categoriesAddress =
        playerApiAddress(base, username, password, QString::fromLatin1(kind.categoriesAction));
    const QUrl streamsAddress =
        playerApiAddress(base, username, password, QString::fromLatin1(kind.streamsAction));
    XtreamPartBodies bodies;
    // The categories request finishes before the streams request starts, so the two never run at
    // once. If the first download throws, the second is never requested.
    auto categoriesDownload = providerGet(categoriesAddress, timeoutMs);
    bodies.categories = co_await categoriesDownload;
    auto streamsDownload = providerGet(streamsAddress, timeoutMs);
    bodies.streams = co_await streamsDownload;
    co_return bodies;
}

QByteArray xtreamPartDigest(const XtreamPartBodies& bodies) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Each answer with its length first: moving bytes from one answer to the other changes the digest.
    for (const QByteArray* body : {&bodies.categories, &bodies.streams}) {
        // The length prefix keeps the split visible: "ab" with "c" hashes "2:ab1:c", while "a"
        // with "bc" hashes "1:a2:bc".
        const QByteArray length = QByteArray::number(body->size()) + ':';
        hash.addData(length);
        hash.addData(*body);
    }
    return hash.result();
}

QString xtreamCatalogHash(const QList<QByteArray>& partDigests) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // The digests are joined in list order, so the same digests in another order give another
    // hash. The result is 40 hex characters.
    for (const QByteArray& digest : partDigests)
        hash.addData(digest);
    return QString::fromLatin1(hash.result().toHex());
}

QCoro::Task<XtreamPart> xtreamPartParse(XtreamPartBodies bodies, QString base, QString username,
                                        QString password, XtreamKind kind) {
    // Parsing a large answer takes long enough to stall the interface, so it runs on a worker; the bodies
    // move there and the lists come back as values.
    const MediaKind mediaKind = kind.kind;
    auto parsing =
        QtConcurrent::run([mediaKind, base, username, password, bodies = std::move(bodies)]() mutable {
            // Starts out holding a default part, whose readable is overwritten below once both
            // answers are known.
            std::optional<XtreamPart> result(std::in_place);
            try {
                // The digest is taken first, while both bodies are still held.
                result->digest = xtreamPartDigest(bodies);
                const auto categories = parseProviderJsonLenient(bodies.categories);
                if (categories)
                    result->categories = parseXtreamCategories(mediaKind, categories->root());
                const bool categoriesReadable = categories && categories->root().isArray();
                // The categories body is freed before the streams body is parsed, so the two are
                // not held in memory together.
                bodies.categories = QByteArray();
                const auto streams = parseProviderJsonLenient(bodies.streams);
                if (streams)
                    result->items = parseXtreamItems(mediaKind, streams->root(), base, password, username);
                // Readable only when both answers parsed and both roots are arrays. An object or
                // HTML page on either side marks the part unreadable, though whatever did parse is
                // kept.
                result->readable = categoriesReadable && streams && streams->root().isArray();
            } catch (const std::bad_alloc&) {
                result.reset();
            }
            return result;
        });
    std::optional<XtreamPart> parsed = co_await parsing;
    if (!parsed)
        throw ImportException(tr(QStringLiteral("Download abgebrochen – nicht genug Arbeitsspeicher.")));
    co_return std::move(*parsed);
}

} // namespace koru42
