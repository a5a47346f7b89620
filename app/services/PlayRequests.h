#pragma once

#include "LiveList.h"
#include "PlayActions.h"

#include <QCoroTask>
#include <QFutureInterface>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace koru42 {

class Store;
class Playback;

// Where the screens start playback. An entry as QML holds it (a map from an item source) goes through
// the one play decision; its questions and hints go to the window, which answers the start question
// through answerStartPosition. A screen passes itself along: once it is gone, nothing is asked or shown
// on its behalf.
class PlayRequests : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by AppServices")
public:
    PlayRequests(Store* database, Playback* playback, QObject* parent = nullptr);
    ~PlayRequests() override;

    // `live` (for live channels, optional) is a map with categoryId (null for all channels and for the
    // favourites), sort (a View sort mode), index, count and favorites.
    Q_INVOKABLE void play(const QVariantMap& item, const QVariant& live = {}, QObject* screen = nullptr);
    // A past programme of the live entry `channel` (a map from an item source, or any map with its id)
    // from the archive: `start` and `stop` in seconds since 1970 (UTC), the title and description as
    // the guide shows them. Resumes like a film (the start question), a hint when it is not archived.
    Q_INVOKABLE void playCatchup(const QVariantMap& channel, double start, double stop, const QString& title,
                                 const QString& description = QString(), QObject* screen = nullptr);
    // The running programme of the live channel playing, from its beginning (the player's restart
    // button and key); flashes its title, or that there is none to restart.
    Q_INVOKABLE void restartProgramme();
    // The window's answer to startPositionAsked: the position in milliseconds, 0 for the beginning,
    // or a negative number when the question was dismissed.
    Q_INVOKABLE void answerStartPosition(int request, double positionMs);

    // The player view's requests. A zap by key flashes the new title afterwards; a typed channel
    // number flashes the title or that there is no such number.
    Q_INVOKABLE void zap(int delta, bool flashTitle);
    Q_INVOKABLE void playChannelNumber(int number);
    Q_INVOKABLE void seekRelative(int deltaMs);
    Q_INVOKABLE void seekTo(double positionMs);

    // The start question for C++ callers (the series detail): the position, or nothing when dismissed.
    QCoro::Task<std::optional<std::chrono::milliseconds>> askStartPosition(std::chrono::milliseconds position,
                                                                           QString title);
    // The hooks of the play decision for a screen.
    PlayItemScreen screenFor(QObject* screen);
    QCoro::Task<void> play(MediaItem item, std::optional<LiveContext> live, QObject* screen);

    // A live context from its QML map; nothing for anything else.
    static std::optional<LiveContext> liveContextFrom(const QVariant& value);

Q_SIGNALS:
    void startPositionAsked(int request, double positionMs, const QString& title);
    void hintRequested(const QString& text);
    // A short message over the picture (the player view shows it for `ms`).
    void flashRequested(const QString& text, int ms);
    // The entry asked for is playing already: the screen wants the big player.
    void fullscreenRequested();
    // A request has been carried out (or given up); for the screens' busy looks and for tests.
    void finished();

private:
    QCoro::Task<void> zapAndFlash(int delta, bool flashTitle);
    QCoro::Task<void> playNumber(int number);
    QCoro::Task<void> playById(qint64 id, std::optional<LiveContext> live, QPointer<QObject> screen);
    QCoro::Task<void> playCatchupById(qint64 id, CatchupProgramme programme, QPointer<QObject> screen);
    QCoro::Task<void> restartAndFlash();

    Store* database_;
    Playback* playback_;
    int nextRequest_ = 1;
    QHash<int, QFutureInterface<qint64>> questions_;
};

} // namespace koru42
