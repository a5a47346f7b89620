#include "JsonReader.h"

#include "M3uParser.h"
#include "MemoryAdvice.h"

#include <QLocale>

#include <cmath>

namespace koru42 {

namespace {

QString fromView(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Doubles are written as the shortest text that reads back the same; whole values keep ".0" so that a
// floating id never passes for an integer text.
QString doubleText(double d) {
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(d, 'f', 1);
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// Below this size page faults do not matter.
constexpr size_t kLargeDocument = 8 * 1024 * 1024;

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
    JsonDocument doc;
    doc.parser_ = std::make_shared<simdjson::dom::parser>();
    const size_t length = size_t(utf8.size());
    if (length >= kLargeDocument && doc.parser_->allocate(length) == simdjson::SUCCESS) {
        // The parser's buffers are sized from the text and filled front to back once.
        adviseLargePages(doc.parser_->doc.tape.get(), qsizetype(length * sizeof(uint64_t)));
        adviseLargePages(doc.parser_->doc.string_buf.get(), qsizetype(length * 5 / 3));
        adviseLargePages(doc.parser_->implementation->structural_indexes.get(),
                         qsizetype(length * sizeof(uint32_t)));
    }
    // The parser reads in blocks past the end of the text. A download read with room to spare there
    // is parsed where it lies; anything else is first copied into a padded buffer.
    // (data_ptr() only reads here; Qt offers no const form of it.)
    const bool padded =
        const_cast<QByteArray&>(utf8).data_ptr().freeSpaceAtEnd() >= qsizetype(simdjson::SIMDJSON_PADDING);
    // The parser checks the encoding itself; only malformed text pays for the repair.
    auto error = doc.parser_->parse(reinterpret_cast<const uint8_t*>(utf8.constData()), length, !padded)
                     .get(doc.root_);
    if (error == simdjson::UTF8_ERROR) {
        const QByteArray repaired = QString::fromUtf8(utf8).toUtf8(); // malformed sequences become U+FFFD
        error = doc.parser_->parse(repaired.constData(), size_t(repaired.size())).get(doc.root_);
    }
    if (error != simdjson::SUCCESS)
        return std::nullopt;
    return doc;
}

std::optional<Utf8Text> utf8TextOf(const JsonValue& value, Utf8Arena* arena) {
    if (!value.isPresent())
        return std::nullopt;
    const simdjson::dom::element element = value.element();
    QByteArray text;
    switch (element.type()) {
    case simdjson::dom::element_type::STRING: {
        const std::string_view raw(element);
        const QByteArrayView trimmed = trimmedUtf8(QByteArrayView(raw.data(), qsizetype(raw.size())));
        if (trimmed.isEmpty() || trimmed == "null")
            return std::nullopt;
        return arena ? arena->add(trimmed) : Utf8Text(trimmed.toByteArray());
    }
    case simdjson::dom::element_type::INT64:
        return Utf8Text(QByteArray::number(qint64(int64_t(element))));
    case simdjson::dom::element_type::UINT64:
        return Utf8Text(QByteArray::number(quint64(uint64_t(element))));
    case simdjson::dom::element_type::DOUBLE:
        return Utf8Text(doubleText(double(element)).toUtf8());
    case simdjson::dom::element_type::BOOL:
        return Utf8Text(bool(element) ? "true" : "false");
    default: // null reads as the text "null", which counts as missing; objects and arrays have no text
        return std::nullopt;
    }
}

std::optional<QString> textOf(const JsonValue& value) {
    const auto text = utf8TextOf(value);
    return text ? std::optional(text->toString()) : std::nullopt;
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

std::optional<qint64> wholeNumberOf(const JsonValue& value) {
    if (const auto whole = value.integer())
        return whole;
    const auto text = textOf(value);
    return text ? parseWholeNumber(*text) : std::nullopt;
}

std::optional<double> decimalOf(const JsonValue& value) {
    if (const auto n = value.number())
        return n;
    QString text = textOf(value).value_or(QString());
    text.replace(u',', u'.');
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d) || !(d > 0))
        return std::nullopt;
    return d;
}

std::optional<QString> releaseYearOf(const JsonValue& object, const QString& name) {
    for (const char* field : {"year", "releaseDate", "release_date", "releasedate"}) {
        // The first 19xx or 20xx anywhere in the text.
        const auto text = utf8TextOf(object[field]);
        const QByteArrayView t = text ? text->view() : QByteArrayView();
        for (qsizetype i = 0; i + 4 <= t.size(); ++i) {
            const bool century = (t[i] == '1' && t[i + 1] == '9') || (t[i] == '2' && t[i + 1] == '0');
            if (century && t[i + 2] >= '0' && t[i + 2] <= '9' && t[i + 3] >= '0' && t[i + 3] <= '9')
                return QString::fromLatin1(t.sliced(i, 4));
        }
    }
    return yearInName(name);
}

} // namespace koru42
