#pragma once

#include "AppServices.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

// The pages of the hidden-channels screen: all channels, then every live category that has
// channels and is not hidden, in the user's category order. Loaded once.
class ChannelPages : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_MOC_INCLUDE("AppServices.h")
    Q_PROPERTY(koru42::AppServices* services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    // One map per page: categoryId (0 for all channels) and name (empty for all channels).
    Q_PROPERTY(QVariantList pages READ pages NOTIFY loadedChanged)
public:
    explicit ChannelPages(QObject* parent = nullptr) : QObject(parent) {}

    AppServices* services() const { return services_; }
    void setServices(AppServices* services);
    bool loaded() const { return loaded_; }
    QVariantList pages() const { return pages_; }

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void servicesChanged();
    void loadedChanged();

private:
    QCoro::Task<void> load();

    QPointer<AppServices> services_;
    bool complete_ = false;
    bool started_ = false;
    bool loaded_ = false;
    QVariantList pages_;
};

} // namespace koru42
