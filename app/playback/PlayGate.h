#pragma once

#include "Records.h"

#include <QCoroTask>

#include <functional>

namespace koru42 {

// The question asked before an entry starts (the parental lock's, installed by the services layer, so
// the playback knows nothing of PINs): resolves true when the entry may play now, false when it must
// not. With `mayAsk` false it only tells and never asks (the title resumed at start). Without a gate
// everything plays.
using PlayGate = std::function<QCoro::Task<bool>(MediaItem item, bool mayAsk)>;

} // namespace koru42
