#pragma once

#include "JsonReader.h"
#include "SeriesInfo.h"

#include <QString>

namespace koru42 {

// The episodes of a get_series_info answer with their stream addresses; empty for anything unexpected.
SeriesInfo parseSeriesInfo(const JsonValue& json, const QString& base, const QString& password,
                           const QString& username);

} // namespace koru42
