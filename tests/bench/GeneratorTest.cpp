/*
 * Checks that CatalogGenerator builds one synthetic catalog and gives it out both as an M3U
 * playlist and as Xtream-style JSON answers that agree with each other. The readers readM3u and
 * readXtream parse those answers the way a client would. Each reduces an entry to an Entry, so the
 * two sources can be compared element by element and in order. Every generator is built through
 * optionsFor and so is always seeded. The tests cover output fixed by the seed, size parsing and
 * the split into kinds and groups, the irregular playlist formatting, the varied forms of JSON
 * fields, and percent-encoded credentials in addresses.
 */
#include "generator/CatalogGenerator.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

using namespace koru42::bench;
using namespace Qt::StringLiterals;

namespace {

// Only entries and seed are set, and every other option keeps its GeneratorOptions default. The
// seed defaults to 42, so two calls with the same size build from the same seed.
GeneratorOptions optionsFor(int entries, quint32 seed = 42) {
    GeneratorOptions options;
    options.entries = entries;
    options.seed = seed;
    return options;
}

// Matches key="value" pairs. Keys may hold letters, digits, underscore and hyphen, and a value
// stops at the next double quote, so it cannot contain one. The pattern is built once as a
// function-local static and shared by every reader call.
const QRegularExpression& attributePattern() {
    static const QRegularExpression re(QStringLiteral(R"re(([A-Za-z0-9_-]+)="([^"]*)")re"));
    return re;
}

// A name counts as a separator when, after optional whitespace, it starts and ends with a run of
// at least three of the listed marker characters, with anything between. For example, three
// asterisks, a word and three asterisks match; two asterisks at either end do not.
bool isSeparator(const QString& name) {
    static const QRegularExpression re(
        QStringLiteral(R"re(^\s*[\*#=\-_~|•►◄▬★✦]{3,}.*[\*#=\-_~|•►◄▬★✦]{3,}\s*$)re"));
    return re.match(name).hasMatch();
}

// One catalog entry as a client sees it, from either source.
struct Entry {
    QString kind; // live, movie or series: the address path for M3U, the answer for Xtream
    // Compared as text: readXtream turns numeric JSON ids into decimal strings through textOf, and
    // readM3u takes the file name up to its first dot.
    QString id;
    QString extension; // of the stream address; empty for Xtream series, which have none
    QString name;
    QString group;
    // Defaulted memberwise equality lets ASSERT_EQ compare entries from both readers field by
    // field.
    bool operator==(const Entry&) const = default;
};

// gtest finds this overload by argument-dependent lookup and prints a failing Entry as its five
// fields joined with a bar, kind first.
void PrintTo(const Entry& e, std::ostream* os) {
    const QStringList fields{e.kind, e.id, e.extension, e.name, e.group};
    *os << fields.join(QLatin1Char('|')).toStdString();
}

// One playlist entry with the raw details that Entry drops; readM3u stores the attribute keys in
// lower case.
struct M3uEntry {
    Entry entry;
    QHash<QString, QString> attributes;
    bool groupLine = false; // an #EXTGRP line stood between #EXTINF and the address
    QStringList options;    // #EXTVLCOPT lines
};

// header holds the attributes of the #EXTM3U line; entries keep file order.
struct M3uList {
    QHash<QString, QString> header;
    QList<M3uEntry> entries;
};

// Reads a list the way players do: attributes are taken out before the title's comma is looked for, and
// #EXTGRP stands in for a missing or blank group-title.
M3uList readM3u(const QByteArray& bytes) {
    M3uList list;
    // An #EXTINF line opens a pending entry. It collects #EXTGRP and #EXTVLCOPT lines until the
    // next non-comment line, the address, closes it. Tag and address lines before any #EXTINF are
    // ignored, and a second #EXTINF before an address replaces the first.
    std::optional<M3uEntry> pending;
    QString pendingTitle;
    // Splitting on LF alone leaves a CR at the end of CRLF lines; trimmed() below removes it, so
    // mixed line endings read alike.
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = QString::fromUtf8(lines[i]).trimmed();
        // A leading byte order mark survives trimmed(), so it is stripped by hand, only on the
        // first line, before the #EXTM3U test.
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line = line.mid(1);
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("#EXTM3U"))) {
            // Header attribute keys keep their case as written, unlike the entry attribute keys
            // below.
            for (const auto& m : attributePattern().globalMatch(line))
                list.header.insert(m.captured(1), m.captured(2));
        } else if (line.startsWith(QLatin1String("#EXTINF"))) {
            pending = M3uEntry{};
            for (const auto& m : attributePattern().globalMatch(line))
                pending->attributes.insert(m.captured(1).toLower(), m.captured(2));
            // Every key="value" pair is removed first, so a comma inside an attribute value is not
            // taken as the title separator. For example, #EXTINF:-1 group-title="A, B",Name leaves
            // #EXTINF:-1 ,Name, whose title is Name.
            const QString rest = QString(line).remove(attributePattern());
            const qsizetype comma = rest.indexOf(QLatin1Char(','));
            // Only the first remaining comma ends the duration part, so commas inside the title
            // stay in the name; a line with no comma gives an empty title.
            pendingTitle = comma < 0 ? QString() : rest.mid(comma + 1).trimmed();
        } else if (line.startsWith(QLatin1String("#EXTGRP:")) && pending) {
            pending->groupLine = true;
            // 8 is the length of the #EXTGRP: prefix. This group survives only if group-title
            // turns out missing or blank below.
            pending->entry.group = line.mid(8).trimmed();
        } else if (line.startsWith(QLatin1String("#EXTVLCOPT:")) && pending) {
            pending->options.append(line);
        } else if (!line.startsWith(QLatin1Char('#')) && pending) {
            // The path is read as kind first and file last. For /live/user/pass/12.ts this gives
            // kind live, id 12 and extension ts. QUrl::path leaves out host and query, and
            // SkipEmptyParts ignores doubled slashes. An address with no path gives an empty kind,
            // id and extension through value()'s defaults.
            const QStringList path = QUrl(line).path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
            const QString file = path.value(path.size() - 1);
            Entry& e = pending->entry;
            e.kind = path.value(0);
            e.id = file.section(QLatin1Char('.'), 0, 0);
            // The section from index 1 onward keeps everything after the first dot, so a file
            // 5.tar.gz would give the extension tar.gz.
            e.extension = file.section(QLatin1Char('.'), 1);
            e.name = pendingTitle;
            // A blank group-title counts as missing, so the #EXTGRP value stays; a non-blank
            // group-title overrides it.
            const QString groupTitle = pending->attributes.value(QStringLiteral("group-title")).trimmed();
            if (!groupTitle.isEmpty())
                e.group = groupTitle;
            // The entry is copied into the list and then cleared, so the next address needs its
            // own #EXTINF.
            list.entries.append(*pending);
            pending.reset();
        }
    }
    return list;
}

// A parse failure or a root that is not an array is recorded as a non-fatal test failure. The
// caller then gets the empty array that QJsonDocument::array returns and goes on.
QJsonArray arrayOf(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << qPrintable(error.errorString());
    EXPECT_TRUE(doc.isArray());
    return doc.array();
}

// Normalises values that may come as a number or a string. Strings pass through and anything else
// goes through toInteger, so 12 and "12" both give "12", while null or missing values give "0".
QString textOf(const QJsonValue& v) {
    return v.isString() ? v.toString() : QString::number(v.toInteger());
}

// The entries of one kind as an Xtream client reads them, groups resolved through the category list.
QList<Entry> readXtream(const QString& kind, const QByteArray& categoriesJson,
                        const QByteArray& streamsJson) {
    // Maps category id to name. Ids go through textOf, so a stream's numeric category_id still
    // finds a category listed with a string id.
    QHash<QString, QString> groups;
    for (const QJsonValue& c : arrayOf(categoriesJson))
        groups.insert(textOf(c[QStringLiteral("category_id")]),
                      c[QStringLiteral("category_name")].toString());
    QList<Entry> entries;
    for (const QJsonValue& v : arrayOf(streamsJson)) {
        Entry e;
        e.kind = kind;
        e.name = v[QStringLiteral("name")].toString();
        const QString categoryId = textOf(v[QStringLiteral("category_id")]);
        // Every stream must name a listed category; the entry's name is printed to locate one that
        // does not.
        EXPECT_TRUE(groups.contains(categoryId)) << qPrintable(e.name);
        e.group = groups.value(categoryId);
        // Series are compared with extension mp4, which the playlist side must then carry on every
        // series address.
        if (kind == QLatin1String("series")) {
            e.id = textOf(v[QStringLiteral("series_id")]);
            e.extension = QStringLiteral("mp4");
        } else {
            e.id = textOf(v[QStringLiteral("stream_id")]);
            const QJsonValue container = v[QStringLiteral("container_extension")];
            // Live streams are always compared as ts. For movies, a null container_extension falls
            // back to mp4, and otherwise the given text is used.
            e.extension = kind == QLatin1String("live") ? QStringLiteral("ts")
                          : container.isNull()          ? QStringLiteral("mp4")
                                                        : container.toString();
        }
        entries.append(e);
    }
    return entries;
}

using Answer = QByteArray (CatalogGenerator::*)() const;

// Pairs a label for SCOPED_TRACE with a pointer to one of the generator's const answer methods, so
// tests can loop over all of them.
struct NamedAnswer {
    const char* name;
    Answer answer;
};

// Eight answers: the playlist, three category lists, three stream lists and the account.
const NamedAnswer kAnswers[] = {
    {"m3u", &CatalogGenerator::m3u},
    {"live categories", &CatalogGenerator::liveCategoriesJson},
    {"vod categories", &CatalogGenerator::vodCategoriesJson},
    {"series categories", &CatalogGenerator::seriesCategoriesJson},
    {"live streams", &CatalogGenerator::liveStreamsJson},
    {"vod streams", &CatalogGenerator::vodStreamsJson},
    {"series", &CatalogGenerator::seriesJson},
    {"account", &CatalogGenerator::accountJson},
};

// Two generators with the same seed must give identical bytes for each answer, and so must a
// second call on the same generator, which rules out state carried between calls. A different seed
// must change every answer except the account.
TEST(CatalogGenerator, SameSeedGivesSameBytesAndAnotherSeedOtherBytes) {
    const CatalogGenerator a(optionsFor(3000, 42)), b(optionsFor(3000, 42)), other(optionsFor(3000, 7));
    for (const NamedAnswer& answer : kAnswers) {
        SCOPED_TRACE(answer.name);
        // Calls the listed member through its pointer on generator a.
        const QByteArray bytes = (a.*answer.answer)();
        EXPECT_FALSE(bytes.isEmpty());
        EXPECT_EQ(bytes, (b.*answer.answer)());
        EXPECT_EQ(bytes, (a.*answer.answer)()) << "a second call must give the same answer";
        // The account answer describes the server, not the catalog.
        if (answer.answer != &CatalogGenerator::accountJson) {
            EXPECT_NE(bytes, (other.*answer.answer)());
        }
    }
}

// The table requires a positive decimal count, trimmed of surrounding spaces, with an optional k
// or K meaning thousands. Zero, negatives, fractions, other suffixes and overlarge values give no
// value. For example, 300K gives 300000, while 99999999 is rejected.
TEST(CatalogGenerator, ParsesSizes) {
    const struct {
        const char* text;
        std::optional<int> expected;
    } cases[] = {
        {"10k", 10000}, {"100k", 100000}, {"300K", 300000}, {"1234", 1234}, {" 5 ", 5},
        {"0", {}},      {"-3", {}},       {"", {}},         {"k", {}},      {"10m", {}},
        {"1.5k", {}},   {"abc", {}},      {"99999999", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CatalogGenerator::parseSize(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// For each size, the three kinds must add up to the total. Live must be about 35 percent and
// series about 15 percent, each within one entry, and movies take the rest. For example, 10000
// entries gives about 3500 live, 1500 series and 5000 movies.
TEST(CatalogGenerator, SplitsEntriesAndScalesGroupsWithSize) {
    const struct {
        int entries;
        int minGroups, maxGroups;
    } cases[] = {
        {300000, 1400, 1600}, {100000, 700, 1000}, {10000, 150, 400}, {1, 1, 1}, {2, 1, 2}, {7, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        const CatalogGenerator gen(optionsFor(c.entries));
        EXPECT_EQ(gen.entryCount(), c.entries);
        EXPECT_EQ(gen.liveCount() + gen.movieCount() + gen.seriesCount(), c.entries);
        EXPECT_NEAR(gen.liveCount(), c.entries * 0.35, 1.0);
        EXPECT_NEAR(gen.seriesCount(), c.entries * 0.15, 1.0);
        EXPECT_GE(gen.categoryCount(), c.minGroups);
        EXPECT_LE(gen.categoryCount(), c.maxGroups);
        const std::pair<int, int> kinds[] = {{gen.liveCount(), gen.liveCategoryCount()},
                                             {gen.movieCount(), gen.movieCategoryCount()},
                                             {gen.seriesCount(), gen.seriesCategoryCount()}};
        // A kind never has more groups than entries, and it has groups exactly when it has
        // entries, so a size of 1 yields one kind with one group.
        for (const auto& [entries, groups] : kinds) {
            EXPECT_LE(groups, entries);
            EXPECT_EQ(groups > 0, entries > 0);
        }
        // Separators must be fewer than the live entries. The max with 1 lets a catalog with no
        // live entries pass only with zero separators.
        EXPECT_LT(gen.separatorCount(), std::max(1, gen.liveCount()));
    }
}

// Both sources must list the same entries in the same order, so that imports through either can be
// compared; this also holds for sizes too small to give every kind a group.
TEST(CatalogGenerator, M3uAndXtreamDescribeTheSameCatalog) {
    for (int size : {1, 7, 50, 10000}) {
        SCOPED_TRACE(size);
        const CatalogGenerator gen(optionsFor(size));
        const M3uList m3u = readM3u(gen.m3u());
        ASSERT_EQ(m3u.entries.size(), gen.entryCount());

        // Xtream entries are joined live, then movie, then series, so the playlist must list the
        // kinds in that order too.
        QList<Entry> fromXtream =
            readXtream(QStringLiteral("live"), gen.liveCategoriesJson(), gen.liveStreamsJson());
        fromXtream += readXtream(QStringLiteral("movie"), gen.vodCategoriesJson(), gen.vodStreamsJson());
        fromXtream += readXtream(QStringLiteral("series"), gen.seriesCategoriesJson(), gen.seriesJson());
        QList<Entry> fromM3u;
        for (const M3uEntry& e : m3u.entries)
            fromM3u.append(e.entry);
        ASSERT_EQ(fromM3u.size(), fromXtream.size());
        // Each pair must agree in kind, id, extension, name and group; the first mismatch ends the
        // test with its index.
        for (qsizetype i = 0; i < fromM3u.size(); ++i)
            ASSERT_EQ(fromM3u[i], fromXtream[i]) << "entry " << i;

        QHash<QString, int> perKind;
        QHash<QString, QSet<QString>> groups, ids;
        int separators = 0;
        for (const Entry& e : fromM3u) {
            ++perKind[e.kind];
            groups[e.kind].insert(e.group);
            // Live and movie ids share one set and series ids use another. A live and a movie
            // entry with the same id would shrink the set and fail the count below.
            ids[e.kind == QLatin1String("series") ? e.kind : QStringLiteral("stream")].insert(e.id);
            // Separator names may appear only among live entries.
            if (isSeparator(e.name)) {
                EXPECT_EQ(e.kind, QLatin1String("live")) << qPrintable(e.name);
                ++separators;
            }
        }
        EXPECT_EQ(perKind.value(QStringLiteral("live")), gen.liveCount());
        EXPECT_EQ(perKind.value(QStringLiteral("movie")), gen.movieCount());
        EXPECT_EQ(perKind.value(QStringLiteral("series")), gen.seriesCount());
        // Groups are counted as distinct names per kind, so two categories of one kind with the
        // same name would fail here.
        EXPECT_EQ(groups.value(QStringLiteral("live")).size(), gen.liveCategoryCount());
        EXPECT_EQ(groups.value(QStringLiteral("movie")).size(), gen.movieCategoryCount());
        EXPECT_EQ(groups.value(QStringLiteral("series")).size(), gen.seriesCategoryCount());
        EXPECT_EQ(separators, gen.separatorCount());
        // Live and movie streams share one id space on the server.
        EXPECT_EQ(ids.value(QStringLiteral("stream")).size(), gen.liveCount() + gen.movieCount());
        EXPECT_EQ(ids.value(QStringLiteral("series")).size(), gen.seriesCount());

        // Together with the group counts above, an array length equal to the category count means
        // every listed category is used by some entry under a distinct name.
        EXPECT_EQ(arrayOf(gen.liveCategoriesJson()).size(), gen.liveCategoryCount());
        EXPECT_EQ(arrayOf(gen.vodCategoriesJson()).size(), gen.movieCategoryCount());
        EXPECT_EQ(arrayOf(gen.seriesCategoriesJson()).size(), gen.seriesCategoryCount());
    }
}

// Checks the bytes and the parsed list of a 10000-entry playlist for formatting found in real
// lists; each quirk has to occur in only one entry.
TEST(CatalogGenerator, M3uCarriesTheQuirksOfRealLists) {
    const CatalogGenerator gen(optionsFor(10000));
    const QByteArray bytes = gen.m3u();
    const M3uList list = readM3u(bytes);

    // The file must begin with a UTF-8 byte order mark directly followed by #EXTM3U and a space
    // before its header attributes.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF#EXTM3U "));
    EXPECT_EQ(list.header.value(QStringLiteral("url-tvg")), gen.epgUrl());
    const qsizetype crlf = bytes.count("\r\n"), lines = bytes.count('\n');
    // Between a tenth and a fifth of the lines end in CRLF, by integer division; for example, of
    // 30000 lines more than 3000 and fewer than 6000 must be CRLF.
    EXPECT_GT(crlf, lines / 10);
    EXPECT_LT(crlf, lines / 5);

    // 300k entries should come out between 70 and 110 MB.
    EXPECT_GE(bytes.size() / gen.entryCount(), 235);
    // Bytes per entry by integer division; for example, 2800000 bytes over 10000 entries gives 280
    // and passes.
    EXPECT_LE(bytes.size() / gen.entryCount(), 365);

    // True when the text contains at least one of the given letters, read as UTF-8.
    const auto has = [](const QString& text, const char* letters) {
        for (const QChar c : QString::fromUtf8(letters))
            if (text.contains(c))
                return true;
        return false;
    };
    // Four-digit years from 1900 to 2099, in round or square brackets.
    static const QRegularExpression roundYear(QStringLiteral(R"(\((19|20)\d\d\))"));
    static const QRegularExpression squareYear(QStringLiteral(R"(\[(19|20)\d\d\])"));
    const auto attr = [](const M3uEntry& e, const char* key) {
        return e.attributes.value(QLatin1String(key));
    };
    const auto isLive = [](const M3uEntry& e) { return e.entry.kind == QLatin1String("live"); };
    // Anything not live counts as video on demand, so series names are checked for years as well.
    const auto isVod = [](const M3uEntry& e) { return e.entry.kind != QLatin1String("live"); };

    // Each quirk is a predicate over one parsed entry. Predicates asking for an empty attribute
    // pass x as the default, so an absent key is not taken as empty.
    const struct {
        const char* quirk;
        std::function<bool(const M3uEntry&)> holds;
    } quirks[] = {
        {"German letters", [&](const M3uEntry& e) { return has(e.entry.name, "äöüßÄÖÜ"); }},
        {"Turkish letters", [&](const M3uEntry& e) { return has(e.entry.name, "çğıİşŞĞ"); }},
        {"DE: prefix", [](const M3uEntry& e) { return e.entry.name.startsWith(QLatin1String("DE: ")); }},
        {"TR| prefix", [](const M3uEntry& e) { return e.entry.name.startsWith(QLatin1String("TR| ")); }},
        {"year in round brackets",
         [&](const M3uEntry& e) { return isVod(e) && e.entry.name.contains(roundYear); }},
        {"year in square brackets",
         [&](const M3uEntry& e) { return isVod(e) && e.entry.name.contains(squareYear); }},
        {"movie without year",
         [&](const M3uEntry& e) {
             // Movies and series carrying neither year form must also occur.
             return isVod(e) && !e.entry.name.contains(roundYear) && !e.entry.name.contains(squareYear);
         }},
        {"comma in the name", [](const M3uEntry& e) { return e.entry.name.contains(QLatin1Char(',')); }},
        {"comma in the group title",
         [&](const M3uEntry& e) { return attr(e, "group-title").contains(u','); }},
        {"separator", [](const M3uEntry& e) { return isSeparator(e.entry.name); }},
        {"channel number",
         [&](const M3uEntry& e) { return isLive(e) && e.attributes.contains(u"tvg-chno"_s); }},
        {"channel without number",
         [&](const M3uEntry& e) { return isLive(e) && !e.attributes.contains(u"tvg-chno"_s); }},
        {"guide id", [&](const M3uEntry& e) { return !attr(e, "tvg-id").isEmpty(); }},
        {"empty guide id",
         [](const M3uEntry& e) { return e.attributes.value(u"tvg-id"_s, u"x"_s).isEmpty(); }},
        {"no guide id", [](const M3uEntry& e) { return !e.attributes.contains(u"tvg-id"_s); }},
        {"empty logo", [](const M3uEntry& e) { return e.attributes.value(u"tvg-logo"_s, u"x"_s).isEmpty(); }},
        {"#EXTVLCOPT", [](const M3uEntry& e) { return !e.options.isEmpty(); }},
        {"#EXTGRP beside group-title",
         [&](const M3uEntry& e) { return e.groupLine && !attr(e, "group-title").isEmpty(); }},
        {"#EXTGRP with blank group-title",
         [](const M3uEntry& e) {
             // Separates a group-title that is present but empty from one that is absent; the
             // blank case is where readM3u falls back to the #EXTGRP value.
             return e.groupLine && e.attributes.contains(u"group-title"_s) &&
                    e.attributes.value(u"group-title"_s).isEmpty();
         }},
        {"#EXTGRP without group-title",
         [](const M3uEntry& e) { return e.groupLine && !e.attributes.contains(u"group-title"_s); }},
        {"mkv movie",
         [](const M3uEntry& e) { return e.entry.kind == u"movie"_s && e.entry.extension == u"mkv"_s; }},
        {"mp4 movie",
         [](const M3uEntry& e) { return e.entry.kind == u"movie"_s && e.entry.extension == u"mp4"_s; }},
    };
    // any_of needs only one entry showing the quirk; a missing quirk is named in the failure.
    for (const auto& q : quirks)
        EXPECT_TRUE(std::any_of(list.entries.begin(), list.entries.end(), q.holds)) << q.quirk;
}

// Checks the required keys of each JSON answer, category ids as digit strings and stream types. It
// also records which forms the loosely typed fields take across all objects.
TEST(CatalogGenerator, XtreamAnswersCarryTheFieldsClientsRead) {
    const CatalogGenerator gen(optionsFor(10000));
    const QStringList categoryFields{u"category_id"_s, u"category_name"_s, u"parent_id"_s};
    const struct {
        const char* answer;
        QByteArray json;
        QStringList fields;
        const char* streamType;
    } answers[] = {
        {"live categories", gen.liveCategoriesJson(), categoryFields, nullptr},
        {"vod categories", gen.vodCategoriesJson(), categoryFields, nullptr},
        {"series categories", gen.seriesCategoriesJson(), categoryFields, nullptr},
        {"live streams",
         gen.liveStreamsJson(),
         {u"num"_s, u"name"_s, u"stream_type"_s, u"stream_id"_s, u"stream_icon"_s, u"epg_channel_id"_s,
          u"added"_s, u"category_id"_s, u"tv_archive"_s},
         "live"},
        {"vod streams",
         gen.vodStreamsJson(),
         {u"num"_s, u"name"_s, u"stream_type"_s, u"stream_id"_s, u"stream_icon"_s, u"rating"_s,
          u"rating_5based"_s, u"added"_s, u"category_id"_s, u"container_extension"_s},
         "movie"},
        {"series",
         gen.seriesJson(),
         {u"num"_s, u"name"_s, u"series_id"_s, u"cover"_s, u"plot"_s, u"cast"_s, u"director"_s, u"genre"_s,
          u"rating"_s, u"category_id"_s, u"last_modified"_s},
         nullptr},
    };
    // One or more digits and nothing else, so an empty string does not match.
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    QSet<QString> shapes; // which forms of the messy fields occur
    for (const auto& a : answers) {
        SCOPED_TRACE(a.answer);
        const QJsonArray array = arrayOf(a.json);
        EXPECT_FALSE(array.isEmpty());
        for (const QJsonValue& v : array) {
            const QJsonObject o = v.toObject();
            // ASSERT stops the test at the first object lacking a required field and names the
            // field and the object's name.
            for (const QString& field : a.fields)
                ASSERT_TRUE(o.contains(field))
                    << qPrintable(field) << " in " << qPrintable(o[u"name"_s].toString());
            // category_id must be a digit string in every answer, although readXtream would also
            // accept a number.
            EXPECT_TRUE(o[u"category_id"_s].isString());
            EXPECT_TRUE(digits.match(o[u"category_id"_s].toString()).hasMatch());
            if (a.streamType) {
                EXPECT_EQ(o[u"stream_type"_s].toString(), QLatin1String(a.streamType));
            }
            // added is optional here, but where present it must be a digit string; a JSON number
            // fails because toString gives empty for it.
            if (o.contains(u"added"_s)) {
                EXPECT_TRUE(digits.match(o[u"added"_s].toString()).hasMatch());
            }
            // Series objects need one of two release-date spellings.
            if (QLatin1String(a.answer) == QLatin1String("series")) {
                EXPECT_TRUE(o.contains(u"releaseDate"_s) || o.contains(u"release_date"_s));
            }
            for (const char* key :
                 {"rating", "stream_id", "series_id", "epg_channel_id", "releaseDate", "release_date"}) {
                const QJsonValue f = o[QLatin1String(key)];
                if (f.isUndefined())
                    continue;
                // Each present field is classed by its JSON form. The order matters: a number is
                // classed before toString is tried, since toString would give empty for it. For
                // example, rating "7,5" becomes rating comma text and rating 7.5 becomes rating
                // number.
                const QString form = f.isNull()                    ? u"null"_s
                                     : f.isDouble()                ? u"number"_s
                                     : f.toString().isEmpty()      ? u"empty"_s
                                     : f.toString().contains(u',') ? u"comma text"_s
                                                                   : u"text"_s;
                shapes.insert(QLatin1String(key) + u' ' + form);
            }
        }
    }
    // Each listed form must appear somewhere in the catalog, such as ids sent both as numbers and
    // as text, and ratings with a decimal comma.
    for (const char* shape :
         {"rating text", "rating number", "rating empty", "rating null", "rating comma text",
          "stream_id number", "stream_id text", "series_id number", "series_id text", "epg_channel_id text",
          "epg_channel_id empty", "epg_channel_id null", "releaseDate text", "release_date text",
          "releaseDate null"})
        EXPECT_TRUE(shapes.contains(QLatin1String(shape))) << shape;

    QJsonParseError error;
    // object() gives an empty object for a broken document, so the parse error is checked right
    // after.
    const QJsonObject account = QJsonDocument::fromJson(gen.accountJson(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    const QJsonObject user = account[u"user_info"_s].toObject();
    // auth and the counters go through textOf, so both JSON numbers and strings of digits pass.
    EXPECT_EQ(textOf(user[u"auth"_s]), u"1"_s);
    EXPECT_EQ(user[u"status"_s].toString(), u"Active"_s);
    EXPECT_TRUE(digits.match(textOf(user[u"exp_date"_s])).hasMatch());
    EXPECT_TRUE(digits.match(textOf(user[u"max_connections"_s])).hasMatch());
    EXPECT_TRUE(digits.match(textOf(user[u"active_cons"_s])).hasMatch());
    EXPECT_EQ(user[u"username"_s].toString(), u"user"_s);
    const QJsonObject server = account[u"server_info"_s].toObject();
    EXPECT_EQ(server[u"url"_s].toString(), u"127.0.0.1"_s);
    EXPECT_EQ(textOf(server[u"port"_s]), u"8080"_s);
}

// A base address with a trailing slash, and credentials holding a space, a slash, an ampersand, a
// quote and a backslash.
TEST(CatalogGenerator, EncodesCredentialsAndTrimsTheBaseInAddresses) {
    GeneratorOptions options = optionsFor(20);
    options.baseUrl = u"http://example.test:81/"_s;
    options.user = u"a b/c"_s;
    options.password = uR"(p&w"\)"_s;
    const CatalogGenerator gen(options);
    const QString m3u = QString::fromUtf8(gen.m3u());
    // Each credential is percent-encoded as one path segment, so the slash in the user name
    // becomes %2F instead of adding a segment, and the base's trailing slash is not doubled.
    EXPECT_TRUE(m3u.contains(u"\nhttp://example.test:81/live/a%20b%2Fc/p%26w%22%5C/"_s));
    EXPECT_FALSE(m3u.contains(u"81//"_s));
    // The guide address uses the same encoding in its query string.
    EXPECT_EQ(gen.epgUrl(), u"http://example.test:81/xmltv.php?username=a%20b%2Fc&password=p%26w%22%5C"_s);
    const QJsonObject user = QJsonDocument::fromJson(gen.accountJson())[u"user_info"_s].toObject();
    // The account JSON carries the credentials as given, without encoding.
    EXPECT_EQ(user[u"username"_s].toString(), u"a b/c"_s);
    EXPECT_EQ(user[u"password"_s].toString(), uR"(p&w"\)"_s);
}

} // namespace
