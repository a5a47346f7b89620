#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace koru42 {

class Store;
class Playback;
class PortalClient;
class UpdateService;

// The background work that waits for the first frame: player preferences, resuming the last title,
// the portal start and the update check, one after the other. Runs once; a failing step ends the
// sequence silently.
class StartSequence : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by AppServices")
public:
    // `catalogChanged` is called when the portal start imported or removed a playlist.
    StartSequence(Store* database, Playback* playback, PortalClient* portal, UpdateService* updates,
                  std::function<void()> catalogChanged, QObject* parent = nullptr);

    Q_INVOKABLE void startAfterFirstFrame();
    QCoro::Task<void> run();
    bool ran() const { return ran_; }

private:
    Store* database_;
    Playback* playback_;
    PortalClient* portal_;
    UpdateService* updates_;
    std::function<void()> catalogChanged_;
    bool started_ = false;
    bool ran_ = false;
};

} // namespace koru42
