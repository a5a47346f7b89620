/*
 * Reads one update offer from a portal JSON object into UpdateInfo. A present "build" must be a
 * finite number, or the whole offer is refused. The text fields accept any JSON type and pass
 * through textForm. That function falls back to a given text when a field is absent or null.
 * "mandatory" holds only for a literal true.
 */
#include "UpdateInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace koru42 {

namespace {

// The text form of a JSON value: texts as they are, numbers and truth values written out, null and
// missing values as `missing`.
QString textForm(const QJsonValue& value, const QString& missing) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // Seventeen significant digits keep the number exact, e.g. 12 becomes "12" and 2.5 becomes
        // "2.5".
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return missing;
}

} // namespace

std::optional<UpdateInfo> UpdateInfo::fromJson(const QJsonObject& offer) {
    UpdateInfo info;
    const QJsonValue build = offer.value(QLatin1String("build"));
    // An absent build leaves 0; a build of 123.9 is cut to 123.
    if (build.isDouble() && std::isfinite(build.toDouble()))
        info.build = qint64(build.toDouble());
    else if (!build.isUndefined())
        return std::nullopt;
    info.version = textForm(offer.value(QLatin1String("version")), QStringLiteral("null"));
    info.notes = textForm(offer.value(QLatin1String("notes")), QString());
    info.url = textForm(offer.value(QLatin1String("url")), QString());
    // Only the JSON value true counts; the text "true" or the number 1 leave it false.
    info.mandatory = offer.value(QLatin1String("mandatory")) == QJsonValue(true);
    return info;
}

} // namespace koru42
