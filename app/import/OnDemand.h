#pragma once

#include "CatchupSource.h"
#include "EpisodeSource.h"
#include "JsonReader.h"
#include "ProgramGuide.h"
#include "Records.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>

#include <functional>

namespace koru42 {

class Store;

// How long the calls made while something plays may take.
struct OnDemandTimeouts {
    int callMs = 15000;
    int seriesMs = 30000;
};

// Calls made while something plays: the channel's short guide, a movie's details, a series'
// episodes and a channel's past programmes, asked of the entry's Xtream provider, and the addresses of
// past programmes. Guide, details and programmes never fail (they come back empty); episodes fail with
// a SeriesInfoException. One per run, owned by the service container, UI thread
// only. A QObject only so that the player's panels can take it as a property set from QML; it has
// no properties or signals of its own.
class OnDemandClient : public QObject, public EpisodeSource, public CatchupSource {
    Q_OBJECT
public:
    explicit OnDemandClient(Store& database, OnDemandTimeouts timeouts = {});

    // The time the guide is judged by (what has ended, what is on now, the cache's age). Tests move it.
    QDateTime now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // Current and coming programmes, cached for 600 s per channel (ended ones are never shown).
    QCoro::Task<QList<EpgEntry>> fetchShortEpg(MediaItem item);
    // A movie's details; kept for the whole run once the provider had some.
    QCoro::Task<VodInfo> fetchVodInfo(MediaItem item);
    // The episodes of a series, asked anew every time.
    QCoro::Task<SeriesInfo> fetchSeriesInfo(MediaItem series) override;
    // Built by catchupAddress (CatchupAddress.h) with the channel's playlist as stored.
    QCoro::Task<std::optional<QString>> catchupAddress(MediaItem channel, CatchupProgramme programme,
                                                       qint64 now) override;
    // get_simple_data_table for Xtream channels, asked anew every time; none for other lists.
    QCoro::Task<QList<CatchupProgramme>> providerProgrammes(MediaItem channel) override;

private:
    struct CachedGuide {
        QDateTime fetched;
        QList<EpgEntry> entries;
    };

    // One player-API call for the playlist of `item`; nothing on any failure.
    QCoro::Task<std::optional<JsonDocument>> callPlayerApi(MediaItem item,
                                                           QList<std::pair<QString, QString>> parameters);

    Store& database_;
    OnDemandTimeouts timeouts_;
    std::function<QDateTime()> clock_;
    QHash<QString, CachedGuide> guides_;
    QHash<QString, VodInfo> details_;
};

} // namespace koru42
