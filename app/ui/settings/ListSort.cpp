/*
 * Gives the German label and the short text of each sort order, the cycle the sort button steps
 * through, and the term matching that filterAndSort uses.
 */
#include "ListSort.h"

namespace koru42 {

QString ListSort::label(Order order) {
    switch (order) {
    case Az:
        return QStringLiteral("A bis Z");
    case Za:
        return QStringLiteral("Z bis A");
    case Provider:
        break;
    }
    return QStringLiteral("Wie beim Anbieter");
}

QString ListSort::shortText(Order order) {
    switch (order) {
    case Az:
        return QStringLiteral("A–Z");
    case Za:
        return QStringLiteral("Z–A");
    case Provider:
        break;
    }
    return {};
}

ListSort::Order ListSort::next(Order order) {
    switch (order) {
    case Provider:
        return Az;
    case Az:
        return Za;
    case Za:
        break;
    }
    return Provider;
}

QStringList filterTerms(const QString& filter) {
    // For example, "  Foo Bar" gives ["foo", "bar"]. An empty filter gives no terms, and
    // matchesTerms accepts every name for no terms.
    return filter.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool matchesTerms(const QString& name, const QStringList& terms) {
    return std::all_of(terms.begin(), terms.end(), [&](const QString& term) { return name.contains(term); });
}

} // namespace koru42
