/*
 * Loads one film's catalog entry and then its provider details, once per panel, through a
 * coroutine. The coroutine holds only a `QPointer` to the model and checks it after each wait.
 * Each arrival emits `changed`, and the getters derive their text from `item_` and `details_`,
 * preferring the details over the entry.
 */
#include "FilmPanelModel.h"

#include "CatalogStore.h"
#include "OnDemand.h"
#include "PlayerViewLog.h"

namespace koru42 {

namespace {

// Trimming makes a blank value count as unknown too: "  " gives an empty string.
QString known(const std::optional<QString>& value) {
    return value ? value->trimmed() : QString();
}

} // namespace

QString filmFacts(const VodInfo& details, const MediaItem& item) {
    // Example: a details year of " " and an entry year of "2001" give "2001".
    const QString year = !known(details.year).isEmpty() ? known(details.year) : known(item.year);
    const QString genre = !known(details.genre).isEmpty() ? known(details.genre) : known(item.genre);
    QString rating = known(details.rating);
    if (rating.isEmpty() && item.rating)
        rating = QString::number(*item.rating, 'f', 1);
    QStringList facts;
    for (const QString& fact : {year, genre, known(details.duration)}) {
        if (!fact.isEmpty())
            facts.append(fact);
    }
    // Example: year 2001, genre Drama, duration "1h 50m" and rating "7.5" give "2001 · Drama · 1h
    // 50m · ★ 7.5". A rating of "0" or "0.0" adds nothing.
    if (!rating.isEmpty() && rating != u"0" && rating != u"0.0")
        facts.append(QStringLiteral("★ ") + rating);
    return facts.join(QStringLiteral(" · "));
}

FilmPanelModel::FilmPanelModel(QObject* parent) : QObject(parent) {}

FilmPanelModel::~FilmPanelModel() = default;

void FilmPanelModel::setCatalog(CatalogStore* catalog) {
    if (catalog == catalog_)
        return;
    catalog_ = catalog;
    Q_EMIT handlesChanged();
}

void FilmPanelModel::setOnDemand(OnDemandClient* onDemand) {
    if (onDemand == onDemand_)
        return;
    onDemand_ = onDemand;
    Q_EMIT handlesChanged();
}

void FilmPanelModel::setItemId(qint64 id) {
    if (id == itemId_)
        return;
    itemId_ = id;
    Q_EMIT itemIdChanged();
}

// Once per panel: another film gets another panel.
void FilmPanelModel::componentComplete() {
    // Without a catalog, a client or an id nothing loads, and `loading` stays true because
    // `details_` is never set.
    if (catalog_ && onDemand_ && itemId_ != 0)
        load(QPointer<FilmPanelModel>(this));
}

QCoro::Task<void> FilmPanelModel::load(QPointer<FilmPanelModel> self) {
    // Read before the first suspension, while the model is still certainly alive.
    OnDemandClient* client = self->onDemand_;
    VodInfo details;
    try {
        auto finding = self->catalog_->itemById(self->itemId_);
        const std::optional<MediaItem> item = co_await finding;
        // The model may have been deleted while the catalog answered.
        if (!self)
            co_return;
        if (item) {
            // The entry is published before the details, so the name shows early.
            self->item_ = std::make_unique<MediaItem>(*item);
            Q_EMIT self->changed();
            auto fetching = client->fetchVodInfo(*item);
            details = co_await fetching;
        }
    } catch (const std::exception& e) {
        // Details are extra information: without them the panel says the provider gives none.
        qCWarning(lcPlayerView, "Film details: %s", e.what());
    }
    // The panel went away meanwhile: nobody shows these details.
    if (!self)
        co_return;
    // Set even when the entry was missing or the fetch failed (an empty `VodInfo` then), so
    // `loading` always ends if the model survives.
    self->details_ = std::make_unique<VodInfo>(std::move(details));
    Q_EMIT self->changed();
}

QString FilmPanelModel::name() const {
    return item_ ? item_->name : QString();
}

QString FilmPanelModel::facts() const {
    // Before the details come, a default `VodInfo` lets the entry's own values fill the facts.
    return item_ ? filmFacts(details_ ? *details_ : VodInfo(), *item_) : QString();
}

QStringList FilmPanelModel::cast() const {
    return details_ ? details_->cast : QStringList();
}

QString FilmPanelModel::director() const {
    return details_ ? known(details_->director) : QString();
}

QString FilmPanelModel::description() const {
    // The provider's plot wins over the entry's description.
    if (details_ && !known(details_->plot).isEmpty())
        return known(details_->plot);
    return item_ ? known(item_->description) : QString();
}

bool FilmPanelModel::nothingKnown() const {
    // False while loading, so "nothing known" shows only after the details came.
    return details_ && details_->isEmpty() && description().isEmpty();
}

} // namespace koru42
