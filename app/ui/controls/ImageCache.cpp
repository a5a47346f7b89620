/*
 * Installs a QML network factory whose managers keep fetched responses in a disk cache under the
 * per-user cache location, in an images subdirectory.
 */
#include "ImageCache.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QStandardPaths>

namespace koru42 {

namespace {

class CachedNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override {
        auto* network = new QNetworkAccessManager(parent);
        auto* cache = new QNetworkDiskCache(network);
        cache->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                 QStringLiteral("/images"));
        // 256 MiB cap; QNetworkDiskCache removes older files once the cache grows past it.
        cache->setMaximumCacheSize(256LL * 1024 * 1024);
        network->setCache(cache);
        return network;
    }
};

} // namespace

void installImageCache(QQmlEngine* engine) {
    // Static so that it outlives the engine, which keeps only a pointer to the factory.
    static CachedNetworkFactory factory;
    engine->setNetworkAccessManagerFactory(&factory);
}

} // namespace koru42
