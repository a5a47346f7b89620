#include "GuideSave.h"

#include "SqlConnection.h"

namespace koru42::ops {

namespace {

QByteArray joinedLines(const QList<Utf8Text>& texts) {
    QByteArray out;
    for (const Utf8Text& text : texts) {
        if (!out.isEmpty())
            out += '\n';
        out += text.bytes();
    }
    return out;
}

// A programme's categories as one text, a line each: most have one or none, which need no joining.
std::optional<SqlTextRef> categoryLines(const QList<Utf8Text>& texts, QByteArray& buffer) {
    if (texts.isEmpty())
        return std::nullopt;
    if (texts.size() == 1)
        return textRef(texts.front());
    buffer.resize(0); // keeps its capacity
    for (const Utf8Text& text : texts) {
        if (!buffer.isEmpty())
            buffer += '\n';
        buffer += text.view();
    }
    return textRef(QByteArrayView(buffer));
}

} // namespace

namespace {

qint64 insertChannel(SqlConnection& c, qint64 sourceId, qint64 generation, const GuideChannel& channel) {
    c.run("INSERT INTO guide_channels (source_id, generation, channel_id, names, icon) VALUES (?1, ?2, ?3, "
          "?4, ?5)",
          sourceId, generation, channel.id, joinedLines(channel.names), channel.icon);
    return c.lastInsertRowId();
}

} // namespace

void writeGuideChannels(SqlConnection& c, qint64 sourceId, qint64 generation,
                        const QList<GuideChannel>& channels, GuideChannelRefs& refs) {
    for (const GuideChannel& channel : channels) {
        if (const auto it = refs.constFind(channel.id.bytes()); it != refs.cend())
            c.run("UPDATE guide_channels SET names = ?1, icon = ?2 WHERE id = ?3", joinedLines(channel.names),
                  channel.icon, it.value());
        else
            refs.insert(channel.id.bytes(), insertChannel(c, sourceId, generation, channel));
    }
}

namespace {

// Programmes arrive channel by channel and go to the end of their table's tree, so only a few pages
// are touched at a time: the store's large page cache would only fill with pages written once and
// hold tens of MB through a gigabyte guide. The connection's own size comes back afterwards.
class SmallPageCache {
public:
    explicit SmallPageCache(SqlConnection& c) : c_(c) {
        auto stmt = c_.prepare("PRAGMA cache_size");
        previous_ = stmt.step() ? stmt.int64(0) : 0;
        stmt.reset();
        c_.execScript("PRAGMA cache_size = -8192");
    }
    ~SmallPageCache() {
        try {
            c_.execScript("PRAGMA cache_size = " + QByteArray::number(previous_));
        } catch (...) {
            // A failing store fails the write that follows as well; the size is only memory.
        }
    }
    SmallPageCache(const SmallPageCache&) = delete;
    SmallPageCache& operator=(const SmallPageCache&) = delete;

private:
    SqlConnection& c_;
    qint64 previous_ = 0;
};

} // namespace

void writeGuideProgrammes(SqlConnection& c, qint64 sourceId, qint64 generation,
                          const QList<GuideProgramme>& programmes, GuideChannelRefs& refs) {
    const SmallPageCache cache(c);
    auto insert = c.prepare("INSERT OR IGNORE INTO guide_programmes (channel_ref, start, stop, title, "
                            "sub_title, description, categories, icon, episode_num) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    qint64 ref = 0;
    QByteArrayView lastChannel;
    QByteArray lines; // reused for every programme with several categories
    for (const GuideProgramme& p : programmes) {
        if (ref == 0 || p.channel.view() != lastChannel) {
            auto it = refs.constFind(p.channel.bytes());
            if (it == refs.cend())
                it = refs.insert(p.channel.bytes(),
                                 insertChannel(c, sourceId, generation, GuideChannel{p.channel, {}, {}}));
            ref = it.value();
            lastChannel = p.channel.view();
        }
        // Texts bound without copies: they live in `programmes` (or `lines`) until the row is written.
        insert.bindAll(ref, p.start, p.stop, textRef(p.title), textRef(p.subTitle), textRef(p.description),
                       categoryLines(p.categories, lines), textRef(p.icon), textRef(p.episodeNum));
        insert.run();
        insert.reset();
    }
}

void repairGuideStops(SqlConnection& c, const GuideChannelRefs& refs, const QList<Utf8Text>& channels) {
    for (const Utf8Text& channel : channels) {
        const qint64 ref = refs.value(channel.bytes());
        if (ref == 0)
            continue;
        c.run(
            "UPDATE guide_programmes SET stop = n.next FROM (SELECT start, LEAD(start) OVER (ORDER BY start) "
            "AS next FROM guide_programmes WHERE channel_ref = ?1) AS n WHERE guide_programmes.channel_ref = "
            "?1 "
            "AND guide_programmes.start = n.start AND n.next IS NOT NULL AND (guide_programmes.stop IS NULL "
            "OR guide_programmes.stop > n.next)",
            ref);
    }
}

} // namespace koru42::ops
