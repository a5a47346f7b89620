#include "StreamAddress.h"

#include <array>

namespace koru42 {

namespace {

// Every network protocol the engine opens a stream with: the RTMP family (plain, TLS, tunnelled over
// HTTP, encrypted), RTSP with and without TLS, MMS (mms:// is read as MMS over HTTP), SRT and the
// multicast forms. None of them reads this machine's files.
constexpr std::array<std::string_view, 16> kSchemes{"http",  "https",  "rtmp", "rtmps", "rtmpt", "rtmpts",
                                                    "rtmpe", "rtmpte", "rtsp", "rtsps", "mms",   "mmsh",
                                                    "mmst",  "srt",    "udp",  "rtp"};

bool isSchemeChar(char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The scheme (lower case) of an address that has "scheme://" and a non-empty host; empty otherwise.
std::string schemeWithHost(QByteArrayView a) {
    qsizetype i = 0;
    while (i < a.size() && isSchemeChar(a[i], i == 0))
        ++i;
    if (i == 0 || !QByteArrayView(a).sliced(i).startsWith("://"))
        return {};
    std::string scheme;
    for (qsizetype k = 0; k < i; ++k)
        scheme += lower(a[k]);
    qsizetype authorityEnd = i + 3;
    while (authorityEnd < a.size() && a[authorityEnd] != '/' && a[authorityEnd] != '?' &&
           a[authorityEnd] != '#')
        ++authorityEnd;
    QByteArrayView authority = a.sliced(i + 3, authorityEnd - i - 3);
    if (const qsizetype at = authority.lastIndexOf('@'); at >= 0)
        authority = authority.sliced(at + 1);
    // The host ends at the port; an IPv6 literal keeps its colons inside brackets.
    qsizetype hostEnd = authority.size();
    if (authority.startsWith('[')) {
        hostEnd = authority.indexOf(']');
        if (hostEnd < 0)
            return {};
    } else if (const qsizetype colon = authority.indexOf(':'); colon >= 0) {
        hostEnd = colon;
    }
    if (hostEnd <= 0)
        return {};
    for (const char c : authority)
        if (static_cast<unsigned char>(c) <= ' ')
            return {};
    return scheme;
}

} // namespace

const QStringList& allowedStreamSchemes() {
    static const QStringList schemes = [] {
        QStringList out;
        for (const std::string_view s : kSchemes)
            out << QString::fromLatin1(s.data(), qsizetype(s.size()));
        return out;
    }();
    return schemes;
}

bool isNetworkStreamAddress(QByteArrayView address) {
    const std::string scheme = schemeWithHost(address);
    for (const std::string_view s : kSchemes)
        if (scheme == s)
            return true;
    return false;
}

bool isNetworkStreamAddress(QStringView address) {
    return isNetworkStreamAddress(QByteArrayView(address.toUtf8()));
}

bool isWebAddress(QByteArrayView address) {
    const std::string scheme = schemeWithHost(address);
    return scheme == "http" || scheme == "https";
}

} // namespace koru42
