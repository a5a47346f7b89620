#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <vector>

namespace koru42 {

class GuideCollector;

// The attributes of one start tag, their values already decoded.
struct XmlAttributes {
    static constexpr int kMax = 16;
    std::array<QByteArrayView, kMax> names;
    std::array<QByteArrayView, kMax> values;
    int count = 0;

    QByteArrayView value(QByteArrayView name) const {
        for (int i = 0; i < count; ++i)
            if (names[size_t(i)] == name)
                return values[size_t(i)];
        return {};
    }
    bool has(QByteArrayView name) const {
        for (int i = 0; i < count; ++i)
            if (names[size_t(i)] == name)
                return true;
        return false;
    }
};

// A programme as read from its element: the texts as written (decoded UTF-8), times not yet read.
struct ProgrammeDraft {
    QByteArray channel, start, stop;
    QByteArray title, subTitle, description, icon, episodeNum;
    bool hasTitle = false, hasSubTitle = false, hasDescription = false, hasIcon = false,
         hasEpisodeNum = false;
    std::vector<QByteArray> categories; // the first `categoryCount` are this programme's
    int categoryCount = 0;
};

// A channel as read from its element.
struct ChannelDraft {
    QByteArray id, icon;
    bool hasIcon = false;
    std::vector<QByteArray> names; // the first `nameCount` are this channel's
    int nameCount = 0;
};

// Builds one <programme> or <channel> element from the events of either parser (the fast one or expat
// behind it) and hands it to the collector when it closes. The fields of a guide sit one level below
// the element; deeper elements (credits, ratings …) are passed over. Of several titles (languages) the
// first is kept.
class GuideElementBuilder {
public:
    explicit GuideElementBuilder(GuideCollector& collector) : collector_(collector) {}

    // Forgets a half-built element.
    void reset();
    // False when the element is not wanted (a channel the caller filters out, a programme outside the
    // window): the rest of it need not be parsed.
    bool start(QByteArrayView name, const XmlAttributes& attributes);
    void text(QByteArrayView utf8);
    void end();

private:
    GuideCollector& collector_;
    int depth_ = 0;
    bool programme_ = false;
    QByteArray* target_ = nullptr; // where the text of the open field goes
    ProgrammeDraft programmeDraft_;
    ChannelDraft channelDraft_;
};

} // namespace koru42
