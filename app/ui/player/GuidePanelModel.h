#pragma once

#include "GuideRecords.h"
#include "StoreWatch.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

class CatalogStore;
class GuideStore;
class OnDemandClient;
struct EpgEntry;

// Hours and minutes, two digits each: 07:05.
QString guideClock(const QDateTime& time);
// A programme's slot as the guide shows it: "20:15–21:45".
QString guideSlot(const QDateTime& start, const QDateTime& end);
// The programmes as the guide's cards read them: title, slot, now, progress, description.
QVariantList guideCards(const QList<EpgEntry>& entries, const QDateTime& now);
// The same cards for now and next of the stored guide.
QVariantList guideCards(const GuideNowNext& stored, const QDateTime& now);

// The short guide of one channel while it plays: fetched when the panel is made and again at every
// refresh (the client's cache decides whether that asks the provider). Each answer replaces the list.
// When the provider gives none (an M3U entry, an empty or failed answer), now and next come from the
// stored guide, asked again after each change of it.
class GuidePanelModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("CatalogStore.h")
    Q_MOC_INCLUDE("GuideStore.h")
    Q_MOC_INCLUDE("OnDemand.h")
    // The entry the panel is about.
    Q_PROPERTY(koru42::CatalogStore* catalog READ catalog WRITE setCatalog NOTIFY handlesChanged)
    // Asks the entry's provider.
    Q_PROPERTY(koru42::OnDemandClient* onDemand READ onDemand WRITE setOnDemand NOTIFY handlesChanged)
    // The stored guide, when the provider's gives nothing.
    Q_PROPERTY(koru42::GuideStore* guide READ guide WRITE setGuide NOTIFY handlesChanged)
    Q_PROPERTY(qint64 itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)
    // Milliseconds between two fetches.
    Q_PROPERTY(
        int refreshInterval READ refreshInterval WRITE setRefreshInterval NOTIFY refreshIntervalChanged)
    // True until the first answer arrived.
    Q_PROPERTY(bool loading READ loading NOTIFY entriesChanged)
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
public:
    explicit GuidePanelModel(QObject* parent = nullptr);

    CatalogStore* catalog() const { return catalog_; }
    void setCatalog(CatalogStore* catalog);
    OnDemandClient* onDemand() const { return onDemand_; }
    void setOnDemand(OnDemandClient* onDemand);
    GuideStore* guide() const { return guide_; }
    void setGuide(GuideStore* guide);
    qint64 itemId() const { return itemId_; }
    void setItemId(qint64 id);
    int refreshInterval() const { return timer_.interval(); }
    void setRefreshInterval(int ms);
    bool loading() const { return loading_; }
    const QVariantList& entries() const { return entries_; }

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void handlesChanged();
    void itemIdChanged();
    void refreshIntervalChanged();
    void entriesChanged();

private:
    static QCoro::Task<void> load(QPointer<GuidePanelModel> self);
    void fetch();

    CatalogStore* catalog_ = nullptr;
    OnDemandClient* onDemand_ = nullptr;
    GuideStore* guide_ = nullptr;
    StoreWatch guideChanges_;
    qint64 itemId_ = 0;
    bool fetching_ = false;
    QTimer timer_;
    QVariantList entries_;
    bool loading_ = true;
};

} // namespace koru42
