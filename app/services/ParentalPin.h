#pragma once

#include <QCoroTask>
#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace koru42 {

class Store;

// The outcome of a PIN entry; `message` is German, shown through qsTr().
struct PinResult {
    bool ok = false;
    QString message;
};

// The parental lock's PIN and the unlock it grants. The PIN is kept only as a salted slow hash in the
// store's settings; an unlock lasts until the program ends or the chosen hours pass; five wrong
// entries in a row make the next one wait 30 s, across restarts. Whatever needs the lock open asks
// through whenOpen(), which raises the shell's PIN dialog when needed. Time comes from a clock that
// tests set.
class ParentalPin : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by AppServices")
    Q_PROPERTY(bool hasPin READ hasPin NOTIFY pinChanged)
    // An unlock is in force now.
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    // A hash is stored but is not one this program can check: nothing unlocks.
    Q_PROPERTY(bool damaged READ isDamaged NOTIFY pinChanged)
    // Seconds before the next entry is taken after too many wrong ones.
    Q_PROPERTY(int waitSeconds READ waitSeconds NOTIFY waitChanged)
    // A PIN is being checked or stored.
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    // How long an unlock lasts; 0 until the program ends.
    Q_PROPERTY(int unlockHours READ unlockHours NOTIFY unlockHoursChanged)
public:
    static constexpr int kMaxFailures = 5;
    static constexpr qint64 kWaitSeconds = 30;
    static constexpr int kDefaultUnlockHours = 4;

    explicit ParentalPin(Store& store, QObject* parent = nullptr);
    ~ParentalPin() override;

    QCoro::Task<void> load();
    void setClock(std::function<qint64()> clock);
    // Whether the store holds any lock; without a PIN, locks that exist must stay shut.
    void setLockProbe(std::function<QCoro::Task<bool>()> probe);

    bool hasPin() const { return stored_.has_value(); }
    bool isOpen() const { return open_; }
    bool isDamaged() const { return damaged_; }
    bool isBusy() const { return busy_; }
    int waitSeconds() const;
    int unlockHours() const { return unlockHours_; }

    // Runs `action` at once while open. Otherwise asks for the PIN (when none is set, for a new one)
    // and runs it after the right PIN; drops it when the user backs out.
    Q_INVOKABLE void whenOpen(const QJSValue& action);
    void whenOpen(std::function<void()> action);
    // Ends the unlock now.
    Q_INVOKABLE void lockAgain();
    // The hours an unlock lasts, in turn 1, 2, 4, 8, until the program ends.
    Q_INVOKABLE void cycleUnlockHours();

    // The dialog's answers; each ends with entryFinished.
    Q_INVOKABLE void enter(const QString& pin);
    Q_INVOKABLE void choosePin(const QString& current, const QString& next);
    Q_INVOKABLE void removePinWith(const QString& current);
    // Opens the shell's PIN dialog to "set", "change" or "remove" the PIN (the settings' rows).
    Q_INVOKABLE void ask(const QString& mode);
    // The dialog was left without a PIN: the waiting actions are dropped.
    Q_INVOKABLE void cancelRequest();

    QCoro::Task<PinResult> unlock(QString pin);
    // `current` is ignored while no PIN is set.
    QCoro::Task<PinResult> setPin(QString current, QString next);
    QCoro::Task<PinResult> removePin(QString current);

    // Looks at the clock: ends an unlock whose time ran out, counts the wait down. Runs on a timer;
    // tests call it.
    Q_INVOKABLE void check();

Q_SIGNALS:
    void pinChanged();
    void openChanged(bool open);
    void waitChanged();
    void busyChanged();
    void unlockHoursChanged();
    // The shell shows its PIN dialog: "unlock" for the PIN, "set" for a new one.
    void pinRequested(const QString& mode);
    // Something that needs the lock open cannot have it (damaged or missing PIN with locks).
    void refused(const QString& message);
    void entryFinished(bool ok, const QString& message);
    // Removing the PIN removes every lock with it.
    void pinRemoved();

private:
    static QCoro::Task<void> runEntry(QPointer<ParentalPin> self, int what, QString first, QString second);
    static QCoro::Task<void> ask(QPointer<ParentalPin> self);
    QCoro::Task<PinResult> checkPin(QString pin);
    QCoro::Task<bool> storeHash(std::optional<QString> hash);
    QCoro::Task<bool> locksExist();
    void setOpen(bool open);
    void setBusy(bool busy);
    void runPending();
    void noteFailures(int failures, qint64 waitUntil);
    void retime();
    qint64 now() const;

    Store& store_;
    std::function<qint64()> clock_;
    std::function<QCoro::Task<bool>()> lockProbe_;
    std::optional<QString> stored_;
    bool damaged_ = false;
    bool open_ = false;
    bool busy_ = false;
    qint64 openedAt_ = 0;
    int unlockHours_ = kDefaultUnlockHours;
    int failures_ = 0;
    qint64 waitUntil_ = 0;
    int shownWait_ = 0;
    QList<std::function<void()>> pending_;
    QTimer tick_;
};

} // namespace koru42
