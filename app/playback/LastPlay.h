#pragma once

#include "Records.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace koru42 {

class Store;

// The title played last, started again at the next start.
struct LastPlay {
    QString key;
    bool favorites = false; // a live channel zapped within the favourites
};

// Remembers `item` without holding up its start; a failed write is only logged.
void rememberLastPlay(Store& database, const MediaItem& item, bool favorites);
// The stored record; nothing when none is stored or it cannot be read.
QCoro::Task<std::optional<LastPlay>> readLastPlay(Store& database);

} // namespace koru42
