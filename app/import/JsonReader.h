#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>

#include <simdjson.h>

#include "Utf8Text.h"

namespace koru42 {

// A read-only view of one value of a parsed provider answer. Provider JSON is messy: the readers
// below take numbers as numbers or as texts, and treat "null", blanks and absent fields alike.
class JsonValue {
public:
    JsonValue() = default;
    explicit JsonValue(simdjson::dom::element element) : element_(element), present_(true) {}

    bool isPresent() const { return present_; }
    bool isNull() const;
    bool isObject() const;
    bool isArray() const;
    bool isString() const;
    bool isNumber() const;
    bool isInteger() const; // a number written without fraction or exponent that fits 64 bits

    // The field of an object; an absent value for anything else or a missing field.
    JsonValue operator[](std::string_view key) const;
    // The elements of an array (none for anything else).
    template <typename Fn> void forEach(Fn&& fn) const {
        if (!isArray())
            return;
        for (simdjson::dom::element child : simdjson::dom::array(element_))
            fn(JsonValue(child));
    }
    qsizetype arraySize() const;
    // The fields of an object, in their order (none for anything else).
    template <typename Fn> void forEachField(Fn&& fn) const {
        if (!isObject())
            return;
        for (simdjson::dom::key_value_pair field : simdjson::dom::object(element_))
            fn(field.key, JsonValue(field.value));
    }

    // The value as text: strings as they are, numbers and truth values written out, null as "null";
    // nothing for absent values, objects and arrays.
    std::optional<QString> textForm() const;
    std::optional<qint64> integer() const; // only for integer numbers
    std::optional<double> number() const;  // any number
    simdjson::dom::element element() const { return element_; }

private:
    simdjson::dom::element element_;
    bool present_ = false;
};

// A parsed answer; owns the memory its values point into.
class JsonDocument {
public:
    // Parses UTF-8 text; malformed UTF-8 is replaced first, as the text decoder would. Nothing when the
    // text is not JSON.
    static std::optional<JsonDocument> parse(const QByteArray& utf8);
    JsonValue root() const { return JsonValue(root_); }

private:
    std::shared_ptr<simdjson::dom::parser> parser_;
    simdjson::dom::element root_;
};

// Readers of provider values.
// The cleaned text of a value: trimmed; absent when absent, empty or the text "null".
std::optional<QString> textOf(const JsonValue& value);
// The same as UTF-8, for the bulk readers; the text is copied into `arena` when one is given.
std::optional<Utf8Text> utf8TextOf(const JsonValue& value, Utf8Arena* arena = nullptr);
// A whole number from an integer or from a text of digits.
std::optional<qint64> wholeNumberOf(const JsonValue& value);
// A number as it is (zero included), or a text read as a number ("7,5" counts as 7.5) when above 0.
std::optional<double> decimalOf(const JsonValue& value);
// The release year from the usual date fields, else from a year in brackets in the name.
std::optional<QString> releaseYearOf(const JsonValue& object, const QString& name);

// Reads a whole decimal number from text (optional sign, surrounding blanks allowed).
std::optional<qint64> parseWholeNumber(QStringView text);

} // namespace koru42
