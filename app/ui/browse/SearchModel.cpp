/*
 * Runs catalog searches for a screen and keeps their outcome in the shared SearchMemory, whose
 * hits and kind filter it follows. run records the text, then either clears the hits for queries
 * under two characters or starts the search coroutine; only the newest run's answer is delivered.
 * refresh rebuilds the shown list on each change, filtered by kind, with locked hits counted
 * rather than listed.
 */
#include "SearchModel.h"

#include "BrowseLog.h"
#include "CatalogNames.h"
#include "CatalogStore.h"

#include <QDebug>

#include <algorithm>

namespace koru42 {

SearchModel::SearchModel(QObject* parent) : QObject(parent) {}

void SearchModel::setCatalog(CatalogStore* catalog) {
    if (catalog == catalog_)
        return;
    catalog_ = catalog;
    // The names are read into memory while the user types the first letters.
    if (catalog_)
        catalog_->prepareSearch();
    Q_EMIT catalogChanged();
}

void SearchModel::setMemory(SearchMemory* memory) {
    if (memory == memory_)
        return;
    if (memory_)
        disconnect(memory_, nullptr, this, nullptr);
    memory_ = memory;
    if (memory_) {
        connect(memory_, &SearchMemory::kindFilterChanged, this, [this] {
            refresh();
            Q_EMIT kindFilterChanged();
        });
        connect(memory_, &SearchMemory::lastHitsChanged, this, &SearchModel::refresh);
    }
    refresh();
    Q_EMIT memoryChanged();
    Q_EMIT kindFilterChanged();
}

QString SearchModel::kindFilter() const {
    return memory_ ? memory_->kindFilter() : QString();
}

void SearchModel::setKindFilter(const QString& kind) {
    if (memory_)
        memory_->setKindFilter(kind);
}

QVariantMap SearchModel::counts() const {
    // One count per MediaKind, indexed by its int value. Locked hits count in no total, matching
    // what refresh lists.
    int perKind[3] = {0, 0, 0};
    const QList<SearchHit> none;
    const QList<SearchHit>& all = memory_ ? memory_->lastHits() : none;
    int shown = 0;
    for (const SearchHit& hit : all) {
        if (!hit.locked) {
            ++perKind[int(hit.kind)];
            ++shown;
        }
    }
    QVariantMap counts{{QStringLiteral("all"), shown}};
    for (MediaKind kind : kAllMediaKinds)
        counts.insert(mediaKindName(kind), perKind[int(kind)]);
    return counts;
}

void SearchModel::setBusy(bool busy) {
    if (busy == busy_)
        return;
    busy_ = busy;
    Q_EMIT busyChanged();
}

void SearchModel::run(const QString& text) {
    if (!memory_ || !catalog_)
        return;
    // Each run takes a new number before anything else, so even a short query makes a pending
    // search stale.
    const int run = ++runs_;
    memory_->setLastQuery(text);
    const QString query = normalizeName(text.trimmed());
    // Measured after trimming and normalising: one letter with spaces around it still counts as 1
    // and clears the hits.
    if (query.size() < 2) {
        memory_->setLastHits({});
        setBusy(false);
        return;
    }
    setBusy(true);
    Q_EMIT searchStarted(query);
    search(QPointer<SearchModel>(this), run, query);
}

QCoro::Task<void> SearchModel::search(QPointer<SearchModel> self, int run, QString query) {
    // The store outlives every screen; the screen may be gone when the answer comes.
    CatalogStore* catalog = self->catalog_;
    try {
        auto searching = catalog->search(query);
        QList<SearchHit> hits = co_await searching;
        // A destroyed model or a later run drops this answer, and the newer run handles busy.
        if (self && self->runs_ == run)
            self->deliver(std::move(hits));
    } catch (const std::exception& e) {
        // Busy stays and the previous hits stay listed; nothing is shown.
        qCWarning(lcBrowse).noquote() << "search failed:" << e.what();
    }
}

void SearchModel::deliver(QList<SearchHit> hits) {
    if (!memory_)
        return;
    const QString filter = memory_->kindFilter();
    // Checked before the hits are stored: if none of the new visible hits has the filtered kind,
    // the filter falls back to all kinds so the list is not empty.
    const bool filterHit = std::any_of(hits.cbegin(), hits.cend(), [&](const SearchHit& hit) {
        return !hit.locked && mediaKindName(hit.kind) == filter;
    });
    memory_->setLastHits(std::move(hits));
    if (!filter.isEmpty() && !filterHit)
        memory_->setKindFilter(QString());
    setBusy(false);
}

void SearchModel::rerun() {
    if (memory_)
        run(memory_->lastQuery());
}

void SearchModel::refresh() {
    QList<SearchHit> shown;
    lockedCount_ = 0;
    if (memory_) {
        const QString filter = memory_->kindFilter();
        for (const SearchHit& hit : memory_->lastHits()) {
            if (!filter.isEmpty() && mediaKindName(hit.kind) != filter)
                continue;
            if (hit.locked)
                ++lockedCount_;
            else
                shown.append(hit);
        }
    }
    hits_.setHits(std::move(shown));
    Q_EMIT countsChanged();
}

} // namespace koru42
