#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QNetworkAccessManager;
class QQmlEngine;

namespace koru42 {

// The alpha-weighted luminance (0…1) of about 4000 evenly spaced pixels; nothing when no pixel is
// at least 15 % opaque.
std::optional<double> logoBrightness(const QImage& image);

// The plate behind a logo: dark for light logos, light for dark ones, grey in between or unknown.
QColor plateColor(std::optional<double> brightness);

// Plate colours of the logos seen in this run, one measurement per address. QML asks plateFor();
// when it is unknown, measure() loads the picture (through the engine's cached network access) and
// announces the result with plateKnown().
class LogoPlates : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static LogoPlates* create(QQmlEngine* engine, QJSEngine*);

    // The colour for `url`, or null while it was not measured.
    Q_INVOKABLE QVariant plateFor(const QString& url) const;
    // Starts measuring `url` decoded at `decodeWidth` pixels, unless known or under way.
    Q_INVOKABLE void measure(const QString& url, int decodeWidth);
    // Measures a picture at hand and remembers its plate under `url`.
    QColor remember(const QString& url, const QImage& image);

Q_SIGNALS:
    void plateKnown(const QString& url);

private:
    explicit LogoPlates(QNetworkAccessManager* network, QObject* parent = nullptr);

    QNetworkAccessManager* network_;
    QSet<QString> pending_;
};

} // namespace koru42
