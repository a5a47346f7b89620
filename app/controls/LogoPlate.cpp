/*
 * Chooses the plate colour behind a logo from the logo's brightness and keeps it per address for
 * the whole run. QML asks plateFor(); on a miss it calls measure(), which fetches the picture
 * through the engine's network access, decodes it, downscaled if wider than asked, and passes it
 * to remember(). remember() computes logoBrightness, maps it with plateColor, stores the colour
 * and emits plateKnown. The pending set keeps one fetch per address in flight.
 */
#include "LogoPlate.h"

#include <QBuffer>
#include <QImageReader>
#include <QJSEngine>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>

#include <cmath>

namespace koru42 {

namespace {

// Lives for the whole run: a logo is measured once, whichever tile shows it first.
QHash<QString, QColor>& plateCache() {
    static QHash<QString, QColor> cache;
    return cache;
}

} // namespace

std::optional<double> logoBrightness(const QImage& image) {
    if (image.isNull())
        return std::nullopt;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const qsizetype n = qsizetype(rgba.width()) * rgba.height();
    // The stride keeps the sample count near 4000. A 1920 × 1080 image has 2073600 pixels, giving
    // step 519 and about 3996 samples; an image of 4000 pixels or fewer is read whole with step 1.
    const qsizetype step = std::clamp<qsizetype>((n + 3999) / 4000, 1, 1048576);
    double sum = 0;
    double total = 0;
    for (qsizetype i = 0; i < n; i += step) {
        const uchar* p = rgba.constScanLine(int(i / rgba.width())) + (i % rgba.width()) * 4;
        const double a = p[3] / 255.0;
        // Nearly transparent pixels are skipped, so the empty background around a logo does not
        // count.
        if (a < 0.15)
            continue;
        // Luminance is scaled by opacity and later divided by the summed opacity, so a
        // half-transparent edge pixel counts half.
        sum += (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255.0 * a;
        total += a;
    }
    if (total <= 0)
        return std::nullopt;
    return sum / total;
}

QColor plateColor(std::optional<double> brightness) {
    if (!brightness)
        return QColor(0x8E, 0x97, 0xA6);
    // For example, a white logo near 0.9 gets the dark plate, a mid-grey one near 0.5 the grey
    // plate, and a black one near 0.1 the light plate.
    if (*brightness > 0.62)
        return QColor(0x25, 0x2B, 0x38);
    if (*brightness >= 0.4)
        return QColor(0x8E, 0x97, 0xA6);
    return QColor(0xF2, 0xF4, 0xF8);
}

LogoPlates::LogoPlates(QNetworkAccessManager* network, QObject* parent)
    : QObject(parent), network_(network) {}

LogoPlates* LogoPlates::create(QQmlEngine* engine, QJSEngine*) {
    return new LogoPlates(engine ? engine->networkAccessManager() : nullptr);
}

QVariant LogoPlates::plateFor(const QString& url) const {
    const auto it = plateCache().constFind(url);
    return it == plateCache().cend() ? QVariant() : QVariant::fromValue(*it);
}

QColor LogoPlates::remember(const QString& url, const QImage& image) {
    const QColor colour = plateColor(logoBrightness(image));
    plateCache().insert(url, colour);
    Q_EMIT plateKnown(url);
    return colour;
}

void LogoPlates::measure(const QString& url, int decodeWidth) {
    if (!network_ || url.isEmpty() || plateCache().contains(url) || pending_.contains(url))
        return;
    pending_.insert(url);
    QNetworkRequest request{QUrl(url)};
    // The picture was just loaded for display: the disk cache answers.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, decodeWidth] {
        reply->deleteLater();
        pending_.remove(url);
        if (reply->error() != QNetworkReply::NoError)
            return; // the plate stays unknown (grey)
        QByteArray bytes = reply->readAll();
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        if (size.isValid() && size.width() > decodeWidth && decodeWidth > 0)
            reader.setScaledSize(QSize(decodeWidth, std::max(1, size.height() * decodeWidth / size.width())));
        const QImage image = reader.read();
        if (image.isNull())
            return;
        remember(url, image);
    });
}

} // namespace koru42
