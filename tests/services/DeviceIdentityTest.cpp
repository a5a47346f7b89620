/*
 * Checks how DeviceIdentity turns a raw machine identifier into a MAC-style address and a secret.
 * It also checks that loading from the machine matches deriving from readMachineIdentifier(), and
 * that the host name stands in when there is no identifier. Further tests map the outcome of a
 * Windows registry read to a MachineIdentifier. A last test, driven by a file named in an
 * environment variable, compares identities from registry reads done on Windows with identities
 * derived from the stored values.
 */
#include "TestSupport.h"

#include "DeviceIdentity.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace koru42;
using koru42::test::await;
using namespace Qt::Literals::StringLiterals;

TEST(DeviceIdentity, AddressIsALocallyAdministeredUnicastMacAndTheSecretAHexDigest) {
    const QRegularExpression macShape(QStringLiteral("^[0-9A-F]{2}(:[0-9A-F]{2}){5}$"));
    const QRegularExpression secretShape(QStringLiteral("^[0-9a-f]{64}$"));
    // The inputs range from an identifier-like string to a bare word, the empty string and
    // non-ASCII text.
    for (const QString& raw : {u"4c4c4544-0037-3010-8052-b4c04f4e3732"_s, u"host"_s, u""_s, u"Gerät ü"_s}) {
        SCOPED_TRACE(raw.toStdString());
        const QString mac = DeviceIdentity::macFromRaw(raw);
        // The address is six upper-case hex pairs. mac.at(1) is the low digit of the first pair,
        // which holds bits 0 and 1; only 2, 6, A and E have bit 0 clear and bit 1 set, as in D6,
        // whose 6 is binary 0110.
        EXPECT_TRUE(macShape.match(mac).hasMatch()) << mac.toStdString();
        // Bit 0 clear (unicast), bit 1 set (locally administered).
        EXPECT_TRUE(QStringLiteral("26AE").contains(mac.at(1))) << mac.toStdString();
        EXPECT_EQ(DeviceIdentity::macFromRaw(raw), mac);
        const QString secret = DeviceIdentity::secretFromRaw(raw);
        // 64 lower-case hex digits, which is a 32-byte digest.
        EXPECT_TRUE(secretShape.match(secret).hasMatch());
        EXPECT_EQ(DeviceIdentity::secretFromRaw(raw), secret);
        // The two derivations use different prefixes: the address does not give the secret away.
        EXPECT_FALSE(secret.startsWith(QString(mac).remove(u':').toLower().left(12)));
    }
    // Inputs that differ in one character must give different addresses.
    EXPECT_NE(DeviceIdentity::macFromRaw(u"a"_s), DeviceIdentity::macFromRaw(u"b"_s));
}

TEST(DeviceIdentity, AddressDerivationStaysTheSameAcrossBuilds) {
    // The portal recognises a device by its address; changing the derivation orphans every device.
    EXPECT_EQ(DeviceIdentity::macFromRaw(u"abc"_s), u"D6:0E:E7:D0:61:CD"_s);
}

// Two loads and a direct derive from readMachineIdentifier() must all give the same identity, and
// the platform must pass through.
TEST(DeviceIdentity, LoadedOncePerProcessFromTheMachineIdentifier) {
    const DeviceIdentity first = await(DeviceIdentity::load());
    const DeviceIdentity second = await(DeviceIdentity::load());
    EXPECT_EQ(first, second);
    const MachineIdentifier machine = readMachineIdentifier();
    EXPECT_EQ(first, DeviceIdentity::derive(machine));
    EXPECT_EQ(first.platform, machine.platform);
}

TEST(DeviceIdentity, WithoutAMachineIdentifierTheHostNameStandsIn) {
    // With no raw value, derive() takes the host name for both address and secret but keeps the
    // given platform.
    const DeviceIdentity fallback = DeviceIdentity::derive({std::nullopt, QStringLiteral("fallback")});
    EXPECT_EQ(fallback.platform, QStringLiteral("fallback"));
    EXPECT_EQ(fallback.mac, DeviceIdentity::macFromRaw(QSysInfo::machineHostName()));
    EXPECT_EQ(fallback.secret, DeviceIdentity::secretFromRaw(QSysInfo::machineHostName()));
}

TEST(DeviceIdentity, RegistryReadMapsToTheMachineIdentifier) {
    struct Case {
        const char* name;
        bool readWorked;
        std::optional<std::string> value;
        MachineIdentifier expected;
    };
    // A read that worked keeps the platform 'windows' even when the value is missing or empty, and
    // both of those give no raw value. Only a failed read switches the platform to 'fallback'. The
    // second case needs the UTF-8 bytes decoded, including a four-byte sequence.
    const std::vector<Case> cases = {
        {"value", true, "4c4c4544-0037", {u"4c4c4544-0037"_s, u"windows"_s}},
        {"beyond ASCII", true, "Ger\xC3\xA4t-\xF0\x9F\x98\x80", {u"Ger\u00E4t-\U0001F600"_s, u"windows"_s}},
        {"missing value", true, std::nullopt, {std::nullopt, u"windows"_s}},
        {"empty value", true, "", {std::nullopt, u"windows"_s}},
        {"read failed", false, std::nullopt, {std::nullopt, u"fallback"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MachineIdentifier machine = machineIdentifierFromRegistry(c.readWorked, c.value);
        EXPECT_EQ(machine.raw, c.expected.raw);
        EXPECT_EQ(machine.platform, c.expected.platform);
    }
}

// The Win32 tests under Wine store machine identifiers in the registry, read them back as the Windows
// program does and write "stored, read worked, read" lines; run by CTest after them with the file's path.
TEST(DeviceIdentity, RegistryValueReadUnderWindowsGivesTheSameIdentity) {
    const QString path = qEnvironmentVariable("KORU42_WINDOWS_MACHINE_GUID_READ");
    if (path.isEmpty())
        GTEST_SKIP() << "only with the Win32 tests under Wine";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    // split gives a single element for empty text or for one line without a newline, so such a
    // file fails here.
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GT(lines.size(), 1);
    for (const QByteArray& line : lines) {
        // Skips the empty element after the final newline.
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        // A second field of exactly '1' counts as a read that worked; anything else counts as a
        // failed read.
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        SCOPED_TRACE(fields[0].toStdString());
        const DeviceIdentity windows =
            DeviceIdentity::derive(machineIdentifierFromRegistry(fields[1] == "1", fields[2].toStdString()));
        const DeviceIdentity stored =
            DeviceIdentity::derive({QString::fromUtf8(fields[0]), QStringLiteral("windows")});
        // Reading the value back on Windows must give the same address and secret as deriving
        // straight from the stored value.
        EXPECT_EQ(windows, stored);
    }
}
