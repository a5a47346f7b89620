#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

// Switches the main window into a small always-on-top video window and back.
class PipController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by AppServices")
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
public:
    explicit PipController(QObject* parent = nullptr);

    QCoro::Task<void> init();
    bool available() const { return available_; }
    bool active() const { return active_; }

Q_SIGNALS:
    void availableChanged();
    void activeChanged();

private:
    bool available_ = false;
    bool active_ = false;
};

} // namespace koru42
