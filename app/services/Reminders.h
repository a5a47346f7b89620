#pragma once

#include "GuideRecords.h"
#include "StoreWatch.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace koru42 {

class CatalogStore;
class GuideStore;
class PlayRequests;

// The reminders of the guide: their list for the settings, and the notice a minute before a
// programme starts. The notice stays until it is answered — switching plays the channel, dismissing
// lets it be — or the programme ends; either way the reminder is done and leaves the store. Time comes
// from a clock that tests set.
class Reminders : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by AppServices")
    // The reminders in the order they start: {playlistId, itemKey, start, stop, title, channel}.
    Q_PROPERTY(QVariantList list READ list NOTIFY listChanged)
    // The reminder being announced (its fields as in `list`, and `started`), or an empty map.
    Q_PROPERTY(QVariantMap notice READ notice NOTIFY noticeChanged)
public:
    // How long before the start the notice comes, in seconds.
    static constexpr qint64 kLead = 60;

    Reminders(GuideStore& guide, CatalogStore& catalog, PlayRequests& plays, QObject* parent = nullptr);
    ~Reminders() override;

    // Starts following the stored reminders (drops those of programmes that ended meanwhile).
    void start();
    void setClock(std::function<qint64()> clock);
    qint64 now() const;

    QVariantList list() const;
    QVariantMap notice() const;

    Q_INVOKABLE void remove(qint64 playlistId, const QString& itemKey, qint64 start);
    // The notice's answers: OK plays the channel, Back lets it be.
    Q_INVOKABLE void switchToNotice();
    Q_INVOKABLE void dismissNotice();
    // Looks at the clock: raises, keeps or ends the notice. Runs on a timer; tests call it.
    Q_INVOKABLE void check();

Q_SIGNALS:
    void listChanged();
    void noticeChanged();

private:
    static QCoro::Task<void> playChannel(QPointer<Reminders> self, QString itemKey);
    static QCoro::Task<void> drop(QPointer<GuideStore> guide, GuideReminder reminder);
    void finishNotice();
    static QVariantMap toMap(const GuideReminder& reminder);

    GuideStore& guide_;
    CatalogStore& catalog_;
    PlayRequests& plays_;
    StoreWatch watch_;
    std::function<qint64()> clock_;
    QTimer tick_;
    QList<GuideReminder> reminders_;
    std::optional<GuideReminder> notice_;
};

} // namespace koru42
