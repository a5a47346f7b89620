/*
 * Runs the real application's QML shell in one window for the benches. open starts AppServices on
 * a SQLite file in the given directory, sets them as the ServiceScope instance, loads Main.qml,
 * sizes the window and logs every frame swap on its own clock, guarded by a mutex because swaps
 * are reported from the render thread. waitForPicture finds the visible player slot and its video
 * surface, and frameTimesSince hands out the swap times from a given moment. addPlayerCatalog
 * writes a fixed playlist with its categories and items straight into the database, and
 * catalogItem reads one of them back.
 */
#include "PlayerWindow.h"

#include "BenchSupport.h"
#include "SyncWait.h"

#include "AppServices.h"
#include "CatalogStore.h"
#include "ImageCache.h"
#include "Localization.h"
#include "SqlConnection.h"
#include "Store.h"
#include "VideoSurface.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>

namespace koru42::bench {

PlayerWindow::~PlayerWindow() {
    // The global service instance is cleared here, while services_ is still alive.
    engine_.clearComponentCache();
    ServiceScope::setInstance(nullptr);
}

// Returns false when the window does not load or draws no frames within 10 s.
bool PlayerWindow::open(const QString& directory, const EngineOptions& options, QSize size) {
    services_.reset(
        sync::await(AppServices::start(QDir(directory).filePath(QStringLiteral("katalog.sqlite")), options)));
    // Set before the QML is loaded, so the shell finds the services when it is created.
    ServiceScope::setInstance(services_.get());
    registerTranslationEngine(&engine_);
    installImageCache(&engine_, QDir(directory).filePath(QStringLiteral("images")));
    engine_.addImportPath(QStringLiteral("qrc:/"));
    engine_.load(QUrl(QStringLiteral("qrc:/Koru42/Shell/Main.qml")));
    // No root object, or one that is not a QQuickWindow, leaves window_ null and fails the open.
    window_ = engine_.rootObjects().isEmpty() ? nullptr
                                              : qobject_cast<QQuickWindow*>(engine_.rootObjects().first());
    if (!window_) {
        std::fprintf(stderr, "koru42-bench: the window did not come up\n");
        return false;
    }
    window_->resize(size);
    // Started before the swaps are connected, so every logged swap time is measured from here.
    clock_.start();
    // Direct: with the threaded render loop the swap happens on the render thread, and a queued
    // signal would time the UI thread's next turn instead.
    QObject::connect(
        window_, &QQuickWindow::frameSwapped, window_,
        [this] {
            const double at = now();
            const QMutexLocker lock(&mutex_);
            swaps_.append(at);
        },
        Qt::DirectConnection);
    // The video surface makes the engine's render context when it is first drawn; a stream opened
    // before that would find no video output.
    if (!spinUntil([this] { return frames() > 2; }, 10000)) {
        std::fprintf(stderr, "koru42-bench: the window drew nothing\n");
        return false;
    }
    return true;
}

bool PlayerWindow::waitForPicture(int frames, int limitMs) {
    return spinUntil(
        [&] {
            // Both pointers are looked up again on every poll, so they name the visible slot and
            // surface at the moment the wait ends.
            slot_ = findVisible(window_->contentItem(), QStringLiteral("playerSlot"));
            surface_ = slot_ ? slot_->findChild<VideoSurface*>(QStringLiteral("videoSurface")) : nullptr;
            // True once the surface has drawn more than `frames` frames.
            return surface_ && surface_->framesRendered() > frames;
        },
        limitMs);
}

void PlayerWindow::call(const char* function, QQuickItem* argument) {
    // A QML function takes its arguments as QVariant, so the item is wrapped in one; without an
    // item the function is called with no arguments.
    if (argument)
        QMetaObject::invokeMethod(window_, function, Q_ARG(QVariant, QVariant::fromValue(argument)));
    else
        QMetaObject::invokeMethod(window_, function);
}

double PlayerWindow::now() const {
    return elapsedMs(clock_);
}

int PlayerWindow::frames() const {
    const QMutexLocker lock(&mutex_);
    return int(swaps_.size());
}

QList<double> PlayerWindow::frameTimesSince(double from) const {
    const QMutexLocker lock(&mutex_);
    // lower_bound needs ascending times; each swap appends now() from one running clock, so the
    // log stays sorted.
    const auto first = std::lower_bound(swaps_.cbegin(), swaps_.cend(), from);
    // A copy made under the lock; with swaps at 10, 20 and 30 and from 20, it returns 20 and 30.
    return QList<double>(first, swaps_.cend());
}

PlayerCatalog addPlayerCatalog(AppServices& services, const QStringList& channelUrls,
                               const QString& filmUrl) {
    // Channel ids count up from kFirstChannel; with 3 channels they are 88100000 to 88100002, the
    // film 88099999 and the series 88099998.
    constexpr qint64 kLive = 881, kFilms = 882, kSeries = 883, kFirstChannel = 88100000;
    PlayerCatalog catalog;
    for (qsizetype i = 0; i < channelUrls.size(); ++i)
        catalog.channels << kFirstChannel + i;
    catalog.film = kFirstChannel - 1;
    catalog.series = kFirstChannel - 2;
    // All rows go in one store call, with the playlist's id 88 written into every category and
    // item.
    sync::await(services.store()->run([=](SqlConnection& c) {
        c.execScript("INSERT INTO playlists (id, name, kind, url) VALUES (88, 'Bench', 'm3u', '');"
                     "INSERT INTO categories (id, playlist_id, kind, external_id, name, sort_index) VALUES "
                     "(881, 88, 'live', '1', 'Nachrichten', 0), (882, 88, 'movie', '2', 'Kino', 0),"
                     "(883, 88, 'series', '3', 'Serien', 0);");
        auto insert = c.prepare("INSERT INTO media_items (id, playlist_id, category_id, kind, name, "
                                "name_normalized, stream_url, external_id, sort_index, channel_number) "
                                "VALUES (?1, 88, ?2, ?3, ?4, lower(?4), ?5, ?6, ?7, ?8)");
        const auto add = [&](qint64 id, qint64 category, const char* kind, const QString& name,
                             const QString& stream, qint64 index, std::optional<qint64> number) {
            // Each item's external_id is "b" followed by its id, and name_normalized is the
            // lower-cased name.
            insert.bindAll(id, category, QString::fromLatin1(kind), name, stream,
                           QStringLiteral("b%1").arg(id), index, number);
            insert.run();
            // Reset after each run, so the same prepared statement takes the next item's values.
            insert.reset();
        };
        // Channel i is named "Kanal i+1" with channel number 101 + i, so the first channel is
        // number 101.
        for (qsizetype i = 0; i < channelUrls.size(); ++i)
            add(catalog.channels[i], kLive, "live", QStringLiteral("Kanal %1").arg(i + 1), channelUrls[i], i,
                qint64(101 + i));
        add(catalog.film, kFilms, "movie", QStringLiteral("Zwei Spuren"), filmUrl, 0, std::nullopt);
        add(catalog.series, kSeries, "series", QStringLiteral("Die Serie"), QString(), 0, std::nullopt);
    }));
    // The item keys are filled after the rows exist, as a separate store call.
    sync::await(services.store()->fillItemKeys());
    return catalog;
}

MediaItem catalogItem(AppServices& services, qint64 id) {
    // The id must be in the catalog: the returned optional is dereferenced without a check.
    return *sync::await(services.store()->catalog().itemById(id));
}

} // namespace koru42::bench
