#pragma once

#include "Records.h"
#include "SeriesInfo.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace koru42 {

class CatalogStore;
class MpvPlayer;
class Playback;
class PlayRequests;
class UserListStore;

// The state of one series detail: the episode list asked of the provider once, the season shown
// (picked by the user, else the one playing, else the first), the episode of this series that plays,
// and starting an episode (a jump within the running list when this series plays already).
class SeriesDetailModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("CatalogStore.h")
    Q_MOC_INCLUDE("Playback.h")
    Q_MOC_INCLUDE("PlayRequests.h")
    Q_MOC_INCLUDE("UserListStore.h")
    // What plays (and the series' episodes, which it fetches).
    Q_PROPERTY(koru42::Playback* playback READ playback WRITE setPlayback NOTIFY handlesChanged)
    // The series' entry.
    Q_PROPERTY(koru42::CatalogStore* catalog READ catalog WRITE setCatalog NOTIFY handlesChanged)
    // Where the series was left.
    Q_PROPERTY(koru42::UserListStore* userLists READ userLists WRITE setUserLists NOTIFY handlesChanged)
    // The start question.
    Q_PROPERTY(koru42::PlayRequests* plays READ plays WRITE setPlays NOTIFY handlesChanged)
    // The series' entry as item sources give it.
    Q_PROPERTY(QVariantMap item READ item WRITE setItem NOTIFY itemChanged)
    // "loading", "failed" or "ready".
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(QVariantList seasons READ seasons NOTIFY statusChanged)
    Q_PROPERTY(int season READ season NOTIFY seasonChanged)
    // The shown season's episodes: maps with index (in the whole list), title, leading and trailing.
    Q_PROPERTY(QVariantList episodes READ episodes NOTIFY seasonChanged)
    // The index of the episode of this series that plays, or -1.
    Q_PROPERTY(int current READ current NOTIFY playingChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
public:
    explicit SeriesDetailModel(QObject* parent = nullptr);

    Playback* playback() const { return playback_; }
    void setPlayback(Playback* playback);
    CatalogStore* catalog() const { return catalog_; }
    void setCatalog(CatalogStore* catalog);
    UserListStore* userLists() const { return userLists_; }
    void setUserLists(UserListStore* userLists);
    PlayRequests* plays() const { return plays_; }
    void setPlays(PlayRequests* plays);
    const QVariantMap& item() const { return item_; }
    void setItem(const QVariantMap& item);
    const QString& status() const { return status_; }
    const QString& errorText() const { return errorText_; }
    QVariantList seasons() const;
    int season() const { return int(season_); }
    const QVariantList& episodes() const { return episodes_; }
    int current() const { return current_; }
    bool playing() const { return playing_; }

    // Shows that season; it stays shown whatever plays.
    Q_INVOKABLE void selectSeason(int season);
    // Starts episode `index` of the whole list: nothing when it plays already, a jump when this series
    // plays, else from its remembered position (after the question) or from the beginning.
    Q_INVOKABLE void playEpisode(int index);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void handlesChanged();
    void itemChanged();
    void statusChanged();
    void seasonChanged();
    void playingChanged();

private:
    static QCoro::Task<void> load(QPointer<SeriesDetailModel> self, qint64 id);
    static QCoro::Task<void> start(QPointer<SeriesDetailModel> self, int index);
    bool hasHandles() const { return playback_ && catalog_ && userLists_ && plays_; }
    void maybeLoad();
    void loaded(MediaItem series, SeriesInfo info);
    void failed(const QString& message);
    void followPlayer();
    void updatePlaying();
    void updateSeason();

    Playback* playback_ = nullptr;
    CatalogStore* catalog_ = nullptr;
    UserListStore* userLists_ = nullptr;
    PlayRequests* plays_ = nullptr;
    QPointer<MpvPlayer> followedPlayer_;
    QVariantMap item_;
    qint64 seriesId_ = 0;
    bool complete_ = false;
    bool started_ = false;
    QString status_ = QStringLiteral("loading");
    QString errorText_;
    std::optional<MediaItem> series_;
    std::optional<SeriesInfo> info_;
    std::optional<qint64> picked_;
    qint64 season_ = 0;
    QVariantList episodes_;
    int current_ = -1;
    bool playing_ = false;
};

} // namespace koru42
