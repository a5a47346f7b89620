#include "Utf8Text.h"

namespace koru42 {

Utf8Text Utf8Text::slice(const QByteArray& buffer, QByteArrayView part) {
    if (part.isEmpty())
        return Utf8Text(QByteArray(""));
    // data_ptr() gives access to the shared block without detaching; the copy below takes one more
    // reference to it and then narrows its view to the part.
    auto& block = const_cast<QByteArray&>(buffer).data_ptr();
    if (!block.d_ptr())
        return Utf8Text(part.toByteArray());
    Q_ASSERT(part.data() >= buffer.constData() &&
             part.data() + part.size() <= buffer.constData() + buffer.size());
    QByteArray::DataPointer piece(block);
    piece.ptr = const_cast<char*>(part.data());
    piece.size = part.size();
    return Utf8Text(QByteArray(std::move(piece)));
}

} // namespace koru42
