/*
 * Keeps the search state; setters signal only on a change, except setLastHits, which always
 * signals because lists are not compared.
 */
#include "SearchMemory.h"

#include "MediaKind.h"

namespace koru42 {

void SearchMemory::setLastQuery(const QString& text) {
    if (text == lastQuery_)
        return;
    lastQuery_ = text;
    Q_EMIT lastQueryChanged();
}

void SearchMemory::setLastHits(QList<SearchHit> hits) {
    lastHits_ = std::move(hits);
    Q_EMIT lastHitsChanged();
}

void SearchMemory::setKindFilter(const QString& kind) {
    // Anything but a kind name means all kinds.
    const QString filter = mediaKindFromName(kind) ? kind : QString();
    // An unknown name such as "x" becomes empty, so if all kinds are already shown nothing is
    // signalled.
    if (filter == kindFilter_)
        return;
    kindFilter_ = filter;
    Q_EMIT kindFilterChanged();
}

} // namespace koru42
