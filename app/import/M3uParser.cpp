#include "M3uParser.h"

#include "MemoryAdvice.h"
#include "StreamAddress.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

#include <simdjson.h>

namespace koru42 {

namespace {

using Bytes = QByteArrayView;

Bytes trimmed(Bytes text) {
    return trimmedUtf8(text, true);
}

QString str(Bytes b) {
    return QString::fromUtf8(b.data(), b.size());
}

bool isKeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

struct Attr {
    Bytes key;
    Bytes value;
};
using Attrs = QVarLengthArray<Attr, 12>;

// Every key="value" of a line, left to right, as the pattern ([A-Za-z0-9_-]+)="([^"]*)" finds them;
// `gaps` receives the text between the matches (what remains once they are removed).
void scanAttrs(Bytes line, Attrs& attrs, QVarLengthArray<Bytes, 16>* gaps) {
    const char* begin = line.data();
    const char* end = begin + line.size();
    const char* resume = begin; // where the next search starts; matches never overlap
    const char* gapStart = begin;
    const char* cursor = begin;
    while (cursor < end) {
        const char* eq = static_cast<const char*>(std::memchr(cursor, '=', size_t(end - cursor)));
        if (!eq || eq + 1 >= end)
            break;
        if (eq[1] != '"') {
            cursor = eq + 1;
            continue;
        }
        const char* keyStart = eq;
        while (keyStart > resume && isKeyChar(keyStart[-1]))
            --keyStart;
        if (keyStart == eq) {
            cursor = eq + 1;
            continue;
        }
        const char* valueStart = eq + 2;
        const char* quote = static_cast<const char*>(std::memchr(valueStart, '"', size_t(end - valueStart)));
        if (!quote)
            break; // no closing quote anywhere after: no later match can exist either
        attrs.append({Bytes(keyStart, eq - keyStart), Bytes(valueStart, quote - valueStart)});
        if (gaps)
            gaps->append(Bytes(gapStart, keyStart - gapStart));
        resume = cursor = gapStart = quote + 1;
    }
    if (gaps)
        gaps->append(Bytes(gapStart, end - gapStart));
}

bool equalsLower(Bytes key, const char* lower) {
    const qsizetype n = qsizetype(std::strlen(lower));
    if (key.size() != n)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        char c = key[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != lower[i])
            return false;
    }
    return true;
}

// Whether `text` contains `lower` (ASCII, lower case), ignoring the case of ASCII letters.
bool containsAsciiNoCase(Bytes text, const char* lower) {
    const qsizetype n = qsizetype(std::strlen(lower));
    for (qsizetype i = 0; i + n <= text.size(); ++i) {
        if (equalsLower(text.sliced(i, n), lower))
            return true;
    }
    return false;
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Where the first "(19xx)"/"[20xx]" year sits in a name: the offset of its digits.
std::optional<qsizetype> yearOffset(Bytes name) {
    for (qsizetype i = 0; i + 5 < name.size(); ++i) {
        const char open = name[i];
        const char close = name[i + 5];
        if ((open != '(' && open != '[') || (close != ')' && close != ']'))
            continue;
        const char c = name[i + 1];
        const char d = name[i + 2];
        if (((c == '1' && d == '9') || (c == '2' && d == '0')) && isAsciiDigit(name[i + 3]) &&
            isAsciiDigit(name[i + 4]))
            return i + 1;
    }
    return std::nullopt;
}

// The value of the last attribute with that key (keys compare case-insensitively; later ones win).
const Attr* findAttr(const Attrs& attrs, const char* lowerKey) {
    for (qsizetype i = attrs.size() - 1; i >= 0; --i) {
        if (equalsLower(attrs[i].key, lowerKey))
            return &attrs[i];
    }
    return nullptr;
}

std::optional<qint64> wholeNumber(Bytes text) {
    const Bytes t = trimmed(text);
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        i = 1;
    }
    if (i == t.size() || t.size() - i > 18)
        return std::nullopt;
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return std::nullopt;
        value = value * 10 + (t[i] - '0');
    }
    return negative ? -value : value;
}

// A value when the attribute is there and not blank.
std::optional<Bytes> valueOf(const Attrs& attrs, const char* lowerKey) {
    const Attr* attr = findAttr(attrs, lowerKey);
    const Bytes value = attr ? trimmed(attr->value) : Bytes();
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

// The archive attributes of one line (the header's are every entry's defaults).
struct CatchupAttrs {
    std::optional<Bytes> mode;   // catchup
    std::optional<Bytes> source; // catchup-source
    std::optional<Bytes> days;   // catchup-days, else the older timeshift
};

CatchupAttrs catchupAttrsOf(const Attrs& attrs) {
    CatchupAttrs out{valueOf(attrs, "catchup"), valueOf(attrs, "catchup-source"),
                     valueOf(attrs, "catchup-days")};
    if (!out.days)
        out.days = valueOf(attrs, "timeshift");
    return out;
}

// Fills a live entry's archive from its own attributes, each falling back to the header's. Without a
// mode, a source means the default mode (a full template) and days alone mean shift (the stream
// address with the times added); a mode the program does not know means no archive.
void applyCatchup(ParsedItem& item, const CatchupAttrs& own, const CatchupAttrs& header,
                  const QByteArray& buffer) {
    const std::optional<Bytes> modeText = own.mode ? own.mode : header.mode;
    const std::optional<Bytes> source = own.source ? own.source : header.source;
    const std::optional<Bytes> daysText = own.days ? own.days : header.days;
    std::optional<qint32> days;
    if (const std::optional<qint64> n = daysText ? wholeNumber(*daysText) : std::nullopt; n && *n > 0)
        days = qint32(std::min<qint64>(*n, 3650)); // ten years, as for Xtream
    std::optional<CatchupMode> mode;
    if (modeText)
        mode = catchupModeFromName(str(*modeText));
    else if (source)
        mode = CatchupMode::defaultMode;
    else if (days)
        mode = CatchupMode::shift;
    if (!mode)
        return;
    item.catchupMode = mode;
    item.catchupDays = days;
    if (source)
        item.catchupSource = Utf8Text::slice(buffer, *source);
}

bool startsWith(Bytes line, const char* prefix) {
    return line.startsWith(Bytes(prefix));
}

} // namespace

MediaKind m3uEntryKind(QByteArrayView url) {
    // The path of the address when it has the form scheme://authority/path, else the whole text.
    QByteArrayView path = url;
    const qsizetype scheme = url.indexOf("://");
    if (scheme > 0) {
        const qsizetype slash = url.indexOf('/', scheme + 3);
        path = slash < 0 ? QByteArrayView() : url.sliced(slash);
        qsizetype cut = path.indexOf('?');
        const qsizetype hash = path.indexOf('#');
        if (hash >= 0 && (cut < 0 || hash < cut))
            cut = hash;
        if (cut >= 0)
            path = path.first(cut);
    }
    if (containsAsciiNoCase(path, "/movie/"))
        return MediaKind::movie;
    if (containsAsciiNoCase(path, "/series/"))
        return MediaKind::series;
    const qsizetype dot = path.lastIndexOf('.');
    if (dot < 0)
        return MediaKind::live;
    const QByteArrayView ext = path.sliced(dot + 1);
    for (const char* movieExt : {"mp4", "mkv", "avi", "mov", "m4v", "wmv", "webm"}) {
        if (equalsLower(ext, movieExt))
            return MediaKind::movie;
    }
    return MediaKind::live;
}

MediaKind m3uEntryKind(QStringView url) {
    return m3uEntryKind(QByteArrayView(url.toUtf8()));
}

std::optional<QString> yearInName(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    const auto at = yearOffset(utf8);
    return at ? std::optional(QString::fromLatin1(utf8.sliced(*at, 4))) : std::nullopt;
}

ParsedCatalog parseM3u(QByteArrayView text) {
    return parseM3u(text.toByteArray());
}

ParsedCatalog parseM3u(const QByteArray& utf8) {
    // Field texts are cut out of this buffer, so it must be valid UTF-8 as a whole; malformed
    // sequences become U+FFFD once, as the text decoder would do field by field.
    QByteArray buffer = utf8;
    if (!simdjson::validate_utf8(buffer.constData(), size_t(buffer.size())))
        buffer = QString::fromUtf8(buffer).toUtf8();
    else if (!buffer.data_ptr().d_ptr())
        buffer = QByteArray(buffer.constData(), buffer.size()); // raw data: own a copy to share
    const auto text = [&](Bytes part) { return Utf8Text::slice(buffer, part); };

    ParsedCatalog catalog;
    QHash<QByteArray, qsizetype> categoryIndex;
    bool epgTaken = false;
    CatchupAttrs headerCatchup;
    bool pending = false; // an #EXTINF waits for its address
    Attrs attrs;
    std::optional<Utf8Text> title;
    std::optional<Bytes> group;
    qint64 fallbackChannel = 0;
    // Consecutive entries usually share their group: remember the last one to skip the hash lookup.
    MediaKind lastCategoryKind = MediaKind::live;
    std::optional<Bytes> lastCategory;
    // About one entry per 250 bytes in real lists; reserving avoids regrowing a list of large records.
    catalog.items.reserve(buffer.size() / 250 + 16);
    adviseLargePages(catalog.items.data(), catalog.items.capacity() * qsizetype(sizeof(ParsedItem)));

    const char* cursor = buffer.constData();
    const char* end = cursor + buffer.size();
    while (cursor < end) {
        const char* newline = static_cast<const char*>(std::memchr(cursor, '\n', size_t(end - cursor)));
        const char* lineEnd = newline ? newline : end;
        const Bytes line = trimmed(Bytes(cursor, lineEnd - cursor));
        cursor = newline ? newline + 1 : end;
        if (line.isEmpty())
            continue;

        if (startsWith(line, "#EXTM3U")) {
            Attrs header;
            scanAttrs(line, header, nullptr);
            headerCatchup = catchupAttrsOf(header);
            for (const Attr& a : header) {
                if (a.key != Bytes("url-tvg") && a.key != Bytes("x-tvg-url") && a.key != Bytes("tvg-url"))
                    continue;
                if (!epgTaken && a.key != Bytes("tvg-url")) {
                    epgTaken = true;
                    const qsizetype comma = a.value.indexOf(',');
                    catalog.epgUrl = str(trimmed(comma < 0 ? a.value : a.value.first(comma)));
                }
                for (const QString& part : str(a.value).split(u',', Qt::SkipEmptyParts)) {
                    const QString address = part.trimmed();
                    if (!address.isEmpty() && !catalog.guideUrls.contains(address))
                        catalog.guideUrls.append(address);
                }
            }
            continue;
        }
        if (startsWith(line, "#EXTINF")) {
            attrs.clear();
            QVarLengthArray<Bytes, 16> gaps;
            scanAttrs(line, attrs, &gaps);
            title.reset();
            // The title follows the first comma outside the attributes.
            for (qsizetype g = 0; g < gaps.size(); ++g) {
                const qsizetype comma = gaps[g].indexOf(',');
                if (comma < 0)
                    continue;
                const Bytes afterComma = gaps[g].sliced(comma + 1);
                if (g + 1 == gaps.size()) {
                    title = text(trimmed(afterComma)); // the usual case: no attribute after the title
                } else {
                    QByteArray rest(afterComma.data(), afterComma.size());
                    for (qsizetype h = g + 1; h < gaps.size(); ++h)
                        rest.append(gaps[h].data(), gaps[h].size());
                    title = Utf8Text(trimmed(rest).toByteArray());
                }
                break;
            }
            group.reset();
            pending = true;
            continue;
        }
        if (startsWith(line, "#EXTGRP:")) {
            group = trimmed(line.sliced(8));
            continue;
        }
        if (line[0] == '#' || !pending)
            continue;
        if (!isNetworkStreamAddress(line)) {
            // A list must not make the player read this machine's files: such entries are left out.
            ++catalog.refusedAddresses;
            title.reset();
            attrs.clear();
            pending = false;
            continue;
        }

        ParsedItem& item = catalog.items.emplaceBack(); // built in place: no move of a large record
        item.streamUrl = text(line);
        item.kind = m3uEntryKind(line);
        const Attr* tvgName = findAttr(attrs, "tvg-name");
        if (title && !title->isEmpty())
            item.name = std::move(*title);
        else if (tvgName)
            item.name = text(tvgName->value);
        else
            item.name = item.streamUrl;

        std::optional<Bytes> category;
        if (const Attr* groupTitle = findAttr(attrs, "group-title")) {
            const Bytes value = trimmed(groupTitle->value);
            if (!value.isEmpty())
                category = value;
        }
        if (!category)
            category = group;
        if (category) {
            if (!lastCategory || item.kind != lastCategoryKind || *lastCategory != *category) {
                QByteArray key = mediaKindName(item.kind).toLatin1() + '|' + category->toByteArray();
                if (!categoryIndex.contains(key)) {
                    categoryIndex.insert(key, catalog.categories.size());
                    const QString name = str(*category);
                    catalog.categories.append({item.kind, name, name});
                }
                lastCategoryKind = item.kind;
                lastCategory = category;
            }
            item.categoryExternalId = text(*category);
        }
        if (const Attr* logo = findAttr(attrs, "tvg-logo")) {
            const Bytes value = trimmed(logo->value);
            if (isWebAddress(value)) // images are fetched from the web only, never read from files
                item.logoUrl = text(value);
        }
        if (const Attr* id = findAttr(attrs, "tvg-id"); id && !id->value.isEmpty()) {
            item.externalId = text(id->value);
            item.epgId = item.externalId;
        }
        if (item.kind == MediaKind::live) {
            const Attr* chno = findAttr(attrs, "tvg-chno");
            std::optional<qint64> number = chno ? wholeNumber(chno->value) : std::nullopt;
            item.channelNumber = number ? *number : ++fallbackChannel;
            applyCatchup(item, catchupAttrsOf(attrs), headerCatchup, buffer);
        } else if (const auto at = yearOffset(item.name.view())) {
            item.year = Utf8Text::slice(item.name.bytes(), item.name.view().sliced(*at, 4));
        }
        title.reset();
        attrs.clear();
        pending = false;
    }
    return catalog;
}

} // namespace koru42
