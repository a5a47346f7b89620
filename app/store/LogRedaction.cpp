/*
 * Finds each "://" in free text, widens it back over scheme characters and forward to whitespace,
 * a quote, an angle bracket or a backtick, and rewrites that span with redactOne while copying the
 * text between spans unchanged. redactOne splits an address into authority, path, query and
 * fragment and hands path and query to redactPath and redactQuery.
 */
#include "LogRedaction.h"

#include <QStringList>

namespace koru42 {

namespace {

const QString kHidden = QStringLiteral("***");

bool isSchemeChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' ||
           c == u'-' || c == u'.';
}

// Where an address quoted in running text ends.
bool endsAddress(QChar c) {
    return c.isSpace() || c == u'"' || c == u'\'' || c == u'<' || c == u'>' || c == u'`';
}

bool isAccountKey(QStringView key) {
    for (const char* name : {"username", "password", "user", "pass", "pwd"})
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isXtreamKind(QStringView segment) {
    for (const char* name : {"live", "movie", "series", "timeshift"})
        if (segment.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Example "/live/USER/PASS/123.ts": split gives "", "live", "USER", "PASS", "123.ts"; "live" at
// index 1 has two segments after it, so both become "***". Only the first kind segment counts, and
// the short form applies only with exactly three segments after the leading slash, the last
// starting with a digit.
QString redactPath(QStringView path) {
    QStringList segments = path.toString().split(u'/');
    // segments[0] is the empty text before the leading slash.
    bool done = false;
    for (qsizetype i = 1; i + 2 < segments.size() && !done; ++i) {
        if (isXtreamKind(segments[i])) {
            segments[i + 1] = kHidden;
            segments[i + 2] = kHidden;
            done = true;
        }
    }
    // The short form of Xtream panels: /USER/PASS/ID(.ext).
    if (!done && segments.size() == 4 && !segments[1].isEmpty() && !segments[2].isEmpty() &&
        !segments[3].isEmpty() && segments[3][0].isDigit()) {
        segments[1] = kHidden;
        segments[2] = kHidden;
    }
    return segments.join(u'/');
}

// Example "username=u&PASS=p&id=7" becomes "username=***&PASS=***&id=7"; keys match
// case-insensitively, and a pair with no "=" or an empty key is left alone.
QString redactQuery(QStringView query) {
    QStringList pairs = query.toString().split(u'&');
    for (QString& pair : pairs) {
        const qsizetype eq = pair.indexOf(u'=');
        if (eq > 0 && isAccountKey(QStringView(pair).first(eq)))
            pair = pair.first(eq + 1) + kHidden;
    }
    return pairs.join(u'&');
}

// One address: scheme "://" authority path ["?" query] ["#" fragment].
QString redactOne(QStringView address, qsizetype authorityStart) {
    QString out = address.first(authorityStart).toString();
    qsizetype i = authorityStart;
    qsizetype authorityEnd = i;
    while (authorityEnd < address.size() && address[authorityEnd] != u'/' && address[authorityEnd] != u'?' &&
           address[authorityEnd] != u'#')
        ++authorityEnd;
    const QStringView authority = address.sliced(i, authorityEnd - i);
    // Using the last "@" hides everything before it, so "u:p@host:80" gives "***@host:80" even if
    // the password itself holds an "@".
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
        out += kHidden;
        out += authority.sliced(at);
    } else
        out += authority;
    i = authorityEnd;
    qsizetype pathEnd = i;
    while (pathEnd < address.size() && address[pathEnd] != u'?' && address[pathEnd] != u'#')
        ++pathEnd;
    out += redactPath(address.sliced(i, pathEnd - i));
    i = pathEnd;
    if (i < address.size() && address[i] == u'?') {
        qsizetype queryEnd = i + 1;
        while (queryEnd < address.size() && address[queryEnd] != u'#')
            ++queryEnd;
        out += u'?';
        out += redactQuery(address.sliced(i + 1, queryEnd - i - 1));
        i = queryEnd;
    }
    // Whatever follows, the fragment included, is copied unredacted.
    out += address.sliced(i);
    return out;
}

} // namespace

QString redactAddresses(QStringView text) {
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype marker = text.indexOf(QLatin1String("://"), from);
        if (marker < 0)
            break;
        qsizetype start = marker;
        // Stopping at copied keeps the scheme scan from reaching back into an address already
        // written out.
        while (start > copied && isSchemeChar(text[start - 1]))
            --start;
        qsizetype end = marker + 3;
        while (end < text.size() && !endsAddress(text[end]))
            ++end;
        if (start == marker) { // no scheme before the marker: not an address
            from = marker + 3;
            continue;
        }
        out += text.sliced(copied, start - copied);
        out += redactOne(text.sliced(start, end - start), marker + 3 - start);
        copied = from = end;
    }
    out += text.sliced(copied);
    return out;
}

} // namespace koru42
