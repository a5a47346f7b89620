#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <utility>
#include <vector>

class QQmlEngine;
class QJSEngine;

namespace koru42 {

// The order of a curation list and its texts. QML: ListSort.Az, ListSort.label(sort) …
class ListSort : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum Order { Provider, Az, Za };
    Q_ENUM(Order)

    static ListSort* create(QQmlEngine*, QJSEngine*) { return new ListSort; }

    // German; QML passes it through qsTr().
    Q_INVOKABLE static QString label(koru42::ListSort::Order order);
    // What the sort button shows instead of its icon; empty for the provider's order. Not translated.
    Q_INVOKABLE static QString shortText(koru42::ListSort::Order order);
    // provider → az → za → provider.
    Q_INVOKABLE static koru42::ListSort::Order next(koru42::ListSort::Order order);

private:
    explicit ListSort(QObject* parent = nullptr) : QObject(parent) {}
};

// The filter text folded to lower case and split at blanks, without empty parts.
QStringList filterTerms(const QString& filter);

// True when the lower-cased `name` holds every term (terms as filterTerms gives them).
bool matchesTerms(const QString& name, const QStringList& terms);

// The entries whose names contain every filter term (in any case), in input order, then ordered by
// `order`: as given, by lower-cased name, or by lower-cased name descending. `nameOf(entry)` gives an
// entry's display name. Each name is folded once, so this stays quick on tens of thousands of entries.
template <typename T, typename NameOf>
QList<T> filterAndSort(const QList<T>& items, NameOf nameOf, const QString& filter, ListSort::Order order) {
    const QStringList terms = filterTerms(filter);
    if (terms.isEmpty() && order == ListSort::Provider)
        return items;
    std::vector<std::pair<QString, const T*>> kept;
    kept.reserve(size_t(items.size()));
    for (const T& item : items) {
        QString folded = QString(nameOf(item)).toLower();
        if (matchesTerms(folded, terms))
            kept.emplace_back(std::move(folded), &item);
    }
    if (order != ListSort::Provider) {
        // QString's operator< compares UTF-16 code units, the character codes meant here.
        std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (order == ListSort::Za)
            std::reverse(kept.begin(), kept.end());
    }
    QList<T> result;
    result.reserve(qsizetype(kept.size()));
    for (const auto& entry : kept)
        result.append(*entry.second);
    return result;
}

} // namespace koru42
