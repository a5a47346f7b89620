/*
 * Wraps simdjson's DOM in a value type that reports absence instead of throwing, and adds lenient
 * converters for provider JSON. Every accessor checks presence first, so a chain of lookups
 * through missing keys or wrong types ends in an empty value. The _str, _int, _double and _year
 * helpers accept numbers sent as text and text sent as numbers, trimming and discarding blanks and
 * the word null.
 */
#include "JsonReader.h"

#include "M3uParser.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace koru42 {

namespace {

QString fromView(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Doubles are written as the shortest text that reads back the same; whole values keep ".0" so that a
// floating id never passes for an integer text.
QString doubleText(double d) {
    // Example: 3.0 gives "3.0" and -12.0 gives "-12.0"; 2.5 and 1e20 fall through to the shortest
    // text that reads back the same.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(d, 'f', 1);
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

} // namespace

bool JsonValue::isNull() const {
    return present_ && element_.is_null();
}
bool JsonValue::isObject() const {
    return present_ && element_.is_object();
}
bool JsonValue::isArray() const {
    return present_ && element_.is_array();
}
bool JsonValue::isString() const {
    return present_ && element_.is_string();
}
bool JsonValue::isNumber() const {
    return present_ && element_.is_number();
}
bool JsonValue::isInteger() const {
    return present_ && (element_.is_int64() || element_.is_uint64());
}

JsonValue JsonValue::operator[](std::string_view key) const {
    if (!isObject())
        return {};
    simdjson::dom::element child;
    if (simdjson::dom::object(element_).at_key(key).get(child) != simdjson::SUCCESS)
        return {};
    return JsonValue(child);
}

qsizetype JsonValue::arraySize() const {
    return isArray() ? qsizetype(simdjson::dom::array(element_).size()) : 0;
}

std::optional<QString> JsonValue::textForm() const {
    if (!present_)
        return std::nullopt;
    switch (element_.type()) {
    case simdjson::dom::element_type::STRING:
        return fromView(std::string_view(element_));
    case simdjson::dom::element_type::INT64:
        return QString::number(int64_t(element_));
    case simdjson::dom::element_type::UINT64:
        return QString::number(uint64_t(element_));
    case simdjson::dom::element_type::DOUBLE:
        return doubleText(double(element_));
    case simdjson::dom::element_type::BOOL:
        return bool(element_) ? QStringLiteral("true") : QStringLiteral("false");
    case simdjson::dom::element_type::NULL_VALUE:
        return QStringLiteral("null");
    default:
        return std::nullopt;
    }
}

std::optional<qint64> JsonValue::integer() const {
    if (!present_)
        return std::nullopt;
    // Only signed 64-bit values; an unsigned value or a double yields nullopt, which sends _int
    // down its text path.
    if (element_.is_int64())
        return int64_t(element_);
    return std::nullopt;
}

std::optional<double> JsonValue::number() const {
    if (!isNumber())
        return std::nullopt;
    return double(element_);
}

std::optional<JsonDocument> JsonDocument::parse(const QByteArray& utf8) {
    QByteArray text = utf8;
    // simdjson rejects invalid UTF-8, so such input is re-encoded through QString first; valid
    // input is parsed as is.
    if (!simdjson::validate_utf8(text.constData(), size_t(text.size())))
        text = QString::fromUtf8(text).toUtf8(); // malformed sequences become U+FFFD
    JsonDocument doc;
    // The parser owns the memory that root_ and its elements point into; the shared pointer keeps
    // it alive as long as any copy of the document exists.
    doc.parser_ = std::make_shared<simdjson::dom::parser>();
    if (doc.parser_->parse(text.constData(), size_t(text.size())).get(doc.root_) != simdjson::SUCCESS)
        return std::nullopt;
    return doc;
}

std::optional<QString> _str(const JsonValue& value) {
    const auto text = value.textForm();
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    // A JSON null reaches here as the text "null" from textForm and is dropped like a blank
    // string, and so is the literal string "null".
    if (trimmed.isEmpty() || trimmed == u"null")
        return std::nullopt;
    return trimmed;
}

std::optional<qint64> parseWholeNumber(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == u'+' || t[0] == u'-') {
        negative = t[0] == u'-';
        i = 1;
    }
    // At most 18 digits after the sign, so the value stays below 10^18 and cannot overflow qint64;
    // a 19-digit number is rejected rather than parsed.
    if (i == t.size() || t.size() - i > 18)
        return std::nullopt;
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < u'0' || t[i] > u'9')
            return std::nullopt;
        value = value * 10 + (t[i].unicode() - u'0');
    }
    return negative ? -value : value;
}

std::optional<qint64> _int(const JsonValue& value) {
    // A signed JSON integer is used as is; anything else goes through its text form, so "42" and "
    // 42 " read as 42, while the double 42.0 becomes "42.0" and is rejected.
    if (const auto whole = value.integer())
        return whole;
    const auto text = _str(value);
    return text ? parseWholeNumber(*text) : std::nullopt;
}

std::optional<double> _double(const JsonValue& value) {
    if (const auto n = value.number())
        return n;
    QString text = _str(value).value_or(QString());
    text.replace(u',', u'.');
    bool ok = false;
    const double d = text.toDouble(&ok);
    // A comma decimal such as "7,5" reads as 7.5; text that is not a finite positive number, such
    // as "0", "-1" or "N/A", gives nullopt, but a JSON number returned above skips this filter.
    if (!ok || !std::isfinite(d) || !(d > 0))
        return std::nullopt;
    return d;
}

std::optional<QString> _year(const JsonValue& object, const QString& name) {
    // Finds the first 19xx or 20xx anywhere in the text, so "2019-05-01" yields "2019"; fields are
    // tried in order, and the name is the last resort.
    static const QRegularExpression yearAnywhere(QStringLiteral("(19\\d{2}|20\\d{2})"));
    for (const char* field : {"year", "releaseDate", "release_date", "releasedate"}) {
        const QString text = _str(object[field]).value_or(QString());
        const auto match = yearAnywhere.match(text);
        if (match.hasMatch())
            return match.captured(1);
    }
    return yearInName(name);
}

} // namespace koru42
