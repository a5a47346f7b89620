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
//
// A compressed stream is unpacked on a thread of its own while the caller's thread works on the plain
// bytes before (unpacking a large gzip guide costs about as much as parsing it); the sink is always
// called on the caller's thread. At most a few MB wait between the two.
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
    struct Worker;
    void start(QByteArrayView head);
    void deliver(QByteArrayView plain);
    // Runs on the worker: unpacks one piece, handing each block of plain bytes to `out`.
    void unpack(QByteArrayView chunk, bool last, const Sink& out);
    void inflateSome(QByteArrayView chunk, const Sink& out);
    void unxzSome(QByteArrayView chunk, bool last, const Sink& out);
    // Caller's side: hands the worker one piece (`last` for the end) and delivers what it has unpacked,
    // waiting only while too much is in flight; with `untilDone`, waits until the worker has finished.
    void pass(QByteArrayView chunk, bool last);
    void deliverUnpacked(bool untilDone);

    qint64 maxBytes_;
    Sink sink_;
    Kind kind_ = Kind::unknown;
    QByteArray head_; // the first bytes until the kind is known
    qint64 plainBytes_ = 0;
    bool streamEnded_ = false;
    std::unique_ptr<Streams> streams_;
    std::unique_ptr<Worker> worker_;
    QByteArray out_;
};

} // namespace koru42
