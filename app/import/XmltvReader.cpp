/*
 * Reads an XMLTV guide as a stream. Compressed chunks enter through feed, the decompressor hands
 * plain bytes to onPlain, and complete programme and channel elements reach the collector. The
 * first bytes are held until the encoding can be chosen; after that the input is converted to
 * UTF-8 into pending_ and scanned. The stage moves from start to prolog, which skips declarations,
 * comments and the DOCTYPE up to <tv>, then to body, and finally to done. In the body each element
 * goes to the fast parser and, when that fails, to the strict one.
 */
#include "XmltvReader.h"

#include "GuideDecompressor.h"
#include "GuideElementBuilder.h"
#include "GuideErrors.h"
#include "XmlFragmentParser.h"

#include <cstring>

namespace koru42 {

namespace {

// One element larger than this is broken (no end) or hostile; it is dropped and memory stays bounded.
constexpr qsizetype kMaxElement = 8 * 1024 * 1024;
// The prolog (declaration, comments, DOCTYPE) of a real guide is a few hundred bytes.
constexpr qsizetype kMaxProlog = 1024 * 1024;
// Enough of the beginning to see the XML declaration and its encoding.
constexpr qsizetype kHeadBytes = 512;

// windows-1252's characters at 0x80 … 0x9F (0 where it has none).
constexpr char16_t kWindows1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

bool startsWithNoCase(QByteArrayView data, QByteArrayView prefix) {
    // Case-insensitive, so "<!doctype" and "<TV" match as well.
    return data.size() >= prefix.size() &&
           data.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

// "<tag" followed by the end of its name.
bool tagAt(QByteArrayView data, QByteArrayView tag) {
    // The tag must be followed by white space, '>' or '/', so "<tvx" is not taken for "<tv".
    return startsWithNoCase(data, tag) && data.size() > tag.size() &&
           (isSpace(data[tag.size()]) || data[tag.size()] == '>' || data[tag.size()] == '/');
}

bool looksLikeHtml(QByteArrayView data) {
    // Only the first 4096 bytes are lowercased and searched for "<html".
    const QByteArrayView start = data.first(std::min<qsizetype>(data.size(), 4096));
    return start.toByteArray().toLower().contains("<html");
}

} // namespace

// Each object takes a reference to the one built before it, and the decompressor calls back into
// onPlain, so members are built in this order.
XmltvReader::XmltvReader(GuideSelection selection, qint64 maxBytes)
    : collector_(std::make_unique<GuideCollector>(std::move(selection))),
      builder_(std::make_unique<GuideElementBuilder>(*collector_)),
      parser_(std::make_unique<XmlFragmentParser>(*builder_)),
      decompressor_(
          std::make_unique<GuideDecompressor>(maxBytes, [this](QByteArrayView plain) { onPlain(plain); })) {}

XmltvReader::~XmltvReader() = default;

qint64 XmltvReader::plainBytes() const {
    return decompressor_->plainBytes();
}

void XmltvReader::setBatchSink(qint64 bytes, GuideCollector::BatchSink sink) {
    collector_->setBatchSink(bytes, std::move(sink));
}

QList<Utf8Text> XmltvReader::unorderedChannels() const {
    return collector_->unorderedChannels();
}

qint64 XmltvReader::programmesKept() const {
    return collector_->programmesKept();
}

void XmltvReader::feed(QByteArrayView chunk) {
    decompressor_->feed(chunk);
}

ParsedGuide XmltvReader::finish() {
    // Flushing the decompressor may call onPlain and move the stage on.
    decompressor_->finish();
    // A guide shorter than kHeadBytes never chose its encoding while being fed, so it is chosen
    // now.
    if (stage_ == Stage::start)
        chooseEncoding();
    // With atEnd, partial elements at the tail are counted as unreadable instead of being kept
    // waiting.
    scan(true);
    // Still being in the prolog means no <tv> start tag was ever seen.
    if (stage_ == Stage::prolog)
        throw looksLikeHtml(pending_) ? guideIsWebPage() : guideNotXmltv();
    return collector_->finish();
}

void XmltvReader::chooseEncoding() {
    // The head buffer is taken and emptied, and the stage moves on first, so the onPlain call at
    // the end converts and scans the head instead of buffering it again.
    QByteArray head = std::exchange(head_, QByteArray());
    stage_ = Stage::prolog;
    // A UTF-8 byte-order mark is dropped and the text is read as UTF-8.
    if (head.startsWith("\xEF\xBB\xBF")) {
        head.remove(0, 3);
    } else if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        encoding_ = Encoding::other;
        decoder_ = QStringDecoder(head.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                              : QStringConverter::Utf16BE);
    } else if (head.startsWith("<?xml")) {
        // Only the part before "?>" is searched, so an "encoding" further on in the document is
        // not read.
        const qsizetype declarationEnd = head.indexOf("?>");
        const QByteArray declaration = head.first(declarationEnd < 0 ? head.size() : declarationEnd);
        const qsizetype at = declaration.indexOf("encoding");
        if (at >= 0) {
            // Whichever quote comes first after "encoding" opens the value; encoding='ISO-8859-1'
            // gives "iso-8859-1".
            qsizetype q = declaration.indexOf('"', at);
            const qsizetype q2 = declaration.indexOf('\'', at);
            if (q < 0 || (q2 >= 0 && q2 < q))
                q = q2;
            const qsizetype close = q < 0 ? -1 : declaration.indexOf(declaration[q], q + 1);
            const QByteArray name =
                close < 0 ? QByteArray() : declaration.sliced(q + 1, close - q - 1).toLower();
            // Latin-1 and windows-1252 are converted by onPlain's own loop; UTF-8 and ASCII keep
            // the default and need no conversion.
            if (name == "iso-8859-1" || name == "latin1" || name == "latin-1" || name == "iso_8859-1" ||
                name == "l1")
                encoding_ = Encoding::latin1;
            else if (name == "windows-1252" || name == "cp1252")
                encoding_ = Encoding::windows1252;
            else if (!name.isEmpty() && name != "utf-8" && name != "utf8" && name != "us-ascii" &&
                     name != "ascii") {
                decoder_ = QStringDecoder(name.constData());
                // An encoding Qt does not know: read as UTF-8, whose texts are repaired where broken.
                if (decoder_.isValid())
                    encoding_ = Encoding::other;
            }
        }
    }
    // The buffered head now takes the normal path with the chosen encoding.
    onPlain(head);
}

void XmltvReader::onPlain(QByteArrayView plain) {
    // After </tv> or a self-closing <tv/>, all further input is ignored.
    if (stage_ == Stage::done)
        return;
    if (stage_ == Stage::start) {
        head_.append(plain);
        // Bytes are held until kHeadBytes (512) have arrived.
        if (head_.size() >= kHeadBytes)
            chooseEncoding();
        return;
    }
    switch (encoding_) {
    case Encoding::utf8:
        pending_.append(plain);
        break;
    case Encoding::latin1:
    case Encoding::windows1252: {
        const qsizetype old = pending_.size();
        // Each input byte becomes at most three UTF-8 bytes, so the buffer grows by three times
        // the input and is then cut back to what was written.
        pending_.resize(old + plain.size() * 3);
        char* out = pending_.data() + old;
        for (const char byte : plain) {
            const auto c = static_cast<unsigned char>(byte);
            char32_t u = c;
            // For windows-1252, bytes 0x80 to 0x9F are mapped through the table; where the table
            // holds 0, the byte keeps its Latin-1 value.
            if (c >= 0x80 && c < 0xA0 && encoding_ == Encoding::windows1252 && kWindows1252[c - 0x80])
                u = kWindows1252[c - 0x80];
            // Every value here is below 0x10000, so one to three bytes are enough.
            if (u < 0x80) {
                *out++ = char(u);
            } else if (u < 0x800) {
                *out++ = char(0xC0 | (u >> 6));
                *out++ = char(0x80 | (u & 0x3F));
            } else {
                *out++ = char(0xE0 | (u >> 12));
                *out++ = char(0x80 | ((u >> 6) & 0x3F));
                *out++ = char(0x80 | (u & 0x3F));
            }
        }
        pending_.resize(out - pending_.constData());
        break;
    }
    case Encoding::other:
        // The QStringDecoder keeps its state between calls, so a character split across two chunks
        // is still joined.
        pending_.append(QString(decoder_.decode(plain)).toUtf8());
        break;
    }
    scan(false);
}

void XmltvReader::scan(bool atEnd) {
    qsizetype consumed = 0;
    // The prolog may hand over to the body within one call, so the body scan starts where the
    // prolog stopped.
    if (stage_ == Stage::prolog)
        consumed = scanProlog(QByteArrayView(pending_), atEnd);
    if (stage_ == Stage::body)
        consumed += scanBody(QByteArrayView(pending_).sliced(consumed), atEnd);
    if (stage_ == Stage::done)
        consumed = pending_.size();
    // Only consumed bytes are removed; an unfinished element stays at the front of pending_ for
    // the next chunk.
    pending_.remove(0, consumed);
}

qsizetype XmltvReader::scanProlog(QByteArrayView data, bool atEnd) {
    qsizetype pos = 0;
    const auto find = [&](QByteArrayView what, qsizetype from) -> qsizetype {
        const qsizetype at = data.indexOf(what, from);
        // A missing terminator is fatal only at the end of input or once the prolog exceeds
        // kMaxProlog; otherwise -1 means wait for more.
        if (at < 0 && (atEnd || data.size() > kMaxProlog))
            throw looksLikeHtml(data) ? guideIsWebPage() : guideNotXmltv();
        return at;
    };
    while (true) {
        while (pos < data.size() && isSpace(data[pos]))
            ++pos;
        const QByteArrayView rest = data.sliced(pos);
        if (rest.isEmpty())
            return pos;
        // Anything before the root that is not markup means this is not XML.
        if (rest.front() != '<')
            throw looksLikeHtml(data) ? guideIsWebPage() : guideNotXmltv();
        // Fewer than 16 bytes may be too few to tell the constructs apart, so they wait unless
        // this is the end.
        if (rest.size() < 16 && !atEnd)
            return pos;
        if (rest.startsWith("<?")) {
            const qsizetype end = find("?>", pos);
            if (end < 0)
                return pos;
            pos = end + 2;
        } else if (rest.startsWith("<!--")) {
            const qsizetype end = find("-->", pos);
            if (end < 0)
                return pos;
            pos = end + 3;
        } else if (startsWithNoCase(rest, "<!DOCTYPE")) {
            QByteArrayView name = rest.sliced(9);
            while (!name.isEmpty() && isSpace(name.front()))
                name = name.sliced(1);
            if (startsWithNoCase(name, "html"))
                throw guideIsWebPage();
            const qsizetype close = find(">", pos);
            if (close < 0)
                return pos;
            // A '[' before the DOCTYPE's first '>' opens an internal subset, which ends at the
            // next ']' followed by a '>'.
            const qsizetype subset = data.indexOf('[', pos);
            if (subset >= 0 && subset < close) {
                // An internal subset; its declarations are not read (the entity table covers HTML's).
                const qsizetype end = find("]", subset);
                if (end < 0)
                    return pos;
                const qsizetype after = find(">", end);
                if (after < 0)
                    return pos;
                pos = after + 1;
            } else {
                pos = close + 1;
            }
        } else if (tagAt(rest, "<tv")) {
            const qsizetype close = find(">", pos);
            if (close < 0)
                return pos;
            // A self-closing <tv/> is an empty guide, and nothing after it is read.
            stage_ = data[close - 1] == '/' ? Stage::done : Stage::body;
            return close + 1;
        } else if (tagAt(rest, "<html") || tagAt(rest, "<head") || tagAt(rest, "<body")) {
            throw guideIsWebPage();
        } else {
            // Any other root element is not XMLTV.
            throw guideNotXmltv();
        }
    }
}

qsizetype XmltvReader::scanBody(QByteArrayView data, bool atEnd) {
    qsizetype pos = 0;
    while (true) {
        // Text between elements is skipped whole.
        const char* lt = static_cast<const char*>(memchr(data.data() + pos, '<', size_t(data.size() - pos)));
        if (!lt)
            return data.size();
        const qsizetype at = lt - data.data();
        const QByteArrayView rest = data.sliced(at);
        // A short tail may be the start of a tag, so it stays pending unless this is the end.
        if (rest.size() < 16 && !atEnd)
            return at;
        // The end of the root ends the guide; anything after it is discarded.
        if (rest.startsWith("</tv")) {
            stage_ = Stage::done;
            return data.size();
        }
        if (rest.startsWith("<!--")) {
            const qsizetype end = rest.indexOf("-->");
            if (end >= 0) {
                pos = at + end + 3;
                continue;
            }
            // An unterminated comment waits for more data unless this is the end or it exceeds
            // kMaxElement; then only its '<' is stepped over.
            if (!atEnd && rest.size() <= kMaxElement)
                return at;
            pos = at + 1;
            continue;
        }
        const bool programme = rest.startsWith("<programme");
        // Other tags between guide elements are stepped over one byte at a time.
        if (!programme && !rest.startsWith("<channel")) {
            pos = at + 1;
            continue;
        }
        // Twelve bytes are enough for "<programme" plus the byte that must end its name.
        if (nextGuideElement(rest.first(std::min<qsizetype>(rest.size(), 12))) != 0) {
            pos = at + 1; // <programmes>, <channels> …
            continue;
        }
        const XmlFragmentParser::Result result = parser_->parseFast(rest);
        switch (result.status) {
        case XmlFragmentParser::Status::done:
        case XmlFragmentParser::Status::skipped:
            pos = at + result.length;
            continue;
        case XmlFragmentParser::Status::nested:
            // A nested element marks this one as broken; reading resumes at the inner element.
            collector_->countUnreadable();
            pos = at + result.length;
            continue;
        case XmlFragmentParser::Status::needMore:
            // Up to kMaxElement (8 MiB) an unfinished element waits for more data. Past that, or
            // at the end, it is counted as unreadable and the scan moves on by one byte.
            if (!atEnd && rest.size() <= kMaxElement)
                return at;
            collector_->countUnreadable(); // cut off by the end, or endless
            pos = at + 1;
            continue;
        case XmlFragmentParser::Status::failed:
            break;
        }
        // The strict parser gets the element up to its end tag, or up to the next element when that
        // comes first (the end is missing).
        const QByteArrayView closing =
            programme ? QByteArrayView("</programme>") : QByteArrayView("</channel>");
        qsizetype end = rest.indexOf(closing);
        if (end >= 0)
            end += closing.size();
        // The search starts one byte in, so the element's own start is not found; a match at 40 in
        // the slice becomes 41 in rest.
        qsizetype next = nextGuideElement(rest.sliced(1, (end < 0 ? rest.size() : end) - 1));
        if (next >= 0)
            next += 1;
        // Another element before this one's end tag means its end is missing; it is counted as
        // unreadable, and the other element is read next.
        if (next >= 0) {
            collector_->countUnreadable();
            pos = at + next;
            continue;
        }
        if (end < 0) {
            if (!atEnd && rest.size() <= kMaxElement)
                return at;
            collector_->countUnreadable();
            pos = at + 1;
            continue;
        }
        // The strict parser sees exactly the element through its end tag; only an element it
        // rejects is counted as unreadable.
        if (!parser_->parseStrict(rest.first(end)))
            collector_->countUnreadable();
        pos = at + end;
    }
}

} // namespace koru42
