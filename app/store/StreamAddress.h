#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace koru42 {

// The schemes a provider's stream address may use: web streams, RTMP, RTSP, MMS, SRT and the multicast
// forms of operator lists. Everything else (files, plain paths, data:, and the engine's own sources such as
// edl:// or av://) would let a list make the player read or build something on this machine.
const QStringList& allowedStreamSchemes();

// Whether `address` names a stream on the network: an allowed scheme, "://" and a host. Case of the
// scheme does not matter; white space around the address is not accepted.
bool isNetworkStreamAddress(QStringView address);
bool isNetworkStreamAddress(QByteArrayView utf8Address);

// Whether `address` is an http or https address with a host (downloads, logos, guides).
bool isWebAddress(QByteArrayView utf8Address);

} // namespace koru42
