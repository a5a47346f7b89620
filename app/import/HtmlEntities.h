#pragma once

#include <QByteArrayView>

namespace koru42 {

// The character an entity name stands for: XML's five and the HTML names guides use (&nbsp;, &eacute;,
// &ndash; …; all of Latin-1 and the common punctuation). 0 for a name it does not know.
char32_t htmlEntity(QByteArrayView name);

// Appends the UTF-8 form of a character (a valid one: below 0x110000 and no surrogate) to `out`.
// Returns false, appending nothing, for anything else.
template <typename Out> bool appendUtf8(Out& out, char32_t c) {
    if (c == 0 || c >= 0x110000 || (c >= 0xD800 && c < 0xE000))
        return false;
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
    return true;
}

} // namespace koru42
