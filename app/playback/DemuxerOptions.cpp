#include "DemuxerOptions.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace koru42 {

const QStringList& allowedDemuxerProtocols() {
    // tcp and tls carry http and https; crypto decrypts AES-128 HLS; udp and rtp carry multicast and
    // RTSP. No "file" and no "data".
    static const QStringList protocols{
        QStringLiteral("http"),   QStringLiteral("https"), QStringLiteral("tcp"), QStringLiteral("tls"),
        QStringLiteral("crypto"), QStringLiteral("udp"),   QStringLiteral("rtp")};
    return protocols;
}

bool hlsDemuxerHasOption(const char* name) {
    const AVInputFormat* hls = av_find_input_format("hls");
    if (!hls || !hls->priv_class)
        return false;
    const AVClass* options = hls->priv_class;
    return av_opt_find(&options, name, nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ) != nullptr;
}

QByteArray demuxerLavfOptions() {
    QStringList options{QStringLiteral("seg_max_retry=5"), QStringLiteral("strict=experimental"),
                        QStringLiteral("allowed_extensions=ALL")};
    // Providers name segments like "seg.php?seg=0". Newer libavformat (and Debian's patched 5.1, whose
    // version number did not change) also checks segment names and compares them with the detected
    // format; without these options it refuses such segments. Asking the library itself is the only
    // reliable test.
    if (hlsDemuxerHasOption("allowed_segment_extensions"))
        options << QStringLiteral("allowed_segment_extensions=ALL");
    if (hlsDemuxerHasOption("extension_picky"))
        options << QStringLiteral("extension_picky=0");
    options << QStringLiteral("protocol_whitelist=[%1]").arg(allowedDemuxerProtocols().join(u','));
    return options.join(u',').toUtf8();
}

} // namespace koru42
