#include "GuideImporter.h"

#include "GuideNames.h"
#include "GuideQueries.h"
#include "GuideSave.h"
#include "Localization.h"
#include "ProviderHttp.h"
#include "Store.h"
#include "StoreError.h"
#include "UserLists.h"
#include "XmltvReader.h"
#include "XtreamClient.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QPromise>

namespace koru42 {

namespace {

constexpr qint64 kDay = 24 * 3600;
constexpr char kPanelGuidePath[] = "/xmltv.php";
// Programmes per store job while a read guide is written: short jobs keep the screens' queries, which
// wait behind them on the one worker, quick.
constexpr qsizetype kProgrammesPerJob = 20000;

struct ReadJob {
    QUrl url;
    RequestHeaders headers;
    GuideWants wants;
    GuideSelection window;
    int timeoutMs = 0;
    qint64 maxBytes = 0;
};

struct ReadResult {
    std::optional<int> status;
    std::optional<QString> etag;
    std::optional<QString> lastModified;
    std::shared_ptr<ParsedGuide> guide;
    QString hash;
    std::optional<QString> failure;
};

// Runs on the reading thread: downloads, unpacks and parses at once, so that only a block of input and
// what is kept are ever in memory; Qt stops reading the socket while the parser is busy.
QCoro::Task<ReadResult> readGuide(ReadJob job, QNetworkAccessManager& manager,
                                  std::shared_ptr<std::atomic_bool> cancelled) {
    auto wants = std::make_shared<GuideWants>(std::move(job.wants));
    GuideSelection selection = job.window;
    selection.keepChannel = [wants](QByteArrayView id) {
        return wants->ids.contains(guideIdKey(QString::fromUtf8(id)));
    };
    selection.keepNamed = [wants](QByteArrayView name) {
        const QString key = guideNameKey(QString::fromUtf8(name));
        return !key.isEmpty() && wants->nameKeys.contains(key);
    };
    XmltvReader reader(selection, job.maxBytes);
    QCryptographicHash digest(QCryptographicHash::Sha1);
    BodySink sink = [&](QByteArrayView piece) {
        if (cancelled->load())
            throw ImportException(QString());
        digest.addData(piece);
        reader.feed(piece);
    };
    ReadResult result;
    try {
        auto requesting = providerRequest(job.url, job.timeoutMs, job.maxBytes, sink, job.headers, &manager);
        const ProviderAnswer answer = co_await requesting;
        result.status = answer.status;
        result.etag = answer.etag;
        result.lastModified = answer.lastModified;
        if (answer.status == 304)
            co_return result;
        if (std::optional<ImportException> failure = answerFailure(answer)) {
            result.failure = failure->message();
            co_return result;
        }
        result.guide = std::make_shared<ParsedGuide>(reader.finish());
        result.hash = QString::fromLatin1(digest.result().toHex());
    } catch (const ImportException& error) {
        result.failure = error.message();
    } catch (const std::bad_alloc&) {
        result.failure = tr(QStringLiteral("Download abgebrochen – nicht genug Arbeitsspeicher."));
    }
    co_return result;
}

QUrl addressOf(const GuideSource& source, const Playlist& playlist) {
    if (source.origin != QLatin1String("panel"))
        return QUrl(source.url);
    return xmltvAddress(source.url.chopped(qsizetype(sizeof(kPanelGuidePath) - 1)),
                        playlist.username.value_or(QString()), playlist.password.value_or(QString()));
}

} // namespace

QList<GuideSourceSpec> guideSourcesOf(const SourceConfig& config, const ParsedCatalog& catalog) {
    QList<GuideSourceSpec> sources;
    if (const QString typed = config.epgUrl.trimmed(); !typed.isEmpty())
        sources.append({QStringLiteral("user"), typed});
    for (const QString& address : catalog.guideUrls)
        sources.append({QStringLiteral("list"), address});
    if (config.kind == SourceKind::xtream) {
        if (const QString base = xtreamBase(config.url); !base.isEmpty())
            sources.append({QStringLiteral("panel"), base + QLatin1String(kPanelGuidePath)});
    }
    return sources;
}

GuideImporter::GuideImporter(Store& database, GuideImportOptions options)
    : database_(database), options_(std::move(options)) {
    if (options_.maxBytes <= 0)
        options_.maxBytes = kMaxGuideBytes;
}

GuideImporter::~GuideImporter() {
    cancelled_->store(true);
    if (reading_)
        reading_->wait();
}

qint64 GuideImporter::now() const {
    return options_.clock ? options_.clock() : QDateTime::currentSecsSinceEpoch();
}

QCoro::Task<GuideRefreshSummary> GuideImporter::refreshPlaylist(qint64 playlistId) {
    const std::shared_ptr<std::atomic_bool> cancelled = cancelled_;
    GuideRefreshSummary summary;
    auto reading = database_.run([playlistId](SqlConnection& c) {
        return std::make_pair(ops::playlistById(c, playlistId), ops::guideSources(c, playlistId));
    });
    auto read = co_await reading;
    if (cancelled->load() || !read.first)
        co_return summary;
    const Playlist playlist = *read.first;
    for (const GuideSource& source : read.second) {
        try {
            auto loading = load(source, playlist);
            const Outcome outcome = co_await loading;
            if (cancelled->load())
                co_return summary;
            ++(outcome == Outcome::loaded ? summary.loaded : summary.unchanged);
        } catch (const ImportException& error) {
            if (cancelled->load())
                co_return summary;
            summary.failures.append(error.message());
        } catch (const StoreError& error) {
            if (cancelled->load())
                co_return summary;
            summary.failures.append(error.message());
        }
    }
    co_return summary;
}

QCoro::Task<GuideImporter::Outcome> GuideImporter::load(GuideSource source, Playlist playlist) {
    const std::shared_ptr<std::atomic_bool> cancelled = cancelled_;
    const qint64 sourceId = source.id;
    auto asking = database_.run([id = playlist.id](SqlConnection& c) { return ops::guideWants(c, id); });
    GuideWants wants = co_await asking;
    if (cancelled->load())
        co_return Outcome::unchanged;

    const qint64 startedAt = now();
    ReadJob job;
    job.url = addressOf(source, playlist);
    // Validators only count while the guide they describe is stored.
    if (source.loadedAt) {
        if (source.etag)
            job.headers.append({"If-None-Match", source.etag->toLatin1()});
        if (source.lastModified)
            job.headers.append({"If-Modified-Since", source.lastModified->toLatin1()});
    }
    job.wants = std::move(wants);
    job.window.from = startedAt - std::max(1, options_.daysBack) * kDay;
    job.window.to = startedAt + options_.daysAhead * kDay;
    job.timeoutMs = options_.timeoutMs;
    job.maxBytes = options_.maxBytes;

    auto promise = std::make_shared<QPromise<ReadResult>>();
    QFuture<ReadResult> future = promise->future();
    promise->start();
    QThread* thread = QThread::create([job = std::move(job), promise, cancelled]() mutable {
        QNetworkAccessManager manager;
        manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        promise->addResult(QCoro::waitFor(readGuide(std::move(job), manager, cancelled)));
        promise->finish();
    });
    thread->setObjectName(QStringLiteral("guide reader"));
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    reading_ = thread;
    thread->start(QThread::LowPriority);
    const ReadResult result = co_await future;
    if (cancelled->load())
        co_return Outcome::unchanged;

    const GuideValidators validators{result.etag, result.lastModified,
                                     result.hash.isEmpty() ? source.bodyHash : std::optional(result.hash)};
    if (result.failure || (!result.guide && result.status != 304)) {
        const QString message = result.failure.value_or(QString());
        auto noting = database_.run(
            [=](SqlConnection& c) { ops::abandonGuideLoad(c, sourceId, -1, message, startedAt); });
        co_await noting;
        throw ImportException(message);
    }
    // Nothing changed: the server says so, or the bytes are those of the stored guide.
    if (result.status == 304 || (source.loadedAt && source.bodyHash == result.hash)) {
        auto noting = database_.run(
            [=](SqlConnection& c) { ops::noteGuideUnchanged(c, sourceId, validators, startedAt); });
        co_await noting;
        co_return Outcome::unchanged;
    }

    auto starting = database_.run([sourceId](SqlConnection& c) { return ops::startGuideLoad(c, sourceId); });
    const qint64 generation = co_await starting;
    if (cancelled->load())
        co_return Outcome::unchanged;
    const std::shared_ptr<const ParsedGuide> guide = result.guide;
    // A store failure drops what this read wrote; the previous guide stays. (No co_await in a handler.)
    std::optional<StoreError> failed;
    try {
        auto writingChannels = database_.transaction([=](SqlConnection& c) {
            return ops::writeGuideChannels(c, sourceId, generation, guide->channels);
        });
        QHash<QByteArray, qint64> channelRefs = co_await writingChannels;
        const auto refs = std::make_shared<const QHash<QByteArray, qint64>>(std::move(channelRefs));
        for (qsizetype first = 0; first < guide->programmes.size(); first += kProgrammesPerJob) {
            if (cancelled->load())
                co_return Outcome::unchanged;
            const qsizetype last = std::min(first + kProgrammesPerJob, guide->programmes.size());
            auto writing = database_.transaction(
                [=](SqlConnection& c) { ops::writeGuideProgrammes(c, *refs, *guide, first, last); });
            co_await writing;
        }
        if (cancelled->load())
            co_return Outcome::unchanged;
        auto committing = database_.transaction(
            [=](SqlConnection& c) { ops::commitGuideLoad(c, sourceId, generation, validators, startedAt); });
        co_await committing;
    } catch (const StoreError& error) {
        failed = error;
    }
    if (failed) {
        if (cancelled->load())
            throw *failed;
        const QString message = failed->message();
        auto dropping = database_.run(
            [=](SqlConnection& c) { ops::abandonGuideLoad(c, sourceId, generation, message, startedAt); });
        co_await dropping;
        throw *failed;
    }
    co_return Outcome::loaded;
}

} // namespace koru42
