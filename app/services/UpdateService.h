#pragma once

#include "PortalEndpoint.h"
#include "UpdateInfo.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace koru42 {

class Store;
class UpdatePlatform;

// Asks the portal once per start whether a newer Windows build exists, and installs an offer: an
// installer link is downloaded with progress, its code signature verified, and it is started silently
// while this program ends; any other link opens in the browser. Other systems are offered nothing.
class UpdateService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by AppServices")
    // An updateInfo, or undefined when there is no offer.
    Q_PROPERTY(QVariant available READ availableValue NOTIFY availableChanged)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY availableChanged)
    // The downloaded share 0…1 while a download runs, else undefined.
    Q_PROPERTY(QVariant progress READ progressValue NOTIFY progressChanged)
public:
    UpdateService(Store* database, PortalEndpoint endpoint, QObject* parent = nullptr);
    ~UpdateService() override;

    const PortalEndpoint& endpoint() const { return endpoint_; }
    // Refused (false, nothing changes) unless the base is acceptable (isAcceptablePortalUrl).
    bool setEndpoint(const PortalEndpoint& endpoint);

    const std::optional<UpdateInfo>& available() const { return available_; }
    bool updateAvailable() const { return available_.has_value(); }
    std::optional<double> progress() const { return progress_; }

    // Asks the portal for an offer. Never fails: any problem leaves things as they are.
    QCoro::Task<void> check();
    // Puts the current non-mandatory offer off for good (that build only).
    QCoro::Task<void> later();
    // Installs the current offer: nothing when the installer was started (the program then ends) or
    // the browser opened; otherwise the failure text for the user.
    QCoro::Task<std::optional<QString>> install();

    Q_INVOKABLE void postpone() { later(); }

    // The name of the downloaded installer in the temporary folder.
    static constexpr char kInstallerFileName[] = "KORU42-Setup.exe";
    // The installer's switches: no questions, no cancel button, close this program and restart it.
    static QStringList installerArguments();

    // Replaces the system's update facilities (tests watch what would be started instead).
    void setPlatform(std::unique_ptr<UpdatePlatform> platform);
    // How long a download may stall before it fails, in milliseconds (tests shorten it).
    void setDownloadStallTimeoutMs(int timeoutMs) { stallTimeoutMs_ = timeoutMs; }

Q_SIGNALS:
    void availableChanged();
    void progressChanged();

private:
    // Streams the installer into `path`; nothing on success, else the finished failure text.
    QCoro::Task<std::optional<QString>> download(QString url, QString path);
    static QString updateFailed(const QString& reason);
    void setAvailable(std::optional<UpdateInfo> offer);
    void setProgress(std::optional<double> progress);
    QVariant availableValue() const;
    QVariant progressValue() const;

    Store* database_;
    PortalEndpoint endpoint_;
    // Shared with the signature check while it runs on a worker.
    std::shared_ptr<UpdatePlatform> platform_;
    std::optional<UpdateInfo> available_;
    std::optional<double> progress_;
    int stallTimeoutMs_ = 30000;
};

// The state of one update panel: the last failure of an install started from it. The panel's own
// object, so a failure reported after the panel closed goes nowhere.
class UpdateContentState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(koru42::UpdateService* updates READ updates WRITE setUpdates NOTIFY updatesChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)
public:
    explicit UpdateContentState(QObject* parent = nullptr) : QObject(parent) {}

    UpdateService* updates() const { return updates_; }
    void setUpdates(UpdateService* updates);
    QString failure() const { return failure_; }
    // Installs the offer of `updates`.
    Q_INVOKABLE void install();
    void setFailure(const QString& failure);

Q_SIGNALS:
    void updatesChanged();
    void failureChanged();

private:
    QPointer<UpdateService> updates_;
    QString failure_;
};

} // namespace koru42
