#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace koru42 {

// UTF-8 text bound without a copy: whoever binds it keeps the bytes unchanged until the statement
// has run. For hot insert loops whose texts already live in a parsed catalog.
struct SqlTextRef {
    const char* data = nullptr;
    qsizetype size = 0;
};

// One value bound to or read from SQLite. Text is kept as UTF-8 so hot insert loops convert once.
using SqlValue = std::variant<std::nullptr_t, qint64, double, QString, QByteArray, SqlTextRef>;

// Conversions used by the binding templates; optional values bind NULL when empty.
inline SqlValue toSqlValue(std::nullptr_t) {
    return nullptr;
}
inline SqlValue toSqlValue(qint64 v) {
    return v;
}
inline SqlValue toSqlValue(int v) {
    return qint64(v);
}
inline SqlValue toSqlValue(double v) {
    return v;
}
inline SqlValue toSqlValue(bool v) {
    return qint64(v ? 1 : 0);
}
inline SqlValue toSqlValue(const QString& v) {
    return v;
}
inline SqlValue toSqlValue(const char* v) {
    return QString::fromUtf8(v);
}
inline SqlValue toSqlValue(const QByteArray& v) {
    return v;
}
// Date-times are whole seconds since 1970 (UTC); sub-second parts are dropped.
inline SqlValue toSqlValue(const QDateTime& v) {
    return qint64(v.toSecsSinceEpoch());
}
template <typename T> SqlValue toSqlValue(const std::optional<T>& v) {
    return v ? toSqlValue(*v) : SqlValue(nullptr);
}
inline SqlValue toSqlValue(SqlTextRef v) {
    return v;
}
inline SqlValue toSqlValue(const SqlValue& v) {
    return v;
}

} // namespace koru42
