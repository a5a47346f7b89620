#pragma once

#include <QJsonObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace koru42 {

// One update offer of the portal.
struct UpdateInfo {
    Q_GADGET
    QML_VALUE_TYPE(updateInfo)
    Q_PROPERTY(QString version MEMBER version CONSTANT)
    Q_PROPERTY(qint64 build MEMBER build CONSTANT)
    Q_PROPERTY(QString notes MEMBER notes CONSTANT)
    Q_PROPERTY(QString url MEMBER url CONSTANT)
    Q_PROPERTY(bool mandatory MEMBER mandatory CONSTANT)
public:
    QString version; // shown to the user
    qint64 build = 0;
    QString notes; // shown under the title
    QString url;   // the installer or a download page
    bool mandatory = false;

    // The offer in a portal answer's "update" member; nothing when there is no offer or the member is
    // malformed (a "build" that is not a number).
    static std::optional<UpdateInfo> fromJson(const QJsonObject& offer);

    bool operator==(const UpdateInfo&) const = default;
};

} // namespace koru42
