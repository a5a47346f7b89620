/*
 * Checks the PIN hash helpers and the ParentalPin service over a real store, on a clock the test
 * moves. The hash tests cover the salted stored form and how damaged forms differ from wrong PINs.
 * The service tests cover storing only the hash, the wait after repeated wrong entries, unlocks
 * that expire, actions queued behind the PIN dialog, removing the PIN, and refusing when the hash
 * cannot be checked while locks exist. Each test builds a Lock, whose constructor loads the stored
 * state, and a second Lock on the same fixture stands for a restart.
 */
#include "StoreFixture.h"

#include "ParentalPin.h"
#include "PinHash.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;

namespace {

// A service over the fixture's store, on a clock the test moves.
struct Lock {
    // The clock is read through the pointer, so advancing the test's local variable moves the
    // service's time; the probe tells the service whether locks are stored, which decides how a
    // missing or damaged hash is handled.
    explicit Lock(StoreFixture& f, qint64* clock, bool locksStored = false) : pin(f.db()) {
        pin.setClock([clock] { return *clock; });
        pin.setLockProbe([locksStored]() -> QCoro::Task<bool> { co_return locksStored; });
        await(pin.load());
    }
    ParentalPin pin;
};

// An absent setting row yields an empty string, which the removal test expects after the PIN is
// gone.
QString storedHash(StoreFixture& f) {
    return await(f.db().readSetting(QStringLiteral("parental_pin"))).value_or(QString());
}

} // namespace

TEST(PinHash, KeepsASaltedKeyThatOnlyTheRightPinMatches) {
    const QString first = pin_hash::encode(QStringLiteral("4711"));
    const QString second = pin_hash::encode(QStringLiteral("4711"));
    EXPECT_FALSE(first.contains(QStringLiteral("4711")));
    // Each encode draws its own salt, so the same PIN gives two different strings that both still
    // match it.
    EXPECT_NE(first, second) << "each hash has its own salt";
    EXPECT_EQ(pin_hash::matches(first, QStringLiteral("4711")), std::optional<bool>(true));
    EXPECT_EQ(pin_hash::matches(second, QStringLiteral("4711")), std::optional<bool>(true));
    EXPECT_EQ(pin_hash::matches(first, QStringLiteral("4712")), std::optional<bool>(false));
    // An empty PIN against a good hash is a plain mismatch (false), not a damaged form (nullopt).
    EXPECT_EQ(pin_hash::matches(first, QStringLiteral("")), std::optional<bool>(false));
}

TEST(PinHash, TellsDamagedStoredFormsFromWrongPins) {
    // A fixed salt and 1000 iterations give the form algorithm$iterations$salt$key, so parts[2] is
    // the salt and parts[3] the key, reused below to build damaged variants.
    const QString good = pin_hash::encode(QStringLiteral("1234"), QByteArray("0123456789abcdef"), 1000);
    const QStringList parts = good.split(QLatin1Char('$'));
    // Each entry breaks one thing: no format at all, too few fields, an unknown algorithm, an
    // iteration count of 999999999 or 12, a key that is not base64, a truncated key.
    const QString damaged[] = {
        QStringLiteral("1234"),
        QStringLiteral("pbkdf2-sha256$1000$abc"),
        QString(good).replace(QStringLiteral("pbkdf2-sha256"), QStringLiteral("md5")),
        QStringLiteral("pbkdf2-sha256$999999999$%1$%2").arg(parts[2], parts[3]),
        QStringLiteral("pbkdf2-sha256$12$%1$%2").arg(parts[2], parts[3]),
        QStringLiteral("pbkdf2-sha256$1000$%1$%2").arg(parts[2], QStringLiteral("!!not base64!!")),
        QStringLiteral("pbkdf2-sha256$1000$%1$%2").arg(parts[2], parts[3].left(20)),
    };
    for (const QString& stored : damaged)
        EXPECT_EQ(pin_hash::matches(stored, QStringLiteral("1234")), std::nullopt) << stored.toStdString();
    EXPECT_EQ(pin_hash::matches(good, QStringLiteral("1234")), std::optional<bool>(true));

    // Only exactly four ASCII digits count as well formed; a leading space and Arabic-Indic digits
    // fail, while "0000" passes.
    const std::pair<const char*, bool> pins[] = {{"0000", true},   {"1234", true},  {"123", false},
                                                 {"12345", false}, {"12a4", false}, {" 123", false},
                                                 {"١٢٣٤", false}};
    for (const auto& [pin, wellFormed] : pins)
        EXPECT_EQ(pin_hash::isWellFormedPin(QString::fromUtf8(pin)), wellFormed) << pin;
}

TEST(ParentalPin, StoresOnlyTheHashAndUnlocksWithThePinAfterARestart) {
    StoreFixture f;
    qint64 clock = 1'000'000;
    {
        Lock lock(f, &clock);
        EXPECT_FALSE(lock.pin.hasPin());
        // The malformed PIN is rejected before anything is stored.
        EXPECT_FALSE(await(lock.pin.setPin({}, QStringLiteral("12a4"))).ok);
        const PinResult set = await(lock.pin.setPin({}, QStringLiteral("2580")));
        ASSERT_TRUE(set.ok) << set.message.toStdString();
        // Setting the PIN opens the lock at once.
        EXPECT_TRUE(lock.pin.isOpen()) << "whoever chose the PIN knows it";
    }
    const QString stored = storedHash(f);
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$")));
    EXPECT_FALSE(stored.contains(QStringLiteral("2580")));
    // Every setting value is scanned so the plain PIN cannot hide under another key.
    const QStringList everySetting = f.column("SELECT setting_value FROM settings");
    for (const QString& value : everySetting)
        EXPECT_NE(value, QStringLiteral("2580"));

    Lock again(f, &clock);
    EXPECT_TRUE(again.pin.hasPin());
    // The open state is not stored, so the restarted service starts closed.
    EXPECT_FALSE(again.pin.isOpen()) << "an unlock ends with the program";
    EXPECT_EQ(await(again.pin.unlock(QStringLiteral("2581"))).message, QStringLiteral("Falsche PIN"));
    EXPECT_FALSE(again.pin.isOpen());
    EXPECT_TRUE(await(again.pin.unlock(QStringLiteral("2580"))).ok);
    EXPECT_TRUE(again.pin.isOpen());
}

TEST(ParentalPin, FiveWrongEntriesInARowWaitThirtySecondsEvenAcrossARestart) {
    StoreFixture f;
    qint64 clock = 1'000'000;
    {
        Lock lock(f, &clock);
        ASSERT_TRUE(await(lock.pin.setPin({}, QStringLiteral("1111"))).ok);
        lock.pin.lockAgain();
        // A right entry in between starts the count over.
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(await(lock.pin.unlock(QStringLiteral("0000"))).ok);
        // The right entry resets the count, so the following four wrong entries stay below the
        // limit.
        ASSERT_TRUE(await(lock.pin.unlock(QStringLiteral("1111"))).ok);
        lock.pin.lockAgain();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(await(lock.pin.unlock(QStringLiteral("0000"))).message, QStringLiteral("Falsche PIN"));
        EXPECT_EQ(lock.pin.waitSeconds(), 0);
        // The fifth wrong entry in a row gets a different message and starts a 30-second wait.
        EXPECT_NE(await(lock.pin.unlock(QStringLiteral("0000"))).message, QStringLiteral("Falsche PIN"));
        EXPECT_EQ(lock.pin.waitSeconds(), 30);
        clock += 10;
        // While waiting, even the right PIN is refused and the lock stays closed.
        EXPECT_FALSE(await(lock.pin.unlock(QStringLiteral("1111"))).ok) << "even the right PIN waits";
        EXPECT_FALSE(lock.pin.isOpen());
    }
    Lock restarted(f, &clock);
    // The end of the wait is stored: 10 of the 30 seconds had passed before the restart, so 20
    // remain.
    EXPECT_EQ(restarted.pin.waitSeconds(), 20);
    EXPECT_FALSE(await(restarted.pin.unlock(QStringLiteral("1111"))).ok);
    // Moving 21 seconds on passes the 20 that remained, so the refused attempt during the wait did
    // not restart it.
    clock += 21;
    EXPECT_EQ(restarted.pin.waitSeconds(), 0);
    EXPECT_TRUE(await(restarted.pin.unlock(QStringLiteral("1111"))).ok);
}

TEST(ParentalPin, AnUnlockEndsWhenItsHoursHavePassed) {
    StoreFixture f;
    qint64 clock = 1'000'000;
    Lock lock(f, &clock);
    ASSERT_TRUE(await(lock.pin.setPin({}, QStringLiteral("1234"))).ok);
    QSignalSpy changes(&lock.pin, &ParentalPin::openChanged);
    // The default unlock lasts 4 hours; one second short of 14400 it stays open, and at exactly
    // 14400 the check closes it.
    EXPECT_EQ(lock.pin.unlockHours(), 4);
    clock += 4 * 3600 - 1;
    lock.pin.check();
    EXPECT_TRUE(lock.pin.isOpen());
    clock += 1;
    lock.pin.check();
    EXPECT_FALSE(lock.pin.isOpen());
    // The spy started after setPin, so the only openChanged seen is the close, carrying false.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_FALSE(changes.at(0).at(0).toBool());

    // 4 → 8 → until the program ends.
    lock.pin.cycleUnlockHours();
    lock.pin.cycleUnlockHours();
    // Cycling twice goes 4 → 8 → 0, where 0 means the unlock lasts until the program ends, so 100
    // hours later it is still open.
    EXPECT_EQ(lock.pin.unlockHours(), 0);
    ASSERT_TRUE(await(lock.pin.unlock(QStringLiteral("1234"))).ok);
    clock += 100 * 3600;
    lock.pin.check();
    EXPECT_TRUE(lock.pin.isOpen());
    Lock restarted(f, &clock);
    // The chosen duration is stored and survives the restart.
    EXPECT_EQ(restarted.pin.unlockHours(), 0);
}

TEST(ParentalPin, WaitingActionsRunAfterTheRightPinAndAreDroppedOnBack) {
    StoreFixture f;
    qint64 clock = 1'000'000;
    Lock lock(f, &clock);
    QSignalSpy asked(&lock.pin, &ParentalPin::pinRequested);
    QSignalSpy finished(&lock.pin, &ParentalPin::entryFinished);
    int runs = 0;

    // No PIN yet: the dialog asks for a new one, and the action runs once it is chosen.
    lock.pin.whenOpen([&runs] { ++runs; });
    // With no PIN set, whenOpen asks for a new one ("set") instead of an unlock.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).at(0).toString(), QStringLiteral("set"));
    lock.pin.choosePin({}, QStringLiteral("9876"));
    // choosePin finishes asynchronously, so the test waits for entryFinished before counting runs.
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(runs, 1);

    lock.pin.lockAgain();
    lock.pin.whenOpen([&runs] { ++runs; });
    lock.pin.whenOpen([&runs] { ++runs; });
    // Two actions queued while a request is pending share the one dialog.
    ASSERT_EQ(asked.size(), 2) << "one dialog for both";
    EXPECT_EQ(asked.at(1).at(0).toString(), QStringLiteral("unlock"));
    lock.pin.enter(QStringLiteral("0000"));
    ASSERT_TRUE(finished.wait(5000));
    // A wrong entry finishes with false and leaves the queued actions waiting.
    EXPECT_FALSE(finished.last().at(0).toBool());
    EXPECT_EQ(runs, 1);
    // Back drops the queued actions, so the later right entry opens the lock but runs none of
    // them.
    lock.pin.cancelRequest();
    lock.pin.enter(QStringLiteral("9876"));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(finished.last().at(0).toBool());
    EXPECT_EQ(runs, 1) << "Back dropped them";

    lock.pin.whenOpen([&runs] { ++runs; });
    EXPECT_EQ(runs, 2) << "open: at once";
}

TEST(ParentalPin, RemovingThePinTakesTheCurrentOneAndClearsTheLocks) {
    StoreFixture f;
    qint64 clock = 1'000'000;
    Lock lock(f, &clock);
    ASSERT_TRUE(await(lock.pin.setPin({}, QStringLiteral("1357"))).ok);
    QSignalSpy removed(&lock.pin, &ParentalPin::pinRemoved);
    // Changing or removing the PIN needs the current one; after the change, the old PIN no longer
    // removes it.
    EXPECT_FALSE(await(lock.pin.setPin(QStringLiteral("0000"), QStringLiteral("2468"))).ok);
    EXPECT_FALSE(await(lock.pin.removePin(QStringLiteral("0000"))).ok);
    EXPECT_TRUE(removed.isEmpty());
    ASSERT_TRUE(await(lock.pin.setPin(QStringLiteral("1357"), QStringLiteral("2468"))).ok);
    EXPECT_FALSE(await(lock.pin.removePin(QStringLiteral("1357"))).ok);
    ASSERT_TRUE(await(lock.pin.removePin(QStringLiteral("2468"))).ok);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_FALSE(lock.pin.hasPin());
    EXPECT_FALSE(lock.pin.isOpen());
    // Removal deletes the stored hash and leaves the lock closed.
    EXPECT_EQ(storedHash(f), QString());
}

TEST(ParentalPin, ADamagedOrMissingHashWithLocksRefusesToUnlockAndSaysSo) {
    qint64 clock = 1'000'000;
    {
        StoreFixture f;
        await(f.db().writeSetting(QStringLiteral("parental_pin"), QStringLiteral("pbkdf2-sha256$1000$xx")));
        // The hash has too few fields and the probe reports stored locks, so the service marks
        // itself damaged.
        Lock lock(f, &clock, true);
        EXPECT_TRUE(lock.pin.isDamaged());
        QSignalSpy refused(&lock.pin, &ParentalPin::refused);
        QSignalSpy asked(&lock.pin, &ParentalPin::pinRequested);
        bool ran = false;
        // whenOpen refuses at once, with a message, instead of asking for a PIN.
        lock.pin.whenOpen([&ran] { ran = true; });
        EXPECT_FALSE(ran);
        EXPECT_TRUE(asked.isEmpty());
        ASSERT_EQ(refused.size(), 1);
        EXPECT_TRUE(refused.at(0).at(0).toString().contains(QStringLiteral("beschädigt")));
        const PinResult unlock = await(lock.pin.unlock(QStringLiteral("1234")));
        EXPECT_FALSE(unlock.ok);
        EXPECT_TRUE(unlock.message.contains(QStringLiteral("beschädigt")));
        EXPECT_FALSE(await(lock.pin.setPin(QStringLiteral("1234"), QStringLiteral("1111"))).ok)
            << "a new PIN cannot replace one that cannot be checked";
        EXPECT_FALSE(lock.pin.isOpen());
    }
    {
        // The hash row gone while locks remain: no new PIN can be chosen to open them.
        StoreFixture f;
        Lock lock(f, &clock, true);
        QSignalSpy refused(&lock.pin, &ParentalPin::refused);
        lock.pin.whenOpen([] {});
        // Here the refusal may arrive later, so the test waits for it when it has not come yet.
        if (refused.isEmpty())
            refused.wait(5000);
        ASSERT_EQ(refused.size(), 1);
        EXPECT_TRUE(refused.at(0).at(0).toString().contains(QStringLiteral("keine gespeicherte PIN")));
        // With locks stored and no hash, choosing a new PIN is refused, so the locks cannot be
        // opened that way.
        EXPECT_FALSE(await(lock.pin.setPin({}, QStringLiteral("1111"))).ok);
        EXPECT_FALSE(lock.pin.hasPin());
    }
}
