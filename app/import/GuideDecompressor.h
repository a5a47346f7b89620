#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <memory>

namespace koru42 {

// Turns the bytes of a guide, as they arrive, into its plain bytes: gzip (several members too) and xz
// are unpacked, anything else passes through. The kind is told by the first bytes, never by a name.
// Throws ImportException for a broken or cut compressed stream and when the plain bytes pass `maxBytes`
// (a decompression bomb, an endless answer).
class GuideDecompressor {
public:
    using Sink = std::function<void(QByteArrayView plain)>;
    enum class Kind { unknown, plain, gzip, xz };

    GuideDecompressor(qint64 maxBytes, Sink sink);
    ~GuideDecompressor();
    GuideDecompressor(const GuideDecompressor&) = delete;
    GuideDecompressor& operator=(const GuideDecompressor&) = delete;

    void feed(QByteArrayView chunk);
    // The input is complete: a compressed stream must have ended here.
    void finish();

    Kind kind() const { return kind_; }
    qint64 plainBytes() const { return plainBytes_; }

private:
    struct Streams;
    void start(QByteArrayView head);
    void deliver(QByteArrayView plain);
    void inflateSome(QByteArrayView chunk);
    void unxzSome(QByteArrayView chunk, bool last);

    qint64 maxBytes_;
    Sink sink_;
    Kind kind_ = Kind::unknown;
    QByteArray head_; // the first bytes until the kind is known
    qint64 plainBytes_ = 0;
    bool streamEnded_ = false;
    std::unique_ptr<Streams> streams_;
    QByteArray out_;
};

} // namespace koru42
