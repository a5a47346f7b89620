#pragma once

namespace koru42 {
class SqlConnection;
}

namespace koru42::bench {

// The catalog shape of a large real provider: one playlist, about 1500 categories, a tenth of them
// hidden, hundreds of hidden and ordered channels, and a user with favourites and history.
struct Shape {
    int entries = 300000;
    int liveCategories = 600;
    int movieCategories = 600;
    int seriesCategories = 300;
    int bigCategorySize = 2000; // the first category of each kind
    int hiddenChannels = 500;
    int orderedChannels = 300;
    int favorites = 500;
    int history = 500;
};

// Fills an empty store with a catalog of that shape, deterministically, so that runs compare.
void buildShapedCatalog(SqlConnection& c, const Shape& shape);

} // namespace koru42::bench
