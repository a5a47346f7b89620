/*
 * Drives one libmpv core on the thread that owns the player: the constructor sets options, starts
 * the core and observes properties, and mpv's wakeup callback queues drainEvents, which passes
 * each event to handleEvent and handleProperty. Commands go out asynchronously under a reply id
 * from expectReply, and replies_ maps that id to a callback that resolves the caller's QFuture.
 * Commands issued before the core's idle event wait in waiting_ and are sent in order by
 * sendWaiting. Observed properties are cached in members and announced by signals, and
 * openPlaylist holds back playlist-position signals while it builds a list.
 */
#include "MpvPlayer.h"

#include "DemuxerOptions.h"
#include "Localization.h"
#include "PlaybackLog.h"
#include "StreamAddress.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMetaObject>
#include <QPromise>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <mpv/client.h>

#include <memory>
#include <mutex>

namespace koru42 {

const QByteArray MpvPlayer::kUserAgent = QByteArrayLiteral("Mozilla/5.0 (Linux; Android 12) KoruApp/1.0");

namespace {

// Userdata of each observed property, which handleProperty switches on; property changes are told
// from command replies by event type, so these may share numbers with reply ids.
constexpr quint64 kTimePos = 1, kDuration = 2, kPause = 3, kCaching = 4, kPlaylistPos = 5, kTrackList = 6,
                  kAid = 7, kSid = 8, kSubText = 9, kEofReached = 10;

// mpv 0.35 keeps its disk cache only where it is told to.
QByteArray cacheDirectory() {
    // Falls back to the temporary directory when Qt knows no cache location.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    dir += QStringLiteral("/mpv");
    QDir().mkpath(dir);
    // The path in the file system's encoding, as mpv takes it as bytes.
    return QFile::encodeName(dir);
}

// Set before mpv_initialize; the constructor appends the caller's extra options after these, so an
// extra option of the same name is set later and wins.
QList<std::pair<QByteArray, QByteArray>> standardOptions() {
    // The same byte limit serves the forward and the backward demuxer buffer.
    const QByteArray cacheBytes = QByteArray::number(25165824);
    return {
        {"title", koru42::tr(QStringLiteral("IPTV")).toUtf8()},
        // Frames go to the application's surface (render API), never to a window of mpv's own.
        {"vo", "libmpv"},
        {"ytdl", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"terminal", "no"},
        {"user-agent", MpvPlayer::kUserAgent},
        {"demuxer-max-bytes", cacheBytes},
        {"demuxer-max-back-bytes", cacheBytes},
        {"idle", "yes"},
        {"pause", "yes"},
        {"keep-open", "yes"},
        {"audio-display", "no"},
        {"cache", "yes"},
        {"cache-on-disk", "yes"},
        {"cache-dir", cacheDirectory()},
        {"hr-seek", "yes"},
        {"hr-seek-framedrop", "no"},
        {"scale", "bilinear"},
        {"dscale", "bilinear"},
        {"dither", "no"},
        {"correct-downscaling", "no"},
        {"linear-downscaling", "no"},
        {"sigmoid-upscaling", "no"},
        {"hdr-compute-peak", "no"},
        {"subs-with-matching-audio", "yes"},
        {"osc", "no"},
        {"osd-level", "0"},
        // The surface draws subtitle text itself.
        {"sub-ass", "no"},
        {"sub-visibility", "no"},
        {"secondary-sub-visibility", "no"},
        {"demuxer-lavf-o", demuxerLavfOptions()},
        // Entries of a playlist file that arrived over the network never name local files (mpv's
        // default, stated because the player relies on it).
        {"load-unsafe-playlists", "no"},
    };
}

// Track ids come as integers and types as strings, so both read as text (an id of 2 becomes "2");
// any other format gives an empty string.
QString nodeString(const mpv_node& node) {
    if (node.format == MPV_FORMAT_STRING)
        return QString::fromUtf8(node.u.string);
    if (node.format == MPV_FORMAT_INT64)
        return QString::number(node.u.int64);
    return {};
}

// Linear search of the map's keys; null for a node that is not a map or lacks the key, so every
// caller checks the result.
const mpv_node* mapValue(const mpv_node& map, const char* key) {
    if (map.format != MPV_FORMAT_NODE_MAP)
        return nullptr;
    for (int i = 0; i < map.u.list->num; ++i)
        if (qstrcmp(map.u.list->keys[i], key) == 0)
            return &map.u.list->values[i];
    return nullptr;
}

// A missing node or a non-string gives nullopt, keeping "not given" apart from an empty string.
std::optional<QString> optionalText(const mpv_node* node) {
    if (!node || node->format != MPV_FORMAT_STRING)
        return std::nullopt;
    return QString::fromUtf8(node->u.string);
}

// A node that is not an array gives an empty list, without even the "auto" and "no" choices.
QList<MediaTrack> parseTrackList(const mpv_node& list) {
    QList<MediaTrack> tracks;
    if (list.format != MPV_FORMAT_NODE_ARRAY)
        return tracks;
    // Four choices come first, "auto" and "no" for audio and then for subtitles; one audio track
    // with id 1 then gives five entries.
    for (const QString& type : {QStringLiteral("audio"), QStringLiteral("sub")}) {
        tracks.append({QStringLiteral("auto"), type, std::nullopt, std::nullopt});
        tracks.append({QStringLiteral("no"), type, std::nullopt, std::nullopt});
    }
    for (int i = 0; i < list.u.list->num; ++i) {
        const mpv_node& entry = list.u.list->values[i];
        const mpv_node* id = mapValue(entry, "id");
        const mpv_node* type = mapValue(entry, "type");
        // Entries without an id or a type are skipped rather than listed with empty fields.
        if (!id || !type)
            continue;
        tracks.append({nodeString(*id), nodeString(*type), optionalText(mapValue(entry, "lang")),
                       optionalText(mapValue(entry, "title"))});
    }
    return tracks;
}

// Runs on a worker thread from screenshotJpeg; the QImage wraps the caller's bytes without copying
// them, which holds because `pixels` outlives `frame` here.
QByteArray encodeJpeg(const QByteArray& pixels, int width, int height, int stride) {
    // mpv's "bgr0" is QImage's RGB32 byte order on little-endian machines.
    const QImage frame(reinterpret_cast<const uchar*>(pixels.constData()), width, height, stride,
                       QImage::Format_RGB32);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    frame.save(&buffer, "JPEG", 85);
    return jpeg;
}

} // namespace

// Keeps list order, so for "sub" the "auto" and "no" choices from parseTrackList come before the
// subtitle tracks.
QList<MediaTrack> tracksOfType(const QList<MediaTrack>& tracks, const QString& type) {
    QList<MediaTrack> out;
    for (const MediaTrack& t : tracks)
        if (t.type == type)
            out.append(t);
    return out;
}

// Options can only be set before mpv_initialize, properties after; a core that cannot be created
// or started ends the process, while a rejected option is only logged.
MpvPlayer::MpvPlayer(EngineOptions extraOptions, QObject* parent) : QObject(parent) {
    qRegisterMetaType<MediaTrack>();
    mpv_ = mpv_create();
    if (!mpv_)
        qFatal("mpv could not be created");
    auto options = standardOptions();
    options.append(extraOptions);
    for (const auto& [name, value] : options)
        if (mpv_set_option_string(mpv_, name.constData(), value.constData()) < 0)
            qCWarning(lcPlayback) << "mpv rejected option" << name << value;
    if (mpv_initialize(mpv_) < 0)
        qFatal("mpv could not be initialised");
    // After start-up, as properties: the next playlist entry is fetched early; reads give up after 20 s.
    const char* yes = "yes";
    const char* seconds = "20";
    mpv_set_property_async(mpv_, 0, "prefetch-playlist", MPV_FORMAT_STRING, &yes);
    mpv_set_property_async(mpv_, 0, "network-timeout", MPV_FORMAT_STRING, &seconds);
    // Only error-level messages arrive as log events, and handleEvent turns each into
    // errorOccurred.
    mpv_request_log_messages(mpv_, "error");

    mpv_observe_property(mpv_, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv_, kDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv_, kPause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv_, kCaching, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv_, kPlaylistPos, "playlist-pos", MPV_FORMAT_INT64);
    mpv_observe_property(mpv_, kTrackList, "track-list", MPV_FORMAT_NODE);
    mpv_observe_property(mpv_, kAid, "aid", MPV_FORMAT_STRING);
    mpv_observe_property(mpv_, kSid, "sid", MPV_FORMAT_STRING);
    mpv_observe_property(mpv_, kSubText, "sub-text", MPV_FORMAT_STRING);
    mpv_observe_property(mpv_, kEofReached, "eof-reached", MPV_FORMAT_FLAG);

    // The idle event is what mpv 0.35 sends; should a later mpv stop sending it, waiting ends anyway.
    QTimer::singleShot(1000, this, &MpvPlayer::sendWaiting);
    // The callback runs on mpv's threads, so it touches only the atomic flag and posts a queued
    // call to the player's thread.
    mpv_set_wakeup_callback(
        mpv_,
        [](void* self) {
            auto* player = static_cast<MpvPlayer*>(self);
            // One queued drain at a time; the drain reads everything that arrived until then.
            if (!player->drainQueued_.exchange(true))
                QMetaObject::invokeMethod(player, &MpvPlayer::drainEvents, Qt::QueuedConnection);
        },
        this);
}

// The wakeup is cleared first so mpv's threads stop calling into an object being destroyed.
MpvPlayer::~MpvPlayer() {
    mpv_set_wakeup_callback(mpv_, nullptr, nullptr);
    // A video surface may still hold its own client handle; the core ends when the last handle goes.
    mpv_destroy(mpv_);
}

// Runs once, from the idle event or the start-up timer, whichever comes first; waiting_ is emptied
// before sending and the commands go out in the order they were issued.
void MpvPlayer::sendWaiting() {
    if (idleSeen_)
        return;
    idleSeen_ = true;
    const auto waiting = std::exchange(waiting_, {});
    for (const auto& [id, args] : waiting)
        send(id, args);
}

void MpvPlayer::drainEvents() {
    // Cleared before reading, so a wakeup during the drain queues another drain instead of being
    // lost.
    drainQueued_ = false;
    while (true) {
        // A zero timeout returns at once; MPV_EVENT_NONE means the queue is empty.
        const mpv_event* event = mpv_wait_event(mpv_, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvPlayer::handleEvent(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        handleProperty(event);
        break;
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY:
    case MPV_EVENT_GET_PROPERTY_REPLY: {
        // Replies with no entry are dropped: userdata 0 from fire-and-forget property calls, which
        // expectReply never hands out, or a screenshot id already removed.
        auto found = replies_.find(event.reply_userdata);
        if (found == replies_.end())
            break;
        // Moved out and erased before the call, because a callback may itself register a reply
        // (openPlaylist does), which could rehash the map under a live iterator.
        Reply reply = std::move(found->second);
        replies_.erase(found);
        // A set-property reply carries no result; a get-property reply gives one only when read as
        // a node.
        const mpv_node* result = nullptr;
        if (event.event_id == MPV_EVENT_COMMAND_REPLY && event.data)
            result = &static_cast<mpv_event_command*>(event.data)->result;
        if (event.event_id == MPV_EVENT_GET_PROPERTY_REPLY && event.data) {
            const auto* property = static_cast<mpv_event_property*>(event.data);
            if (property->format == MPV_FORMAT_NODE)
                result = static_cast<const mpv_node*>(property->data);
        }
        reply(event.error, result);
        break;
    }
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<mpv_event_end_file*>(event.data);
        // Only failed endings are reported; a stop, a replaced file or a normal end emit nothing
        // here.
        if (end->reason == MPV_END_FILE_REASON_ERROR)
            Q_EMIT errorOccurred(QString::fromUtf8(mpv_error_string(end->error)));
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto* message = static_cast<mpv_event_log_message*>(event.data);
        Q_EMIT errorOccurred(QString::fromUtf8(message->text).trimmed());
        break;
    }
    case MPV_EVENT_IDLE:
        // The core has set up its (empty) playlist and waits: from now on a list we build stays ours.
        sendWaiting();
        break;
    case MPV_EVENT_START_FILE:
        ++fileSerial_;
        break;
    case MPV_EVENT_FILE_LOADED:
        Q_EMIT fileLoaded();
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        Q_EMIT playbackRestarted();
        break;
    default:
        break;
    }
}

void MpvPlayer::handleProperty(const mpv_event& event) {
    const auto* property = static_cast<mpv_event_property*>(event.data);
    // An unavailable property, as between files, arrives with format NONE and counts as absent.
    const bool present = property->format != MPV_FORMAT_NONE && property->data;
    switch (event.reply_userdata) {
    case kTimePos: {
        const double value = present ? *static_cast<double*>(property->data) : 0.0;
        // An absent position reads 0 with hasPosition false, so a real position of 0 can still be
        // told apart.
        hasPosition_ = present;
        if (value != position_) {
            position_ = value;
            Q_EMIT positionChanged(value);
        }
        break;
    }
    case kDuration: {
        const double value = present ? *static_cast<double*>(property->data) : 0.0;
        if (value != duration_) {
            duration_ = value;
            Q_EMIT durationChanged(value);
        }
        break;
    }
    case kPause:
        // An absent pause value leaves paused_ as it is; reaching the body means the value
        // differs, so flipping it is enough.
        if (present && bool(*static_cast<int*>(property->data)) != paused_) {
            paused_ = !paused_;
            Q_EMIT pausedChanged(paused_);
        }
        break;
    case kCaching: {
        const bool value = present && *static_cast<int*>(property->data);
        if (value != buffering_) {
            buffering_ = value;
            Q_EMIT bufferingChanged(value);
        }
        break;
    }
    case kPlaylistPos: {
        // An absent position becomes -1; during a playlist build the value is stored but not
        // signalled.
        const int value = present ? int(*static_cast<int64_t*>(property->data)) : -1;
        if (value != playlistPosition_) {
            playlistPosition_ = value;
            if (playlistBuilds_ == 0)
                Q_EMIT playlistPositionChanged(value);
        }
        break;
    }
    case kTrackList:
        // Emitted on every change event, even when the parsed list equals the old one.
        tracks_ = present ? parseTrackList(*static_cast<mpv_node*>(property->data)) : QList<MediaTrack>{};
        Q_EMIT tracksChanged(tracks_);
        break;
    case kAid:
    case kSid: {
        const QString value = present ? QString::fromUtf8(*static_cast<char**>(property->data)) : QString();
        (event.reply_userdata == kAid ? selectedAudio_ : selectedSubtitle_) = value;
        Q_EMIT selectedTracksChanged();
        break;
    }
    case kSubText: {
        const QString value = present ? QString::fromUtf8(*static_cast<char**>(property->data)) : QString();
        if (value != subtitleText_) {
            subtitleText_ = value;
            Q_EMIT subtitleTextChanged();
        }
        break;
    }
    case kEofReached: {
        // With keep-open the last frame stays and the end shows only here.
        const bool value = present && *static_cast<int*>(property->data);
        // Signals only the rising edge; a new file sets the flag back to false without a signal.
        if (value != endReached_) {
            endReached_ = value;
            if (value)
                Q_EMIT endReached();
        }
        break;
    }
    default:
        break;
    }
}

// Ids start at 1 and only grow, so 0 stays free for calls whose reply nobody waits for.
quint64 MpvPlayer::expectReply(Reply reply) {
    const quint64 id = nextReplyId_++;
    replies_.emplace(id, std::move(reply));
    return id;
}

// The id is written through the out parameter so the caller can send under it; `after` runs before
// the result is added, so its effects are in place when the future resolves.
QFuture<int> MpvPlayer::replyFuture(quint64& id, std::function<void()> after) {
    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    id = expectReply([promise, after = std::move(after)](int error, const mpv_node*) {
        if (after)
            after();
        promise->addResult(error);
        promise->finish();
    });
    return promise->future();
}

QFuture<int> MpvPlayer::command(QList<QByteArray> args, std::function<void()> after) {
    quint64 id = 0;
    QFuture<int> done = replyFuture(id, std::move(after));
    // A fresh core that has not reached its idle state yet resets the current entry of a list built
    // meanwhile to the first one, whatever entry was chosen; commands wait for that state once.
    if (idleSeen_)
        send(id, args);
    else
        waiting_.append({id, std::move(args)});
    return done;
}

void MpvPlayer::send(quint64 id, const QList<QByteArray>& args) {
    QList<const char*> argv;
    for (const QByteArray& a : args)
        argv.append(a.constData());
    argv.append(nullptr);
    // argv ends with a null pointer as mpv's command array requires; the pointers stay valid
    // because `args` lives through the call.
    const int queued = mpv_command_async(mpv_, id, argv.data());
    // A negative result means the command was never queued, so no reply event will come.
    if (queued < 0) {
        // Never reaches mpv's queue, so answer at once.
        Reply reply = std::move(replies_[id]);
        replies_.erase(id);
        reply(queued, nullptr);
    }
}

QFuture<int> MpvPlayer::open(const QString& url, std::optional<double> startSeconds) {
    // A refused address never reaches mpv and leaves what plays untouched.
    if (!isNetworkStreamAddress(url))
        return QtFuture::makeReadyFuture(int(kAddressRefused));
    QByteArray options;
    // A start of 12.5 becomes "start=12.500"; no start or one of zero or less sends an empty
    // option string.
    if (startSeconds && *startSeconds > 0)
        options = "start=" + QByteArray::number(*startSeconds, 'f', 3);
    QFuture<int> loaded = command({"loadfile", url.toUtf8(), "replace", options});
    // The core is created paused, so each load is followed by unpausing.
    play();
    return loaded;
}

QFuture<int> MpvPlayer::openPlaylist(const QList<PlaylistEntry>& entries, int startIndex) {
    // Both checks run before any command, so a refused list leaves what plays untouched.
    if (startIndex < 0 || startIndex >= entries.size())
        return QtFuture::makeReadyFuture(int(MPV_ERROR_INVALID_PARAMETER));
    for (const PlaylistEntry& entry : entries)
        if (!isNetworkStreamAddress(entry.url))
            return QtFuture::makeReadyFuture(int(kAddressRefused));
    auto options = [](const PlaylistEntry& entry) {
        QByteArray text;
        if (entry.startSeconds && *entry.startSeconds > 0)
            text = "start=" + QByteArray::number(*entry.startSeconds, 'f', 3);
        return text;
    };
    // The chosen entry replaces what plays, so it alone starts; the others are appended after it in list
    // order and the chosen one is then moved to its place. List positions reported meanwhile name no
    // episode: they are held back, and the position is read once the list stands.
    ++playlistBuilds_;
    const int count = int(entries.size());
    command({"loadfile", entries[startIndex].url.toUtf8(), "replace", options(entries[startIndex])});
    for (int i = 0; i < count; ++i)
        if (i != startIndex)
            command({"loadfile", entries[i].url.toUtf8(), "append", options(entries[i])});
    // Moving an entry down lands it just before the target; the count as target means the end.
    command({"playlist-move", "0", QByteArray::number(startIndex + 1)});
    // Queued last, its answer starts the read of playlist-pos; `after` registers that read before
    // the returned future resolves.
    QFuture<int> built = command({"ignore"}, [this] {
        const quint64 id = expectReply([this](int error, const mpv_node* value) {
            if (error >= 0 && value && value->format == MPV_FORMAT_INT64)
                playlistPosition_ = int(value->u.int64);
            // Decremented whatever the read returned, so the hold always ends; the signal waits
            // until no other build is still running.
            if (--playlistBuilds_ == 0)
                Q_EMIT playlistPositionChanged(playlistPosition_);
        });
        mpv_get_property_async(mpv_, id, "playlist-pos", MPV_FORMAT_NODE);
    });
    play();
    return built;
}

QFuture<int> MpvPlayer::jump(int index) {
    QFuture<int> started = command({"playlist-play-index", QByteArray::number(index)});
    play();
    return started;
}

QFuture<int> MpvPlayer::seek(double seconds) {
    // "absolute+exact" seeks to that precise time rather than to a nearby keyframe; the time goes
    // out with three decimals.
    return command({"seek", QByteArray::number(seconds, 'f', 3), "absolute+exact"});
}

QFuture<int> MpvPlayer::stop() {
    return command({"stop"});
}

void MpvPlayer::play() {
    int no = 0;
    // Set as a property rather than a command, so it is not held back before the idle event;
    // userdata 0 means no reply is awaited.
    mpv_set_property_async(mpv_, 0, "pause", MPV_FORMAT_FLAG, &no);
}

void MpvPlayer::pause() {
    int yes = 1;
    mpv_set_property_async(mpv_, 0, "pause", MPV_FORMAT_FLAG, &yes);
}

void MpvPlayer::playOrPause() {
    // Unlike play and pause this goes through command, so before the idle event it waits in
    // waiting_.
    command({"cycle", "pause"});
}

void MpvPlayer::setVolume(double volume) {
    // Clamped to 0..100: 150 sets 100 and -5 sets 0.
    double value = qBound(0.0, volume, 100.0);
    mpv_set_property_async(mpv_, 0, "volume", MPV_FORMAT_DOUBLE, &value);
}

void MpvPlayer::setAudioTrack(const QString& id) {
    const QByteArray value = id.toUtf8();
    const char* text = value.constData();
    // `text` points into `value`, which lives until the call has returned.
    mpv_set_property_async(mpv_, 0, "aid", MPV_FORMAT_STRING, &text);
}

void MpvPlayer::setSubtitleTrack(const QString& id) {
    const QByteArray value = id.toUtf8();
    const char* text = value.constData();
    mpv_set_property_async(mpv_, 0, "sid", MPV_FORMAT_STRING, &text);
}

QFuture<QByteArray> MpvPlayer::screenshotJpeg(int timeoutMs) {
    // Reply, encoding, timeout and send failure may each try to finish; `done` lets only the first
    // complete the promise, and the shared pointer keeps it alive for whichever comes last.
    struct Pending {
        QPromise<QByteArray> promise;
        bool done = false;
        void finish(const QByteArray& bytes) {
            if (done)
                return;
            done = true;
            promise.addResult(bytes);
            promise.finish();
        }
    };
    auto pending = std::make_shared<Pending>();
    pending->promise.start();
    QFuture<QByteArray> result = pending->promise.future();

    // The reply callback checks `self` before encoding, and the encoding's continuation runs in
    // the player's context.
    QPointer<MpvPlayer> self(this);
    const quint64 id = expectReply([pending, self](int error, const mpv_node* node) {
        if (error < 0 || !node || !self) {
            pending->finish({});
            return;
        }
        const mpv_node* w = mapValue(*node, "w");
        const mpv_node* h = mapValue(*node, "h");
        const mpv_node* stride = mapValue(*node, "stride");
        const mpv_node* data = mapValue(*node, "data");
        if (!w || !h || !stride || !data || data->format != MPV_FORMAT_BYTE_ARRAY) {
            pending->finish({});
            return;
        }
        const QByteArray pixels(static_cast<const char*>(data->u.ba->data), qsizetype(data->u.ba->size));
        // Width, height and stride are read as int64 without checking their format; stride is the
        // bytes per row handed to encodeJpeg.
        const int width = int(w->u.int64), height = int(h->u.int64), lineBytes = int(stride->u.int64);
        QFuture<QByteArray> encoding = QtConcurrent::run(encodeJpeg, pixels, width, height, lineBytes);
        encoding.then(self.data(), [pending](QByteArray jpeg) { pending->finish(jpeg); });
    });
    // After the timeout the future holds an empty result; a later reply may still encode, but its
    // finish is ignored.
    QTimer::singleShot(timeoutMs, this, [pending] { pending->finish({}); });

    // "video" asks for the frame without subtitles; the argument array is built on the stack as a
    // node list for the node form of the command.
    const char* args[] = {"screenshot-raw", "video", nullptr};
    mpv_node argv[2];
    mpv_node_list list{};
    for (int i = 0; i < 2; ++i) {
        argv[i].format = MPV_FORMAT_STRING;
        argv[i].u.string = const_cast<char*>(args[i]);
    }
    list.num = 2;
    list.values = argv;
    mpv_node root{};
    root.format = MPV_FORMAT_NODE_ARRAY;
    root.u.list = &list;
    // When the command cannot be queued, its reply entry is removed so it does not linger, and the
    // future resolves empty at once.
    if (mpv_command_node_async(mpv_, id, &root) < 0) {
        replies_.erase(id);
        pending->finish({});
    }
    return result;
}

} // namespace koru42
