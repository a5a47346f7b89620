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

std::optional<QByteArray> optionalLines(const QList<Utf8Text>& texts) {
    if (texts.isEmpty())
        return std::nullopt;
    return joinedLines(texts);
}

} // namespace

QHash<QByteArray, qint64> writeGuideChannels(SqlConnection& c, qint64 sourceId, qint64 generation,
                                             const QList<GuideChannel>& channels) {
    QHash<QByteArray, qint64> refs;
    refs.reserve(channels.size());
    auto insert = c.prepare("INSERT INTO guide_channels (source_id, generation, channel_id, names, icon) "
                            "VALUES (?1, ?2, ?3, ?4, ?5)");
    for (const GuideChannel& channel : channels) {
        insert.bindAll(sourceId, generation, channel.id, joinedLines(channel.names), channel.icon);
        insert.run();
        insert.reset();
        refs.insert(channel.id.bytes(), c.lastInsertRowId());
    }
    return refs;
}

void writeGuideProgrammes(SqlConnection& c, const QHash<QByteArray, qint64>& channelRefs,
                          const ParsedGuide& guide, qsizetype first, qsizetype last) {
    auto insert = c.prepare("INSERT OR IGNORE INTO guide_programmes (channel_ref, start, stop, title, "
                            "sub_title, description, categories, icon, episode_num) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    qint64 ref = 0;
    QByteArrayView lastChannel;
    for (qsizetype i = first; i < last; ++i) {
        const GuideProgramme& p = guide.programmes[i];
        if (p.channel.view() != lastChannel || ref == 0) {
            ref = channelRefs.value(p.channel.bytes());
            lastChannel = p.channel.view();
        }
        if (ref == 0)
            continue;
        insert.bindAll(ref, p.start, p.stop, p.title, p.subTitle, p.description, optionalLines(p.categories),
                       p.icon, p.episodeNum);
        insert.run();
        insert.reset();
    }
}

} // namespace koru42::ops
