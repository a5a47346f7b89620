#include "CatalogDiff.h"

#include "CatalogNames.h"
#include "CatalogRows.h"
#include "ItemKey.h"
#include "SqlConnection.h"

#include <QHash>

#include <algorithm>
#include <variant>
#include <vector>

namespace koru42::ops {

namespace {

// A category of the new catalog: the stored row it keeps, or the n-th one still to be inserted.
struct NewCategory {
    qsizetype index = 0;
};
using CategoryRef = std::variant<qint64, NewCategory>;

struct CategoryPlan {
    QList<std::pair<qint64, qint64>> moved; // kept rows whose position changed: id, sort index
    QList<std::pair<const ParsedCategory*, qint64>> inserted; // with its sort index
    QList<qint64> removed;
    // kind|provider id → the category entries of that kind and id belong to; the last one listed wins,
    // as it does when everything is written anew.
    QHash<QByteArray, CategoryRef> byProviderId;
};

QByteArray categoryKey(QByteArrayView kind, QByteArrayView externalId, QByteArrayView name) {
    QByteArray key;
    key.reserve(kind.size() + externalId.size() + name.size() + 2);
    key.append(kind).append('\x1f').append(externalId).append('\x1f').append(name);
    return key;
}

CategoryPlan planCategories(SqlConnection& c, qint64 playlistId, const ParsedCatalog& catalog) {
    CategoryPlan plan;
    // Stored rows by kind, provider id and name; a repeated one is taken in its order.
    QHash<QByteArray, QList<std::pair<qint64, qint64>>> stored;
    auto read =
        c.prepare("SELECT id, kind, external_id, name, sort_index FROM categories WHERE playlist_id = "
                  "?1 ORDER BY sort_index, id");
    read.bindAll(playlistId);
    while (read.step()) {
        const std::optional<MediaKind> kind = mediaKindFromName(read.text(1));
        if (kind && catalog.unreadableKinds.contains(*kind))
            continue;
        stored[categoryKey(read.utf8(1), read.utf8(2), read.utf8(3))].append({read.int64(0), read.int64(4)});
    }
    qint64 index = 0;
    for (const ParsedCategory& category : catalog.categories) {
        if (catalog.unreadableKinds.contains(category.kind))
            continue;
        const QByteArray kind = mediaKindName(category.kind).toUtf8();
        const qint64 sortIndex = index++;
        auto it = stored.find(categoryKey(kind, category.externalId.toUtf8(), category.name.toUtf8()));
        CategoryRef ref = NewCategory{plan.inserted.size()};
        if (it != stored.end() && !it->isEmpty()) {
            const auto [id, storedIndex] = it->takeFirst();
            ref = id;
            if (storedIndex != sortIndex)
                plan.moved.append({id, sortIndex});
        } else {
            plan.inserted.append({&category, sortIndex});
        }
        plan.byProviderId.insert(kind + '|' + category.externalId.toUtf8(), ref);
    }
    for (const auto& rows : std::as_const(stored)) {
        for (const auto& row : rows)
            plan.removed.append(row.first);
    }
    return plan;
}

// An entry of the new catalog and, once matched, the stored row it keeps.
struct Incoming {
    const ParsedItem* item = nullptr;
    QByteArray key;
    std::optional<CategoryRef> category;
    qint64 storedId = -1;
    qint64 storedSort = 0;
    unsigned changed =
        0;           // of a matched row: the columns (the k… bits below) whose values are not the new ones
    qint64 sort = 0; // the position it gets
};

bool sameText(const SqlStatement& row, int column, const std::optional<Utf8Text>& text) {
    if (row.isNull(column))
        return !text;
    return text && row.utf8(column) == text->view();
}

bool sameNumber(const SqlStatement& row, int column, const std::optional<qint64>& value) {
    if (row.isNull(column))
        return !value;
    return value && row.int64(column) == *value;
}

bool sameCategory(const SqlStatement& row, int column, const std::optional<CategoryRef>& category) {
    if (row.isNull(column))
        return !category;
    return category && std::holds_alternative<qint64>(*category) &&
           std::get<qint64>(*category) == row.int64(column);
}

// The columns read from a stored entry, in the order `sameFields` expects them.
constexpr const char* kStoredEntries =
    "SELECT id, item_key, sort_index, category_id, name, logo_url, stream_url, external_id, channel_number, "
    "description, year, rating, genre, container, epg_id, added, catchup_mode, catchup_source, catchup_days "
    "FROM media_items WHERE kind = ?1 AND playlist_id = ?2 ORDER BY sort_index, id";

// The columns of an entry that a re-import may change. An update sets only those that changed, so
// that only the indexes over them are touched (a renamed entry leaves the position indexes alone).
constexpr unsigned kCategory = 1u << 0;
constexpr unsigned kName = 1u << 1;
constexpr unsigned kLogo = 1u << 2;
constexpr unsigned kStream = 1u << 3;
constexpr unsigned kExternalId = 1u << 4;
constexpr unsigned kNumber = 1u << 5;
constexpr unsigned kDescription = 1u << 6;
constexpr unsigned kYear = 1u << 7;
constexpr unsigned kRating = 1u << 8;
constexpr unsigned kGenre = 1u << 9;
constexpr unsigned kContainer = 1u << 10;
constexpr unsigned kEpg = 1u << 11;
constexpr unsigned kAdded = 1u << 12;
constexpr unsigned kCatchup = 1u << 13;
constexpr unsigned kSort = 1u << 14;

std::optional<Utf8Text> catchupModeText(const ParsedItem& item) {
    return item.catchupMode ? std::optional(Utf8Text(storedCatchupMode(*item.catchupMode).toByteArray()))
                            : std::nullopt;
}

std::optional<qint64> catchupDaysOf(const ParsedItem& item) {
    return item.catchupDays ? std::optional(qint64(*item.catchupDays)) : std::nullopt;
}

unsigned changedColumns(const SqlStatement& row, const Incoming& in) {
    const ParsedItem& item = *in.item;
    const bool sameRating = row.isNull(11) ? !item.rating : item.rating && row.real(11) == *item.rating;
    const bool sameCatchup = sameText(row, 16, catchupModeText(item)) &&
                             sameText(row, 17, item.catchupSource) &&
                             sameNumber(row, 18, catchupDaysOf(item));
    unsigned changed = 0;
    changed |= sameCategory(row, 3, in.category) ? 0 : kCategory;
    changed |= row.utf8(4) == item.name.view() ? 0 : kName;
    changed |= sameText(row, 5, item.logoUrl) ? 0 : kLogo;
    changed |= row.utf8(6) == item.streamUrl.view() ? 0 : kStream;
    changed |= sameText(row, 7, item.externalId) ? 0 : kExternalId;
    changed |= sameNumber(row, 8, item.channelNumber) ? 0 : kNumber;
    changed |= sameText(row, 9, item.description) ? 0 : kDescription;
    changed |= sameText(row, 10, item.year) ? 0 : kYear;
    changed |= sameRating ? 0 : kRating;
    changed |= sameText(row, 12, item.genre) ? 0 : kGenre;
    changed |= sameText(row, 13, item.container) ? 0 : kContainer;
    changed |= sameText(row, 14, item.epgId) ? 0 : kEpg;
    changed |= sameNumber(row, 15, item.added) ? 0 : kAdded;
    changed |= sameCatchup ? 0 : kCatchup;
    return changed;
}

// Writes the changed columns of a stored entry.
void updateEntry(SqlConnection& c, const Incoming& in, std::optional<qint64> categoryId) {
    const ParsedItem& item = *in.item;
    QByteArray sql = "UPDATE media_items SET ";
    std::vector<SqlValue> values;
    const auto set = [&](unsigned column, const char* name, SqlValue value) {
        if (!(in.changed & column))
            return;
        if (!values.empty())
            sql += ", ";
        values.push_back(std::move(value));
        sql += name;
        sql += " = ?" + QByteArray::number(qsizetype(values.size()) + 1);
    };
    const auto text = [](const std::optional<Utf8Text>& t) { return toSqlValue(textRef(t)); };
    set(kCategory, "category_id", toSqlValue(categoryId));
    set(kName, "name", toSqlValue(textRef(item.name)));
    set(kName, "name_normalized", toSqlValue(normalizeNameUtf8(item.name.bytes())));
    set(kLogo, "logo_url", text(item.logoUrl));
    set(kStream, "stream_url", toSqlValue(textRef(item.streamUrl)));
    set(kExternalId, "external_id", text(item.externalId));
    set(kNumber, "channel_number", toSqlValue(item.channelNumber));
    set(kDescription, "description", text(item.description));
    set(kYear, "year", text(item.year));
    set(kRating, "rating", toSqlValue(item.rating));
    set(kGenre, "genre", text(item.genre));
    set(kContainer, "container", text(item.container));
    set(kEpg, "epg_id", text(item.epgId));
    set(kAdded, "added", toSqlValue(item.added));
    set(kCatchup, "catchup_mode", text(catchupModeText(item)));
    set(kCatchup, "catchup_source", text(item.catchupSource));
    set(kCatchup, "catchup_days", toSqlValue(catchupDaysOf(item)));
    set(kSort, "sort_index", toSqlValue(in.sort));
    sql += " WHERE id = ?1";
    auto stmt = c.prepare(sql);
    stmt.bind(1, toSqlValue(in.storedId));
    for (size_t i = 0; i < values.size(); ++i)
        stmt.bind(int(i) + 2, values[i]);
    stmt.run();
}

// Which of the matched entries keep their stored positions: the longest run whose stored order is the
// new order. Everything else (new entries, moved ones) is placed between them.
std::vector<bool> keptInOrder(const std::vector<Incoming*>& entries) {
    std::vector<bool> kept(entries.size(), false);
    std::vector<qint64> tails;   // the smallest last stored position of a run of each length
    std::vector<qsizetype> ends; // which entry ends it
    std::vector<qsizetype> before(entries.size(), -1);
    for (qsizetype i = 0; i < qsizetype(entries.size()); ++i) {
        if (entries[size_t(i)]->storedId < 0)
            continue;
        const qint64 position = entries[size_t(i)]->storedSort;
        const auto at = std::lower_bound(tails.begin(), tails.end(), position) - tails.begin();
        if (at > 0)
            before[size_t(i)] = ends[size_t(at - 1)];
        if (at == qsizetype(tails.size())) {
            tails.push_back(position);
            ends.push_back(i);
        } else {
            tails[size_t(at)] = position;
            ends[size_t(at)] = i;
        }
    }
    for (qsizetype i = ends.empty() ? -1 : ends.back(); i >= 0; i = before[size_t(i)])
        kept[size_t(i)] = true;
    return kept;
}

// Gives every entry of one kind its position: kept entries their stored one, the others evenly spread
// in the room between their kept neighbours. False when some room is too small.
bool placeEntries(const std::vector<Incoming*>& entries) {
    const std::vector<bool> kept = keptInOrder(entries);
    const qsizetype size = qsizetype(entries.size());
    bool hasPrevious = false;
    qint64 previous = 0;
    qsizetype i = 0;
    while (i < size) {
        if (kept[size_t(i)]) {
            entries[size_t(i)]->sort = entries[size_t(i)]->storedSort;
            hasPrevious = true;
            previous = entries[size_t(i)]->sort;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < size && !kept[size_t(end)])
            ++end;
        const qint64 count = end - i;
        const bool hasNext = end < size;
        const qint64 next = hasNext ? entries[size_t(end)]->storedSort : 0;
        if (hasPrevious && hasNext && next - previous <= count)
            return false;
        for (qint64 j = 0; j < count; ++j) {
            qint64 sort = j * kSortStride;
            if (hasPrevious && hasNext)
                sort = previous + (next - previous) * (j + 1) / (count + 1);
            else if (hasPrevious)
                sort = previous + (j + 1) * kSortStride;
            else if (hasNext)
                sort = next - (count - j) * kSortStride;
            entries[size_t(i + j)]->sort = sort;
        }
        i = end;
    }
    return true;
}

} // namespace

std::optional<CatalogChanges> writeCatalogChanges(SqlConnection& c, qint64 playlistId,
                                                  const ParsedCatalog& catalog) {
    const CategoryPlan categories = planCategories(c, playlistId, catalog);

    // The new entries in order, by kind, and where each key first occurs among those not yet matched.
    std::vector<Incoming> incoming;
    incoming.reserve(size_t(catalog.items.size()));
    for (const ParsedItem& item : catalog.items) {
        if (isSeparatorName(item.name.view()) || catalog.unreadableKinds.contains(item.kind))
            continue;
        Incoming in;
        in.item = &item;
        in.key = itemKeyOf(item.kind, item.externalId ? std::optional(item.externalId->view()) : std::nullopt,
                           item.streamUrl.view(), item.name.view());
        if (item.categoryExternalId) {
            const QByteArray byId =
                mediaKindName(item.kind).toUtf8() + '|' + item.categoryExternalId->bytes();
            if (const auto it = categories.byProviderId.constFind(byId); it != categories.byProviderId.cend())
                in.category = *it;
        }
        incoming.push_back(std::move(in));
    }
    QHash<QByteArrayView, std::vector<qsizetype>> unmatched;
    unmatched.reserve(qsizetype(incoming.size()));
    for (qsizetype i = qsizetype(incoming.size()) - 1; i >= 0; --i)
        unmatched[incoming[size_t(i)].key].push_back(i); // last first: taken from the back in order

    CatalogChanges changes;
    QList<qint64> removed;
    for (const MediaKind kind : kAllMediaKinds) {
        if (catalog.unreadableKinds.contains(kind))
            continue;
        auto read = c.prepare(kStoredEntries);
        read.bindAll(mediaKindName(kind), playlistId);
        while (read.step()) {
            const auto it = unmatched.find(read.utf8(1));
            if (it == unmatched.end() || it->empty()) {
                removed.append(read.int64(0));
                ++changes.removed[size_t(kind)];
                continue;
            }
            Incoming& in = incoming[size_t(it->back())];
            it->pop_back();
            in.storedId = read.int64(0);
            in.storedSort = read.int64(2);
            in.changed = changedColumns(read, in);
        }
    }

    // Positions per kind; an old store without room between its positions is written anew once.
    std::array<std::vector<Incoming*>, 3> byKind;
    for (Incoming& in : incoming)
        byKind[size_t(in.item->kind)].push_back(&in);
    qsizetype writes = removed.size();
    for (const MediaKind kind : kAllMediaKinds) {
        if (!placeEntries(byKind[size_t(kind)]))
            return std::nullopt;
    }
    for (Incoming& in : incoming) {
        if (in.storedId >= 0 && in.sort != in.storedSort)
            in.changed |= kSort;
        writes += in.storedId < 0 || in.changed;
    }
    // Past this share, replacing everything (indexes built once) is the cheaper way.
    if (writes > qsizetype(incoming.size()) / 4 + 1000)
        return std::nullopt;

    for (const auto& [id, sortIndex] : categories.moved)
        c.run("UPDATE categories SET sort_index = ?2 WHERE id = ?1", id, sortIndex);
    QList<qint64> insertedCategories;
    for (const auto& [category, sortIndex] : categories.inserted)
        insertedCategories.append(insertCategory(c, playlistId, *category, sortIndex));
    for (const qint64 id : categories.removed)
        c.run("DELETE FROM categories WHERE id = ?1", id);
    const auto categoryId = [&](const std::optional<CategoryRef>& ref) -> std::optional<qint64> {
        if (!ref)
            return std::nullopt;
        if (const auto* id = std::get_if<qint64>(&*ref))
            return *id;
        return insertedCategories[std::get<NewCategory>(*ref).index];
    };

    for (const qint64 id : removed)
        c.run("DELETE FROM media_items WHERE id = ?1", id);
    EntryInserter inserter(c, playlistId);
    for (const Incoming& in : incoming) {
        const ParsedItem& item = *in.item;
        const size_t kind = size_t(item.kind);
        if (in.storedId < 0) {
            inserter.add(item, categoryId(in.category), in.sort, in.key);
            ++changes.added[kind];
        } else if (in.changed) {
            updateEntry(c, in, categoryId(in.category));
            ++changes.changed[kind];
        }
    }
    inserter.finish();
    return changes;
}

} // namespace koru42::ops
