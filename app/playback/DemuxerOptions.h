#pragma once

#include <QByteArray>
#include <QStringList>

namespace koru42 {

// The protocols libavformat may open on behalf of a stream (HLS segments and keys, RTSP's transports):
// network ones only, so that a remote playlist cannot name a file on this machine.
const QStringList& allowedDemuxerProtocols();

// Whether the HLS demuxer of the libavformat loaded in this process knows the option `name`.
bool hlsDemuxerHasOption(const char* name);

// mpv's "demuxer-lavf-o" value: retries, experimental codecs, HLS segments of any name (with the
// options this libavformat has for that), and the protocol whitelist above.
QByteArray demuxerLavfOptions();

} // namespace koru42
