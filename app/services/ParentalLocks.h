#pragma once

#include "Locks.h"
#include "PlayGate.h"
#include "Records.h"

#include "StoreWatch.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace koru42 {

class Store;
class CatalogRevision;

// How the parental lock asks for the PIN: whether an unlock is in force, and an action to run after
// the right PIN (dropped, never run, when the user backs out). The PIN service gives both.
struct PinQuestion {
    std::function<bool()> isOpen;
    std::function<void(std::function<void()>)> whenOpen;
};

// The parental locks as the screens and the playback meet them: locking and unlocking categories and
// entries (each change asks for the PIN), the playback's gate (a locked entry asks for the PIN before it
// plays), the lock's state handed to the store (every list reloads when it changes), and the adult
// categories of an import offered for locking once. QML: `services.locks`.
class ParentalLocks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by AppServices")
    // Adult categories not yet offered, as maps {kind, name}; empty when there is nothing to offer.
    Q_PROPERTY(QVariantList offer READ offer NOTIFY offerChanged)
    // Changes whenever the locked entries change, for bindings over entryLocked().
    Q_PROPERTY(int lockedEntriesRevision READ lockedEntriesRevision NOTIFY lockedEntriesChanged)
public:
    ParentalLocks(Store* database, CatalogRevision* revision, QObject* parent = nullptr);

    // Without a question nothing locked opens.
    void setQuestion(PinQuestion question) { question_ = std::move(question); }
    // The playback's gate: see PlayGate.
    PlayGate playGate();
    QCoro::Task<bool> mayPlay(MediaItem item, bool mayAsk);
    // True at once while the lock is open; otherwise after the right PIN, false when the user backs out.
    QCoro::Task<bool> askToOpen();

    // The lock opened or closed: the store's queries follow, then every list reloads.
    QCoro::Task<void> setOpen(bool open);
    // The PIN was removed: every lock goes with it.
    QCoro::Task<void> removeAll();

    // Keeps the locked entries' keys equal to the store; a second call does nothing.
    void watch();
    // Whether the entry itself is locked (its category's lock aside).
    Q_INVOKABLE bool entryLocked(const QString& itemKey) const { return lockedEntries_.contains(itemKey); }
    int lockedEntriesRevision() const { return lockedEntriesRevision_; }

    // Each asks for the PIN first; `kind` is a kind's name (live, movie, series).
    Q_INVOKABLE void setCategoryLocked(const QString& kind, const QString& name, bool locked);
    Q_INVOKABLE void setEntryLocked(const QString& itemKey, bool locked);
    QCoro::Task<bool> changeCategoryLock(MediaKind kind, QString name, bool locked);
    QCoro::Task<bool> changeEntryLock(QString itemKey, bool locked);
    // Asks for the PIN, then runs the store write and tells the views.
    QCoro::Task<bool> changeLock(std::function<QCoro::Task<void>()> write);

    const QVariantList& offer() const { return offer_; }
    // Looks for adult categories never offered (after every change of the catalog, and at start).
    Q_INVOKABLE void checkOffer();
    QCoro::Task<void> refreshOffer();
    // The user's answer to the offer: the names to lock among those offered ({kind, name} maps); an
    // empty list is a no. Either way they are not offered again. Locking asks for the PIN.
    Q_INVOKABLE void answerOffer(const QVariantList& lock);
    QCoro::Task<void> answer(QList<CategoryName> offered, QList<CategoryName> lock);

Q_SIGNALS:
    void offerChanged();
    // A lock was set or lifted (after its PIN).
    void locksChanged();
    void lockedEntriesChanged();

private:
    bool openNow() const { return question_.isOpen && question_.isOpen(); }

    Store* database_;
    CatalogRevision* revision_;
    PinQuestion question_;
    QVariantList offer_;
    QSet<QString> lockedEntries_;
    int lockedEntriesRevision_ = 0;
    StoreWatch lockedWatch_;
    bool checking_ = false;
    bool checkAgain_ = false;
};

} // namespace koru42
