/*
 * A QML item that encodes its text as a QR code with libqrencode and paints it. setText encodes
 * once per change and keeps one byte per module, so paint and isDark only read that array.
 */
#include "QrCodeImage.h"

#include <QPainter>

#include <qrencode.h>

#include <algorithm>
#include <cmath>

namespace koru42 {

QrCodeImage::QrCodeImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    // Sharp module edges matter more for scanning than smooth ones.
    setAntialiasing(false);
}

void QrCodeImage::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    size_ = 0;
    modules_.clear();
    if (!text_.isEmpty()) {
        const QByteArray utf8 = text_.toUtf8();
        // Version 0 lets the library pick the smallest symbol that fits. If encoding fails, size_
        // stays 0 and only white is painted.
        if (QRcode* code = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M)) {
            size_ = code->width;
            modules_.resize(qsizetype(size_) * size_);
            for (int i = 0; i < size_ * size_; ++i)
                modules_[i] = char(code->data[i] & 1);
            QRcode_free(code);
        }
    }
    Q_EMIT textChanged();
    update();
}

void QrCodeImage::setQuietZone(int modules) {
    if (modules == quietZone_ || modules < 0)
        return;
    quietZone_ = modules;
    Q_EMIT quietZoneChanged();
    update();
}

bool QrCodeImage::isDark(int x, int y) const {
    if (x < 0 || y < 0 || x >= size_ || y >= size_)
        return false;
    return modules_[qsizetype(y) * size_ + x] != 0;
}

void QrCodeImage::paint(QPainter* painter) {
    const QRectF area = boundingRect();
    painter->fillRect(area, Qt::white);
    if (size_ == 0)
        return;
    const int span = size_ + 2 * quietZone_;
    const qreal side = std::min(area.width(), area.height());
    // Whole pixels per module when there is room: blurred module edges scan worse.
    const qreal module = side >= span ? std::floor(side / span) : side / span;
    // Only the symbol itself is centred; the quiet zone is the white fill left around it.
    const qreal left = area.x() + (area.width() - module * size_) / 2;
    const qreal top = area.y() + (area.height() - module * size_) / 2;
    for (int y = 0; y < size_; ++y) {
        for (int x = 0; x < size_; ++x) {
            if (modules_[qsizetype(y) * size_ + x])
                painter->fillRect(QRectF(left + x * module, top + y * module, module, module), Qt::black);
        }
    }
}

} // namespace koru42
