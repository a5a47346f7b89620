/*
 * Ties the parental locks to the store and to the PIN question. Every lock change and the playback
 * gate pass through askToOpen(), which answers at once while the lock is open and otherwise hands
 * an action to whenOpen and waits on the future of an Answer. After the PIN, store writes emit
 * locksChanged and bump the catalog revision on success, and each bump calls checkOffer(), which
 * reads the adult categories still to offer. The coroutines hold a QPointer to this, since the
 * object may be destroyed while a store call is awaited.
 */
#include "ParentalLocks.h"

#include "CatalogRevision.h"
#include "ItemKey.h"
#include "LogRedaction.h"
#include "ServicesLog.h"
#include "Store.h"

#include <QCoroFuture>
#include <QDebug>
#include <QFutureInterface>
#include <QPointer>

#include <memory>

namespace koru42 {

namespace {

// Settles a question once: true when the action ran, false when the last copy of the action was
// dropped without running (the user backed out of the PIN).
class Answer {
public:
    // Started at once, so the future awaited in askToOpen stays pending until settle finishes it.
    Answer() { promise_.reportStarted(); }
    // Destroying an Answer that never settled reports false: this is how an action dropped unrun
    // becomes a no.
    ~Answer() { settle(false); }
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;

    void settle(bool value) {
        // Only the first settle counts; the destructor's settle(false) after a true does nothing.
        if (settled_)
            return;
        settled_ = true;
        promise_.reportResult(value);
        promise_.reportFinished();
    }
    QFuture<bool> future() { return promise_.future(); }

private:
    QFutureInterface<bool> promise_;
    bool settled_ = false;
};

QList<CategoryName> categoryNamesFrom(const QVariantList& list) {
    QList<CategoryName> names;
    for (const QVariant& value : list) {
        const QVariantMap map = value.toMap();
        // Entries whose kind is not a known kind name are dropped; the name is taken as given.
        const std::optional<MediaKind> kind = mediaKindFromName(map.value(QStringLiteral("kind")).toString());
        if (kind)
            names.append({*kind, map.value(QStringLiteral("name")).toString()});
    }
    return names;
}

} // namespace

ParentalLocks::ParentalLocks(Store* database, CatalogRevision* revision, QObject* parent)
    : QObject(parent), database_(database), revision_(revision) {
    // Every import that changed the catalog bumps the revision: its new adult categories are offered.
    connect(revision_, &CatalogRevision::changed, this, &ParentalLocks::checkOffer);
}

void ParentalLocks::watch() {
    if (lockedWatch_.isActive())
        return;
    lockedWatch_ = database_->curation().watchLockedEntries(this, [this](QSet<QString> keys) {
        // An equal set is ignored, so lockedEntriesRevision moves only on a real change.
        if (keys == lockedEntries_)
            return;
        lockedEntries_ = std::move(keys);
        ++lockedEntriesRevision_;
        Q_EMIT lockedEntriesChanged();
    });
}

PlayGate ParentalLocks::playGate() {
    QPointer<ParentalLocks> self(this);
    // The gate holds only a QPointer: a gate outliving this object refuses without touching it.
    return [self](MediaItem item, bool mayAsk) -> QCoro::Task<bool> {
        if (!self)
            return []() -> QCoro::Task<bool> { co_return false; }();
        return self->mayPlay(std::move(item), mayAsk);
    };
}

QCoro::Task<bool> ParentalLocks::mayPlay(MediaItem item, bool mayAsk) {
    // An open lock skips the store lookup altogether.
    if (openNow())
        co_return true;
    const QString key = favoriteKey(item);
    auto checking = database_->curation().isLocked(key);
    const bool locked = co_await checking;
    if (!locked)
        co_return true;
    // When the caller may not ask, a locked entry is refused without a PIN question.
    if (!mayAsk)
        co_return false;
    auto asking = askToOpen();
    const bool opened = co_await asking;
    co_return opened;
}

QCoro::Task<bool> ParentalLocks::askToOpen() {
    if (openNow())
        co_return true;
    // Without whenOpen nothing can open, so the answer is no.
    if (!question_.whenOpen)
        co_return false;
    auto answer = std::make_shared<Answer>();
    QFuture<bool> future = answer->future();
    // The action holds the only reference: when the question drops it, the answer is no.
    question_.whenOpen([answer = std::move(answer)] { answer->settle(true); });
    // Resumes when settle runs: true from the action, false from Answer's destructor once whenOpen
    // drops the last copy.
    const bool opened = co_await future;
    co_return opened;
}

QCoro::Task<void> ParentalLocks::setOpen(bool open) {
    QPointer<ParentalLocks> self(this);
    try {
        auto setting = database_->curation().setLocksOpen(open);
        co_await setting;
    } catch (const std::exception& e) {
        qCWarning(lcServices).noquote()
            << "lock state not stored:" << redactAddresses(QString::fromUtf8(e.what()));
    }
    // The revision is bumped even when storing failed, so the lists reload either way; removeAll
    // instead stops on failure.
    if (self)
        self->revision_->bump();
}

QCoro::Task<void> ParentalLocks::removeAll() {
    QPointer<ParentalLocks> self(this);
    try {
        auto clearing = database_->curation().clearLocks();
        co_await clearing;
    } catch (const std::exception& e) {
        qCWarning(lcServices).noquote()
            << "locks not removed:" << redactAddresses(QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self)
        co_return;
    Q_EMIT self->locksChanged();
    self->revision_->bump();
}

void ParentalLocks::setCategoryLocked(const QString& kind, const QString& name, bool locked) {
    if (const std::optional<MediaKind> parsed = mediaKindFromName(kind))
        changeCategoryLock(*parsed, name, locked);
}

void ParentalLocks::setEntryLocked(const QString& itemKey, bool locked) {
    changeEntryLock(itemKey, locked);
}

QCoro::Task<bool> ParentalLocks::changeCategoryLock(MediaKind kind, QString name, bool locked) {
    auto changing = changeLock([this, kind, name, locked] {
        // Wrapped in a lambda so the write runs only after the PIN, inside changeLock.
        return database_->curation().setCategoriesLocked(kind, {name}, locked);
    });
    co_return co_await changing;
}

QCoro::Task<bool> ParentalLocks::changeEntryLock(QString itemKey, bool locked) {
    auto changing = changeLock(
        [this, itemKey, locked] { return database_->curation().setEntriesLocked({itemKey}, locked); });
    co_return co_await changing;
}

QCoro::Task<bool> ParentalLocks::changeLock(std::function<QCoro::Task<void>()> write) {
    QPointer<ParentalLocks> self(this);
    auto asking = askToOpen();
    const bool opened = co_await asking;
    // A refused PIN or a destroyed object ends with false and no write.
    if (!opened || !self)
        co_return false;
    try {
        auto changing = write();
        co_await changing;
    } catch (const std::exception& e) {
        qCWarning(lcServices).noquote()
            << "lock not changed:" << redactAddresses(QString::fromUtf8(e.what()));
        co_return false;
    }
    // Checked again, since the write was awaited too.
    if (self) {
        Q_EMIT self->locksChanged();
        self->revision_->bump();
    }
    co_return true;
}

void ParentalLocks::checkOffer() {
    // One look at a time; changes meanwhile are looked at once more afterwards.
    if (checking_) {
        checkAgain_ = true;
        return;
    }
    refreshOffer();
}

QCoro::Task<void> ParentalLocks::refreshOffer() {
    QPointer<ParentalLocks> self(this);
    // checking_ stays true across the loop, so checkOffer calls meanwhile only set checkAgain_:
    // two bumps during one read give one more read, not two.
    checking_ = true;
    do {
        checkAgain_ = false;
        QList<CategoryName> found;
        try {
            auto reading = database_->curation().adultCategoriesToOffer();
            found = co_await reading;
        } catch (const std::exception& e) {
            qCWarning(lcServices).noquote()
                << "adult categories not read:" << redactAddresses(QString::fromUtf8(e.what()));
        }
        if (!self)
            co_return;
        QVariantList offer;
        for (const CategoryName& category : std::as_const(found))
            offer.append(QVariantMap{{QStringLiteral("kind"), mediaKindName(category.kind)},
                                     {QStringLiteral("name"), category.name}});
        // Only a different list emits, so reads with the same result stay quiet.
        if (offer != self->offer_) {
            self->offer_ = offer;
            Q_EMIT self->offerChanged();
        }
    } while (self->checkAgain_);
    self->checking_ = false;
}

void ParentalLocks::answerOffer(const QVariantList& lock) {
    // The offer shown now is passed whole as answered, names not chosen to lock included.
    answer(categoryNamesFrom(offer_), categoryNamesFrom(lock));
}

QCoro::Task<void> ParentalLocks::answer(QList<CategoryName> offered, QList<CategoryName> lock) {
    QPointer<ParentalLocks> self(this);
    if (!lock.isEmpty()) {
        // Locking needs the PIN (set first when there is none); backing out leaves the offer for later.
        auto asking = askToOpen();
        const bool opened = co_await asking;
        if (!opened || !self)
            co_return;
    }
    try {
        // The store gets every offered name with the chosen ones; an empty lock list reached here
        // without a PIN.
        auto answering = database_->curation().answerOffer(offered, lock);
        co_await answering;
    } catch (const std::exception& e) {
        qCWarning(lcServices).noquote()
            << "offer not answered:" << redactAddresses(QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self)
        co_return;
    if (!lock.isEmpty())
        Q_EMIT self->locksChanged();
    // The bump reloads the lists and looks for what is left to offer.
    self->revision_->bump();
}

} // namespace koru42
