#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace koru42::bench {

struct GuideGeneratorOptions {
    int channels = 2500;
    int days = 14;
    quint32 seed = 42;
    // zlib level of the compressed copy; 2 gives about 135 MB for the default 1 GB guide, and fast.
    int gzipLevel = 2;
    // Start of the guide, UTC seconds (a Monday 00:00 UTC by default).
    qint64 firstDay = 1798416000; // 2026-12-28
};

struct GuideFiles {
    qint64 plainBytes = 0;
    qint64 gzipBytes = 0;
    qint64 programmes = 0;
    qint64 channels = 0;
};

// Writes a programme guide shaped like large real ones into `dir`: guide.xml (XMLTV), guide.xml.gz (the
// same, gzip) and channels.m3u (one entry per channel, tvg-id naming the guide's channel). Every channel
// has about 26 programmes a day with title, sub-title, a description of a few hundred bytes, categories,
// an icon and an episode number; times carry the zone +0100. The output is streamed: memory stays small
// whatever the size. The same options give the same bytes. Returns nothing when a file cannot be written.
std::optional<GuideFiles> writeGuide(const QString& dir, const GuideGeneratorOptions& options);

} // namespace koru42::bench
