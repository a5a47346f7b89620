/*
 * Keeps the guide's stored reminders in memory and turns one that is due into a notice. start()
 * prunes ended reminders and then watches the guide store. Each delivery from the store replaces
 * the in-memory list and rechecks, and a five-second timer rechecks as well. check() raises a
 * notice from the first listed reminder whose window has begun. That notice stays until
 * switchToNotice, dismissNotice, remove or the programme's end, all of which go through
 * finishNotice. Store deletions and channel playback run as detached coroutines holding QPointers,
 * so they stop quietly when their owner is gone.
 */
#include "Reminders.h"

#include "CatalogStore.h"
#include "GuideStore.h"
#include "PlayRequests.h"
#include "ServicesLog.h"

#include <QDateTime>

#include <exception>

namespace koru42 {

Reminders::Reminders(GuideStore& guide, CatalogStore& catalog, PlayRequests& plays, QObject* parent)
    : QObject(parent), guide_(guide), catalog_(catalog), plays_(plays) {
    // A notice may come a few seconds late; a minute ahead it still is in time.
    tick_.setInterval(5000);
    connect(&tick_, &QTimer::timeout, this, &Reminders::check);
}

Reminders::~Reminders() = default;

void Reminders::start() {
    // Pruning uses the same clock as check() and is not awaited, so the watch is set up without
    // waiting for it.
    auto pruning = guide_.pruneReminders(now());
    Q_UNUSED(pruning);
    // Each delivery replaces the whole list, then checks at once whether a notice is now due.
    watch_ = guide_.watchReminders(this, [this](QList<GuideReminder> reminders) {
        reminders_ = std::move(reminders);
        Q_EMIT listChanged();
        check();
    });
    tick_.start();
}

void Reminders::setClock(std::function<qint64()> clock) {
    clock_ = std::move(clock);
}

qint64 Reminders::now() const {
    // With clock_ set, its value is the time; otherwise the wall clock in seconds since the epoch.
    return clock_ ? clock_() : QDateTime::currentSecsSinceEpoch();
}

QVariantMap Reminders::toMap(const GuideReminder& r) {
    return {
        {QStringLiteral("playlistId"), r.playlistId}, {QStringLiteral("itemKey"), r.itemKey},
        {QStringLiteral("start"), r.start},           {QStringLiteral("stop"), r.stop},
        {QStringLiteral("title"), r.title},           {QStringLiteral("channel"), r.channelName},
    };
}

QVariantList Reminders::list() const {
    QVariantList out;
    for (const GuideReminder& r : reminders_)
        out.append(toMap(r));
    return out;
}

QVariantMap Reminders::notice() const {
    if (!notice_)
        return {};
    QVariantMap map = toMap(*notice_);
    // For a programme starting at 1000, `started` is false at 950 and true from 1000 on.
    map.insert(QStringLiteral("started"), now() >= notice_->start);
    return map;
}

void Reminders::check() {
    const qint64 at = now();
    if (notice_) {
        // It stays until answered; a programme that ended has nothing left to switch to.
        if (at >= notice_->stop)
            finishNotice();
        else
            Q_EMIT noticeChanged();
        // Only one notice exists at a time; other due reminders wait until it ends.
        return;
    }
    for (const GuideReminder& r : std::as_const(reminders_)) {
        // With start 1000, stop 2800 and kLead 60, a notice is due from 940 through 2799; when two
        // are due, list order decides.
        if (r.start - kLead <= at && at < r.stop) {
            notice_ = r;
            Q_EMIT noticeChanged();
            return;
        }
    }
}

void Reminders::finishNotice() {
    if (!notice_)
        return;
    // Copied before reset, so the reminder can still be taken out of the list and the store once
    // notice_ is cleared.
    const GuideReminder done = *notice_;
    notice_.reset();
    reminders_.removeAll(done);
    Q_EMIT listChanged();
    Q_EMIT noticeChanged();
    // The store delete runs detached; the list has already dropped the reminder, and a failed
    // delete is only logged.
    drop(&guide_, done);
    // Another one may be due as well.
    check();
}

void Reminders::remove(qint64 playlistId, const QString& itemKey, qint64 start) {
    for (const GuideReminder& r : std::as_const(reminders_)) {
        if (r.playlistId == playlistId && r.itemKey == itemKey && r.start == start) {
            // Removing the announced reminder ends its notice, and finishNotice removes it.
            if (notice_ == r) {
                finishNotice();
                return;
            }
            const GuideReminder removed = r;
            reminders_.removeAll(removed);
            Q_EMIT listChanged();
            drop(&guide_, removed);
            return;
        }
    }
}

void Reminders::switchToNotice() {
    if (!notice_)
        return;
    // The item key is read from notice_ here, before finishNotice clears it; playback continues on
    // its own.
    playChannel(this, notice_->itemKey);
    finishNotice();
}

void Reminders::dismissNotice() {
    finishNotice();
}

QCoro::Task<void> Reminders::playChannel(QPointer<Reminders> self, QString itemKey) {
    try {
        auto finding = self->catalog_.itemByKey(itemKey);
        const std::optional<MediaItem> item = co_await finding;
        // The lookup may outlive this object, so self is tested after it; an unknown key plays
        // nothing.
        if (!self || !item)
            co_return;
        auto playing = self->plays_.play(*item, std::nullopt, nullptr);
        co_await playing;
    } catch (const std::exception& error) {
        qCWarning(lcServices).noquote() << "reminded channel not played:" << error.what();
    }
}

QCoro::Task<void> Reminders::drop(QPointer<GuideStore> guide, GuideReminder reminder) {
    // A guide store destroyed meanwhile means there is nothing to delete from.
    if (!guide)
        co_return;
    try {
        auto clearing = guide->clearReminder(reminder.playlistId, reminder.itemKey, reminder.start);
        co_await clearing;
    } catch (const std::exception& error) {
        qCWarning(lcServices).noquote() << "reminder not removed:" << error.what();
    }
}

} // namespace koru42
