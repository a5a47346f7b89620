/*
 * Backs a programme guide grid: channel rows come from an ItemSource, their programmes from a
 * GuideStore, and a row range plus a time span define what is on screen. View and source changes
 * go through scheduleLoad, which batches them into one ensureLoaded per event-loop turn. That
 * reads a time window of programmes for rows near the screen; fetch stores them tagged with the
 * window serial and refills the per-row GuideRowCells handed out to the view. Those start narrowed
 * to the visible time and are widened one per turn. A focus of row plus programme start, found at
 * an anchor time, moves by keys.
 */
#include "GuideGridModel.h"

#include "CatalogStore.h"
#include "CatchupMode.h"
#include "GuideLog.h"
#include "GuideStore.h"
#include "ItemSource.h"
#include "Localization.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <exception>

namespace koru42 {

namespace {

// A channel's last programme without an end is drawn this long.
constexpr qint64 kOpenEnd = 3 * 3600;
// Rows read beyond those on screen, above and below, in screens.
constexpr int kRowMargin = 1;
// Rows whose programmes are kept, beyond those on screen, in screens; farther ones are dropped.
constexpr int kKeptScreens = 4;

// Joins playlist id, item key and start with '|' into one key, so 7, "abc" and 3600 give
// "7|abc|3600". The store's reminders and local toggles both use this key, so they compare equal.
QString reminderKey(qint64 playlistId, const QString& itemKey, qint64 start) {
    return QString::number(playlistId) + QLatin1Char('|') + itemKey + QLatin1Char('|') +
           QString::number(start);
}

// Converts a UTC second count to the start of its local calendar day, in seconds. It detects day
// changes and identifies entries in the day list.
qint64 localMidnight(qint64 utc) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(utc).toLocalTime();
    return QDateTime(local.date(), QTime(0, 0)).toSecsSinceEpoch();
}

} // namespace

GuideGridModel::GuideGridModel(QObject* parent) : QObject(parent) {
    now_ = QDateTime::currentSecsSinceEpoch();
    // The view opens one step before the step containing now, and the focus anchor starts at now.
    viewStart_ = floorToStep(now_) - kStep;
    anchor_ = now_;
    // now_ is refreshed every 30 seconds.
    tick_.setInterval(30000);
    connect(&tick_, &QTimer::timeout, this, &GuideGridModel::refreshNow);
    tick_.start();
    // A row per turn of the event loop: frames and keys come in between.
    widen_.setInterval(0);
    connect(&widen_, &QTimer::timeout, this, &GuideGridModel::widenNextRow);
}

GuideGridModel::~GuideGridModel() = default;

// An injected clock replaces the system time as the source of now_; refreshNow applies it at once.
void GuideGridModel::setClock(std::function<qint64()> clock) {
    clock_ = std::move(clock);
    refreshNow();
}

void GuideGridModel::refreshNow() {
    const qint64 now = clock_ ? clock_() : QDateTime::currentSecsSinceEpoch();
    // The same second as before needs no redraw.
    if (now == now_)
        return;
    // Compared before now_ is overwritten; the day list changes only when the local date does.
    const bool dayChanged = localMidnight(now) != localMidnight(now_);
    now_ = now;
    Q_EMIT nowChanged();
    if (dayChanged)
        rebuildDays();
    // Past, future, archive and reminder flags depend on now_, so every row's cells, the revision
    // and the focus summary are refreshed.
    updateRowCells();
    bump();
    updateFocused();
}

void GuideGridModel::setGuide(GuideStore* guide) {
    if (guide_ == guide)
        return;
    guide_ = guide;
    // Both watches belong to the old guide and are cancelled before new ones are made.
    remindersWatch_.cancel();
    changesWatch_.cancel();
    if (guide_) {
        remindersWatch_ = guide_->watchReminders(this, [this](const QList<GuideReminder>& reminders) {
            QSet<QString> keys;
            for (const GuideReminder& r : reminders)
                keys.insert(reminderKey(r.playlistId, r.itemKey, r.start));
            // An unchanged set skips the redraw. Any change refills all rows, because a reminder
            // may belong to any of them.
            if (keys == reminders_)
                return;
            reminders_ = keys;
            updateRowCells();
            bump();
            updateFocused();
        });
        // A new guide: every row is read again, the focus kept where it aims.
        changesWatch_ = guide_->watchChanges(this, [this] {
            // Bumping the window serial marks every stored row stale, so the scheduled
            // ensureLoaded asks for all of them again. The reach, which bounds the day list, is
            // read again too.
            ++windowSerial_;
            scheduleLoad();
            fetchReach(this);
        });
        fetchReach(this);
    }
    Q_EMIT inputsChanged();
    // restart drops everything read for the earlier inputs.
    restart();
}

void GuideGridModel::setCatalog(CatalogStore* catalog) {
    if (catalog_ == catalog)
        return;
    catalog_ = catalog;
    Q_EMIT inputsChanged();
}

void GuideGridModel::focusEntry(const QString& itemKey, qint64 categoryId, int sort) {
    // Needs a catalog and a key; a negative category id means no category.
    if (!catalog_ || itemKey.isEmpty())
        return;
    findEntry(this, itemKey, categoryId < 0 ? std::nullopt : std::optional<qint64>(categoryId), sort,
              sourceSerial_);
}

// Finds the channel's index in the live list under the given category and sort, then focuses it at
// the current time. The source serial captured at call time drops the answer if the source was
// replaced meanwhile. A channel absent from the list leaves the focus as it is.
QCoro::Task<void> GuideGridModel::findEntry(QPointer<GuideGridModel> self, QString itemKey,
                                            std::optional<qint64> categoryId, int sort, int sourceSerial) {
    QPointer<CatalogStore> catalog = self->catalog_;
    ListPlace place;
    try {
        auto finding = catalog->placeInList(MediaKind::live, categoryId, SortMode(sort), itemKey, 0);
        place = co_await finding;
    } catch (const std::exception& error) {
        qCWarning(lcGuide).noquote() << "channel not found in its list:" << error.what();
        co_return;
    }
    if (!self || self->sourceSerial_ != sourceSerial || !place.present)
        co_return;
    self->focusAt(place.index, self->now_);
}

void GuideGridModel::setSource(ItemSource* source) {
    if (source_ == source)
        return;
    // Only the connections made to the earlier source are dropped, not every connection of this
    // object.
    for (const auto& connection : std::as_const(sourceConnections_))
        disconnect(connection);
    sourceConnections_.clear();
    source_ = source;
    if (source_) {
        sourceConnections_ = {
            connect(source_, &ItemSource::changed, this,
                    [this] {
                        // A change in the list may make the entry of the pending focus row
                        // available, so the focus is tried again.
                        scheduleLoad();
                        if (focusPending_)
                            resolveFocus();
                    }),
            connect(source_, &QAbstractItemModel::modelReset, this, &GuideGridModel::restart),
        };
    }
    Q_EMIT inputsChanged();
    restart();
}

// Raising the source serial makes every running fetch's answer be ignored. Clearing fetching_ lets
// a new fetch start at once.
void GuideGridModel::restart() {
    ++sourceSerial_;
    fetching_ = false;
    rows_.clear();
    // Rows may still hold them until the list builds its new rows.
    for (GuideRowCells* cells : std::as_const(rowCells_))
        cells->deleteLater();
    rowCells_.clear();
    narrowRows_.clear();
    focusRow_ = 0;
    focusStart_.reset();
    // The focus returns to row 0 and resolves once that row's programmes arrive, at the anchor
    // time kept from before.
    focusPending_ = true;
    Q_EMIT focusChanged();
    bump();
    updateFocused();
    scheduleLoad();
}

void GuideGridModel::setFirstRow(int row) {
    // Clamped to row 0; setVisibleRows likewise keeps at least one row, so the row ranges computed
    // from them stay non-empty.
    row = std::max(0, row);
    if (row == firstRow_)
        return;
    firstRow_ = row;
    Q_EMIT viewChanged();
    scheduleLoad();
}

void GuideGridModel::setVisibleRows(int rows) {
    rows = std::max(1, rows);
    if (rows == visibleRows_)
        return;
    visibleRows_ = rows;
    Q_EMIT viewChanged();
    scheduleLoad();
}

void GuideGridModel::setViewStart(qint64 start) {
    if (start == viewStart_)
        return;
    viewStart_ = start;
    Q_EMIT viewChanged();
    // Narrow rows show only programmes inside the view, so they are refilled when the view's time
    // moves.
    updateNarrowRows();
    scheduleLoad();
}

void GuideGridModel::setViewSeconds(qint64 seconds) {
    // The view is at least one step wide.
    seconds = std::max<qint64>(kStep, seconds);
    if (seconds == viewSeconds_)
        return;
    viewSeconds_ = seconds;
    Q_EMIT viewChanged();
    updateNarrowRows();
    scheduleLoad();
}

// revision_ counts every change to the drawn cells; the view can bind to it to read them again.
void GuideGridModel::bump() {
    ++revision_;
    Q_EMIT revisionChanged();
}

// Any number of requests within one turn collapse into a single ensureLoaded on the next
// event-loop turn.
void GuideGridModel::scheduleLoad() {
    if (loadPending_)
        return;
    loadPending_ = true;
    QTimer::singleShot(0, this, [this] {
        loadPending_ = false;
        ensureLoaded();
    });
}

void GuideGridModel::ensureLoaded() {
    // Only one fetch runs at a time. fetch calls ensureLoaded again when it is done, which picks
    // up whatever changed meanwhile.
    if (!guide_ || !source_ || fetching_)
        return;
    // A view outside the loaded window gets a new one: the time on screen and a screen either side.
    if (viewStart_ < windowFrom_ || viewStart_ + viewSeconds_ > windowTo_) {
        // Example with the view at 10:00 and 3 hours wide, on step boundaries: the window runs
        // from 07:00 to 16:00 plus one step. The serial is bumped so that every stored row counts
        // as stale.
        windowFrom_ = floorToStep(viewStart_ - viewSeconds_);
        windowTo_ = floorToStep(viewStart_ + 2 * viewSeconds_) + kStep;
        ++windowSerial_;
    }
    const int count = source_->rowCount();
    // Rows from one screen above to one screen below. With firstRow 20 and 10 visible rows, rows
    // 10 to 40 are considered, clamped to the list, and rows 20 to 30 are asked for first.
    const int first = std::max(0, firstRow_ - kRowMargin * visibleRows_);
    const int last = std::min(count - 1, firstRow_ + (1 + kRowMargin) * visibleRows_);
    QList<qint64> ids;
    // The rows on screen first, so that they fill in with the first answer.
    auto want = [&](int row) {
        const std::optional<MediaItem> item = source_->itemAt(row);
        if (!item)
            return;
        const auto it = rows_.constFind(item->id);
        // A row is asked for when it was never read, or was read for an older window.
        if (it == rows_.cend() || it->serial != windowSerial_)
            ids.append(item->id);
    };
    for (int row = firstRow_; row <= std::min(last, firstRow_ + visibleRows_); ++row)
        want(row);
    for (int row = first; row <= last; ++row) {
        if (row < firstRow_ || row > firstRow_ + visibleRows_)
            want(row);
    }
    // With nothing stale there is no fetch, and fetching_ stays false.
    if (ids.isEmpty())
        return;
    fetching_ = true;
    fetch(this, ids, windowFrom_, windowTo_, windowSerial_, sourceSerial_);
}

QCoro::Task<void> GuideGridModel::fetch(QPointer<GuideGridModel> self, QList<qint64> ids, qint64 from,
                                        qint64 to, int serial, int sourceSerial) {
    QPointer<GuideStore> guide = self->guide_;
    QHash<qint64, QList<GuideCell>> cells;
    try {
        auto reading = guide->window(ids, from, to);
        // A failed read is logged and falls through with an empty result. The asked rows are then
        // stored as empty for this window rather than being asked for again in a loop.
        cells = co_await reading;
    } catch (const std::exception& error) {
        qCWarning(lcGuide).noquote() << "guide window not read:" << error.what();
    }
    // A result for a replaced source is dropped; restart already cleared fetching_.
    if (!self || self->sourceSerial_ != sourceSerial)
        co_return;
    self->fetching_ = false;
    for (const qint64 id : std::as_const(ids))
        self->rows_.insert(id, RowCells{serial, cells.value(id)});
    self->evictFarRows();
    self->updateRowCells(ids);
    self->bump();
    if (self->focusPending_)
        self->resolveFocus();
    else
        self->updateFocused();
    // Chains the next fetch for anything that became wanted while this one ran.
    self->ensureLoaded();
}

// Stores the guide's reach and rebuilds the day list from it; a failed read keeps the earlier
// reach.
QCoro::Task<void> GuideGridModel::fetchReach(QPointer<GuideGridModel> self) {
    QPointer<GuideStore> guide = self->guide_;
    if (!guide)
        co_return;
    GuideReach reach;
    try {
        auto reading = guide->reach();
        reach = co_await reading;
    } catch (const std::exception& error) {
        qCWarning(lcGuide).noquote() << "guide reach not read:" << error.what();
        co_return;
    }
    if (!self)
        co_return;
    self->reach_ = reach;
    self->rebuildDays();
}

// Trims only once more than two kept spans plus a screen are stored. With 10 visible rows, 40 rows
// are kept on either side of the screen, and trimming starts above 90 stored rows. Programmes of
// channels outside that range are dropped, together with their handed-out cell objects and narrow
// marks.
void GuideGridModel::evictFarRows() {
    const int keep = kKeptScreens * visibleRows_;
    if (rows_.size() <= 2 * keep + visibleRows_ || !source_)
        return;
    QSet<qint64> kept;
    const int count = source_->rowCount();
    for (int row = std::max(0, firstRow_ - keep); row < std::min(count, firstRow_ + visibleRows_ + keep);
         ++row) {
        // Rows for which loadedAt gives no entry are not kept.
        if (const auto item = source_->loadedAt(row))
            kept.insert(item->id);
    }
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (kept.contains(it.key()))
            ++it;
        else
            it = rows_.erase(it);
    }
    // Their rows are long gone from the list (it keeps no rows off screen).
    for (auto it = rowCells_.begin(); it != rowCells_.end();) {
        if (kept.contains(it.key())) {
            ++it;
        } else {
            it.value()->deleteLater();
            narrowRows_.remove(it.key());
            it = rowCells_.erase(it);
        }
    }
}

// True only when the source is counted, the view lies inside the loaded window, and every
// on-screen row has programmes read for the current window.
bool GuideGridModel::filled() const {
    if (!source_ || !source_->counted())
        return false;
    // A view that left the loaded window waits for the next one.
    if (viewStart_ < windowFrom_ || viewStart_ + viewSeconds_ > windowTo_)
        return false;
    const int count = source_->rowCount();
    for (int row = firstRow_; row < std::min(count, firstRow_ + visibleRows_); ++row) {
        const std::optional<MediaItem> item = source_->loadedAt(row);
        if (!item)
            return false;
        const auto it = rows_.constFind(item->id);
        if (it == rows_.cend() || it->serial != windowSerial_)
            return false;
    }
    return true;
}

std::optional<MediaItem> GuideGridModel::itemAt(int row) const {
    if (!source_ || row < 0 || row >= source_->rowCount())
        return std::nullopt;
    return source_->loadedAt(row);
}

QList<GuideGridModel::Cell> GuideGridModel::cellsAt(int row) const {
    const std::optional<MediaItem> item = itemAt(row);
    return item ? cellsOf(*item) : QList<Cell>();
}

QList<GuideGridModel::Cell> GuideGridModel::cellsOf(const MediaItem& item) const {
    QList<Cell> out;
    const auto it = rows_.constFind(item.id);
    if (it == rows_.cend())
        return out;
    const QList<GuideCell>& cells = it->cells;
    out.reserve(cells.size());
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const GuideCell& c = cells.at(i);
        // A programme without a stop defaults to kOpenEnd, three hours past its start, and is
        // shortened below when another follows: 20:00 with no stop followed by 21:30 gives 20:00
        // to 21:30.
        qint64 end = c.stop.value_or(c.start + kOpenEnd);
        // A programme without an end lasts until the next one.
        if (!c.stop && i + 1 < cells.size())
            end = std::min(end, cells.at(i + 1).start);
        // Every span is at least 60 seconds, so a stop at or before its start still draws.
        out.append({c.start, std::max(end, c.start + 60), c.title});
    }
    return out;
}

// Entries without an item key cannot carry reminders.
bool GuideGridModel::hasReminder(const MediaItem& item, qint64 start) const {
    return item.itemKey && reminders_.contains(reminderKey(item.playlistId, *item.itemKey, start));
}

// True only for programmes already over, on a channel with a catch-up mode, whose span
// archiveHolds accepts for that channel's catch-up days.
bool GuideGridModel::inArchive(const MediaItem& item, const Cell& cell) const {
    return item.catchupMode && cell.end <= now_ && archiveHolds(item.catchupDays, cell.start, cell.end, now_);
}

// A narrow row gets only the programmes overlapping the view, which keeps the first fill small;
// widenNextRow later fills it in full. The reminder flag is set only for programmes yet to start.
// The last two arguments tell whether the row was read at all and whether it has no programmes.
void GuideGridModel::fillRowCells(GuideRowCells* cells, const MediaItem& item) const {
    const QList<Cell> all = cellsOf(item);
    QList<GuideRowCells::Cell> shown;
    const bool narrow = narrowRows_.contains(item.id);
    const qint64 viewEnd = viewStart_ + viewSeconds_;
    for (const Cell& cell : all) {
        if (!narrow || (cell.end > viewStart_ && cell.start < viewEnd))
            shown.append({cell.start, cell.end, cell.title, inArchive(item, cell),
                          cell.start > now_ && hasReminder(item, cell.start)});
    }
    cells->setCells(shown, rows_.contains(item.id), all.isEmpty());
}

// Widens one row per timer tick. The id leaves narrowRows_ before filling, which is what makes
// fillRowCells show every programme. Ids without a live cell object, or not found near the screen,
// are dropped and the loop tries the next one. With none left, the timer stops.
void GuideGridModel::widenNextRow() {
    while (!narrowRows_.isEmpty()) {
        const qint64 id = *narrowRows_.cbegin();
        narrowRows_.erase(narrowRows_.cbegin());
        GuideRowCells* cells = rowCells_.value(id);
        if (!cells || !source_)
            continue;
        // The row's entry is loaded: its list was handed out for it.
        for (int row = std::max(0, firstRow_ - kKeptScreens * visibleRows_);
             row < std::min(source_->rowCount(), firstRow_ + (kKeptScreens + 1) * visibleRows_); ++row) {
            const std::optional<MediaItem> item = source_->loadedAt(row);
            if (item && item->id == id) {
                fillRowCells(cells, *item);
                return;
            }
        }
    }
    widen_.stop();
}

// Widened rows already show everything; only narrow ones depend on the view's time.
void GuideGridModel::updateNarrowRows() {
    if (!narrowRows_.isEmpty())
        updateRowCells(narrowRows_.values());
}

// An empty id list means every row with a handed-out cell object. Rows are searched only within
// four screens around the screen: firstRow 20 with 10 visible rows covers rows 0 to 69.
void GuideGridModel::updateRowCells(const QList<qint64>& ids) {
    if (!source_)
        return;
    const QSet<qint64> wanted(ids.cbegin(), ids.cend());
    const int count = source_->rowCount();
    // The lists handed out belong to rows near the screen; their entries are loaded.
    const int first = std::max(0, firstRow_ - kKeptScreens * visibleRows_);
    const int last = std::min(count, firstRow_ + (kKeptScreens + 1) * visibleRows_);
    for (int row = first; row < last; ++row) {
        const std::optional<MediaItem> item = source_->loadedAt(row);
        if (!item || (!wanted.isEmpty() && !wanted.contains(item->id)))
            continue;
        if (GuideRowCells* cells = rowCells_.value(item->id))
            fillRowCells(cells, *item);
    }
}

// Hands out one GuideRowCells per channel id, parented to this model and made on the first ask, so
// rows showing the same channel share it. A new one starts narrow, and the widen timer starts if
// it is idle.
GuideRowCells* GuideGridModel::cellsFor(int row, const QVariant&) {
    const std::optional<MediaItem> item = itemAt(row);
    if (!item)
        return nullptr;
    // A reference into the map; operator[] inserts a null entry that the branch below fills.
    GuideRowCells*& cells = rowCells_[item->id];
    if (!cells) {
        cells = new GuideRowCells(this);
        narrowRows_.insert(item->id);
        fillRowCells(cells, *item);
        if (!widen_.isActive())
            widen_.start();
    }
    return cells;
}

// Returns the programme covering the time. An end equal to the time does not count, so at 21:00 a
// programme running 20:00 to 21:00 yields to the next.
std::optional<GuideGridModel::Cell> GuideGridModel::cellAtTime(int row, qint64 time) const {
    const QList<Cell> cells = cellsAt(row);
    for (const Cell& cell : cells) {
        if (cell.start <= time && time < cell.end)
            return cell;
    }
    // In a gap: the next programme, if it starts on screen.
    for (const Cell& cell : cells) {
        if (cell.start > time && cell.start < viewStart_ + viewSeconds_)
            return cell;
    }
    return std::nullopt;
}

// The focus is stored as row plus start time. If that start is no longer among the row's
// programmes, no cell is focused.
std::optional<GuideGridModel::Cell> GuideGridModel::focusedCell() const {
    if (!focusStart_)
        return std::nullopt;
    for (const Cell& cell : cellsAt(focusRow_)) {
        if (cell.start == *focusStart_)
            return cell;
    }
    return std::nullopt;
}

void GuideGridModel::setFocus(int row, std::optional<qint64> start) {
    if (row == focusRow_ && start == focusStart_)
        return;
    focusRow_ = row;
    focusStart_ = start;
    Q_EMIT focusChanged();
    updateFocused();
}

// Places a pending focus on the programme at the anchor time once the focus row's programmes are
// stored. Until then the pending flag stays set, and fetch or a source change tries again.
void GuideGridModel::resolveFocus() {
    const std::optional<MediaItem> item = itemAt(focusRow_);
    if (!item)
        return;
    if (!rows_.contains(item->id)) {
        // Named before its programmes arrive.
        updateFocused();
        return;
    }
    focusPending_ = false;
    const std::optional<Cell> cell = cellAtTime(focusRow_, anchor_);
    // Clearing first makes setFocus see a change whenever a programme is found. When none is
    // found, setFocus returns early, and the explicit focusChanged below still announces the
    // resolved state.
    focusStart_.reset();
    setFocus(focusRow_, cell ? std::optional<qint64>(cell->start) : std::nullopt);
    Q_EMIT focusChanged();
    updateFocused();
}

// Scrolls only when the cell is nearly off screen. A cell ending within a minute after the view
// start scrolls the view to its start; a cell starting within five minutes of the view end scrolls
// so that it begins one step in.
void GuideGridModel::revealCell(const Cell& cell) {
    if (cell.end <= viewStart_ + 60)
        setViewStart(floorToStep(cell.start));
    else if (cell.start >= viewStart_ + viewSeconds_ - 300)
        setViewStart(floorToStep(cell.start) - kStep);
}

// Vertical moves keep the anchor time and resolve the new row's programme at it; they return false
// at the first and last rows. Horizontal moves go dx programmes along the row's list.
bool GuideGridModel::moveFocus(int dx, int dy) {
    const int count = source_ ? source_->rowCount() : 0;
    if (count == 0)
        return false;
    if (dy != 0) {
        const int row = std::clamp(focusRow_ + dy, 0, count - 1);
        if (row == focusRow_)
            return false;
        focusRow_ = row;
        focusStart_.reset();
        focusPending_ = true;
        resolveFocus();
        Q_EMIT focusChanged();
        return true;
    }
    if (dx == 0)
        return false;
    const QList<Cell> cells = cellsAt(focusRow_);
    std::optional<Cell> target;
    if (const std::optional<Cell> current = focusedCell()) {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (cells.at(i).start != current->start)
                continue;
            // At the row's ends no target is found, and the time moves on below.
            if (i + dx >= 0 && i + dx < cells.size())
                target = cells.at(i + dx);
            break;
        }
    } else {
        // From an empty spot: the first programme in that direction.
        for (const Cell& cell : cells) {
            // Moving right picks the first programme starting at or after the anchor; moving left
            // picks the last one ending at or before it.
            if (dx > 0 && cell.start >= anchor_ && !target)
                target = cell;
            if (dx < 0 && cell.end <= anchor_)
                target = cell;
        }
    }
    if (!target) {
        // No programme there (yet): the time moves on by a step, and what it reaches loads.
        setViewStart(viewStart_ + dx * kStep);
        // The anchor moves with the view, so repeated presses walk through an empty stretch step
        // by step until a programme is reached.
        anchor_ += dx * kStep;
        focusPending_ = true;
        resolveFocus();
        return true;
    }
    // Clamped to the view start, so a programme that began off screen anchors at the left edge. It
    // is set again after revealCell, because scrolling can move the view start.
    anchor_ = std::max(target->start, viewStart_);
    setFocus(focusRow_, target->start);
    revealCell(*target);
    anchor_ = std::max(target->start, viewStart_);
    return true;
}

// Moves by one screen of rows, clamped to the list, through the vertical path of moveFocus. From
// row 5 with 10 visible rows, direction -1 goes to row 0.
void GuideGridModel::pageRows(int direction) {
    const int count = source_ ? source_->rowCount() : 0;
    if (count == 0)
        return;
    const int row = std::clamp(focusRow_ + direction * visibleRows_, 0, count - 1);
    if (row == focusRow_)
        return;
    moveFocus(0, row - focusRow_);
}

void GuideGridModel::focusAt(int row, qint64 time) {
    // Rows not yet counted are taken at their word: the list shows them once counted.
    const bool counted = source_ && source_->counted();
    if (row < 0 || (counted && row >= source_->rowCount()))
        return;
    // The programme at this time is chosen once the row's programmes are stored.
    anchor_ = time;
    focusRow_ = row;
    focusPending_ = true;
    focusStart_.reset();
    resolveFocus();
    Q_EMIT focusChanged();
}

// Sets the same layout as at construction: the view opens one step before the current step, and
// the focus is anchored at now.
void GuideGridModel::jumpToNow() {
    refreshNow();
    anchor_ = now_;
    setViewStart(floorToStep(now_) - kStep);
    focusPending_ = true;
    resolveFocus();
}

void GuideGridModel::selectDay(int index) {
    if (index < 0 || index >= days_.size())
        return;
    const qint64 day = days_.at(index).toMap().value(QStringLiteral("start")).toLongLong();
    if (localMidnight(now_) == day) {
        jumpToNow();
        return;
    }
    // The same time of day as now on screen; the evening when that day has not started it yet.
    const qint64 clock = viewStart_ - localMidnight(viewStart_);
    // With a 3-hour view at 18:30, another day opens at 18:30 floored to a step on that day. The
    // clamp keeps the view inside the day, so 23:00 opens at 21:00. The anchor sits one step in.
    const qint64 start = floorToStep(day + std::clamp<qint64>(clock, 0, 24 * 3600 - viewSeconds_));
    anchor_ = start + kStep;
    setViewStart(start);
    focusPending_ = true;
    resolveFocus();
}

int GuideGridModel::dayIndex() const {
    // The day is read slightly right of the view start, at half the view but at most one step, so
    // a view starting shortly before midnight already counts as the next day. Returns -1 when that
    // day is not listed.
    const qint64 day = localMidnight(viewStart_ + std::min<qint64>(viewSeconds_ / 2, kStep));
    for (int i = 0; i < days_.size(); ++i) {
        if (days_.at(i).toMap().value(QStringLiteral("start")).toLongLong() == day)
            return i;
    }
    return -1;
}

// Lists every local day from archiveDays before today up to the guide's last programme start, or
// up to today when there is none. 7 archive days with data two days ahead give 10 entries. Today,
// yesterday and tomorrow get fixed labels; other days get a short weekday name and date in the app
// language.
void GuideGridModel::rebuildDays() {
    const QDate today = QDateTime::fromSecsSinceEpoch(now_).toLocalTime().date();
    const QDate last =
        reach_.lastStart ? QDateTime::fromSecsSinceEpoch(*reach_.lastStart).toLocalTime().date() : today;
    const QLocale locale(appLanguageCode(currentLanguage()));
    QVariantList days;
    for (QDate day = today.addDays(-reach_.archiveDays); day <= std::max(today, last); day = day.addDays(1)) {
        const qint64 offset = today.daysTo(day);
        QString label;
        if (offset == 0)
            label = koru42::tr(QStringLiteral("Heute"));
        else if (offset == -1)
            label = koru42::tr(QStringLiteral("Gestern"));
        else if (offset == 1)
            label = koru42::tr(QStringLiteral("Morgen"));
        else
            label = locale.dayName(day.dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ') +
                    day.toString(QStringLiteral("dd.MM."));
        days.append(QVariantMap{{QStringLiteral("start"), QDateTime(day, QTime(0, 0)).toSecsSinceEpoch()},
                                {QStringLiteral("label"), label},
                                {QStringLiteral("offset"), offset}});
    }
    days_ = days;
    Q_EMIT daysChanged();
    // dayIndex depends on the day list, so the view is told to read it again.
    Q_EMIT viewChanged();
}

// Builds the summary of the focused channel and programme and emits only when it differs. progress
// is the share of a running programme already past, so 20:00 to 21:00 at 20:15 gives 0.25;
// otherwise it is -1. Details are carried over only while the same programme stays focused;
// otherwise a read of them starts.
void GuideGridModel::updateFocused() {
    QVariantMap map;
    const std::optional<MediaItem> item = itemAt(focusRow_);
    if (item) {
        map.insert(QStringLiteral("channel"), item->name);
        map.insert(QStringLiteral("logoUrl"), item->logoUrl.value_or(QString()));
        map.insert(QStringLiteral("itemId"), item->id);
    }
    const std::optional<Cell> cell = focusedCell();
    if (item && cell) {
        QString state = cell->end <= now_    ? QStringLiteral("past")
                        : cell->start > now_ ? QStringLiteral("future")
                                             : QStringLiteral("running");
        map.insert(QStringLiteral("title"), cell->title);
        map.insert(QStringLiteral("start"), cell->start);
        map.insert(QStringLiteral("end"), cell->end);
        map.insert(QStringLiteral("state"), state);
        map.insert(QStringLiteral("progress"),
                   state == u"running" ? double(now_ - cell->start) / double(cell->end - cell->start) : -1.0);
        map.insert(QStringLiteral("archive"), inArchive(*item, *cell));
        map.insert(QStringLiteral("reminder"), cell->start > now_ && hasReminder(*item, cell->start));
        // Details already read for this programme stay until the new ones arrive.
        if (focused_.value(QStringLiteral("itemId")).toLongLong() == item->id &&
            focused_.value(QStringLiteral("start")).toLongLong() == cell->start) {
            for (const char* key : {"description", "categories", "episode", "subTitle"})
                map.insert(QString::fromLatin1(key), focused_.value(QString::fromLatin1(key)));
        } else if (guide_) {
            fetchDetails(this, item->id, cell->start);
        }
    } else {
        // With no programme focused, an empty state tells the view.
        map.insert(QStringLiteral("state"), QString());
    }
    if (map == focused_)
        return;
    focused_ = map;
    Q_EMIT focusedChanged();
}

// Adds description, categories, episode and subtitle to the focus summary, but only if the focus
// still names the same channel and start when the answer arrives. A failed or empty read leaves
// the summary as it is.
QCoro::Task<void> GuideGridModel::fetchDetails(QPointer<GuideGridModel> self, qint64 itemId, qint64 start) {
    QPointer<GuideStore> guide = self->guide_;
    std::optional<GuideProgrammeInfo> info;
    try {
        auto reading = guide->programme(itemId, start);
        info = co_await reading;
    } catch (const std::exception& error) {
        qCWarning(lcGuide).noquote() << "programme not read:" << error.what();
    }
    if (!self || !info)
        co_return;
    QVariantMap& map = self->focused_;
    if (map.value(QStringLiteral("itemId")).toLongLong() != itemId ||
        map.value(QStringLiteral("start")).toLongLong() != start)
        co_return;
    map.insert(QStringLiteral("description"), info->description.value_or(QString()));
    map.insert(QStringLiteral("categories"), info->categories.join(QStringLiteral(", ")));
    map.insert(QStringLiteral("episode"), info->episodeNum.value_or(QString()));
    map.insert(QStringLiteral("subTitle"), info->subTitle.value_or(QString()));
    Q_EMIT self->focusedChanged();
}

// Acts on the focused programme and returns what it did. A running programme or an empty spot
// requests play of the row; a past one requests catch-up when the archive holds it; a future one
// toggles its reminder. An empty string means nothing happened, either for a missing entry or for
// a future programme on a channel without an item key.
QString GuideGridModel::activate() {
    const std::optional<MediaItem> item = itemAt(focusRow_);
    if (!item)
        return {};
    const std::optional<Cell> cell = focusedCell();
    if (!cell || (cell->start <= now_ && now_ < cell->end)) {
        Q_EMIT playRequested(focusRow_);
        return QStringLiteral("play");
    }
    if (cell->end <= now_) {
        if (!inArchive(*item, *cell))
            return QStringLiteral("noArchive");
        Q_EMIT catchupRequested(ItemSource::toVariantMap(*item), cell->start, cell->end);
        return QStringLiteral("catchup");
    }
    if (!item->itemKey)
        return {};
    const bool set = !hasReminder(*item, cell->start);
    // Shown at once; the store's list confirms it.
    const QString key = reminderKey(item->playlistId, *item->itemKey, cell->start);
    if (set)
        reminders_.insert(key);
    else
        reminders_.remove(key);
    updateRowCells({item->id});
    bump();
    updateFocused();
    // Written through the captured guide; failures are only logged. The local set is replaced when
    // watchReminders next reports a list that differs from it.
    storeReminder(guide_, {item->playlistId, *item->itemKey, cell->start, cell->end, cell->title, item->name},
                  set);
    return set ? QStringLiteral("reminderSet") : QStringLiteral("reminderCleared");
}

QCoro::Task<void> GuideGridModel::storeReminder(QPointer<GuideStore> guide, GuideReminder reminder,
                                                bool set) {
    // Nothing is stored when the guide is gone.
    if (!guide)
        co_return;
    try {
        if (set) {
            auto setting = guide->setReminder(reminder);
            co_await setting;
        } else {
            auto clearing = guide->clearReminder(reminder.playlistId, reminder.itemKey, reminder.start);
            co_await clearing;
        }
    } catch (const std::exception& error) {
        qCWarning(lcGuide).noquote() << "reminder not stored:" << error.what();
    }
}

} // namespace koru42
