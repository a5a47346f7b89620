#include "DeviceCardSupport.h"

#include "AppVersion.h"

#include <QRegularExpression>
#include <QUrl>

namespace koru42 {

QString DeviceCardSupport::loginLink(const QString& portalUrl, const QString& mac, const QString& deviceKey) {
    QString link = portalUrl;
    if (!link.endsWith(QLatin1Char('/')))
        link += QLatin1Char('/');
    return link + QStringLiteral("?mac=") + QString::fromLatin1(QUrl::toPercentEncoding(mac)) +
           QStringLiteral("&key=") + QString::fromLatin1(QUrl::toPercentEncoding(deviceKey));
}

QString DeviceCardSupport::portalLabel(const QString& portalUrl) {
    static const QRegularExpression scheme(QStringLiteral("^https?://"));
    return QString(portalUrl).remove(scheme);
}

QString DeviceCardSupport::appVersion() const {
    static const QString version = appVersionText();
    return version;
}

} // namespace koru42
