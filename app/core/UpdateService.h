#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

class AppDatabase;

// Asks the portal for newer versions and installs them. Grows with the update work.
class UpdateService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by AppServices")
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY availableChanged)
public:
    explicit UpdateService(AppDatabase* database, QObject* parent = nullptr);

    bool updateAvailable() const { return false; }
    QCoro::Task<void> check();

Q_SIGNALS:
    void availableChanged();

private:
    AppDatabase* database_;
};

} // namespace koru42
