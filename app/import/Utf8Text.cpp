/*
 * Provides the UTF-8 helpers of the import code: trimming Unicode white space from byte views,
 * slicing texts that share a downloaded buffer, and an arena that packs small texts into shared
 * blocks. trimmedUtf8 works on raw bytes through spaceAt and spaceBefore, without decoding to
 * QString. Utf8Arena::add copies the parts into its current block and returns them through
 * Utf8Text::slice, so each text holds a reference to the block it lives in.
 */
#include "Utf8Text.h"

#include "MemoryAdvice.h"

#include <algorithm>
#include <cstring>

namespace koru42 {

namespace {

// Length of the white-space character starting at p: what QChar::isSpace() accepts, optionally the
// byte-order mark too.
int spaceAt(const char* p, const char* end, bool byteOrderMark) {
    const auto b = [&](int i) { return static_cast<unsigned char>(p[i]); };
    const qsizetype n = end - p;
    if (n <= 0)
        return 0;
    const unsigned char c = b(0);
    // ASCII space, tab, newline, vertical tab, form feed and carriage return are one byte each.
    if (c == ' ' || (c >= 0x09 && c <= 0x0D))
        return 1;
    // No white space starts below 0xC2 from here on: the other ASCII bytes and the continuation
    // bytes end the check.
    if (c < 0xC2)
        return 0;
    // The two-byte forms of U+0085 and U+00A0.
    if (c == 0xC2 && n >= 2 && (b(1) == 0x85 || b(1) == 0xA0))
        return 2;
    if (n < 3)
        return 0;
    if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80)
        return 3; // U+1680
    if (c == 0xE2 && b(1) == 0x80 &&
        ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF))
        return 3; // U+2000–200A, U+2028, U+2029, U+202F
    if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F)
        return 3; // U+205F
    if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80)
        return 3; // U+3000
    if (byteOrderMark && c == 0xEF && b(1) == 0xBB && b(2) == 0xBF)
        return 3;
    return 0;
}

// Length of the white-space character ending just before p.
int spaceBefore(const char* begin, const char* p, bool byteOrderMark) {
    // Tries lengths 1 to 3 back from p and takes the first whose bytes form exactly one
    // white-space character ending at p.
    for (int len = 1; len <= 3 && p - len >= begin; ++len) {
        if (spaceAt(p - len, p, byteOrderMark) == len)
            return len;
    }
    return 0;
}

} // namespace

QByteArrayView trimmedUtf8(QByteArrayView text, bool byteOrderMark) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end) {
        const int n = spaceAt(begin, end, byteOrderMark);
        if (n == 0)
            break;
        begin += n;
    }
    // The back loop stops at begin, so a text that is all white space gives an empty view.
    while (end > begin) {
        const int n = spaceBefore(begin, end, byteOrderMark);
        if (n == 0)
            break;
        end -= n;
    }
    return QByteArrayView(begin, end - begin);
}

Utf8Text Utf8Text::slice(const QByteArray& buffer, QByteArrayView part) {
    // An empty part gets its own empty array and holds no reference to the buffer.
    if (part.isEmpty())
        return Utf8Text(QByteArray(""));
    // data_ptr() gives access to the shared block without detaching; the copy below takes one more
    // reference to it and then narrows its view to the part.
    auto& block = const_cast<QByteArray&>(buffer).data_ptr();
    // Data without a heap block is copied, because a reference to it could not keep it alive.
    if (!block.d_ptr())
        return Utf8Text(part.toByteArray());
    Q_ASSERT(part.data() >= buffer.constData() &&
             part.data() + part.size() <= buffer.constData() + buffer.size());
    // Copying the data pointer adds one reference to the block; only its pointer and size are then
    // narrowed to the part.
    QByteArray::DataPointer piece(block);
    piece.ptr = const_cast<char*>(part.data());
    piece.size = part.size();
    return Utf8Text(QByteArray(std::move(piece)));
}

Utf8Text Utf8Arena::add(std::initializer_list<QByteArrayView> parts) {
    qsizetype size = 0;
    for (QByteArrayView part : parts)
        size += part.size();
    if (size == 0)
        return Utf8Text(QByteArray(""));
    constexpr qsizetype kLargestBlock = 4 * 1024 * 1024;
    // Texts over 256 KiB (a sixteenth of the largest block) bypass the arena, so one large text
    // does not force a fresh block.
    if (size > kLargestBlock / 16) { // large texts get their own allocation
        QByteArray own;
        own.reserve(size);
        for (QByteArrayView part : parts)
            own.append(part);
        return Utf8Text(std::move(own));
    }
    // When the current block lacks room, its unused rest is abandoned and a new block is started;
    // the old one lives on while texts still refer to it.
    if (size > left_) {
        // The block holds at least size bytes. Its size otherwise grows 64 KiB, 128 KiB and so on,
        // up to 4 MiB.
        const qsizetype blockSize = std::max(nextBlock_, size);
        nextBlock_ = std::min(nextBlock_ * 2, kLargestBlock);
        block_ = QByteArray(blockSize, Qt::Uninitialized);
        free_ = block_.data();
        left_ = blockSize;
        adviseLargePages(free_, blockSize);
    }
    const char* start = free_;
    for (QByteArrayView part : parts) {
        std::memcpy(free_, part.data(), size_t(part.size()));
        free_ += part.size();
    }
    left_ -= size;
    // The returned text shares block_, so its bytes stay valid after the arena has moved to a
    // later block.
    return Utf8Text::slice(block_, QByteArrayView(start, size));
}

} // namespace koru42
