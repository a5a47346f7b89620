/*
 * Tests how settings load from the store, how the sort order steps per media kind, and whether
 * changes survive a restart. Each test starts from a fresh StoreFixture and may write raw setting
 * strings under keys such as "view_mode", "sort_" plus a kind name, or "category_" plus a kind
 * name. It then builds an AppSettings with loaded(). Setters and cycle calls change the values in
 * memory at once; the tests call settle() before reading the stored strings back, or before
 * loading a second instance to check what it reads.
 */
#include "../store/StoreFixture.h"

#include "AppSettings.h"

#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;

namespace {

// Runs an empty job through the store and waits for it; the tests call this before reading back
// what the settings wrote.
void settle(StoreFixture& f) {
    await(f.db().run([](SqlConnection&) {}));
}

// load() is awaited here, so the returned settings already hold the stored values, or their
// defaults.
std::unique_ptr<AppSettings> loaded(StoreFixture& f) {
    auto settings = std::make_unique<AppSettings>(&f.db());
    await(settings->load());
    return settings;
}

} // namespace

TEST(AppSettings, LoadFallsBackToDefaultsForMissingOrUnknownValues) {
    struct Case {
        std::optional<QString> stored;
        ViewMode expected;
    };
    // A missing value, an unknown name ("gallery") and a name in the wrong case ("LIST") all give
    // largeTiles, so names are matched exactly.
    const Case cases[] = {{std::nullopt, ViewMode::largeTiles},
                          {QStringLiteral("gallery"), ViewMode::largeTiles},
                          {QStringLiteral("LIST"), ViewMode::largeTiles},
                          {QStringLiteral("list"), ViewMode::list},
                          {QStringLiteral("smallTiles"), ViewMode::smallTiles}};
    for (const Case& c : cases) {
        StoreFixture f;
        if (c.stored)
            await(f.db().writeSetting(QStringLiteral("view_mode"), *c.stored));
        // An unknown sort name falls back to provider, and with no category stored the live kind
        // has none.
        await(f.db().writeSetting(QStringLiteral("sort_movie"), QStringLiteral("best")));
        auto settings = loaded(f);
        EXPECT_EQ(settings->viewMode(), c.expected) << c.stored.value_or("<none>").toStdString();
        EXPECT_EQ(settings->sortMode(MediaKind::movie), SortMode::provider);
        EXPECT_EQ(settings->lastCategory(MediaKind::live), std::nullopt);
    }
}

TEST(AppSettings, CycleSortSkipsRatingForLiveAndWraps) {
    struct Case {
        MediaKind kind;
        SortMode from;
        SortMode expected;
    };
    // The order the cases trace for films is provider → az, newest → rating → provider; live
    // channels go za → newest → provider, leaving rating out.
    const Case cases[] = {
        {MediaKind::movie, SortMode::provider, SortMode::az},
        {MediaKind::movie, SortMode::newest, SortMode::rating},
        {MediaKind::movie, SortMode::rating, SortMode::provider},
        {MediaKind::series, SortMode::za, SortMode::newest},
        {MediaKind::live, SortMode::za, SortMode::newest},
        {MediaKind::live, SortMode::newest, SortMode::provider},
        // Only an edited store can give live channels the rating order; the next step starts over.
        {MediaKind::live, SortMode::rating, SortMode::provider},
    };
    for (const Case& c : cases) {
        StoreFixture f;
        await(f.db().writeSetting(QStringLiteral("sort_") + mediaKindName(c.kind), sortModeName(c.from)));
        auto settings = loaded(f);
        EXPECT_EQ(settings->sortMode(c.kind), c.from);
        // cycleSort returns the new mode and also makes it the current one, as the next line
        // checks.
        EXPECT_EQ(settings->cycleSort(c.kind), c.expected);
        EXPECT_EQ(settings->sortMode(c.kind), c.expected);
        settle(f);
        // The new mode is stored under the same key it was read from, as its name.
        EXPECT_EQ(await(f.db().readSetting(QStringLiteral("sort_") + mediaKindName(c.kind))),
                  sortModeName(c.expected));
    }
}

// Changes are made in a first instance that goes out of scope, then read by a second instance
// loaded from the same store.
TEST(AppSettings, ChangesAreWrittenAndReadBackOnTheNextStart) {
    StoreFixture f;
    {
        auto settings = loaded(f);
        int viewSignals = 0;
        QObject::connect(settings.get(), &AppSettings::viewModeChanged, [&] { ++viewSignals; });
        settings->cycleViewMode(); // largeTiles → list
        EXPECT_EQ(settings->viewMode(), ViewMode::list);
        settings->cycleViewMode(); // list → smallTiles
        EXPECT_EQ(settings->viewMode(), ViewMode::smallTiles);
        settings->setViewMode(ViewMode::smallTiles); // unchanged: nothing happens
        // Two cycles gave two signals; setting the mode it already has emits none.
        EXPECT_EQ(viewSignals, 2);
        settings->setSort(MediaKind::series, SortMode::newest);
        settings->setLastCategory(MediaKind::live, QStringLiteral("Türkiye | Haber"));
        settings->setLastCategory(MediaKind::movie, QStringLiteral("Action"));
        // Setting nullopt clears the remembered category; the next line checks that it reads back
        // as an empty string.
        settings->setLastCategory(MediaKind::movie, std::nullopt);
        settle(f);
    }
    EXPECT_EQ(await(f.db().readSetting(QStringLiteral("category_movie"))), QString());

    auto settings = loaded(f);
    EXPECT_EQ(settings->viewMode(), ViewMode::smallTiles);
    EXPECT_EQ(settings->sortMode(MediaKind::series), SortMode::newest);
    // The live sort was never set, so it stays provider after the restart.
    EXPECT_EQ(settings->sortMode(MediaKind::live), SortMode::provider);
    EXPECT_EQ(settings->lastCategory(MediaKind::live), QStringLiteral("Türkiye | Haber"));
    EXPECT_EQ(settings->lastCategory(MediaKind::movie), std::nullopt);
}
