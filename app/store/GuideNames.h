#pragma once

#include <QString>
#include <QStringView>

namespace koru42 {

// How a live entry finds its channel in a programme guide. Both sides go through the same function
// and are compared for equality.

// A guide channel id and an entry's guide id (tvg-id, epg_channel_id) match when equal after trimming
// and case folding.
QString guideIdKey(QStringView id);

// Display names match after the catalog's name rule, with quality marks ("HD", "FHD", "UHD", "4K",
// "SD", "HEVC"), a country mark in front or at the end ("DE:", "DE |", "|TR|") and "(backup)" removed,
// and only letters and digits compared: "DE: Das Erste HD" and "Das Erste" give the same key. Empty
// when nothing is left.
QString guideNameKey(const QString& name);

} // namespace koru42
