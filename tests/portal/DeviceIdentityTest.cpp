/*
 * Checks that DeviceIdentity turns a raw machine identifier into a MAC-style address and a
 * 64-digit hex secret. Both must come out the same for the same input and differ for different
 * inputs. Loading from the machine must match deriving from readMachineIdentifier(), and the host
 * name stands in when there is no identifier.
 */
#include "TestSupport.h"

#include "DeviceIdentity.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSysInfo>
#include <gtest/gtest.h>

using namespace koru42;
using koru42::test::await;
using namespace Qt::Literals::StringLiterals;

TEST(DeviceIdentity, AddressIsALocallyAdministeredUnicastMacAndTheSecretAHexDigest) {
    const QRegularExpression macShape(QStringLiteral("^[0-9A-F]{2}(:[0-9A-F]{2}){5}$"));
    const QRegularExpression secretShape(QStringLiteral("^[0-9a-f]{64}$"));
    for (const QString& raw : {u"4c4c4544-0037-3010-8052-b4c04f4e3732"_s, u"host"_s, u""_s, u"Gerät ü"_s}) {
        SCOPED_TRACE(raw.toStdString());
        const QString mac = DeviceIdentity::macFromRaw(raw);
        // The address is six upper-case hex pairs. mac.at(1) is the low digit of the first pair,
        // and only 2, 6, A and E have bit 0 clear and bit 1 set; for example 6 is binary 0110.
        EXPECT_TRUE(macShape.match(mac).hasMatch()) << mac.toStdString();
        // Bit 0 clear (unicast), bit 1 set (locally administered).
        EXPECT_TRUE(QStringLiteral("26AE").contains(mac.at(1))) << mac.toStdString();
        EXPECT_EQ(DeviceIdentity::macFromRaw(raw), mac);
        const QString secret = DeviceIdentity::secretFromRaw(raw);
        EXPECT_TRUE(secretShape.match(secret).hasMatch());
        EXPECT_EQ(DeviceIdentity::secretFromRaw(raw), secret);
        // The two derivations use different prefixes: the address does not give the secret away.
        EXPECT_FALSE(secret.startsWith(QString(mac).remove(u':').toLower().left(12)));
    }
    // Inputs one character apart must give different addresses.
    EXPECT_NE(DeviceIdentity::macFromRaw(u"a"_s), DeviceIdentity::macFromRaw(u"b"_s));
}

TEST(DeviceIdentity, AddressDerivationStaysTheSameAcrossBuilds) {
    // The portal recognises a device by its address; changing the derivation orphans every device.
    EXPECT_EQ(DeviceIdentity::macFromRaw(u"abc"_s), u"D6:0E:E7:D0:61:CD"_s);
}

TEST(DeviceIdentity, LoadedOncePerProcessFromTheMachineIdentifier) {
    const DeviceIdentity first = await(DeviceIdentity::load());
    const DeviceIdentity second = await(DeviceIdentity::load());
    EXPECT_EQ(first, second);
    const MachineIdentifier machine = readMachineIdentifier();
    // load() must give the same identity as deriving from a fresh readMachineIdentifier(), and the
    // platform must pass through unchanged.
    EXPECT_EQ(first, DeviceIdentity::derive(machine));
    EXPECT_EQ(first.platform, machine.platform);
}

TEST(DeviceIdentity, WithoutAMachineIdentifierTheHostNameStandsIn) {
    // With no raw value, derive() uses the host name for both address and secret but keeps the
    // platform it was given.
    const DeviceIdentity fallback = DeviceIdentity::derive({std::nullopt, QStringLiteral("fallback")});
    EXPECT_EQ(fallback.platform, QStringLiteral("fallback"));
    EXPECT_EQ(fallback.mac, DeviceIdentity::macFromRaw(QSysInfo::machineHostName()));
    EXPECT_EQ(fallback.secret, DeviceIdentity::secretFromRaw(QSysInfo::machineHostName()));
}
