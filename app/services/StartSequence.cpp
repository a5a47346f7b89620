#include "StartSequence.h"

#include "LogRedaction.h"
#include "PlayActions.h"
#include "PortalClient.h"
#include "ServicesLog.h"
#include "UpdateService.h"

#include <QDebug>
#include <QPointer>

namespace koru42 {

StartSequence::StartSequence(Store* database, Playback* playback, PortalClient* portal,
                             UpdateService* updates, std::function<void()> catalogChanged, QObject* parent)
    : QObject(parent), database_(database), playback_(playback), portal_(portal), updates_(updates),
      catalogChanged_(std::move(catalogChanged)) {}

void StartSequence::startAfterFirstFrame() {
    if (started_)
        return;
    started_ = true;
    run();
}

QCoro::Task<void> StartSequence::run() {
    // Each task is bound before it is awaited: awaiting a temporary miscompiles with GCC 12.
    // The container may be gone when a step ends (a portal answer that arrives as the program
    // closes): then the rest is skipped.
    QPointer<StartSequence> self(this);
    try {
        auto preferences = playback_->loadPreferences();
        co_await preferences;
        if (!self)
            co_return;
        auto resume = resumeLast(*playback_, *database_);
        co_await resume;
        if (!self)
            co_return;
        auto portalStart = portal_->start(catalogChanged_);
        co_await portalStart;
        if (!self)
            co_return;
        auto check = updates_->check();
        co_await check;
        if (!self)
            co_return;
    } catch (const std::exception& error) {
        // The texts may carry a provider's address; its account never reaches the log.
        qCDebug(lcServices).noquote()
            << "start sequence ended early:" << redactAddresses(QString::fromUtf8(error.what()));
    } catch (...) {
        qCDebug(lcServices) << "start sequence ended early";
    }
    if (self)
        ran_ = true;
}

} // namespace koru42
