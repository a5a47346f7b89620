/*
 * Refreshes a playlist's programme guides, one source at a time. For each source, a thread of its
 * own downloads, unpacks and parses the guide, while the importer's coroutine writes the
 * programmes to the store. The two sides meet in a BatchQueue: the reader pushes batches and
 * finally a ReadResult, waking the coroutine through the event loop, and the coroutine drains the
 * queue and frees room. Programmes go under a generation that is started only when needed. A final
 * transaction writes the channels, repairs stops and commits that generation, while an unchanged
 * or failed read abandons it.
 */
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

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QSemaphore>

#include <algorithm>
#include <coroutine>
#include <deque>
#include <mutex>

namespace koru42 {

namespace {

// Seconds per day, used to turn day counts into the bounds of the time window.
constexpr qint64 kDay = 24 * 3600;
// guideSourcesOf appends this path to a panel base, and addressOf chops it off again. sizeof
// counts the terminating null, hence the minus one there.
constexpr char kPanelGuidePath[] = "/xmltv.php";

// Everything the reading thread needs, moved into it whole, so that thread touches no importer
// state.
struct ReadJob {
    QUrl url;
    RequestHeaders headers;
    GuideWants wants;
    GuideSelection window;
    int timeoutMs = 0;
    qint64 maxBytes = 0;
    qint64 batchBytes = 0;
};

// How a read ended; the programmes went ahead in batches.
struct ReadResult {
    // Stays empty when the request failed before any answer came.
    std::optional<int> status;
    std::optional<QString> etag;
    std::optional<QString> lastModified;
    // The hex SHA-1 of the bytes as received; it is set only when the read is complete.
    QString hash;
    std::optional<QString> failure;
    bool complete = false; // a guide read to its end
    QList<GuideChannel> channels;
    QList<Utf8Text> unordered;
};

// From the reading thread to the importer's coroutine: batches of programmes, then how the read
// ended. At most kBatchesInFlight batches wait; the reader waits for room (and Qt then stops reading
// the socket), so memory stays flat however large the guide is.
constexpr int kBatchesInFlight = 2;

struct BatchQueue {
    std::mutex mutex;
    std::deque<QList<GuideProgramme>> batches;
    std::optional<ReadResult> end;
    // Counts free slots: pushBatch takes one per batch, and the coroutine releases one for each
    // batch it takes.
    QSemaphore room{kBatchesInFlight};
    std::atomic_bool stop{false};   // the importer gave up: the reader stops
    std::coroutine_handle<> waiter; // the importer's coroutine, UI thread only
};

// The queued call runs on the application's thread, the same thread that stores the handle. The
// exchange clears the handle first, so a later wake that arrives before the next suspension finds
// nothing to resume.
void wake(const std::shared_ptr<BatchQueue>& queue) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [queue] {
            if (std::coroutine_handle<> waiter = std::exchange(queue->waiter, {}))
                waiter.resume();
        },
        Qt::QueuedConnection);
}

void pushBatch(const std::shared_ptr<BatchQueue>& queue, QList<GuideProgramme>&& batch,
               const std::shared_ptr<std::atomic_bool>& cancelled) {
    // Waits in 100 ms steps, so a stop or a cancel is noticed within that time. The exception with
    // an empty message unwinds the parse, and readGuide records it as the failure.
    while (!queue->room.tryAcquire(1, 100)) {
        if (queue->stop.load() || cancelled->load())
            throw ImportException(QString());
    }
    {
        std::lock_guard lock(queue->mutex);
        queue->batches.push_back(std::move(batch));
    }
    wake(queue);
}

// Resumes when a batch or the end is there.
struct NextFromReader {
    std::shared_ptr<BatchQueue> queue;
    // A batch pushed between this check and await_suspend is still delivered: its queued wake runs
    // only after the handle has been stored.
    bool await_ready() {
        std::lock_guard lock(queue->mutex);
        return !queue->batches.empty() || queue->end.has_value();
    }
    void await_suspend(std::coroutine_handle<> waiting) { queue->waiter = waiting; }
    void await_resume() {}
};

// Runs on the reading thread: downloads, unpacks and parses at once and hands programmes on in
// batches, so that only a block of input, a batch and one programme per channel are in memory here.
QCoro::Task<void> readGuide(ReadJob job, QNetworkAccessManager& manager, std::shared_ptr<BatchQueue> queue,
                            std::shared_ptr<std::atomic_bool> cancelled) {
    // The wants are shared, so both filters copy a pointer rather than the lists.
    auto wants = std::make_shared<GuideWants>(std::move(job.wants));
    GuideSelection selection = job.window;
    selection.keepChannel = [wants](QByteArrayView id) {
        return wants->ids.contains(guideIdKey(QString::fromUtf8(id)));
    };
    selection.keepNamed = [wants](QByteArrayView name) {
        const QString key = guideNameKey(QString::fromUtf8(name));
        // An empty key never matches, so a name that yields no key keeps nothing.
        return !key.isEmpty() && wants->nameKeys.contains(key);
    };
    XmltvReader reader(selection, job.maxBytes);
    reader.setBatchSink(job.batchBytes, [queue, cancelled](QList<GuideProgramme>&& batch) {
        pushBatch(queue, std::move(batch), cancelled);
    });
    QCryptographicHash digest(QCryptographicHash::Sha1);
    // The hash covers the bytes as they arrive, before unpacking. Throwing here ends the download.
    BodySink sink = [&](QByteArrayView piece) {
        if (cancelled->load() || queue->stop.load())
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
        // On a 304, nothing is parsed to the end and complete stays false; load() counts the
        // status as unchanged.
        if (answer.status != 304) {
            if (std::optional<ImportException> failure = answerFailure(answer)) {
                result.failure = failure->message();
            } else {
                // Only the channels of this result are kept; the programmes have reached the
                // importer through the batch sink.
                ParsedGuide rest = reader.finish();
                result.channels = std::move(rest.channels);
                result.unordered = reader.unorderedChannels();
                result.hash = QString::fromLatin1(digest.result().toHex());
                result.complete = true;
            }
        }
    } catch (const ImportException& error) {
        result.failure = error.message();
    } catch (const std::bad_alloc&) {
        result.failure = tr(QStringLiteral("Download abgebrochen – nicht genug Arbeitsspeicher."));
    }
    {
        // The end is set after every batch was pushed. The coroutine looks at batches first, so it
        // takes the end only when no batch waits.
        std::lock_guard lock(queue->mutex);
        queue->end = std::move(result);
    }
    wake(queue);
}

QUrl addressOf(const GuideSource& source, const Playlist& playlist) {
    if (source.origin != QLatin1String("panel"))
        return QUrl(source.url);
    return xmltvAddress(source.url.chopped(qsizetype(sizeof(kPanelGuidePath) - 1)),
                        playlist.username.value_or(QString()), playlist.password.value_or(QString()));
}

} // namespace

// The order is the typed address, then the list's addresses, then the panel's. Duplicates are
// kept.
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
    // The shared flag stops running coroutines and the reader; then the destructor waits for the
    // latest reading thread.
    cancelled_->store(true);
    if (reading_)
        reading_->wait();
}

qint64 GuideImporter::now() const {
    return options_.clock ? options_.clock() : QDateTime::currentSecsSinceEpoch();
}

QCoro::Task<GuideRefreshSummary> GuideImporter::refreshPlaylist(qint64 playlistId) {
    // The flag is held by its own pointer, so it stays readable if the importer is destroyed while
    // this coroutine is suspended.
    const std::shared_ptr<std::atomic_bool> cancelled = cancelled_;
    GuideRefreshSummary summary;
    auto reading = database_.run([playlistId](SqlConnection& c) {
        return std::make_pair(ops::playlistById(c, playlistId), ops::guideSources(c, playlistId));
    });
    auto read = co_await reading;
    if (cancelled->load() || !read.first)
        co_return summary;
    const Playlist playlist = *read.first;
    // A failing source is noted and the next one still runs. A cancel returns what was counted so
    // far.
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
    if (source.loadedAt)
        job.headers = conditionalHeaders(source.etag, source.lastModified);
    // At least one day back, more if the options or the archive ask. For example, daysBack 2 and
    // archiveDays 7 give 7, so window.from is startedAt minus 604800.
    const qint64 daysBack = std::max({qint64(1), qint64(options_.daysBack), wants.archiveDays});
    job.wants = std::move(wants);
    job.window.from = startedAt - daysBack * kDay;
    job.window.to = startedAt + options_.daysAhead * kDay;
    job.timeoutMs = options_.timeoutMs;
    job.maxBytes = options_.maxBytes;
    job.batchBytes = options_.batchBytes;

    auto queue = std::make_shared<BatchQueue>();
    QThread* thread = QThread::create([job = std::move(job), queue, cancelled]() mutable {
        QNetworkAccessManager manager;
        manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        // The reader runs its own event loop on this thread, with the network manager living there
        // too; the thread deletes itself once finished.
        QCoro::waitFor(readGuide(std::move(job), manager, queue, cancelled));
    });
    thread->setObjectName(QStringLiteral("guide reader"));
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    reading_ = thread;
    thread->start(QThread::LowPriority);

    // Programmes are written under a new generation as they arrive; the first batch waits, so that a
    // small guide whose bytes did not change is never written at all.
    const auto refs = std::make_shared<ops::GuideChannelRefs>();
    std::optional<QList<GuideProgramme>> firstBatch;
    std::optional<qint64> generation;
    std::optional<StoreError> storeFailure;
    ReadResult end;
    while (true) {
        NextFromReader next{queue};
        co_await next;
        if (cancelled->load()) {
            queue->stop = true;
            co_return Outcome::unchanged;
        }
        std::optional<QList<GuideProgramme>> batch;
        bool woken = true;
        {
            std::lock_guard lock(queue->mutex);
            if (!queue->batches.empty()) {
                // All that waits goes into one transaction: while the store is the slower side, each
                // commit (a sync of the disk) then carries more, and nothing more is held than before.
                batch = std::move(queue->batches.front());
                queue->batches.pop_front();
                queue->room.release();
                while (!queue->batches.empty()) {
                    batch->append(std::move(queue->batches.front()));
                    queue->batches.pop_front();
                    queue->room.release();
                }
            } else if (queue->end) {
                end = std::move(*queue->end);
            } else {
                woken = false; // the wake-up of a batch that went with an earlier one
            }
        }
        if (!woken)
            continue;
        // Woken without a batch means the end was taken.
        if (!batch)
            break;
        if (storeFailure)
            continue; // the reader is stopping; wait for its end
        // The first batch is held back. If the guide turns out unchanged, nothing is written at
        // all.
        if (!generation && !firstBatch) {
            firstBatch = std::move(batch);
            continue;
        }
        try {
            if (!generation) {
                auto starting = startLoad(sourceId);
                generation = co_await starting;
            }
            // The held first batch goes before the current one, so batches reach the store in the
            // order read.
            if (firstBatch) {
                auto writingFirst = writeProgrammes(sourceId, *generation, refs, std::move(*firstBatch));
                firstBatch.reset();
                co_await writingFirst;
            }
            auto writing = writeProgrammes(sourceId, *generation, refs, std::move(*batch));
            co_await writing;
        } catch (const StoreError& error) {
            // After a store failure, the reader is told to stop, and the loop keeps waiting until
            // its end arrives.
            storeFailure = error;
            queue->stop = true;
        }
        if (cancelled->load()) {
            queue->stop = true;
            co_return Outcome::unchanged;
        }
    }

    // When the read left no hash (a 304 or a failure), the stored hash is kept.
    const GuideValidators validators{end.etag, end.lastModified,
                                     end.hash.isEmpty() ? source.bodyHash : std::optional(end.hash)};
    // Unchanged means a 304, or a complete read whose hash equals that of the stored guide.
    const bool unchanged =
        end.status == 304 || (end.complete && source.loadedAt && source.bodyHash == end.hash);
    // A failed read or write abandons the generation, or -1 if none was started, with the message;
    // the error is then thrown again.
    if (storeFailure || (!end.complete && !unchanged)) {
        const QString message = storeFailure ? storeFailure->message() : end.failure.value_or(QString());
        auto noting = database_.run([=](SqlConnection& c) {
            ops::abandonGuideLoad(c, sourceId, generation.value_or(-1), message, startedAt);
        });
        co_await noting;
        if (storeFailure)
            throw *storeFailure;
        throw ImportException(message);
    }
    if (unchanged) {
        // A large guide may have been written before its bytes turned out to be the stored ones.
        auto noting = database_.run([=](SqlConnection& c) {
            if (generation)
                ops::abandonGuideLoad(c, sourceId, *generation, QString(), startedAt);
            ops::noteGuideUnchanged(c, sourceId, validators, startedAt);
        });
        co_await noting;
        co_return Outcome::unchanged;
    }
    if (!generation) {
        auto starting = startLoad(sourceId);
        generation = co_await starting;
    }
    if (cancelled->load())
        co_return Outcome::unchanged;
    // The last batch, the channels' names, the stops of channels listed out of order, and the swap, in
    // one transaction.
    auto last = std::make_shared<const QList<GuideProgramme>>(firstBatch ? std::move(*firstBatch)
                                                                         : QList<GuideProgramme>());
    auto channels = std::make_shared<const QList<GuideChannel>>(std::move(end.channels));
    auto unordered = std::make_shared<const QList<Utf8Text>>(std::move(end.unordered));
    const qint64 written = *generation;
    // The four steps share one transaction, so the new generation becomes current only with its
    // channels and stops written.
    auto committing = database_.transaction([=](SqlConnection& c) {
        ops::writeGuideProgrammes(c, sourceId, written, *last, *refs);
        ops::writeGuideChannels(c, sourceId, written, *channels, *refs);
        ops::repairGuideStops(c, *refs, *unordered);
        ops::commitGuideLoad(c, sourceId, written, validators, startedAt);
    });
    try {
        co_await committing;
    } catch (const StoreError& error) {
        storeFailure = error;
    }
    // A failed commit abandons the written generation and throws the store's error again.
    if (storeFailure) {
        const QString message = storeFailure->message();
        auto dropping = database_.run(
            [=](SqlConnection& c) { ops::abandonGuideLoad(c, sourceId, written, message, startedAt); });
        co_await dropping;
        throw *storeFailure;
    }
    co_return Outcome::loaded;
}

QCoro::Task<qint64> GuideImporter::startLoad(qint64 sourceId) {
    // Yields the id of the new generation that the batches are written under.
    return database_.run([sourceId](SqlConnection& c) { return ops::startGuideLoad(c, sourceId); });
}

QCoro::Task<void> GuideImporter::writeProgrammes(qint64 sourceId, qint64 generation,
                                                 std::shared_ptr<QHash<QByteArray, qint64>> refs,
                                                 QList<GuideProgramme> programmes) {
    // The lambda, captured by value, then copies only this pointer.
    auto batch = std::make_shared<const QList<GuideProgramme>>(std::move(programmes));
    return database_.transaction(
        [=](SqlConnection& c) { ops::writeGuideProgrammes(c, sourceId, generation, *batch, *refs); });
}

} // namespace koru42
