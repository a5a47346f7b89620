// The pure pieces of the curation lists: filtering and sorting a list for display, the sort cycle
// with its texts, and the count line that changes only when its text does.
#include "ListCount.h"
#include "ListSort.h"
#include "Localization.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;

namespace {

struct Channel {
    int id;
    QString name;
};

QStringList names(const QList<Channel>& channels) {
    QStringList out;
    for (const Channel& channel : channels)
        out << channel.name;
    return out;
}

} // namespace

TEST(FilterAndSort, KeepsEntriesHoldingEveryTermAndOrdersThem) {
    const QStringList input = {"TR: Sport HD", "TR: Sport", "DE: Kino HD", "de: arte", "Ätna TV", "b", "A"};
    const struct {
        const char* filter;
        ListSort::Order order;
        QStringList expected;
    } cases[] = {
        {"", ListSort::Provider, input},
        {"   ", ListSort::Provider, input}, // blanks only: no terms, nothing filtered
        {"TR:", ListSort::Provider, {"TR: Sport HD", "TR: Sport"}},
        {"tr:", ListSort::Provider, {"TR: Sport HD", "TR: Sport"}}, // any case
        {"hd tr:", ListSort::Provider, {"TR: Sport HD"}},           // every term, in any order
        {"  HD   ", ListSort::Provider, {"TR: Sport HD", "DE: Kino HD"}},
        {"sport sport", ListSort::Provider, {"TR: Sport HD", "TR: Sport"}}, // terms may overlap
        {"xyz", ListSort::Az, {}},
        // By lower-cased character codes: "a" < "b" < "de…" < "tr…" < "ätna" (beyond ASCII).
        {"", ListSort::Az, {"A", "b", "de: arte", "DE: Kino HD", "TR: Sport", "TR: Sport HD", "Ätna TV"}},
        {"", ListSort::Za, {"Ätna TV", "TR: Sport HD", "TR: Sport", "DE: Kino HD", "de: arte", "b", "A"}},
        {"de", ListSort::Za, {"DE: Kino HD", "de: arte"}},
    };
    for (const auto& c : cases) {
        const QStringList got = filterAndSort(
            input, [](const QString& name) { return name; }, QString::fromUtf8(c.filter), c.order);
        EXPECT_EQ(got, c.expected) << '"' << c.filter << "\" order " << int(c.order);
    }

    // Any entry type: the name comes from `nameOf`, the entries come back whole.
    const QList<Channel> channels = {{1, "ZDF HD"}, {2, "arte"}, {3, "Das Erste HD"}};
    const auto sorted = filterAndSort(
        channels, [](const Channel& c) { return c.name; }, "hd", ListSort::Az);
    ASSERT_EQ(sorted.size(), 2);
    EXPECT_EQ(sorted.at(0).id, 3);
    EXPECT_EQ(sorted.at(1).id, 1);
    EXPECT_EQ(names(filterAndSort(
                  channels, [](const Channel& c) { return c.name; }, "", ListSort::Provider)),
              QStringList({"ZDF HD", "arte", "Das Erste HD"}));
}

TEST(ListSort, CyclesThroughItsOrdersWithTheirTexts) {
    ListSort::Order order = ListSort::Provider;
    QStringList seen;
    for (int press = 0; press < 3; ++press) {
        order = ListSort::next(order);
        seen << ListSort::label(order) + QLatin1Char('|') + ListSort::shortText(order);
    }
    EXPECT_EQ(order, ListSort::Provider) << "three presses return to the provider's order";
    EXPECT_EQ(seen, QStringList({"A bis Z|A–Z", "Z bis A|Z–A", "Wie beim Anbieter|"}));
}

TEST(ListCount, ChangesItsTextAfterTheReportAndOnlyWhenItDiffers) {
    ListCount count;
    QSignalSpy changed(&count, &ListCount::textChanged);
    count.report(3, 10);
    count.report(3, 10);
    EXPECT_EQ(count.text(), QString()) << "not while the list is being built";
    ASSERT_TRUE(waitUntil([&] { return changed.count() >= 1; }));
    QTest::qWait(20);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(count.text(), QStringLiteral("3 von 10 sichtbar"));

    count.report(3, 10); // unchanged: nothing happens
    QTest::qWait(20);
    EXPECT_EQ(changed.count(), 1);

    // Two reports before the text was set: the last one counts; back to the shown text: no change.
    count.report(4, 10);
    count.report(3, 10);
    QTest::qWait(20);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(count.text(), QStringLiteral("3 von 10 sichtbar"));

    // The line follows a language switch.
    applyLanguage(AppLanguage::en);
    ASSERT_TRUE(waitUntil([&] { return count.text() == QStringLiteral("3 of 10 visible"); }));
    applyLanguage(AppLanguage::de);
    ASSERT_TRUE(waitUntil([&] { return count.text() == QStringLiteral("3 von 10 sichtbar"); }));
}
