#pragma once

#include "Playback.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace koru42 {

class Store;

// What playItem needs from the screen that started it. Each hook is asked only while `alive` says the
// screen still exists.
struct PlayItemScreen {
    std::function<bool()> alive = [] { return true; };
    // The start question for a resumable position: the position to start at, or nothing when dismissed.
    std::function<QCoro::Task<std::optional<std::chrono::milliseconds>>(std::chrono::milliseconds position,
                                                                        QString title)>
        askStartPosition;
    std::function<void(const QString&)> showHint = [](const QString&) {};
    std::function<void()> openFullscreenPlayer = [] {};
    // Whether a locked entry may ask for the PIN (no: it does not start).
    bool mayAskForPin = true;
};

// The single entry by which the lists start playback (the title playing already plays on, also when
// paused, in the big player; an entry the parental lock keeps asks the playback's gate first): live channels
// play at once (with the list they came from, or the provider list of their category); films and series ask
// where to start when a resumable position is stored; series without a stream of their own load their
// episodes first.
QCoro::Task<void> playItem(Playback& playback, Store& database, MediaItem item,
                           std::optional<LiveContext> live, PlayItemScreen screen);

// A past programme of a live channel from its provider's archive (the guide's choice). Like a film it
// offers to resume where it was left (kept per channel and programme); a programme that is not, or no
// longer, in the archive gets a hint. The programme playing already plays on in the big player.
QCoro::Task<void> playCatchup(Playback& playback, Store& database, MediaItem channel,
                              CatchupProgramme programme, PlayItemScreen screen);

// Starts the title played last, if it still exists and nothing plays yet: at its resumable position
// without a question, a live channel within the favourites when it was zapped there.
QCoro::Task<void> resumeLast(Playback& playback, Store& database);

} // namespace koru42
