/*
 * Keeps the last played title as a small JSON text in a stored setting and reads it back. The
 * write is started without being awaited, so playback is not delayed. Reading tolerates anything
 * unparsable by returning nothing.
 */
#include "LastPlay.h"

#include "ItemKey.h"
#include "PlaybackLog.h"
#include "Store.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace koru42 {

namespace {

const QString kLastPlayKey = QStringLiteral("last_play");

} // namespace

void rememberLastPlay(Store& database, const MediaItem& item, bool favorites) {
    // QJsonObject orders members by name; the stored text keeps "key" before "fav".
    const QByteArray quotedKey =
        QJsonDocument(QJsonArray{favoriteKey(item)}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
    const QString json = QStringLiteral("{\"key\":") + QString::fromUtf8(quotedKey) +
                         QStringLiteral(",\"fav\":") +
                         (favorites ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('}');
    // The lambda takes its inputs as parameters, not captures, so the coroutine frame owns them
    // across the suspension. The Store itself must still exist when the write resumes. The task is
    // not awaited.
    [](Store* db, QString text) -> QCoro::Task<void> {
        try {
            auto writing = db->writeSetting(kLastPlayKey, text);
            co_await writing;
        } catch (const std::exception& e) {
            qCWarning(lcPlayback) << "Playback: last title not remembered:" << e.what();
        }
    }(&database, json);
}

QCoro::Task<std::optional<LastPlay>> readLastPlay(Store& database) {
    // A setting that was never written gives nothing.
    auto reading = database.readSetting(kLastPlayKey);
    const std::optional<QString> stored = co_await reading;
    if (!stored)
        co_return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
    // Text that does not parse also lands here as a non-object. A missing or non-boolean "fav"
    // reads as false.
    if (!document.isObject())
        co_return std::nullopt;
    const QJsonObject last = document.object();
    if (!last.value(QStringLiteral("key")).isString())
        co_return std::nullopt;
    co_return LastPlay{last.value(QStringLiteral("key")).toString(),
                       last.value(QStringLiteral("fav")).toBool(false)};
}

} // namespace koru42
