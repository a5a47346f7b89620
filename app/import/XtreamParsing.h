#pragma once

#include "JsonReader.h"
#include "ParsedCatalog.h"

namespace koru42 {

// Categories of one kind from a player-API category answer; nothing unless it is an array.
QList<ParsedCategory> parseXtreamCategories(MediaKind kind, const JsonValue& json);

// Entries of one kind from a player-API stream answer, with their stream addresses built from the
// base address (no trailing slash) and the account; nothing unless it is an array.
QList<ParsedItem> parseXtreamItems(MediaKind kind, const JsonValue& json, const QString& base,
                                   const QString& password, const QString& username);

// The server's clock from the account answer's "server_info": its zone name ("timezone"), and its
// offset from UTC taken from its local time ("time_now", "YYYY-MM-DD HH:MM:SS") less its UTC time
// ("timestamp_now", seconds), rounded to the nearest quarter hour. Either may be missing.
ServerClock parseServerClock(const JsonValue& serverInfo);

// A user name or password as one path segment of a stream address.
QString encodeAddressComponent(const QString& text);

} // namespace koru42
