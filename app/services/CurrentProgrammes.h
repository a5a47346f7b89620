#pragma once

#include "GuideRecords.h"
#include "StoreWatch.h"

#include <QCoroTask>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace koru42 {

class GuideStore;
class ItemSource;

// The programme running now on each loaded row of an item source, for lists that show it under a
// channel's name (the live list, the channel sheet). It follows the rows the source has loaded, a page
// at a time (one store call per page), and asks again once a minute, when a shown programme ends and
// after every change of the guide. Rows read `programmeOf(id)` in bindings that also read `revision`.
class CurrentProgrammes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("GuideStore.h")
    Q_MOC_INCLUDE("ItemSource.h")
    // Where the programmes come from; none shows none.
    Q_PROPERTY(koru42::GuideStore* guide READ guide WRITE setGuide NOTIFY guideChanged)
    // The rows; its loaded pages are followed, never loaded by this.
    Q_PROPERTY(koru42::ItemSource* source READ source WRITE setSource NOTIFY sourceChanged)
    // Milliseconds between two refreshes.
    Q_PROPERTY(
        int refreshInterval READ refreshInterval WRITE setRefreshInterval NOTIFY refreshIntervalChanged)
    // Some playlist has live channels with a guide: lists make room for the programme line then.
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    // Bumped whenever programmes arrive.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
public:
    explicit CurrentProgrammes(QObject* parent = nullptr);
    ~CurrentProgrammes() override;

    GuideStore* guide() const { return guide_; }
    void setGuide(GuideStore* guide);
    ItemSource* source() const { return source_; }
    void setSource(ItemSource* source);
    int refreshInterval() const { return tick_.interval(); }
    void setRefreshInterval(int ms);
    bool available() const { return available_; }
    int revision() const { return revision_; }

    // The time programmes are judged by, in UTC seconds. Tests move it.
    qint64 now() const;
    void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }

    std::optional<GuideProgrammeInfo> programme(qint64 itemId) const;
    // {title, progress (0–1, or -1 without an end)} of the programme on now, or an empty map.
    Q_INVOKABLE QVariantMap programmeOf(qint64 itemId) const;
    // Asks again for every followed block.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void guideChanged();
    void sourceChanged();
    void refreshIntervalChanged();
    void availableChanged();
    void revisionChanged();

private:
    struct Block {
        QList<qint64> ids;
        int serial = 0;
    };

    void restart();
    void follow(int firstRow, int lastRow);
    void followAll();
    void fetch(int block);
    void forget(int block);
    void armEnding();
    static QCoro::Task<void> load(QPointer<CurrentProgrammes> self, int block, int serial, QList<qint64> ids,
                                  qint64 now);

    QPointer<GuideStore> guide_;
    QPointer<ItemSource> source_;
    QList<QMetaObject::Connection> sourceConnections_;
    StoreWatch countsWatch_;
    StoreWatch changesWatch_;
    std::function<qint64()> clock_;
    QTimer tick_;
    QTimer ending_;
    bool available_ = false;
    int revision_ = 0;
    int serial_ = 0;
    QMap<int, Block> blocks_;
    QHash<qint64, GuideProgrammeInfo> programmes_;
};

} // namespace koru42
