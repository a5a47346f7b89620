#pragma once

#include "GuideCollector.h"
#include "ParsedGuide.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringDecoder>

#include <memory>

namespace koru42 {

class GuideDecompressor;
class GuideElementBuilder;
class XmlFragmentParser;

// The most plain bytes one guide may have. The largest real guides are around a gigabyte; beyond this
// an answer is a decompression bomb or endless, and reading stops.
inline constexpr qint64 kMaxGuideBytes = qint64(4) << 30;

// Reads a programme guide (XMLTV) as its bytes arrive, plain, gzip or xz, and keeps what the selection
// asks for. Memory holds what is kept, one element being read and a block of input; never the whole
// file. A plain object for any one thread.
//
// Parser chosen by measurement (koru42-bench guide on the generated guide of 2 500 channels × 14 days:
// 1.12 GB plain, 153 MB gzip, 917 000 programmes; this 2-core machine): expat's push parser alone, its
// handlers only copying texts, takes 7.7 s of processor time on the plain file (70 MB peak for the whole
// bench process), libxml2's 8.6 s (76 MB); unpacking the gzip adds 2–3 s to either. This reader's own
// scanner reads and keeps the whole guide in 6.2 s (gzip 5.9 s, unpacked on a second thread), and the
// 100 channels of a playlist in 2.3 s (gzip 2.8 s) at 120 MB peak; keeping everything peaks at 1.1 GB,
// nearly all of it the kept texts. The scanner splits the text into top-level elements and parses each
// with a small parser of the plain XML guides consist of; the elements it does not read itself (CDATA,
// comments, unusual entities, broken ones) go to expat, which accepts only well-formed XML. A broken
// element is skipped and reading goes on at the next one.
//
// Encodings: UTF-8 (a byte-order mark allowed, the default without a declaration), ISO-8859-1 and
// windows-1252, UTF-16 with its byte-order mark, and any other encoding Qt's decoder knows, as declared.
// Entities: XML's, numeric references and the common HTML names (&nbsp; &eacute; …), with or without a
// DOCTYPE.
//
// What happens to the programmes once read (order, duplicates, missing and overlapping times): see
// GuideCollector. A plain guide cut short keeps what was read; a compressed one cut short is an error.
class XmltvReader {
public:
    explicit XmltvReader(GuideSelection selection = {}, qint64 maxBytes = kMaxGuideBytes);
    ~XmltvReader();
    XmltvReader(const XmltvReader&) = delete;
    XmltvReader& operator=(const XmltvReader&) = delete;

    // Each throws ImportException with a sentence for the user when the input is no guide (garbage, an
    // HTML page), broken or cut (compressed data), or larger than the limit; the reader is then done.
    void feed(QByteArrayView chunk);
    ParsedGuide finish();

    // See GuideCollector::setBatchSink: programmes handed on in batches while reading.
    void setBatchSink(qint64 bytes, GuideCollector::BatchSink sink);
    QList<Utf8Text> unorderedChannels() const;

    qint64 plainBytes() const;
    qint64 programmesKept() const;

private:
    enum class Stage { start, prolog, body, done };
    enum class Encoding { utf8, latin1, windows1252, other };
    void onPlain(QByteArrayView plain);
    void chooseEncoding();
    void scan(bool atEnd);
    // Each returns how many bytes of `data` it is done with.
    qsizetype scanProlog(QByteArrayView data, bool atEnd);
    qsizetype scanBody(QByteArrayView data, bool atEnd);

    std::unique_ptr<GuideCollector> collector_;
    std::unique_ptr<GuideElementBuilder> builder_;
    std::unique_ptr<XmlFragmentParser> parser_;
    std::unique_ptr<GuideDecompressor> decompressor_;
    Stage stage_ = Stage::start;
    Encoding encoding_ = Encoding::utf8;
    QStringDecoder decoder_;
    QByteArray head_;    // the first plain bytes, until the encoding is known
    QByteArray pending_; // UTF-8 text not yet consumed
};

} // namespace koru42
