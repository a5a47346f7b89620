/*
 * Turns a four-digit PIN into a stored string of scheme, round count, salt and PBKDF2-SHA256 key,
 * and checks a PIN against such a string. encode() draws a random salt and derives the key;
 * matches() parses the four fields, reports anything outside the accepted bounds as unreadable,
 * and derives again with the stored salt and rounds to compare.
 */
#include "PinHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace koru42::pin_hash {

namespace {

constexpr auto kScheme = "pbkdf2-sha256";
// About 0.2 s here: slow enough that trying all 10 000 PINs from a copied store takes half an hour.
constexpr int kRounds = 100000;
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
// A stored round count outside this range is not ours; a huge one would also hang the check.
constexpr int kMinRounds = 1000;
constexpr int kMaxRounds = 10000000;

QByteArray derive(const QString& pin, const QByteArray& salt, int rounds) {
    // The PIN is taken as UTF-8 bytes; the key is always 32 bytes long.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt, rounds,
                                              kKeyBytes);
}

bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    // Every byte is compared and the differences OR-ed together, so the time taken does not depend
    // on where the first difference lies.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

bool isWellFormedPin(const QString& pin) {
    if (pin.size() != 4)
        return false;
    for (QChar c : pin)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString encode(const QString& pin, const QByteArray& salt, int rounds) {
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme))
        .arg(rounds)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(derive(pin, salt, rounds).toBase64()));
}

QString encode(const QString& pin) {
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // The 16 bytes are filled as four 32-bit words.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    return encode(pin, salt, kRounds);
}

std::optional<bool> matches(const QString& stored, const QString& pin) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme))
        return std::nullopt;
    bool numeric = false;
    const int rounds = parts[1].toInt(&numeric);
    if (!numeric || rounds < kMinRounds || rounds > kMaxRounds)
        return std::nullopt;
    const auto salt =
        QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key =
        QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // At least 8 salt bytes are accepted, fewer than the 16 encode() writes; the key must be
    // exactly 32.
    if (!salt || !key || salt.decoded.size() < 8 || key.decoded.size() != kKeyBytes)
        return std::nullopt;
    // A malformed PIN is a plain mismatch, not damage, and costs no derivation.
    if (!isWellFormedPin(pin))
        return false;
    return sameBytes(derive(pin, salt.decoded, rounds), key.decoded);
}

} // namespace koru42::pin_hash
