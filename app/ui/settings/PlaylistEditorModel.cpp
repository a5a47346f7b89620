/*
 * Backs the playlist editor form. setPlaylist loads an existing playlist's fields, or clears them
 * for a new one, and records its id. The QML form edits the fields, and config() checks them and
 * builds a SourceConfig. test() runs an Xtream account check, and save() hands the config to
 * PlaylistImports with the edited id. Progress and results reach the form through show(), which
 * sets status_ to one of the four status words and a message. The working() check keeps the user
 * from starting a second action while one is running.
 */
#include "PlaylistEditorModel.h"

#include "Localization.h"
#include "PlaylistImports.h"
#include "XtreamClient.h"

#include <QUrl>
#include <QUrlQuery>

namespace koru42 {

namespace {

const QString kIdle = QStringLiteral("idle");
const QString kWorking = QStringLiteral("working");
const QString kOk = QStringLiteral("ok");
const QString kError = QStringLiteral("error");

QString textOf(const QVariantMap& row, const char* key) {
    return row.value(QLatin1String(key)).toString();
}

// A query value as a form encodes it: "+" is a blank, the rest percent-decoded.
QString formValue(const QUrlQuery& query, const QString& key) {
    // Taking the raw encoded value keeps a literal "%2B" apart from a "+" meaning a blank. For
    // example, "a+b%2B" becomes "a b+".
    QString raw = query.queryItemValue(key, QUrl::FullyEncoded);
    raw.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(raw.toUtf8());
}

} // namespace

PlaylistEditorModel::PlaylistEditorModel(QObject* parent) : QObject(parent) {}

void PlaylistEditorModel::setImports(PlaylistImports* imports) {
    if (imports == imports_)
        return;
    imports_ = imports;
    Q_EMIT importsChanged();
}

void PlaylistEditorModel::setPlaylist(const QVariantMap& playlist) {
    if (playlist == playlist_)
        return;
    playlist_ = playlist;
    bool ok = false;
    const qint64 id = playlist.value(QStringLiteral("id")).toLongLong(&ok);
    // A map without a numeric id, or an empty map, means a new playlist, so editedId_ is nullopt.
    editedId_ = ok && !playlist.isEmpty() ? std::optional<qint64>(id) : std::nullopt;
    // Any kind other than "m3u", including a missing one, is treated as Xtream.
    const SourceKind kind =
        textOf(playlist, "kind") == QLatin1String("m3u") ? SourceKind::m3u : SourceKind::xtream;
    if (kind != kind_) {
        kind_ = kind;
        Q_EMIT kindChanged();
    }
    name_ = textOf(playlist, "name");
    url_ = textOf(playlist, "url");
    username_ = textOf(playlist, "username");
    password_ = textOf(playlist, "password");
    epgUrl_ = textOf(playlist, "epgUrl");
    Q_EMIT playlistChanged();
    Q_EMIT fieldsChanged();
}

void PlaylistEditorModel::setField(QString& field, const QString& value) {
    if (field == value)
        return;
    field = value;
    Q_EMIT fieldsChanged();
}

void PlaylistEditorModel::show(const QString& status, const QString& message) {
    if (status == status_ && message == message_)
        return;
    status_ = status;
    message_ = message;
    Q_EMIT statusChanged();
}

void PlaylistEditorModel::chooseKind(const QString& kind) {
    // While a test or save runs, the kind stays fixed. An unknown kind name is ignored.
    if (working())
        return;
    const auto chosen = sourceKindFromName(kind);
    if (!chosen)
        return;
    if (*chosen != kind_) {
        kind_ = *chosen;
        Q_EMIT kindChanged();
    }
    // Choosing a kind clears an earlier result or error message.
    show(kIdle, QString());
}

void PlaylistEditorModel::splitPastedLink() {
    QString text = url_.trimmed();
    if (text.isEmpty())
        return;
    // Typed without a scheme the host would be read as one.
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("http://"));
    const QUrl link(text, QUrl::StrictMode);
    if (!link.isValid() || link.host().isEmpty())
        return;
    const QUrlQuery query(link);
    // Only a link that carries both a username and a password is split. Anything else stays as
    // typed.
    if (!query.hasQueryItem(QStringLiteral("username")) || !query.hasQueryItem(QStringLiteral("password")))
        return;
    if (username_.trimmed().isEmpty())
        username_ = formValue(query, QStringLiteral("username"));
    if (password_.isEmpty())
        password_ = formValue(query, QStringLiteral("password"));
    QUrl server;
    server.setScheme(link.scheme());
    server.setHost(link.host());
    if (link.port() >= 0)
        server.setPort(link.port());
    // The server keeps only its scheme, host and port, so the path and query are dropped.
    url_ = server.toString();
    Q_EMIT fieldsChanged();
}

std::optional<SourceConfig> PlaylistEditorModel::config() {
    const bool xtream = kind_ == SourceKind::xtream;
    // Splitting happens before the check, so a pasted full link fills the server, username and
    // password fields in one step.
    if (xtream)
        splitPastedLink();
    QStringList missing;
    if (url_.trimmed().isEmpty())
        missing << koru42::tr(xtream ? QStringLiteral("Server") : QStringLiteral("Link"));
    if (xtream && username_.trimmed().isEmpty())
        missing << koru42::tr(QStringLiteral("Benutzername"));
    // Blanks are a password like any other.
    if (xtream && password_.isEmpty())
        missing << koru42::tr(QStringLiteral("Passwort"));
    if (!missing.isEmpty()) {
        show(kError, koru42::tr(QStringLiteral("Bitte ausfüllen")) + QStringLiteral(": ") +
                         missing.join(QStringLiteral(", ")));
        return std::nullopt;
    }
    SourceConfig config;
    config.kind = kind_;
    config.name = name_;
    config.url = url_.trimmed();
    // An M3U source carries no username or password, even if old ones are still in the fields.
    config.username = xtream ? username_.trimmed() : QString();
    config.password = xtream ? password_ : QString();
    config.epgUrl = epgUrl_;
    return config;
}

void PlaylistEditorModel::test() {
    if (working() || kind_ != SourceKind::xtream)
        return;
    std::optional<SourceConfig> entered = config();
    if (!entered)
        return;
    show(kWorking, koru42::tr(QStringLiteral("Teste Verbindung …")));
    runTest(QPointer<PlaylistEditorModel>(this), std::move(*entered));
}

QCoro::Task<void> PlaylistEditorModel::runTest(QPointer<PlaylistEditorModel> self, SourceConfig config) {
    QString status = kOk;
    QString message;
    try {
        // If no imports object is set, the default provider timeout is used.
        const int timeoutMs = self->imports_ ? self->imports_->providerTimeoutMs() : kProviderTimeoutMs;
        auto checking = checkXtream(std::move(config), timeoutMs);
        const XtreamAccount account = co_await checking;
        message = account.describe();
    } catch (const std::exception& error) {
        status = kError;
        message = importFailureText(error);
    }
    // The check may finish after the editor is gone. Its result is then dropped.
    if (self)
        self->show(status, message);
}

void PlaylistEditorModel::save() {
    if (working() || !imports_)
        return;
    std::optional<SourceConfig> entered = config();
    if (!entered)
        return;
    // The import reports its own progress through the callback, so save does not set the working
    // status itself.
    runSave(QPointer<PlaylistEditorModel>(this), imports_, std::move(*entered), editedId_);
}

QCoro::Task<void> PlaylistEditorModel::runSave(QPointer<PlaylistEditorModel> self, PlaylistImports* imports,
                                               SourceConfig config, std::optional<qint64> playlistId) {
    // The first step ("working") is shown before this call returns, so a second save is refused.
    auto importing = imports->save(std::move(config), playlistId, [self](const QString& text) {
        if (self)
            self->show(kWorking, text);
    });
    const ImportOutcome outcome = co_await importing;
    if (!self)
        co_return;
    // An outcome without a summary counts as failed, and its failure text is shown.
    if (!outcome.summary) {
        self->show(kError, outcome.failure);
        co_return;
    }
    Q_EMIT self->saved({{QStringLiteral("playlistId"), outcome.summary->playlistId},
                        {QStringLiteral("text"), outcome.summary->describe()}});
}

} // namespace koru42
