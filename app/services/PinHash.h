#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace koru42 {

// The parental PIN as it is stored: a salted PBKDF2-HMAC-SHA256 key with its salt and round count,
// never the PIN. Both functions take about 0.2 s on purpose; call them off the UI thread.
namespace pin_hash {

// Four digits, nothing else.
bool isWellFormedPin(const QString& pin);

// "pbkdf2-sha256$<rounds>$<salt>$<key>" (salt and key in Base64), with a fresh random salt.
QString encode(const QString& pin);
// The same with a given salt and round count (tests).
QString encode(const QString& pin, const QByteArray& salt, int rounds);

// Whether `pin` matches `stored`; nothing when `stored` is not a hash this program wrote (damaged).
std::optional<bool> matches(const QString& stored, const QString& pin);

} // namespace pin_hash

} // namespace koru42
