/*
 * Keeps the parental PIN state in memory, mirrored into four store settings that load() reads back
 * once, and decides when the lock is open. Requests go from whenOpen() through ask() to a
 * pinRequested signal. The dialog answers through enter(), choosePin() or removePinWith(), which
 * runEntry() serialises through the busy flag before unlock(), setPin() or removePin() do the
 * work. Each of these goes through checkPin(), which hashes on a worker thread and counts
 * failures. One timer, started by load(), ends timed unlocks and counts the wait down, ticking
 * each second only while a wait runs.
 */
#include "ParentalPin.h"

#include "PinHash.h"
#include "ServicesLog.h"
#include "Store.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>

namespace koru42 {

namespace {

const QString kPinKey = QStringLiteral("parental_pin");
const QString kHoursKey = QStringLiteral("parental_unlock_hours");
const QString kFailuresKey = QStringLiteral("parental_failures");
const QString kWaitKey = QStringLiteral("parental_wait_until");

// The order is the cycle cycleUnlockHours() walks, 0 meaning until the program ends; load()
// accepts only these values.
constexpr int kHourChoices[] = {1, 2, 4, 8, 0};
constexpr int kIdleTickMs = 15000;
constexpr int kWaitTickMs = 1000;

// Selects the branch in runEntry(), where it travels as a plain int through the static coroutine.
enum Entry { EnterPin, ChoosePin, RemovePin };

const char* const kDamaged = "Die gespeicherte PIN ist beschädigt. Entsperren ist nicht möglich.";
const char* const kMissing = "Es gibt Sperren, aber keine gespeicherte PIN. Entsperren ist nicht möglich.";
const char* const kWrong = "Falsche PIN";
const char* const kTooMany = "Zu viele falsche Versuche. Bitte 30 Sekunden warten.";
const char* const kWaiting = "Bitte warten, bis die nächste Eingabe möglich ist.";
const char* const kFourDigits = "Die PIN hat vier Ziffern.";
const char* const kNotSaved = "Die PIN konnte nicht gespeichert werden.";

PinResult failed(const char* message) {
    return {false, QString::fromUtf8(message)};
}

} // namespace

// The timer is started only by load(), so nothing expires before the settings are read.
ParentalPin::ParentalPin(Store& store, QObject* parent) : QObject(parent), store_(store) {
    tick_.setInterval(kIdleTickMs);
    connect(&tick_, &QTimer::timeout, this, &ParentalPin::check);
}

ParentalPin::~ParentalPin() = default;

void ParentalPin::setClock(std::function<qint64()> clock) {
    clock_ = std::move(clock);
}

void ParentalPin::setLockProbe(std::function<QCoro::Task<bool>()> probe) {
    lockProbe_ = std::move(probe);
}

qint64 ParentalPin::now() const {
    // Without a clock set, wall-clock seconds since the epoch; setClock() replaces it so time can
    // be moved.
    return clock_ ? clock_() : QDateTime::currentSecsSinceEpoch();
}

QCoro::Task<void> ParentalPin::load() {
    auto readPin = store_.readSetting(kPinKey);
    const auto pin = co_await readPin;
    // A missing or empty value means no PIN; removing the PIN writes an empty value, so both read
    // back the same way.
    stored_ = pin && !pin->isEmpty() ? pin : std::nullopt;
    // An empty entry never matches, so this only reads the stored form: no key is derived.
    damaged_ = stored_ && !pin_hash::matches(*stored_, QString()).has_value();
    auto readHours = store_.readSetting(kHoursKey);
    const auto hours = co_await readHours;
    bool numeric = false;
    // A missing setting gives the default of 4; a value that is not a number or not in
    // kHourChoices, such as "3", also falls back to 4.
    const int chosen = hours ? hours->toInt(&numeric) : kDefaultUnlockHours;
    unlockHours_ = numeric && std::find(std::begin(kHourChoices), std::end(kHourChoices), chosen) !=
                                  std::end(kHourChoices)
                       ? chosen
                       : kDefaultUnlockHours;
    auto readFailures = store_.readSetting(kFailuresKey);
    const auto failures = co_await readFailures;
    // Kept in 0..kMaxFailures, so an edited setting cannot push the count past the limit or below
    // zero.
    failures_ = failures ? qBound(0, failures->toInt(), kMaxFailures) : 0;
    auto readWait = store_.readSetting(kWaitKey);
    const auto wait = co_await readWait;
    // A wait that reaches further than one wait from now comes from a clock set back: cut it.
    waitUntil_ = wait ? qMin(wait->toLongLong(), now() + kWaitSeconds) : 0;
    if (damaged_)
        qCWarning(lcServices) << "the stored parental PIN is not readable; nothing can be unlocked";
    // Emitted unconditionally so bindings pick up the loaded values even when they equal the
    // defaults.
    Q_EMIT pinChanged();
    Q_EMIT unlockHoursChanged();
    // retime() before start(), so the first interval already fits a wait carried over from the
    // last run.
    retime();
    tick_.start();
}

int ParentalPin::waitSeconds() const {
    // Clamped at zero, so a past wait end or an unset one (0) reads as no wait.
    return static_cast<int>(qMax<qint64>(0, waitUntil_ - now()));
}

void ParentalPin::retime() {
    const int wait = waitSeconds();
    tick_.setInterval(wait > 0 ? kWaitTickMs : kIdleTickMs);
    // waitChanged fires only when the whole-second count changes, so while a wait runs it fires
    // about once a second.
    if (wait != shownWait_) {
        shownWait_ = wait;
        Q_EMIT waitChanged();
    }
}

void ParentalPin::check() {
    // Example: opened at 1000 with 2 hours, the lock shuts at the first tick at or after 8200;
    // ticks come every 15 s, so it can shut up to that much late. With 0 hours it never shuts
    // here.
    if (open_ && unlockHours_ > 0 && now() >= openedAt_ + qint64(unlockHours_) * 3600)
        setOpen(false);
    retime();
}

void ParentalPin::setOpen(bool open) {
    // Opening while already open only moves openedAt_, which restarts the unlock period without a
    // signal.
    if (open)
        openedAt_ = now();
    if (open == open_)
        return;
    open_ = open;
    Q_EMIT openChanged(open_);
}

void ParentalPin::setBusy(bool busy) {
    if (busy == busy_)
        return;
    busy_ = busy;
    Q_EMIT busyChanged();
}

void ParentalPin::lockAgain() {
    // Queued actions are dropped first so none runs after the lock shuts.
    pending_.clear();
    setOpen(false);
}

void ParentalPin::cycleUnlockHours() {
    const auto* it = std::find(std::begin(kHourChoices), std::end(kHourChoices), unlockHours_);
    // Example: 4 gives 8, 8 gives 0, 0 gives 1; a value not in the list starts over at 1.
    unlockHours_ =
        (it == std::end(kHourChoices) || it + 1 == std::end(kHourChoices)) ? kHourChoices[0] : *(it + 1);
    store_.writeSetting(kHoursKey, QString::number(unlockHours_));
    Q_EMIT unlockHoursChanged();
    // Checked at once, so switching to a shorter period that has already run out shuts the lock
    // now instead of at the next tick.
    check();
}

void ParentalPin::whenOpen(const QJSValue& action) {
    if (!action.isCallable())
        return;
    whenOpen([action]() mutable { action.call(); });
}

void ParentalPin::whenOpen(std::function<void()> action) {
    if (open_) {
        action();
        return;
    }
    pending_.append(std::move(action));
    // Only the first queued action raises the dialog; later ones wait on that same request and all
    // run after one right PIN.
    if (pending_.size() == 1)
        ask(this);
}

QCoro::Task<void> ParentalPin::ask(QPointer<ParentalPin> self) {
    // A refusal drops every queued action, since no PIN can open the lock in this state.
    if (self->damaged_) {
        self->pending_.clear();
        Q_EMIT self->refused(QString::fromUtf8(kDamaged));
        co_return;
    }
    if (self->stored_) {
        Q_EMIT self->pinRequested(QStringLiteral("unlock"));
        co_return;
    }
    // Without a PIN the lock probe decides: existing locks cannot be opened, otherwise the user is
    // asked to choose a PIN.
    auto probing = self->locksExist();
    const bool locked = co_await probing;
    // The object may be gone after the probe; self is a QPointer for this check.
    if (!self)
        co_return;
    if (locked) {
        self->pending_.clear();
        Q_EMIT self->refused(QString::fromUtf8(kMissing));
        co_return;
    }
    Q_EMIT self->pinRequested(QStringLiteral("set"));
}

QCoro::Task<bool> ParentalPin::locksExist() {
    // No probe set counts as no locks.
    if (!lockProbe_)
        co_return false;
    auto probing = lockProbe_();
    const bool any = co_await probing;
    co_return any;
}

void ParentalPin::ask(const QString& mode) {
    if (damaged_) {
        Q_EMIT refused(QString::fromUtf8(kDamaged));
        return;
    }
    // With a PIN only "change" and "remove" pass, without one only "set"; any other mode is
    // ignored without a signal.
    const bool valid = stored_ ? (mode == QLatin1String("change") || mode == QLatin1String("remove"))
                               : mode == QLatin1String("set");
    if (valid)
        Q_EMIT pinRequested(mode);
}

void ParentalPin::cancelRequest() {
    pending_.clear();
}

void ParentalPin::runPending() {
    // The list is swapped out before running, so an action that calls whenOpen() again queues into
    // a fresh list, not the one being iterated.
    const auto actions = std::exchange(pending_, {});
    for (const auto& action : actions)
        action();
}

void ParentalPin::enter(const QString& pin) {
    runEntry(this, EnterPin, pin, QString());
}

void ParentalPin::choosePin(const QString& current, const QString& next) {
    runEntry(this, ChoosePin, current, next);
}

void ParentalPin::removePinWith(const QString& current) {
    runEntry(this, RemovePin, current, QString());
}

QCoro::Task<void> ParentalPin::runEntry(QPointer<ParentalPin> self, int what, QString first, QString second) {
    // An answer arriving while another is being handled is dropped without entryFinished.
    if (self->busy_)
        co_return;
    self->setBusy(true);
    PinResult result;
    if (what == EnterPin) {
        auto unlocking = self->unlock(first);
        result = co_await unlocking;
    } else if (what == ChoosePin) {
        auto setting = self->setPin(first, second);
        result = co_await setting;
    } else {
        auto removing = self->removePin(first);
        result = co_await removing;
    }
    // The object may have been destroyed while hashing; nothing is touched then.
    if (!self)
        co_return;
    self->setBusy(false);
    Q_EMIT self->entryFinished(result.ok, result.message);
    // A successful removal leaves the queue alone; removePin() has already cleared it.
    if (result.ok && what != RemovePin)
        self->runPending();
}

void ParentalPin::noteFailures(int failures, qint64 waitUntil) {
    failures_ = failures;
    waitUntil_ = waitUntil;
    // Written so that leaving the program does not start the count over.
    store_.writeSetting(kFailuresKey, QString::number(failures_));
    store_.writeSetting(kWaitKey, QString::number(waitUntil_));
    retime();
}

QCoro::Task<PinResult> ParentalPin::checkPin(QString pin) {
    // The wait is checked first, so during a wait no hash is computed and no failure is counted.
    if (waitSeconds() > 0)
        co_return failed(kWaiting);
    if (damaged_)
        co_return failed(kDamaged);
    if (!stored_)
        co_return failed(kMissing);
    QFuture<std::optional<bool>> checking =
        QtConcurrent::run([stored = *stored_, pin] { return pin_hash::matches(stored, pin); });
    const std::optional<bool> match = co_await checking;
    // An unreadable stored form turns up here; marking it damaged makes later requests refuse
    // without hashing.
    if (!match) {
        damaged_ = true;
        Q_EMIT pinChanged();
        co_return failed(kDamaged);
    }
    if (!*match) {
        const int failures = failures_ + 1;
        // Example: with four failures counted, the fifth wrong PIN resets the count to 0 and sets
        // the wait to now + 30; entries are refused until then.
        if (failures >= kMaxFailures) {
            noteFailures(0, now() + kWaitSeconds);
            co_return failed(kTooMany);
        }
        noteFailures(failures, 0);
        co_return failed(kWrong);
    }
    // Counters are rewritten only when not already cleared, saving two store writes on each right
    // PIN.
    if (failures_ != 0 || waitUntil_ != 0)
        noteFailures(0, 0);
    co_return PinResult{true, {}};
}

QCoro::Task<bool> ParentalPin::storeHash(std::optional<QString> hash) {
    try {
        auto writing = store_.writeSetting(kPinKey, hash.value_or(QString()));
        co_await writing;
    } catch (const std::exception& error) {
        qCWarning(lcServices) << "the parental PIN was not stored:" << error.what();
        co_return false;
    }
    // Memory changes only after the write succeeded, so a failed write leaves the old PIN in
    // force.
    stored_ = hash;
    damaged_ = false;
    Q_EMIT pinChanged();
    co_return true;
}

QCoro::Task<PinResult> ParentalPin::unlock(QString pin) {
    auto checking = checkPin(pin);
    PinResult result = co_await checking;
    if (result.ok)
        setOpen(true);
    co_return result;
}

QCoro::Task<PinResult> ParentalPin::setPin(QString current, QString next) {
    if (!pin_hash::isWellFormedPin(next))
        co_return failed(kFourDigits);
    // A damaged hash still goes through checkPin(), which refuses it; only a state with no hash at
    // all skips the current PIN, and then only when no locks exist.
    if (stored_ || damaged_) {
        auto checking = checkPin(current);
        PinResult checked = co_await checking;
        if (!checked.ok)
            co_return checked;
    } else {
        auto probing = locksExist();
        const bool locked = co_await probing;
        if (locked)
            co_return failed(kMissing);
    }
    // A new hash with a fresh salt, on a worker thread like the check.
    QFuture<QString> hashing = QtConcurrent::run([next] { return pin_hash::encode(next); });
    const QString hash = co_await hashing;
    auto storing = storeHash(hash);
    const bool stored = co_await storing;
    if (!stored)
        co_return failed(kNotSaved);
    // Whoever just chose the PIN knows it.
    setOpen(true);
    co_return PinResult{true, {}};
}

QCoro::Task<PinResult> ParentalPin::removePin(QString current) {
    auto checking = checkPin(current);
    PinResult checked = co_await checking;
    if (!checked.ok)
        co_return checked;
    auto storing = storeHash(std::nullopt);
    const bool stored = co_await storing;
    if (!stored)
        co_return failed(kNotSaved);
    // Queued actions are dropped and the lock shut before pinRemoved tells listeners the PIN is
    // gone.
    pending_.clear();
    setOpen(false);
    Q_EMIT pinRemoved();
    co_return PinResult{true, {}};
}

} // namespace koru42
