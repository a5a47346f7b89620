#pragma once

#include <QString>
#include <QStringList>

namespace koru42 {

// The marks of adult content in category names, in one table: whole words of the name after the
// catalog's name rule (normalizeName), so "XXX Movies", "Erwachsene", "Kino +18" match and
// "Adultswim" or "Sussex" do not.
const QStringList& adultNameMarks();
bool marksAdultContent(const QString& categoryName);

} // namespace koru42
