#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace koru42 {

// Catalog-wide name rules: the stored search form of names and the decorative entries left out of
// lists. Imports use them when saving; searches use them on the typed text.

// The search and sort form of a name: full lower-casing, then German and Turkish letters folded to
// their plain Latin forms (ä → a, ß → ss, ş → s …). Nothing is trimmed or removed.
QString normalizeName(const QString& name);
// The same for UTF-8 text, without a detour through UTF-16 for plain ASCII names.
QByteArray normalizeNameUtf8(const QByteArray& name);

// A decorative separator entry such as "★★★ SPORTS ★★★": at least three of * # = - _ ~ | • ► ◄ ▬ ★ ✦
// at both ends of the name.
bool isSeparatorName(const QString& name);
bool isSeparatorName(QByteArrayView utf8Name);

} // namespace koru42
