#pragma once

#include "CatchupTemplate.h"
#include "Records.h"

#include <QString>

#include <optional>

namespace koru42 {

// Whether a programme can be asked of the entry's archive: the entry has one and archiveHolds
// (CatchupMode.h) the programme.
bool isInArchive(const MediaItem& entry, const CatchupTimes& times);

// The address that plays a past programme of a live entry from the provider's archive, or nothing
// when the entry has no archive, the programme is outside it, or the entry's address has no form the
// mode can rewrite. By the entry's mode:
//   xc         {server}/timeshift/{user}/{pass}/{minutes}/{YYYY-MM-DD:HH-MM}/{id}.{ts|m3u8}: minutes
//              the duration rounded up, the start written in the server's zone (the playlist's zone,
//              else its UTC offset, else UTC), m3u8 when the entry's live address is m3u8. An Xtream
//              account's entries use the account (user and password encoded as in live addresses);
//              M3U entries take server, user, password and id from an address of the form
//              …/live/{user}/{pass}/{id}.{ext} or …/{user}/{pass}/{id}[.{ext}].
//   default    the list's template, filled (expandCatchupTemplate); without a template, as shift.
//   append     the live address followed by the filled template; nothing without a template.
//   shift      the live address with utc={start}&lutc={now} added to its query.
//   flussonic  the live address's last part rewritten, its query kept:
//                index.m3u8 | video.m3u8 | mono.m3u8 → {name}-{start}-{duration}.m3u8 when the
//                programme has ended; while it runs index.m3u8 → timeshift_abs-{start}.m3u8 and
//                video/mono.m3u8 → timeshift_abs_{name}-{start}.m3u8
//                mpegts → archive-{start}-{duration}.ts when ended, timeshift_abs-{start}.ts while it runs
// Whatever comes out must name a network stream (isNetworkStreamAddress), as list entries must.
std::optional<QString> catchupAddress(const MediaItem& entry, const Playlist& playlist,
                                      const CatchupTimes& times);

} // namespace koru42
