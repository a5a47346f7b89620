#pragma once

#include "SqlValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <initializer_list>
#include <optional>

namespace koru42 {

// A field text of a parsed catalog, kept as UTF-8 the way the store wants it. Texts cut out of a
// downloaded list share that list's buffer instead of owning a copy: a 300 000-entry list then costs
// no allocation per field, and the buffer lives as long as any text still points into it.
class Utf8Text {
public:
    Utf8Text() = default;
    explicit Utf8Text(QByteArray utf8) : bytes_(std::move(utf8)) {}
    Utf8Text(const QString& text) : bytes_(text.toUtf8()) {} // NOLINT: texts built in code
    Utf8Text(const char* utf8) : bytes_(utf8) {}             // NOLINT: literals in code and tests

    // `part` must lie inside `buffer`; the result keeps the buffer alive. A buffer that owns no heap
    // block (raw or literal data) is copied instead, so the result is always safe to keep.
    static Utf8Text slice(const QByteArray& buffer, QByteArrayView part);

    const QByteArray& bytes() const { return bytes_; }
    QByteArrayView view() const { return bytes_; }
    qsizetype size() const { return bytes_.size(); }
    bool isEmpty() const { return bytes_.isEmpty(); }
    QString toString() const { return QString::fromUtf8(bytes_); }
    operator QString() const { return toString(); } // NOLINT: reads like the text it is

    friend bool operator==(const Utf8Text& a, const Utf8Text& b) { return a.bytes_ == b.bytes_; }
    friend bool operator==(const Utf8Text& a, const QString& b) { return a.toString() == b; }
    friend bool operator==(const Utf8Text& a, const char* b) { return a.bytes_ == QByteArrayView(b); }

private:
    QByteArray bytes_;
};

// Copies many small texts into a few large shared blocks: a parsed answer of a hundred thousand
// entries then costs a few dozen allocations instead of a million. Texts keep their block alive.
class Utf8Arena {
public:
    // A copy of the concatenated parts.
    Utf8Text add(std::initializer_list<QByteArrayView> parts);
    Utf8Text add(QByteArrayView text) { return add({text}); }

private:
    QByteArray block_;
    char* free_ = nullptr; // written through this pointer only: the block is shared with its texts
    qsizetype left_ = 0;
    // Blocks start small and double: a short answer does not pin megabytes, a large one soon gets
    // blocks of the largest size.
    qsizetype nextBlock_ = 64 * 1024;
};

// `text` without the white space (in the Unicode sense) at both ends; a byte-order mark counts as
// white space when asked.
QByteArrayView trimmedUtf8(QByteArrayView text, bool byteOrderMark = false);

// Binds as the UTF-8 text it already is.
inline SqlValue toSqlValue(const Utf8Text& v) {
    return v.bytes();
}

// Binds without a copy; the text must outlive the statement's run (see SqlTextRef).
inline SqlTextRef textRef(QByteArrayView v) {
    return {v.data(), v.size()};
}
inline SqlTextRef textRef(const Utf8Text& v) {
    return textRef(v.view());
}
inline std::optional<SqlTextRef> textRef(const std::optional<Utf8Text>& v) {
    return v ? std::optional(textRef(*v)) : std::nullopt;
}

} // namespace koru42

Q_DECLARE_TYPEINFO(koru42::Utf8Text, Q_RELOCATABLE_TYPE);
