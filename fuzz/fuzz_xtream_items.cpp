#include "data/import/JsonReader.h"
#include "data/import/ProgramGuide.h"
#include "data/import/SeriesInfo.h"
#include "data/import/XtreamParsing.h"

#include <cstddef>
#include <cstdint>

// Any bytes as a provider answer: the lenient reader and every reader of provider answers must cope with
// every shape of JSON (and with text that is none).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto doc =
        koru42::JsonDocument::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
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
