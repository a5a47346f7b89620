#include "PlayerFixture.h"

#include "MpvPlayer.h"

namespace koru42::test {

PlayerFixture::PlayerFixture(EngineOptions engineOptions) : engineOptions_(std::move(engineOptions)) {
    const TestMedia& media = testMedia();
    for (int n = 0; n < 10; ++n)
        server.serve(livePath(n), media.live);
    server.serve(QStringLiteral("/live/solo.ts"), media.live);
    server.serve(QStringLiteral("/movie/film.mkv"), media.movie);
    for (int i = 0; i < media.episodes.size(); ++i)
        server.serve(QStringLiteral("/series/e%1.ts").arg(i), media.episodes[i]);

    QByteArray sql = R"(
INSERT INTO playlists (id, name, kind, url) VALUES (1, 'P', 'm3u', '');
INSERT INTO categories (id, playlist_id, kind, external_id, name, sort_index) VALUES
  (1, 1, 'live', '1', 'News', 0), (2, 1, 'live', '2', 'Solo', 1), (3, 1, 'movie', '3', 'Filme', 0),
  (4, 1, 'series', '4', 'Serien', 0);
)";
    auto row = [](int id, int category, const char* kind, const QString& name, const QString& url,
                  const QString& externalId, int sortIndex) {
        return QStringLiteral(
                   "INSERT INTO media_items (id, playlist_id, category_id, kind, name, name_normalized, "
                   "stream_url, external_id, sort_index) VALUES (%1, 1, %2, '%3', '%4', '%5', '%6', "
                   "'%7', %8);\n")
            .arg(id)
            .arg(category)
            .arg(QLatin1String(kind), name, name.toLower(), url, externalId)
            .arg(sortIndex)
            .toUtf8();
    };
    for (int n = 0; n < 10; ++n)
        sql += row(n + 1, 1, "live", QStringLiteral("Kanal %1").arg(n), server.url(livePath(n)),
                   QStringLiteral("c%1").arg(n), n);
    sql += row(20, 2, "live", QStringLiteral("Solo"), server.url(QStringLiteral("/live/solo.ts")),
               QStringLiteral("solo"), 0);
    sql += row(30, 3, "movie", QStringLiteral("Film"), server.url(QStringLiteral("/movie/film.mkv")),
               QStringLiteral("m1"), 0);
    sql += row(40, 4, "series", QStringLiteral("Show"), QString(), QStringLiteral("s1"), 0);
    store.exec(sql);
    await(store.db().fillItemKeys());
    restart();
}

void PlayerFixture::restart() {
    playback_.reset();
    onDemand_ = std::make_unique<OnDemandClient>(store.db());
    playback_ = std::make_unique<Playback>(&store.db(), onDemand_.get(), onDemand_.get(), engineOptions_);
}

MediaItem PlayerFixture::item(const QString& key) {
    auto found = await(store.db().catalog().itemByKey(key));
    if (!found)
        throw std::runtime_error("no catalog entry " + key.toStdString());
    return *found;
}

SeriesInfo PlayerFixture::showEpisodes() const {
    SeriesInfo info;
    for (int i = 0; i < 3; ++i)
        info.episodes.append(Episode{1, i + 1, QStringLiteral("Folge %1").arg(i + 1),
                                     server.url(QStringLiteral("/series/e%1.ts").arg(i)), std::nullopt,
                                     std::nullopt});
    return info;
}

} // namespace koru42::test
