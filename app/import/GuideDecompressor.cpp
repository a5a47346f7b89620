#include "GuideDecompressor.h"

#include "GuideErrors.h"

#include <isa-l/igzip_lib.h>
#include <lzma.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace koru42 {

namespace {

constexpr unsigned char kGzipMagic[] = {0x1f, 0x8b};
constexpr unsigned char kXzMagic[] = {0xfd, '7', 'z', 'X', 'Z', 0x00};
// Plain output is handed on in blocks of this size: large enough for the reader's scanning, small
// enough to stay in the caches.
constexpr qsizetype kOutBlock = 256 * 1024;

bool startsWith(QByteArrayView bytes, const unsigned char* magic, qsizetype size) {
    return bytes.size() >= size && memcmp(bytes.data(), magic, size_t(size)) == 0;
}

// The bytes so far are the beginning of the magic, but not all of it.
bool couldStart(QByteArrayView head, const unsigned char* magic, qsizetype size) {
    return head.size() < size && (head.isEmpty() || memcmp(head.data(), magic, size_t(head.size())) == 0);
}

// xz -9 needs 65 MB to unpack; a stream asking for more than this is not an honest guide.
constexpr uint64_t kXzMemoryLimit = 256 << 20;

} // namespace

// gzip is unpacked with ISA-L's inflate: on the large guides it takes a sixth of zlib's time, and
// unpacking was the reader's largest single cost. It checks each member's header and CRC as zlib does.
struct GuideDecompressor::Streams {
    inflate_state gzip{};
    lzma_stream xz = LZMA_STREAM_INIT;
    bool xzOpen = false;
    ~Streams() {
        if (xzOpen)
            lzma_end(&xz);
    }
    void startGzipMember() {
        isal_inflate_init(&gzip);
        gzip.crc_flag = ISAL_GZIP;
    }
};

// The unpacking thread and the two queues between it and the caller.
struct GuideDecompressor::Worker {
    // Bytes waiting in each direction before the producing side waits.
    static constexpr qsizetype kInFlight = 4 * 1024 * 1024;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QByteArray> input; // compressed pieces; an empty one after `ended`
    qsizetype inputBytes = 0;
    bool ended = false;            // no more input
    std::deque<QByteArray> output; // plain blocks
    qsizetype outputBytes = 0;
    bool done = false;     // the worker has stopped
    bool stopping = false; // the caller has given up
    std::exception_ptr failure;
    std::thread thread;

    void run(GuideDecompressor& owner) {
        const Sink out = [this](QByteArrayView plain) {
            if (plain.isEmpty())
                return;
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return outputBytes < kInFlight || stopping; });
            if (stopping)
                throw std::runtime_error("stopped");
            output.emplace_back(plain.toByteArray());
            outputBytes += plain.size();
            changed.notify_all();
        };
        try {
            while (true) {
                QByteArray piece;
                bool last = false;
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [this] { return !input.empty() || ended || stopping; });
                    if (stopping)
                        break;
                    if (!input.empty()) {
                        piece = std::move(input.front());
                        input.pop_front();
                        inputBytes -= piece.size();
                        changed.notify_all();
                    } else {
                        last = true;
                    }
                }
                owner.unpack(piece, last, out);
                if (last)
                    break;
            }
        } catch (...) {
            std::lock_guard lock(mutex);
            if (!stopping)
                failure = std::current_exception();
        }
        std::lock_guard lock(mutex);
        done = true;
        changed.notify_all();
    }
};

GuideDecompressor::GuideDecompressor(qint64 maxBytes, Sink sink)
    : maxBytes_(maxBytes), sink_(std::move(sink)), streams_(std::make_unique<Streams>()) {
    out_.resize(kOutBlock);
}

GuideDecompressor::~GuideDecompressor() {
    if (worker_ && worker_->thread.joinable()) {
        {
            std::lock_guard lock(worker_->mutex);
            worker_->stopping = true;
        }
        worker_->changed.notify_all();
        worker_->thread.join();
    }
}

void GuideDecompressor::unpack(QByteArrayView chunk, bool last, const Sink& out) {
    if (kind_ == Kind::gzip)
        inflateSome(chunk, out);
    else
        unxzSome(chunk, last, out);
}

void GuideDecompressor::pass(QByteArrayView chunk, bool last) {
    Worker& w = *worker_;
    {
        std::lock_guard lock(w.mutex);
        if (last)
            w.ended = true;
        else {
            w.input.emplace_back(chunk.toByteArray());
            w.inputBytes += chunk.size();
        }
    }
    w.changed.notify_all();
    deliverUnpacked(last);
}

void GuideDecompressor::deliverUnpacked(bool untilDone) {
    Worker& w = *worker_;
    while (true) {
        QByteArray block;
        {
            std::unique_lock lock(w.mutex);
            w.changed.wait(lock, [&] {
                return !w.output.empty() || w.done || (!untilDone && w.inputBytes < Worker::kInFlight);
            });
            if (w.output.empty()) {
                if (w.failure)
                    std::rethrow_exception(w.failure);
                if (w.done || !untilDone)
                    return;
                continue;
            }
            block = std::move(w.output.front());
            w.output.pop_front();
            w.outputBytes -= block.size();
        }
        w.changed.notify_all();
        deliver(block);
    }
}

void GuideDecompressor::start(QByteArrayView head) {
    if (startsWith(head, kGzipMagic, sizeof kGzipMagic)) {
        kind_ = Kind::gzip;
        streams_->startGzipMember();
        worker_ = std::make_unique<Worker>();
    } else if (startsWith(head, kXzMagic, sizeof kXzMagic)) {
        kind_ = Kind::xz;
        // Concatenated streams are read as one, as xz itself does.
        if (lzma_stream_decoder(&streams_->xz, kXzMemoryLimit, LZMA_CONCATENATED) != LZMA_OK)
            throw std::bad_alloc();
        streams_->xzOpen = true;
        worker_ = std::make_unique<Worker>();
    } else {
        kind_ = Kind::plain;
    }
    if (worker_)
        worker_->thread = std::thread([this] { worker_->run(*this); });
}

void GuideDecompressor::feed(QByteArrayView chunk) {
    if (kind_ == Kind::unknown) {
        // Six bytes tell every kind apart.
        head_.append(chunk);
        if (couldStart(head_, kXzMagic, sizeof kXzMagic) || couldStart(head_, kGzipMagic, sizeof kGzipMagic))
            return;
        start(head_);
        const QByteArray head = std::exchange(head_, QByteArray());
        feed(head);
        return;
    }
    if (kind_ == Kind::plain)
        deliver(chunk);
    else if (!chunk.isEmpty())
        pass(chunk, false);
}

void GuideDecompressor::finish() {
    if (kind_ == Kind::unknown) {
        start(head_);
        const QByteArray head = std::exchange(head_, QByteArray());
        feed(head);
    }
    if (kind_ == Kind::plain)
        return;
    pass({}, true);
    worker_->thread.join();
    if (!streamEnded_)
        throw guideTruncated();
}

void GuideDecompressor::deliver(QByteArrayView plain) {
    if (plain.isEmpty())
        return;
    plainBytes_ += plain.size();
    if (plainBytes_ > maxBytes_)
        throw guideTooLarge(maxBytes_);
    sink_(plain);
}

void GuideDecompressor::inflateSome(QByteArrayView chunk, const Sink& out) {
    inflate_state& z = streams_->gzip;
    z.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(chunk.data()));
    z.avail_in = uint32_t(chunk.size());
    while (z.avail_in > 0) {
        if (streamEnded_) {
            // Another gzip member follows (files joined with cat); anything else after the end is
            // padding some servers add, and ignored.
            if (z.avail_in >= 2 && z.next_in[0] == 0x1f && z.next_in[1] == 0x8b) {
                uint8_t* const next = z.next_in;
                const uint32_t left = z.avail_in;
                streams_->startGzipMember();
                z.next_in = next;
                z.avail_in = left;
                streamEnded_ = false;
            } else {
                return;
            }
        }
        z.next_out = reinterpret_cast<uint8_t*>(out_.data());
        z.avail_out = uint32_t(out_.size());
        const int result = isal_inflate(&z);
        out(QByteArrayView(out_.constData(), out_.size() - qsizetype(z.avail_out)));
        if (result != ISAL_DECOMP_OK)
            throw guideDamaged();
        if (z.block_state == ISAL_BLOCK_FINISH)
            streamEnded_ = true;
        else if (z.avail_out > 0 && z.avail_in > 0)
            throw guideDamaged(); // no progress with input and room left: cannot happen with sound data
    }
}

void GuideDecompressor::unxzSome(QByteArrayView chunk, bool last, const Sink& out) {
    lzma_stream& x = streams_->xz;
    x.next_in = reinterpret_cast<const uint8_t*>(chunk.data());
    x.avail_in = size_t(chunk.size());
    while (!streamEnded_ && (x.avail_in > 0 || last)) {
        x.next_out = reinterpret_cast<uint8_t*>(out_.data());
        x.avail_out = size_t(out_.size());
        const lzma_ret result = lzma_code(&x, last ? LZMA_FINISH : LZMA_RUN);
        const qsizetype produced = out_.size() - qsizetype(x.avail_out);
        out(QByteArrayView(out_.constData(), produced));
        if (result == LZMA_STREAM_END)
            streamEnded_ = true;
        else if (result == LZMA_MEM_ERROR)
            throw std::bad_alloc();
        else if (result == LZMA_BUF_ERROR && last)
            return; // cut short: finish() says so
        else if (result != LZMA_OK)
            throw guideDamaged();
        if (produced == 0 && x.avail_in == 0 && last)
            return;
    }
}

} // namespace koru42
