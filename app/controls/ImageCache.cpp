#include "ImageCache.h"
#include "StarImage.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QStandardPaths>

namespace koru42 {

namespace {

class CachedNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    explicit CachedNetworkFactory(QString directory) : directory_(std::move(directory)) {}

    // Called on the engine's loader threads as well: it only reads the directory.
    QNetworkAccessManager* create(QObject* parent) override {
        auto* network = new QNetworkAccessManager(parent);
        auto* cache = new QNetworkDiskCache(network);
        cache->setCacheDirectory(directory_);
        cache->setMaximumCacheSize(256LL * 1024 * 1024);
        network->setCache(cache);
        return network;
    }

private:
    const QString directory_;
};

} // namespace

void installImageCache(QQmlEngine* engine, const QString& directory) {
    // The engine does not own its factory; this one lives as long as the engine.
    auto* factory = new CachedNetworkFactory(directory);
    QObject::connect(engine, &QObject::destroyed, [factory] { delete factory; });
    engine->setNetworkAccessManagerFactory(factory);
    engine->addImageProvider(QStringLiteral("star"), new StarImageProvider);
}

QString defaultImageCacheDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

} // namespace koru42
