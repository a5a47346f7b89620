#pragma once

#include "CatalogStore.h"
#include "GuideRowCells.h"
#include "GuideStore.h"
#include "ItemSource.h"
#include "Records.h"
#include "StoreWatch.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace koru42 {

// The programme grid's state: the rows are the entries of an item source (a chip's channels, as the
// live list shows them), the columns the time from `viewStart` on for `viewSeconds`. Names are drawn
// by the view straight from the source; the programmes of the rows on screen (and as many again above
// and below) are read for the time on screen and a screen's width either side, one store call at a
// time, and read again only when the view leaves that window. The focus is one programme (or one row
// without a guide); moving it keeps the time it aims at, so Up and Down land on what runs then.
class GuideGridModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(koru42::GuideStore* guide READ guide WRITE setGuide NOTIFY inputsChanged)
    Q_PROPERTY(koru42::ItemSource* source READ source WRITE setSource NOTIFY inputsChanged)
    // Finds a channel's row for focusEntry.
    Q_PROPERTY(koru42::CatalogStore* catalog READ catalog WRITE setCatalog NOTIFY inputsChanged)
    // The rows on screen, set by the view as it scrolls.
    Q_PROPERTY(int firstRow READ firstRow WRITE setFirstRow NOTIFY viewChanged)
    Q_PROPERTY(int visibleRows READ visibleRows WRITE setVisibleRows NOTIFY viewChanged)
    // The time at the left edge of the programmes (UTC seconds) and how much of it fits on screen.
    Q_PROPERTY(qint64 viewStart READ viewStart WRITE setViewStart NOTIFY viewChanged)
    Q_PROPERTY(qint64 viewSeconds READ viewSeconds WRITE setViewSeconds NOTIFY viewChanged)
    Q_PROPERTY(qint64 now READ now NOTIFY nowChanged)
    // Bumped whenever what the rows show changed (programmes, marks, now).
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    // Every row on screen has its programmes for the time on screen (or has none).
    Q_PROPERTY(bool filled READ filled NOTIFY revisionChanged)
    Q_PROPERTY(int focusRow READ focusRow NOTIFY focusChanged)
    // The focused programme's start, -1 on a row without one.
    Q_PROPERTY(qint64 focusStart READ focusStart NOTIFY focusChanged)
    // The focused programme as the details show it: channel, title, start, end, state ("past",
    // "running", "future"; "" without a programme), progress, archive, reminder, and once read
    // description, categories, episode, subTitle.
    Q_PROPERTY(QVariantMap focused READ focused NOTIFY focusedChanged)
    // The days to choose from: {start (local midnight, UTC seconds), label} from the deepest archive
    // to the guide's last day; `dayIndex` is the one at the left edge.
    Q_PROPERTY(QVariantList days READ days NOTIFY daysChanged)
    Q_PROPERTY(int dayIndex READ dayIndex NOTIFY viewChanged)
public:
    explicit GuideGridModel(QObject* parent = nullptr);
    ~GuideGridModel() override;

    GuideStore* guide() const { return guide_; }
    void setGuide(GuideStore* guide);
    CatalogStore* catalog() const { return catalog_; }
    void setCatalog(CatalogStore* catalog);
    ItemSource* source() const { return source_; }
    void setSource(ItemSource* source);
    int firstRow() const { return firstRow_; }
    void setFirstRow(int row);
    int visibleRows() const { return visibleRows_; }
    void setVisibleRows(int rows);
    qint64 viewStart() const { return viewStart_; }
    void setViewStart(qint64 start);
    qint64 viewSeconds() const { return viewSeconds_; }
    void setViewSeconds(qint64 seconds);
    qint64 now() const { return now_; }
    int revision() const { return revision_; }
    bool filled() const;
    int focusRow() const { return focusRow_; }
    qint64 focusStart() const { return focusStart_.value_or(-1); }
    QVariantMap focused() const { return focused_; }
    QVariantList days() const { return days_; }
    int dayIndex() const;

    // The time programmes are judged by, in UTC seconds. Tests move it.
    void setClock(std::function<qint64()> clock);
    Q_INVOKABLE void refreshNow();

    // The programmes of a row that meet the loaded window, as a list its cells follow; null while the
    // row's entry is not loaded (`item` is only there so that bindings ask again when it arrives).
    Q_INVOKABLE koru42::GuideRowCells* cellsFor(int row, const QVariant& item = {});
    // Arrows: dx a programme back or on in time, dy rows up or down. False when the focus is at the
    // edge in that direction (the arrow then leaves the grid).
    Q_INVOKABLE bool moveFocus(int dx, int dy);
    // A screen of rows up (-1) or down (1).
    Q_INVOKABLE void pageRows(int direction);
    // Focuses what runs at `time` on `row` (a click).
    Q_INVOKABLE void focusAt(int row, qint64 time);
    // Shows the time now from half an hour before, the focus on what runs now.
    Q_INVOKABLE void jumpToNow();
    // Focuses the entry of `itemKey` at now, in the list of the category (-1: all channels) in `sort`.
    Q_INVOKABLE void focusEntry(const QString& itemKey, qint64 categoryId, int sort);
    Q_INVOKABLE void selectDay(int index);
    // OK on the focus: plays a running programme's channel (and a row without a guide), asks for a
    // past one from the archive, sets or clears a reminder for a future one. Returns what it did:
    // "play", "catchup", "reminderSet", "reminderCleared", "noArchive" or "".
    Q_INVOKABLE QString activate();

    // Half-hour steps of the grid.
    static constexpr qint64 kStep = 1800;
    static qint64 floorToStep(qint64 time) { return time - ((time % kStep) + kStep) % kStep; }

Q_SIGNALS:
    void inputsChanged();
    void viewChanged();
    void nowChanged();
    void revisionChanged();
    void focusChanged();
    void focusedChanged();
    void daysChanged();
    // The row's channel should play (in the list the rows are, for zapping).
    void playRequested(int row);
    // A past programme of the row's entry should play from the archive.
    void catchupRequested(const QVariantMap& item, qint64 startUtc, qint64 stopUtc);

private:
    struct RowCells {
        int serial = 0;
        QList<GuideCell> cells;
    };
    struct Cell {
        qint64 start = 0;
        qint64 end = 0;
        QString title;
    };

    void restart();
    void scheduleLoad();
    void ensureLoaded();
    static QCoro::Task<void> fetch(QPointer<GuideGridModel> self, QList<qint64> ids, qint64 from, qint64 to,
                                   int serial, int sourceSerial);
    static QCoro::Task<void> fetchDetails(QPointer<GuideGridModel> self, qint64 itemId, qint64 start);
    static QCoro::Task<void> findEntry(QPointer<GuideGridModel> self, QString itemKey,
                                       std::optional<qint64> categoryId, int sort, int sourceSerial);
    static QCoro::Task<void> fetchReach(QPointer<GuideGridModel> self);
    static QCoro::Task<void> storeReminder(QPointer<GuideStore> guide, GuideReminder reminder, bool set);
    void evictFarRows();
    // The row's programmes with their marks, handed to its cell list: a new row's only those on screen
    // (a page key makes a screen of rows at once), the rest of the time read follows a row at a time.
    void fillRowCells(GuideRowCells* cells, const MediaItem& item) const;
    void widenNextRow();
    // Brings the rows' cell lists up to date (all of them without ids).
    void updateRowCells(const QList<qint64>& ids = {});
    void updateNarrowRows();
    void bump();
    std::optional<MediaItem> itemAt(int row) const;
    QList<Cell> cellsAt(int row) const;
    QList<Cell> cellsOf(const MediaItem& item) const;
    std::optional<Cell> cellAtTime(int row, qint64 time) const;
    std::optional<Cell> focusedCell() const;
    void setFocus(int row, std::optional<qint64> start);
    void revealCell(const Cell& cell);
    void resolveFocus();
    void updateFocused();
    bool hasReminder(const MediaItem& item, qint64 start) const;
    bool inArchive(const MediaItem& item, const Cell& cell) const;
    void rebuildDays();

    QPointer<GuideStore> guide_;
    QPointer<ItemSource> source_;
    QPointer<CatalogStore> catalog_;
    QList<QMetaObject::Connection> sourceConnections_;
    StoreWatch remindersWatch_;
    StoreWatch changesWatch_;
    std::function<qint64()> clock_;
    QTimer tick_;
    int firstRow_ = 0;
    int visibleRows_ = 10;
    qint64 viewStart_ = 0;
    qint64 viewSeconds_ = 2 * 3600;
    qint64 now_ = 0;
    int revision_ = 0;
    // The loaded window and its serial; rows of another serial are read again.
    qint64 windowFrom_ = 0;
    qint64 windowTo_ = 0;
    int windowSerial_ = 0;
    int sourceSerial_ = 0;
    bool fetching_ = false;
    bool loadPending_ = false;
    QHash<qint64, RowCells> rows_;
    // The cell lists handed to rows, by entry id.
    QHash<qint64, GuideRowCells*> rowCells_;
    // Rows whose cells are still those on screen only, and the timer that widens them one by one.
    QSet<qint64> narrowRows_;
    QTimer widen_;
    QSet<QString> reminders_;
    int focusRow_ = 0;
    std::optional<qint64> focusStart_;
    // The time Up and Down aim at.
    qint64 anchor_ = 0;
    // Set until the focused row's programmes arrive.
    bool focusPending_ = true;
    QVariantMap focused_;
    GuideReach reach_;
    QVariantList days_;
};

} // namespace koru42
