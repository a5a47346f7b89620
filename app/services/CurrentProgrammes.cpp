/*
 * Keeps, for the rows an item source has already loaded, the guide programme running now on each,
 * grouped in blocks of kBlock rows keyed by block number. Row changes from the source feed
 * follow(), which records a block's item ids and fetches it; a new guide, a new source or a model
 * reset clears everything through restart(). Each fetch stamps its block with a fresh serial, and
 * load() drops any answer whose serial no longer matches, so a refetch or a forgotten block
 * discards earlier replies. The minute timer, guide changes and the single-shot timer set by
 * armEnding() all end in refresh(), which refetches every kept block.
 */
#include "CurrentProgrammes.h"

#include "GuideStore.h"
#include "ItemSource.h"
#include "ServicesLog.h"

#include <QDateTime>

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace koru42 {

namespace {

// Rows are followed in the blocks the paged sources load, and no more of them than those keep.
constexpr int kBlock = PagedItems::kPageSize;
constexpr int kMaxBlocks = PagedItems::kMaxCachedPages;

} // namespace

CurrentProgrammes::CurrentProgrammes(QObject* parent) : QObject(parent) {
    // One minute until setRefreshInterval changes it; armEnding compares against whatever interval
    // is set.
    tick_.setInterval(60000);
    connect(&tick_, &QTimer::timeout, this, &CurrentProgrammes::refresh);
    // Single-shot: armEnding sets it again after each answer, only for an end that comes before
    // the next tick.
    ending_.setSingleShot(true);
    connect(&ending_, &QTimer::timeout, this, &CurrentProgrammes::refresh);
}

CurrentProgrammes::~CurrentProgrammes() = default;

qint64 CurrentProgrammes::now() const {
    return clock_ ? clock_() : QDateTime::currentSecsSinceEpoch();
}

void CurrentProgrammes::setGuide(GuideStore* guide) {
    if (guide_ == guide)
        return;
    guide_ = guide;
    countsWatch_.cancel();
    changesWatch_.cancel();
    if (guide_) {
        countsWatch_ = guide_->watchChannelCounts(this, [this](const QHash<qint64, int>& counts) {
            // Only a flip of available_ emits; turning true follows the rows already loaded, since
            // follow() ignored them while it was false.
            const bool any = std::any_of(counts.cbegin(), counts.cend(), [](int n) { return n > 0; });
            if (any == available_)
                return;
            available_ = any;
            Q_EMIT availableChanged();
            if (available_)
                followAll();
        });
        // A guide change refetches the kept blocks instead of restarting, so the followed rows
        // stay followed.
        changesWatch_ = guide_->watchChanges(this, [this] { refresh(); });
    }
    Q_EMIT guideChanged();
    restart();
}

void CurrentProgrammes::setSource(ItemSource* source) {
    if (source_ == source)
        return;
    // The old source's connections are cut so its rows no longer reach follow().
    for (const auto& connection : std::as_const(sourceConnections_))
        disconnect(connection);
    sourceConnections_.clear();
    source_ = source;
    if (source_) {
        // Pages arrive as changed rows; a reset (the count, a new list) starts over.
        sourceConnections_ = {
            connect(source_, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& first, const QModelIndex& last) {
                        // The changed range may cross block borders; follow() walks every block it
                        // touches.
                        follow(first.row(), last.row());
                    }),
            connect(source_, &QAbstractItemModel::modelReset, this, &CurrentProgrammes::restart),
        };
    }
    Q_EMIT sourceChanged();
    restart();
}

void CurrentProgrammes::setRefreshInterval(int ms) {
    if (ms == tick_.interval())
        return;
    tick_.setInterval(ms);
    Q_EMIT refreshIntervalChanged();
}

void CurrentProgrammes::restart() {
    blocks_.clear();
    ending_.stop();
    // The revision moves only when something was shown, so restarting from empty makes no binding
    // re-read.
    if (!programmes_.isEmpty()) {
        programmes_.clear();
        ++revision_;
        Q_EMIT revisionChanged();
    }
    // The minute tick runs only while there is both a guide and a source to ask.
    if (guide_ && source_)
        tick_.start();
    else
        tick_.stop();
    followAll();
}

void CurrentProgrammes::followAll() {
    if (!source_)
        return;
    const int rows = source_->rowCount();
    // Steps by whole blocks: with 2.5 blocks of rows, rows 0, kBlock and 2·kBlock are checked, the
    // last block being partial.
    for (int first = 0; first < rows; first += kBlock) {
        // A block is loaded as a whole: its first row tells.
        if (source_->loadedAt(first))
            follow(first, first);
    }
}

void CurrentProgrammes::follow(int firstRow, int lastRow) {
    // Without any guide there is nothing to ask for; the counts say when one arrives.
    if (!guide_ || !source_ || !available_ || firstRow < 0)
        return;
    const int rows = source_->rowCount();
    // Integer division maps rows to blocks: rows kBlock-1 and kBlock fall in blocks 0 and 1.
    for (int block = firstRow / kBlock; block <= lastRow / kBlock; ++block) {
        Block entry;
        // Rows past rowCount are skipped, so the last block may be short; rows not loaded add no
        // id.
        for (int row = block * kBlock; row < std::min(rows, (block + 1) * kBlock); ++row) {
            if (const auto item = source_->loadedAt(row))
                entry.ids.append(item->id);
        }
        // A block with no loaded row is not fetched, and an entry already kept for it stays as it
        // was.
        if (entry.ids.isEmpty())
            continue;
        // The block's rows may now hold other items, so the old ids' programmes leave first.
        forget(block);
        blocks_.insert(block, entry);
        // Only the blocks near the newest one are kept, as the source keeps its pages.
        while (blocks_.size() > kMaxBlocks) {
            // The block farthest by number from the one just added goes; the added one has
            // distance 0 and is never chosen. On a tie max_element keeps the first, the lower key:
            // around block 5, block 3 goes before block 7.
            const auto farthest =
                std::max_element(blocks_.keyBegin(), blocks_.keyEnd(),
                                 [block](int a, int b) { return std::abs(a - block) < std::abs(b - block); });
            forget(*farthest);
        }
        fetch(block);
    }
}

void CurrentProgrammes::forget(int block) {
    const auto it = blocks_.constFind(block);
    if (it == blocks_.cend())
        return;
    // The block's programmes leave with it, so programmeOf stops answering for its ids.
    for (const qint64 id : it->ids)
        programmes_.remove(id);
    blocks_.erase(it);
}

void CurrentProgrammes::refresh() {
    if (!guide_ || !available_)
        return;
    for (auto it = blocks_.cbegin(); it != blocks_.cend(); ++it)
        fetch(it.key());
}

void CurrentProgrammes::fetch(int block) {
    auto it = blocks_.find(block);
    if (it == blocks_.end() || !guide_)
        return;
    // A later question about the block makes the answers to earlier ones stale.
    it->serial = ++serial_;
    // The coroutine is started, not awaited; it takes copies of the ids and the time, and a
    // QPointer because this may be gone when the answer comes.
    load(QPointer<CurrentProgrammes>(this), block, it->serial, it->ids, now());
}

QCoro::Task<void> CurrentProgrammes::load(QPointer<CurrentProgrammes> self, int block, int serial,
                                          QList<qint64> ids, qint64 now) {
    QHash<qint64, GuideProgrammeInfo> found;
    try {
        auto asking = self->guide_->current(ids, now);
        found = co_await asking;
    } catch (const std::exception& e) {
        // The programme lines are extra information: the rows stay as they are.
        qCWarning(lcServices, "Programmes now: %s", e.what());
        co_return;
    }
    // The object may have been destroyed during the await; the QPointer is null then.
    if (!self)
        co_return;
    const auto it = self->blocks_.constFind(block);
    // An answer for a block since forgotten or asked again is dropped: only the latest serial
    // lands.
    if (it == self->blocks_.cend() || it->serial != serial)
        co_return;
    // Ids with no programme in the answer are cleared first, so a programme that ended does not
    // linger.
    for (const qint64 id : ids)
        self->programmes_.remove(id);
    self->programmes_.insert(found);
    ++self->revision_;
    Q_EMIT self->revisionChanged();
    // Every landed answer recomputes the nearest end among all kept programmes.
    self->armEnding();
}

void CurrentProgrammes::armEnding() {
    const qint64 at = now();
    std::optional<qint64> soonest;
    for (const GuideProgrammeInfo& p : std::as_const(programmes_)) {
        // Only ends strictly after now count; programmes already over are ignored.
        if (p.stop && *p.stop > at && (!soonest || *p.stop < *soonest))
            soonest = *p.stop;
    }
    // The minute's refresh comes first anyway.
    if (!soonest || (*soonest - at) * 1000 >= tick_.interval()) {
        ending_.stop();
        return;
    }
    // The 200 ms margin makes the refresh's now() fall past the end time.
    ending_.start(int((*soonest - at) * 1000) + 200);
}

std::optional<GuideProgrammeInfo> CurrentProgrammes::programme(qint64 itemId) const {
    const auto it = programmes_.constFind(itemId);
    if (it == programmes_.cend())
        return std::nullopt;
    return *it;
}

QVariantMap CurrentProgrammes::programmeOf(qint64 itemId) const {
    const auto it = programmes_.constFind(itemId);
    if (it == programmes_.cend())
        return {};
    double progress = -1;
    // Progress needs an end after the start: start 1000, stop 4600, now 2800 gives 1800/3600 =
    // 0.5; before the start it clamps to 0, after the stop to 1.
    if (it->stop && *it->stop > it->start)
        progress = std::clamp(double(now() - it->start) / double(*it->stop - it->start), 0.0, 1.0);
    return {{QStringLiteral("title"), it->title}, {QStringLiteral("progress"), progress}};
}

} // namespace koru42
