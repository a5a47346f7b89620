#include "JsonReader.h"
#include "ProgramGuide.h"
#include "SeriesInfoParsing.h"
#include "XtreamParsing.h"

#include <cstddef>
#include <cstdint>

// Any bytes as a provider answer: the lenient reader and every reader of provider answers must cope with
// every shape of JSON (and with text that is none).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Half the inputs come as a download does: with room behind the text (holding foreign bytes), which
    // the reader parses in place; the others as an exact copy.
    QByteArray text;
    if (size % 2 == 0) {
        text.reserve(qsizetype(size) + 128);
        text.append(reinterpret_cast<const char*>(data), qsizetype(size));
        text.append(QByteArray(128, '['));
        text.truncate(qsizetype(size));
    } else {
        text = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    const auto doc = koru42::JsonDocument::parse(text);
    if (!doc)
        return 0;
    const QString base = QStringLiteral("http://127.0.0.1:8080");
    for (koru42::MediaKind kind : koru42::kAllMediaKinds) {
        koru42::parseXtreamCategories(kind, doc->root());
        for (const koru42::ParsedItem& item : koru42::parseXtreamItems(
                 kind, doc->root(), base, QStringLiteral("p w"), QStringLiteral("u/1"))) {
            if (item.name.isEmpty() || !item.externalId)
                __builtin_trap();
        }
    }
    const koru42::SeriesInfo series =
        koru42::parseSeriesInfo(doc->root(), base, QStringLiteral("p"), QStringLiteral("u"));
    for (const koru42::Episode& episode : series.episodes)
        series.firstIndexOfSeason(episode.season);
    series.seasons();
    koru42::parseShortEpg(doc->root());
    koru42::parseVodInfo(doc->root());
    return 0;
}
