#include "GuideNames.h"

#include "CatalogNames.h"

#include <QRegularExpression>

namespace koru42 {

QString guideIdKey(QStringView id) {
    return id.trimmed().toString().toCaseFolded();
}

QString guideNameKey(const QString& name) {
    // A country mark is two or three letters before ":" or "|" at the front, or between bars at either
    // end; "(backup)" and the quality marks can stand anywhere as their own words.
    static const QRegularExpression frontMark(
        QStringLiteral(R"(^\s*(\|\s*[a-z]{2,3}\s*\||[a-z]{2,3}\s*[:|]))"));
    static const QRegularExpression endMark(QStringLiteral(R"(\|\s*[a-z]{2,3}\s*\|\s*$)"));
    static const QRegularExpression backup(QStringLiteral(R"([(\[]\s*backup\s*[)\]])"));
    static const QRegularExpression quality(QStringLiteral(R"(\b(hd|fhd|uhd|4k|sd|hevc)\b)"));
    QString key = normalizeName(name);
    key.remove(frontMark).remove(endMark).remove(backup).remove(quality);
    QString compact;
    compact.reserve(key.size());
    for (const QChar c : std::as_const(key)) {
        if (c.isLetterOrNumber())
            compact.append(c);
    }
    return compact;
}

} // namespace koru42
