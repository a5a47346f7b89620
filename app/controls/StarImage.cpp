#include "StarImage.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace koru42 {

QPainterPath starOutline(qreal w, qreal h) {
    const qreal r = w / 2;
    const qreal cx = r;
    const qreal cy = 0.53 * h;
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        // Even points lie on the outer radius and odd ones at 0.45 of it; each step turns 36
        // degrees, starting at -90, which points straight up.
        const qreal radius = i % 2 == 0 ? r : 0.45 * r;
        const qreal a = i * std::numbers::pi / 5 - std::numbers::pi / 2;
        const QPointF p(cx + radius * std::cos(a), cy + radius * std::sin(a));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

QImage StarImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const QStringList parts = id.split(QLatin1Char('/'));
    // A missing or unparsable part reads as 0, which is a fully transparent colour.
    const auto colour = [&](int i) { return QColor::fromRgba(parts.value(i).toUInt(nullptr, 16)); };
    const QSize box(requestedSize.width() > 0 ? requestedSize.width() : 24,
                    requestedSize.height() > 0 ? requestedSize.height() : 24);
    if (size)
        *size = box;
    QImage image(box, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // With fewer than eleven parts nothing is drawn, and the image stays transparent at the box
    // size.
    if (parts.size() < 11)
        return image;
    const bool filled = parts[0] == QLatin1String("1");
    const qreal stroke = parts[1].toDouble();
    const qreal w = box.width();
    const qreal h = box.height();
    const QPainterPath outline = starOutline(w, h);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (filled) {
        QLinearGradient gold(0, 0, w, h);
        gold.setColorAt(0.0, colour(3));
        gold.setColorAt(0.35, colour(4));
        gold.setColorAt(0.7, colour(5));
        gold.setColorAt(1.0, colour(6));
        painter.fillPath(outline, gold);
        // The gloss: the outline again with a fading white over the upper half.
        QLinearGradient gloss(0, 0, 0, h);
        gloss.setColorAt(0.0, colour(9));
        gloss.setColorAt(1.0, colour(10));
        painter.save();
        painter.setClipRect(QRectF(0, 0, w, h / 2));
        painter.fillPath(outline, gloss);
        painter.restore();
    } else {
        painter.fillPath(outline, colour(2));
    }
    // Part 7 strokes a filled star; part 8 strokes an empty one.
    QPen pen(filled ? colour(7) : colour(8), stroke);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(outline, pen);
    return image;
}

} // namespace koru42
