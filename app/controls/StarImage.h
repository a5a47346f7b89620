#pragma once

#include <QQuickImageProvider>

namespace koru42 {

// Paints the favourite star as a picture, so that the stars of a whole grid share one texture per
// look and size instead of each drawing its own shapes. The address is
// "image://star/<filled 0|1>/<stroke width in px>/<fill>/<gold 0>/<gold 35>/<gold 70>/<gold 100>/
// <stroke>/<outline>/<gloss top>/<gloss bottom>", colours as #AARRGGBB without the '#'; the
// requested size is the star's box in pixels.
class StarImageProvider : public QQuickImageProvider {
public:
    StarImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

// The star's closed outline in a box of w × h: ten points, the first straight up, centred a little
// below the middle so that the star looks centred.
QPainterPath starOutline(qreal w, qreal h);

} // namespace koru42
