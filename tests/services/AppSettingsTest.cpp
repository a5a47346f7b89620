/*
 * Tests AppSettings against a store fixture. It checks what load() makes of stored, missing and
 * unknown values, and how cycleSort steps through the sort orders for each media kind. It also
 * checks that changes made through the setters are written under view_mode, sort_<kind> and
 * category_<kind>, and come back on the next load.
 */
#include "StoreFixture.h"

#include "AppSettings.h"

#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;

namespace {

// Called before reading the store back, so that writes started by the setters have been carried
// out.
void settle(StoreFixture& f) {
    await(f.db().run([](SqlConnection&) {}));
}

// load() is awaited before the object is handed out, so every test sees the stored values rather
// than the defaults.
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
    // Names must match exactly. 'LIST' differs from 'list' only in case and still falls back, just
    // like the unknown 'gallery'.
    const Case cases[] = {{std::nullopt, ViewMode::LargeTiles},
                          {QStringLiteral("gallery"), ViewMode::LargeTiles},
                          {QStringLiteral("LIST"), ViewMode::LargeTiles},
                          {QStringLiteral("list"), ViewMode::List},
                          {QStringLiteral("smallTiles"), ViewMode::SmallTiles}};
    for (const Case& c : cases) {
        // Each case gets a new fixture, so one case's stored view_mode cannot leak into the next.
        StoreFixture f;
        if (c.stored)
            await(f.db().writeSetting(QStringLiteral("view_mode"), *c.stored));
        // An unknown sort name is stored in every case, and it must fall back to Provider just as
        // an unknown view mode does.
        await(f.db().writeSetting(QStringLiteral("sort_movie"), QStringLiteral("best")));
        auto settings = loaded(f);
        EXPECT_EQ(settings->viewMode(), c.expected) << c.stored.value_or("<none>").toStdString();
        EXPECT_EQ(settings->sortMode(MediaKind::movie), SortMode::Provider);
        EXPECT_EQ(settings->lastCategory(MediaKind::live), std::nullopt);
    }
}

TEST(AppSettings, CycleSortSkipsRatingForLiveAndWraps) {
    struct Case {
        MediaKind kind;
        SortMode from;
        SortMode expected;
    };
    // The cases show the steps Provider to Az, Za to Newest, Newest to Rating and Rating to
    // Provider. For live channels, Newest goes straight to Provider and leaves out Rating.
    const Case cases[] = {
        {MediaKind::movie, SortMode::Provider, SortMode::Az},
        {MediaKind::movie, SortMode::Newest, SortMode::Rating},
        {MediaKind::movie, SortMode::Rating, SortMode::Provider},
        {MediaKind::series, SortMode::Za, SortMode::Newest},
        {MediaKind::live, SortMode::Za, SortMode::Newest},
        {MediaKind::live, SortMode::Newest, SortMode::Provider},
        // Only an edited store can give live channels the rating order; the next step starts over.
        {MediaKind::live, SortMode::Rating, SortMode::Provider},
    };
    for (const Case& c : cases) {
        StoreFixture f;
        // The starting mode is written straight into the store under sort_<kind> before load; the
        // same key is checked after the cycle.
        await(f.db().writeSetting(QStringLiteral("sort_") + mediaKindName(c.kind), sortModeName(c.from)));
        auto settings = loaded(f);
        EXPECT_EQ(settings->sortMode(c.kind), c.from);
        // cycleSort returns the new mode, makes it the current one, and writes it to the store.
        EXPECT_EQ(settings->cycleSort(c.kind), c.expected);
        EXPECT_EQ(settings->sortMode(c.kind), c.expected);
        settle(f);
        EXPECT_EQ(await(f.db().readSetting(QStringLiteral("sort_") + mediaKindName(c.kind))),
                  sortModeName(c.expected));
    }
}

TEST(AppSettings, ChangesAreWrittenAndReadBackOnTheNextStart) {
    StoreFixture f;
    {
        auto settings = loaded(f);
        int viewSignals = 0;
        QObject::connect(settings.get(), &AppSettings::viewModeChanged, [&] { ++viewSignals; });
        settings->cycleViewMode(); // largeTiles → list
        EXPECT_EQ(settings->viewMode(), ViewMode::List);
        settings->cycleViewMode(); // list → smallTiles
        EXPECT_EQ(settings->viewMode(), ViewMode::SmallTiles);
        // Setting the mode it already has emits no viewModeChanged, so the two signals come from
        // the two cycles.
        settings->setViewMode(ViewMode::SmallTiles); // unchanged: nothing happens
        EXPECT_EQ(viewSignals, 2);
        settings->setSort(MediaKind::series, SortMode::Newest);
        settings->setLastCategory(MediaKind::live, QStringLiteral("Türkiye | Haber"));
        settings->setLastCategory(MediaKind::movie, QStringLiteral("Action"));
        // Clearing with nullopt overwrites the earlier 'Action'.
        settings->setLastCategory(MediaKind::movie, std::nullopt);
        settle(f);
    }
    // A cleared category reads back empty, and the next load turns that into nullopt.
    EXPECT_EQ(await(f.db().readSetting(QStringLiteral("category_movie"))), QString());

    auto settings = loaded(f);
    EXPECT_EQ(settings->viewMode(), ViewMode::SmallTiles);
    EXPECT_EQ(settings->sortMode(MediaKind::series), SortMode::Newest);
    // live was never set, so it keeps the default Provider.
    EXPECT_EQ(settings->sortMode(MediaKind::live), SortMode::Provider);
    // A value with '|' and non-ASCII letters survives the round trip unchanged.
    EXPECT_EQ(settings->lastCategory(MediaKind::live), QStringLiteral("Türkiye | Haber"));
    EXPECT_EQ(settings->lastCategory(MediaKind::movie), std::nullopt);
}
