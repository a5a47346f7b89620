#pragma once

#include "LocalPortal.h"
#include "LocalProvider.h"
#include "StoreFixture.h"

#include "CatalogImporter.h"
#include "CatalogRevision.h"
#include "PlaylistImports.h"
#include "PortalClient.h"
#include "PortalHttp.h"
#include "ProviderHttp.h"

#include <QJsonObject>
#include <QStringList>

namespace koru42::test {

// A real store, a local Xtream/M3U provider, a local portal, and a portal client pointed at that portal
// that records its status messages and catalog-change calls. The import service and the client are
// wired to each other as the container wires them.
struct PortalFixture {
    // Short, so that failures come quickly.
    static constexpr int kPortalTimeoutMs = 1000;
    static constexpr int kDownloadTimeoutMs = 2000;

    StoreFixture store;
    LocalProvider provider;
    LocalPortal portal;
    CatalogRevision revision;
    PlaylistImports imports{&store.db(), &revision};
    PortalClient client{&store.db(), imports, DeviceKind::Desktop, endpoint()};
    QStringList messages;
    int catalogChanges = 0;

    PortalFixture() {
        imports.setProviderTimeoutMs(kDownloadTimeoutMs);
        provider.setFile(QStringLiteral("/list.m3u"), m3uList());
        QObject::connect(&client, &PortalClient::messageChanged, [this] { messages << client.message(); });
        imports.setPublish([this](qint64 playlistId) { client.pushPlaylist(playlistId); });
    }

    // The local portal.
    PortalEndpoint endpoint() const { return PortalEndpoint{QUrl(portal.base()), kPortalTimeoutMs}; }
    // An address where nothing listens.
    static PortalEndpoint unreachable() {
        return PortalEndpoint{QUrl(QStringLiteral("http://127.0.0.1:1/")), kPortalTimeoutMs};
    }

    void start() {
        await(client.start([this] { ++catalogChanges; }));
    }

    // A playlist as the portal holds it.
    QJsonObject xtream(const QString& name, const QString& password = QStringLiteral("pass")) const {
        return {{"kind", "xtream"},   {"name", name},         {"url", provider.base()},
                {"username", "user"}, {"password", password}, {"epg_url", ""}};
    }
    QJsonObject m3u(const QString& name) const {
        return {{"kind", "m3u"}, {"name", name}, {"url", provider.base() + QStringLiteral("/list.m3u")}};
    }

    // Imports a playlist on the device, as the playlist editor does; returns its row id.
    qint64 importLocally(const QString& name) {
        SourceConfig config;
        config.kind = SourceKind::m3u;
        config.name = name;
        config.url = provider.base() + QStringLiteral("/list.m3u");
        CatalogImporter importer(store.db(), {.timeoutMs = kDownloadTimeoutMs});
        return await(importer.run(config, {}, std::nullopt)).playlistId;
    }

    // "name|remote_id" of every stored playlist, by id.
    QStringList playlistRows() {
        return store.column("SELECT name || '|' || COALESCE(remote_id, '-') FROM playlists ORDER BY id");
    }

    static QByteArray m3uList() {
        return "#EXTM3U\n"
               "#EXTINF:-1 tvg-id=\"one\" group-title=\"News\",Channel One\nhttp://streams/1.ts\n"
               "#EXTINF:-1 group-title=\"Kino\",Film (2001)\nhttp://streams/movie/5.mkv\n";
    }
};

} // namespace koru42::test
