#pragma once

#include "PlaylistImports.h"
#include "SourceConfig.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace koru42 {

// The state of the playlist editor: the chosen kind, the five fields, and the status box (idle, working,
// ok, error) with its message. Testing an Xtream account and importing run here; the page only lays
// the fields out and closes when `saved` arrives.
class PlaylistEditorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Runs the import of `save`.
    Q_PROPERTY(koru42::PlaylistImports* imports READ imports WRITE setImports NOTIFY importsChanged)
    // The stored playlist to edit (id, name, kind, url, username, password, epgUrl), or empty for a new
    // one. Setting it fills the fields.
    Q_PROPERTY(QVariantMap playlist READ playlist WRITE setPlaylist NOTIFY playlistChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY playlistChanged)
    // "xtream" or "m3u".
    Q_PROPERTY(QString kind READ kind NOTIFY kindChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY fieldsChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString epgUrl READ epgUrl WRITE setEpgUrl NOTIFY fieldsChanged)
    // "idle", "working", "ok" or "error".
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString message READ message NOTIFY statusChanged)
    Q_PROPERTY(bool working READ working NOTIFY statusChanged)
public:
    explicit PlaylistEditorModel(QObject* parent = nullptr);

    PlaylistImports* imports() const { return imports_; }
    void setImports(PlaylistImports* imports);
    const QVariantMap& playlist() const { return playlist_; }
    void setPlaylist(const QVariantMap& playlist);
    bool editing() const { return editedId_.has_value(); }
    QString kind() const { return sourceKindName(kind_); }
    const QString& name() const { return name_; }
    const QString& url() const { return url_; }
    const QString& username() const { return username_; }
    const QString& password() const { return password_; }
    const QString& epgUrl() const { return epgUrl_; }
    void setName(const QString& value) { setField(name_, value); }
    void setUrl(const QString& value) { setField(url_, value); }
    void setUsername(const QString& value) { setField(username_, value); }
    void setPassword(const QString& value) { setField(password_, value); }
    void setEpgUrl(const QString& value) { setField(epgUrl_, value); }
    const QString& status() const { return status_; }
    const QString& message() const { return message_; }
    bool working() const { return status_ == QLatin1String("working"); }

    // Switches the source kind; the status box goes away, the fields stay.
    Q_INVOKABLE void chooseKind(const QString& kind);
    // A pasted provider link (…/get.php?username=…&password=…) in the server field becomes server,
    // user name and password; fields the user already filled keep their text.
    Q_INVOKABLE void splitPastedLink();
    // The source as entered, or nothing after showing which required fields are empty.
    std::optional<SourceConfig> config();
    // Checks the Xtream account; the result goes to the status box, nothing is stored.
    Q_INVOKABLE void test();
    // Imports the source (into the edited playlist's row when editing); `saved` on success. The
    // import service bumps the catalog revision and sends the playlist to the portal.
    Q_INVOKABLE void save();

Q_SIGNALS:
    void importsChanged();
    void playlistChanged();
    void kindChanged();
    void fieldsChanged();
    void statusChanged();
    // The import succeeded: playlistId and the summary's text.
    void saved(const QVariantMap& summary);

private:
    static QCoro::Task<void> runTest(QPointer<PlaylistEditorModel> self, SourceConfig config);
    static QCoro::Task<void> runSave(QPointer<PlaylistEditorModel> self, PlaylistImports* imports,
                                     SourceConfig config, std::optional<qint64> playlistId);
    void setField(QString& field, const QString& value);
    void show(const QString& status, const QString& message);

    QPointer<PlaylistImports> imports_;
    QVariantMap playlist_;
    std::optional<qint64> editedId_;
    SourceKind kind_ = SourceKind::xtream;
    QString name_;
    QString url_;
    QString username_;
    QString password_;
    QString epgUrl_;
    QString status_ = QStringLiteral("idle");
    QString message_;
};

} // namespace koru42
