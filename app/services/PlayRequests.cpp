/*
 * Turns the screens' play requests into calls on Playback and the play decision, looking items up
 * in the store first. Each request runs as a coroutine that turns exceptions into a log line with
 * addresses redacted, and most end with finished(). The start-position question reaches QML
 * through a numbered QFutureInterface in questions_: askStartPosition() emits the number and
 * awaits the future, answerStartPosition() completes it, and the destructor completes every open
 * one as dismissed.
 */
#include "PlayRequests.h"

#include "Localization.h"
#include "LogRedaction.h"
#include "Playback.h"
#include "ServicesLog.h"
#include "Store.h"

#include <QCoroFuture>
#include <QDebug>

namespace koru42 {

PlayRequests::PlayRequests(Store* database, Playback* playback, QObject* parent)
    : QObject(parent), database_(database), playback_(playback) {}

PlayRequests::~PlayRequests() {
    // Open questions end as dismissed, so no request waits for ever.
    for (auto& question : questions_) {
        // -1 is the dismissed answer, which askStartPosition() turns into nothing.
        question.reportResult(-1);
        question.reportFinished();
    }
}

std::optional<LiveContext> PlayRequests::liveContextFrom(const QVariant& value) {
    const QVariantMap map = value.toMap();
    // Anything that is not a non-empty map yields no context.
    if (map.isEmpty())
        return std::nullopt;
    LiveContext context;
    const QVariant category = map.value(QStringLiteral("categoryId"));
    // A null or missing categoryId leaves the field unset.
    if (category.isValid() && !category.isNull())
        context.categoryId = category.toLongLong();
    context.sort = SortMode(map.value(QStringLiteral("sort"), int(SortMode::Provider)).toInt());
    // Example: index -3 becomes 0, count 0 becomes 1.
    context.index = qMax(0, map.value(QStringLiteral("index")).toInt());
    context.count = qMax(1, map.value(QStringLiteral("count"), 1).toInt());
    context.favorites = map.value(QStringLiteral("favorites")).toBool();
    return context;
}

void PlayRequests::play(const QVariantMap& item, const QVariant& live, QObject* screen) {
    bool ok = false;
    const qint64 id = item.value(QStringLiteral("id")).toLongLong(&ok);
    // An item without a numeric id is ignored, without finished().
    if (!ok)
        return;
    playById(id, liveContextFrom(live), QPointer<QObject>(screen));
}

QCoro::Task<void> PlayRequests::playById(qint64 id, std::optional<LiveContext> live,
                                         QPointer<QObject> screen) {
    // An item asked for without a screen plays; one whose screen vanished during the lookup does
    // not.
    const bool hadScreen = !screen.isNull();
    try {
        auto finding = database_->catalog().itemById(id);
        const std::optional<MediaItem> item = co_await finding;
        if (item && (!hadScreen || screen)) {
            auto playing = play(*item, live, screen.data());
            co_await playing;
        }
    } catch (const std::exception& e) {
        qCWarning(lcServices).noquote()
            << "play request failed:" << redactAddresses(QString::fromUtf8(e.what()));
    }
    // Emitted after success, a missing item, a vanished screen or an exception alike.
    Q_EMIT finished();
}

QCoro::Task<void> PlayRequests::play(MediaItem item, std::optional<LiveContext> live, QObject* screen) {
    auto playing = playItem(*playback_, *database_, std::move(item), live, screenFor(screen));
    co_await playing;
}

void PlayRequests::playCatchup(const QVariantMap& channel, double start, double stop, const QString& title,
                               const QString& description, QObject* screen) {
    bool ok = false;
    const qint64 id = channel.value(QStringLiteral("id")).toLongLong(&ok);
    // Rejects a missing id and empty or reversed ranges, such as stop equal to start; NaN also
    // fails the comparison.
    if (!ok || !(stop > start))
        return;
    CatchupProgramme programme{qint64(start), qint64(stop), title,
                               description.isEmpty() ? std::nullopt : std::optional<QString>(description)};
    playCatchupById(id, std::move(programme), QPointer<QObject>(screen));
}

QCoro::Task<void> PlayRequests::playCatchupById(qint64 id, CatchupProgramme programme,
                                                QPointer<QObject> screen) {
    const bool hadScreen = !screen.isNull();
    try {
        auto finding = database_->catalog().itemById(id);
        const std::optional<MediaItem> channel = co_await finding;
        if (channel && (!hadScreen || screen)) {
            auto playing = koru42::playCatchup(*playback_, *database_, *channel, std::move(programme),
                                               screenFor(screen.data()));
            co_await playing;
        }
    } catch (const std::exception& e) {
        qCWarning(lcServices).noquote()
            << "catch-up request failed:" << redactAddresses(QString::fromUtf8(e.what()));
    }
    Q_EMIT finished();
}

void PlayRequests::restartProgramme() {
    restartAndFlash();
}

QCoro::Task<void> PlayRequests::restartAndFlash() {
    QPointer<PlayRequests> self(this);
    bool restarted = false;
    try {
        QCoro::Task<bool> restarting = playback_->restartProgramme();
        restarted = co_await restarting;
    } catch (const std::exception& e) {
        qCWarning(lcServices).noquote() << "restart failed:" << redactAddresses(QString::fromUtf8(e.what()));
    }
    // The guard covers only the signals emitted after the await.
    if (!self)
        co_return;
    emit self->flashRequested(restarted ? playback_->title()
                                        : koru42::tr(QStringLiteral("Diese Sendung lässt sich nicht von vorn "
                                                                    "abspielen.")),
                              1500);
    Q_EMIT self->finished();
}

PlayItemScreen PlayRequests::screenFor(QObject* screen) {
    PlayItemScreen hooks;
    QPointer<QObject> guard(screen);
    const bool hasScreen = screen != nullptr;
    // With no screen given the hooks stay alive; with one, they end with it.
    hooks.alive = [guard, hasScreen] { return !hasScreen || !guard.isNull(); };
    hooks.askStartPosition = [this](std::chrono::milliseconds position, QString title) {
        return askStartPosition(position, std::move(title));
    };
    hooks.showHint = [this](const QString& text) { Q_EMIT hintRequested(text); };
    hooks.openFullscreenPlayer = [this] { Q_EMIT fullscreenRequested(); };
    return hooks;
}

QCoro::Task<std::optional<std::chrono::milliseconds>>
PlayRequests::askStartPosition(std::chrono::milliseconds position, QString title) {
    // Numbers start at 1 and only grow, so a late answer cannot reach a newer question.
    const int request = nextRequest_++;
    QFutureInterface<qint64> answer;
    answer.reportStarted();
    questions_.insert(request, answer);
    Q_EMIT startPositionAsked(request, double(position.count()), title);
    QFuture<qint64> future = answer.future();
    const qint64 chosen = co_await future;
    if (chosen < 0)
        co_return std::nullopt;
    co_return std::chrono::milliseconds(chosen);
}

void PlayRequests::answerStartPosition(int request, double positionMs) {
    auto question = questions_.take(request);
    // take() removes the entry; an unknown or already answered number gives a default interface
    // that is not running and is ignored.
    if (!question.isRunning())
        return;
    // Example: 90000.7 ms becomes 90000; any negative value becomes -1.
    question.reportResult(positionMs < 0 ? qint64(-1) : qint64(positionMs));
    question.reportFinished();
}

void PlayRequests::zap(int delta, bool flashTitle) {
    zapAndFlash(delta, flashTitle);
}

QCoro::Task<void> PlayRequests::zapAndFlash(int delta, bool flashTitle) {
    QPointer<PlayRequests> self(this);
    QCoro::Task<void> switching = playback_->switchChannel(delta);
    co_await switching;
    if (self && flashTitle)
        emit self->flashRequested(playback_->title(), 1500);
}

void PlayRequests::playChannelNumber(int number) {
    playNumber(number);
}

QCoro::Task<void> PlayRequests::playNumber(int number) {
    QPointer<PlayRequests> self(this);
    QCoro::Task<bool> playing = playback_->playChannelNumber(number);
    const bool played = co_await playing;
    if (!self)
        co_return;
    // When no channel has that number, {n} in the message is replaced by the number typed.
    emit self->flashRequested(played ? playback_->title()
                                     : koru42::tr(QStringLiteral("Keine Sendernummer {n}"),
                                                  {{QStringLiteral("n"), QString::number(number)}}),
                              1500);
}

void PlayRequests::seekRelative(int deltaMs) {
    playback_->seekRelative(std::chrono::milliseconds(deltaMs));
}

void PlayRequests::seekTo(double positionMs) {
    // Live streams are not sought; otherwise the position is clamped at 0 and given in seconds, so
    // 90500 ms seeks to 90.5.
    if (playback_->hasPlayer() && playback_->kindName() != QLatin1String("live"))
        playback_->player()->seek(std::max(0.0, positionMs) / 1000);
}

} // namespace koru42
