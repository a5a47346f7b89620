#pragma once

#include "CatchupProgramme.h"
#include "JsonReader.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace koru42 {

// One programme of a channel's short guide.
struct EpgEntry {
    QString title;
    QDateTime start;
    QDateTime end;
    std::optional<QString> description;

    bool isNow(const QDateTime& now = QDateTime::currentDateTime()) const {
        return start <= now && now < end;
    }
    // How far the programme has run, 0.0 … 1.0.
    double progress(const QDateTime& now = QDateTime::currentDateTime()) const;
    bool operator==(const EpgEntry&) const = default;
};

// Details of one movie as the provider describes it.
struct VodInfo {
    std::optional<QString> plot;
    QStringList cast; // at most 20 names
    std::optional<QString> director;
    std::optional<QString> genre;
    std::optional<QString> duration;
    std::optional<QString> year;
    std::optional<QString> rating;

    // Duration, year and rating alone do not make details worth showing (or caching).
    bool isEmpty() const { return !plot && !director && !genre && cast.isEmpty(); }
    bool operator==(const VodInfo&) const = default;
};

// The programmes of a get_short_epg answer that have not ended yet, by start time.
QList<EpgEntry> parseShortEpg(const JsonValue& json, const QDateTime& now = QDateTime::currentDateTime());
// The programmes of a get_simple_data_table answer (a channel's whole stored schedule, past ones
// marked by has_archive), by start; entries without start, stop or title are left out.
QList<CatchupProgramme> parseSimpleDataTable(const JsonValue& json);
// The details of a get_vod_info answer; empty for anything unexpected.
VodInfo parseVodInfo(const JsonValue& json);

// Guide texts come Base64-encoded or plain: the decoded text when it is valid Base64 of valid UTF-8.
std::optional<QString> decodeMaybeBase64(const JsonValue& value);
// A time from seconds since 1970, else from a date text such as "2024-05-01 20:15:00" (local time).
std::optional<QDateTime> guideTimeOf(const JsonValue& timestamp, const JsonValue& text);

} // namespace koru42
