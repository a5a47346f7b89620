/*
 * Reads one top-level guide element at a time and reports it to a GuideElementBuilder as start,
 * text and end calls. parseFast is a hand-written scanner that walks tags, attributes and text
 * directly over the input bytes and decodes entities into reused buffers. It returns a status and
 * a length, which tell the caller whether to move on, wait for more data or retry the element with
 * parseStrict. parseStrict resets expat, feeds it a fixed prologue and then the element, and sends
 * expat's callbacks to the same builder.
 */
#include "XmlFragmentParser.h"

#include "HtmlEntities.h"

#include <expat.h>

#include <cstring>

namespace koru42 {

namespace {

// The fast parser fails an element that would open more elements than this at once.
constexpr int kMaxDepth = 16;

bool isNameStart(char c) {
    // ASCII only: a name holding other bytes makes the fast parser fail the element and leave it
    // to the strict parser.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}
bool isNameChar(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// The strict parser sees each element on its own, after this prologue: the external subset it names
// makes an undeclared entity a skipped one instead of an error, so the entity table can answer it.
constexpr char kStrictPrologue[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE tv SYSTEM \"tv\">";

// Whether a guide element starts at `at` of `data` ("<programme" or "<channel" and a name end).
bool guideElementAt(QByteArrayView data, qsizetype at) {
    // The byte after the tag must end the name, so "<programmes" does not match; a tag that
    // reaches the end of data does not match either, because its name end cannot be checked yet.
    for (QByteArrayView tag : {QByteArrayView("<programme"), QByteArrayView("<channel")}) {
        const qsizetype end = at + tag.size();
        if (end < data.size() && data.sliced(at, tag.size()) == tag && !isNameChar(data[end]))
            return true;
    }
    return false;
}

// Where the rest of an unwanted element ends, found in one pass over its tags (most programmes of a
// large guide are skipped): after `closing`, or at a guide element that starts first, since a broken
// element without its end must not take the next one with it; -1 when neither is in `data` yet.
qsizetype endOfSkipped(QByteArrayView data, QByteArrayView closing) {
    const char* const begin = data.data();
    const char* const end = begin + data.size();
    for (const char* p = begin; p < end; ++p) {
        // memchr jumps to the next '<'; when neither test matches, the loop's ++p steps past it.
        p = static_cast<const char*>(memchr(p, '<', size_t(end - p)));
        if (!p)
            break;
        const qsizetype at = p - begin;
        // The closing tag is compared byte for byte, so "</programme >" is not recognised, and the
        // scan goes on to the next guide element.
        if (end - p >= closing.size() && memcmp(p, closing.data(), size_t(closing.size())) == 0)
            return at + closing.size();
        if (guideElementAt(data, at))
            return at;
    }
    return -1;
}

} // namespace

qsizetype nextGuideElement(QByteArrayView data) {
    // Each '<' is checked in turn; the first one that starts a guide element wins.
    for (qsizetype at = data.indexOf('<'); at >= 0; at = data.indexOf('<', at + 1)) {
        if (guideElementAt(data, at))
            return at;
    }
    return -1;
}

XmlFragmentParser::XmlFragmentParser(GuideElementBuilder& builder) : builder_(builder) {
    // One expat parser per instance; parseStrict reuses it through XML_ParserReset.
    expat_ = XML_ParserCreate("UTF-8");
    if (!expat_)
        throw std::bad_alloc();
}

XmlFragmentParser::~XmlFragmentParser() {
    XML_ParserFree(expat_);
}

bool XmlFragmentParser::decode(QByteArrayView raw, QByteArray& into) {
    // Emptied without being freed, so its capacity carries over to the next call.
    into.resize(0);
    const char* p = raw.data();
    const char* const end = p + raw.size();
    while (p < end) {
        const char* amp = static_cast<const char*>(memchr(p, '&', size_t(end - p)));
        if (!amp) {
            into.append(p, end - p);
            break;
        }
        into.append(p, amp - p);
        const char* semi =
            static_cast<const char*>(memchr(amp, ';', size_t(std::min<qsizetype>(end - amp, 34))));
        if (!semi)
            return false; // a stray '&'
        const QByteArrayView name(amp + 1, semi - amp - 1);
        char32_t c = 0;
        // Numeric references: "&#65;" is decimal and "&#x41;" is hex with a lowercase x; "&#X41;"
        // fails because 'X' is not a decimal digit.
        if (name.size() >= 2 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            for (qsizetype i = hex ? 2 : 1; i < name.size(); ++i) {
                const char d = name[i];
                int v = -1;
                if (d >= '0' && d <= '9')
                    v = d - '0';
                else if (hex && d >= 'a' && d <= 'f')
                    v = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F')
                    v = d - 'A' + 10;
                // Any byte that is not a digit fails the whole decode, and the element then goes
                // to the strict parser.
                if (v < 0 || c > 0x10FFFF)
                    return false;
                c = c * (hex ? 16 : 10) + char32_t(v);
            }
        } else {
            // Named references are looked up in the HTML entity table; if appendUtf8 rejects the
            // result, the decode fails.
            c = htmlEntity(name);
        }
        if (!appendUtf8(into, c))
            return false;
        p = semi + 1;
    }
    return true;
}

XmlFragmentParser::Result XmlFragmentParser::parseFast(QByteArrayView data) {
    // The builder is reset first, which drops anything left from an earlier, abandoned element.
    builder_.reset();
    const char* const begin = data.data();
    const char* const end = begin + data.size();
    const char* p = begin;
    // Names of the open elements; each closing tag is checked against the innermost one.
    std::array<QByteArrayView, kMaxDepth> open;
    int depth = 0;
    XmlAttributes attributes;
    // Every length reported is an offset from the element's '<'.
    const auto status = [begin](Status s, const char* at) { return Result{s, at - begin}; };
    while (true) {
        if (p >= end)
            return status(Status::needMore, p);
        if (*p != '<') {
            // Text with no '<' after it may still be cut off, so it waits for more data instead of
            // being handed on.
            const char* lt = static_cast<const char*>(memchr(p, '<', size_t(end - p)));
            if (!lt)
                return status(Status::needMore, p);
            const QByteArrayView raw(p, lt - p);
            // Text without '&' goes to the builder as a view into data; text with entities is
            // first decoded into text_.
            if (memchr(raw.data(), '&', size_t(raw.size()))) {
                if (!decode(raw, text_))
                    return status(Status::failed, p);
                builder_.text(text_);
            } else {
                builder_.text(raw);
            }
            p = lt;
            continue;
        }
        if (end - p < 2)
            return status(Status::needMore, p);
        if (p[1] == '/') {
            const char* n = p + 2;
            while (n < end && isNameChar(*n))
                ++n;
            const QByteArrayView name(p + 2, n - p - 2);
            while (n < end && isSpace(*n))
                ++n;
            if (n >= end)
                return status(Status::needMore, p);
            // A stray end tag, a mismatched name such as "</title>" closing <desc>, or other bytes
            // before '>' fail the element.
            if (*n != '>' || depth == 0 || open[size_t(depth - 1)] != name)
                return status(Status::failed, p);
            --depth;
            builder_.end();
            p = n + 1;
            // Closing the outermost element completes it; the length runs through its '>'.
            if (depth == 0)
                return status(Status::done, p);
            continue;
        }
        if (!isNameStart(p[1]))
            return status(Status::failed, p); // a comment, CDATA, a processing instruction, a stray '<'
        const char* tag = p;
        const char* n = p + 1;
        while (n < end && isNameChar(*n))
            ++n;
        if (n >= end)
            return status(Status::needMore, p);
        const QByteArrayView name(p + 1, n - p - 1);
        // A guide element starting inside another means the outer one lost its end; the length
        // points at the inner one, so the caller resumes there.
        if (depth > 0 && guideElementAt(data, p - begin))
            return status(Status::nested, p);
        attributes.count = 0;
        bool closed = false;
        while (true) {
            while (n < end && isSpace(*n))
                ++n;
            // needMore inside a tag reports the tag's start, so the whole tag is read again once
            // more data arrives.
            if (n >= end)
                return status(Status::needMore, tag);
            if (*n == '>') {
                ++n;
                break;
            }
            if (*n == '/') {
                if (n + 1 >= end)
                    return status(Status::needMore, tag);
                if (n[1] != '>')
                    return status(Status::failed, tag);
                n += 2;
                closed = true;
                break;
            }
            // More than XmlAttributes::kMax attributes fails the fast parser; the strict parser
            // then keeps only the first kMax.
            if (!isNameStart(*n) || attributes.count == XmlAttributes::kMax)
                return status(Status::failed, tag);
            const char* attributeName = n;
            while (n < end && isNameChar(*n))
                ++n;
            const QByteArrayView attribute(attributeName, n - attributeName);
            while (n < end && isSpace(*n))
                ++n;
            if (n >= end)
                return status(Status::needMore, tag);
            if (*n != '=')
                return status(Status::failed, tag);
            ++n;
            while (n < end && isSpace(*n))
                ++n;
            if (n >= end)
                return status(Status::needMore, tag);
            const char quote = *n;
            if (quote != '"' && quote != '\'')
                return status(Status::failed, tag);
            const char* valueEnd = static_cast<const char*>(memchr(n + 1, quote, size_t(end - n - 1)));
            if (!valueEnd)
                return status(Status::needMore, tag);
            QByteArrayView value(n + 1, valueEnd - n - 1);
            // A raw '<' in a value is not well-formed XML, so the element fails here.
            if (memchr(value.data(), '<', size_t(value.size())))
                return status(Status::failed, tag);
            // Each attribute slot has its own buffer in values_, so its decoded value stays valid
            // until the builder's start call.
            const int i = attributes.count++;
            if (memchr(value.data(), '&', size_t(value.size()))) {
                if (!decode(value, values_[size_t(i)]))
                    return status(Status::failed, tag);
                value = values_[size_t(i)];
            }
            attributes.names[size_t(i)] = attribute;
            attributes.values[size_t(i)] = value;
            n = valueEnd + 1;
            // After a value only white space, '>' or '/' may follow; a name directly after the
            // closing quote fails.
            if (n < end && !isSpace(*n) && *n != '>' && *n != '/')
                return status(Status::failed, tag);
        }
        // Checked only before an element opens, so at most kMaxDepth elements are ever open.
        if (depth == kMaxDepth)
            return status(Status::failed, tag);
        if (!builder_.start(name, attributes)) {
            // Not wanted: the rest is only looked through for its end.
            if (closed)
                return status(Status::skipped, n);
            // Only a declined top-level element is skipped through to its end tag. A declined
            // inner element ends the result right after its start tag, and the caller scans on
            // from there.
            const QByteArrayView closing = depth == 0 ? (name == "programme" ? QByteArrayView("</programme>")
                                                                             : QByteArrayView("</channel>"))
                                                      : QByteArrayView();
            if (closing.isEmpty())
                return status(Status::skipped, n);
            // endOfSkipped searches only what follows the start tag; its offset is then added to
            // n.
            const qsizetype skipped = endOfSkipped(QByteArrayView(n, end - n), closing);
            // needMore reports p, the element's start, so the whole start tag is read again next
            // time.
            if (skipped < 0)
                return status(Status::needMore, p);
            return status(Status::skipped, n + skipped);
        }
        if (closed) {
            // A self-closing element is a start followed at once by an end.
            builder_.end();
            p = n;
            if (depth == 0)
                return status(Status::done, p);
            continue;
        }
        open[size_t(depth++)] = name;
        p = n;
    }
}

void XmlFragmentParser::onStart(void* self, const char* name, const char** attributes) {
    auto* parser = static_cast<XmlFragmentParser*>(self);
    XmlAttributes list;
    // Expat passes a null-terminated list of name and value pairs; pairs beyond kMax are dropped.
    for (; attributes[0] && list.count < XmlAttributes::kMax; attributes += 2, ++list.count) {
        list.names[size_t(list.count)] = QByteArrayView(attributes[0]);
        list.values[size_t(list.count)] = QByteArrayView(attributes[1]);
    }
    if (!parser->builder_.start(QByteArrayView(name), list)) {
        // Stopping expat ends the parse; parseStrict then treats the element as read, because
        // unwanted_ is set.
        parser->unwanted_ = true;
        XML_StopParser(parser->expat_, XML_FALSE);
    }
}

void XmlFragmentParser::onEnd(void* self, const char*) {
    static_cast<XmlFragmentParser*>(self)->builder_.end();
}

void XmlFragmentParser::onText(void* self, const char* text, int length) {
    static_cast<XmlFragmentParser*>(self)->builder_.text(QByteArrayView(text, length));
}

void XmlFragmentParser::onSkippedEntity(void* self, const char* name, int parameterEntity) {
    auto* parser = static_cast<XmlFragmentParser*>(self);
    QByteArray utf8;
    // Undeclared entities arrive here because the prologue names an external subset. The name is
    // looked up in the HTML table, and a parameter entity or an unknown name stops the parse.
    if (parameterEntity || !appendUtf8(utf8, htmlEntity(QByteArrayView(name)))) {
        parser->entityFailed_ = true;
        XML_StopParser(parser->expat_, XML_FALSE);
        return;
    }
    parser->builder_.text(utf8);
}

bool XmlFragmentParser::parseStrict(QByteArrayView element) {
    builder_.reset();
    // After a reset the handlers and user data are set again, so every call starts from the same
    // configuration.
    XML_ParserReset(expat_, "UTF-8");
    XML_SetUserData(expat_, this);
    XML_SetElementHandler(expat_, onStart, onEnd);
    XML_SetCharacterDataHandler(expat_, onText);
    XML_SetSkippedEntityHandler(expat_, onSkippedEntity);
    unwanted_ = false;
    entityFailed_ = false;
    // The prologue is fed as a non-final chunk, so the element that follows is part of the same
    // document.
    if (XML_Parse(expat_, kStrictPrologue, int(sizeof kStrictPrologue - 1), XML_FALSE) != XML_STATUS_OK)
        return false;
    const XML_Status result = XML_Parse(expat_, element.data(), int(element.size()), XML_TRUE);
    // A declined element counts as well-formed even though expat stopped partway through it.
    if (unwanted_)
        return true;
    if (result != XML_STATUS_OK || entityFailed_) {
        // The builder is reset, so a half-built element is not kept.
        builder_.reset();
        return false;
    }
    return true;
}

} // namespace koru42
