/*
 * Turns a stream of start, text and end events into one reusable programme or channel draft, and
 * hands that draft to the collector when the top-level element closes. At depth 1, start() picks
 * the draft by element name, fills it from the tag's attributes and asks the collector whether the
 * rest of the element is wanted. At depth 2 it points target_ at the field whose text follows, or
 * at nothing. text() appends only while a depth-2 field is open, and end() hands the draft on at
 * depth 0. Each start clears flags and counts rather than allocating new drafts.
 */
#include "GuideElementBuilder.h"

#include "GuideCollector.h"

#include <cstring>

namespace koru42 {

namespace {

// count marks how many entries belong to the current element, and an entry is appended only once
// count reaches the list's size. For example, with three stored buffers and count 3, the next
// category grows the list, while with count 1 it reuses entry 1 after clearing it.
QByteArray& nextSlot(std::vector<QByteArray>& list, int& count) {
    if (size_t(count) == list.size())
        list.emplace_back();
    QByteArray& slot = list[size_t(count++)];
    slot.clear();
    return slot;
}

void assign(QByteArray& to, QByteArrayView from) {
    // Keeps the buffer's capacity: the drafts are reused for every element.
    to.resize(from.size());
    if (!from.isEmpty())
        memcpy(to.data(), from.data(), size_t(from.size()));
}

} // namespace

void GuideElementBuilder::reset() {
    depth_ = 0;
    target_ = nullptr;
}

bool GuideElementBuilder::start(QByteArrayView name, const XmlAttributes& attributes) {
    ++depth_;
    if (depth_ == 1) {
        // Any depth-1 name other than programme fills the channel draft.
        programme_ = name == "programme";
        if (programme_) {
            ProgrammeDraft& p = programmeDraft_;
            assign(p.channel, attributes.value("channel"));
            assign(p.start, attributes.value("start"));
            assign(p.stop, attributes.value("stop"));
            // Only the flags are reset here. A field's text is cleared when the field is met, so
            // the flags alone tell which texts belong to this programme.
            p.hasTitle = p.hasSubTitle = p.hasDescription = p.hasIcon = p.hasEpisodeNum = false;
            p.categoryCount = 0;
            return collector_.wantsProgramme(p.channel, p.start, p.stop);
        }
        ChannelDraft& c = channelDraft_;
        assign(c.id, attributes.value("id"));
        c.hasIcon = false;
        c.nameCount = 0;
        return collector_.wantsChannel(c.id);
    }
    // Deeper elements leave target_ as it is. text() skips their text through its depth check, and
    // text after them at depth 2 still goes to the open field.
    if (depth_ != 2)
        return true;
    target_ = nullptr;
    if (programme_) {
        ProgrammeDraft& p = programmeDraft_;
        if (name == "title" && !p.hasTitle) {
            p.hasTitle = true;
            p.title.clear();
            target_ = &p.title;
        } else if (name == "sub-title" && !p.hasSubTitle) {
            p.hasSubTitle = true;
            p.subTitle.clear();
            target_ = &p.subTitle;
        } else if (name == "desc" && !p.hasDescription) {
            p.hasDescription = true;
            p.description.clear();
            target_ = &p.description;
        } else if (name == "category") {
            target_ = &nextSlot(p.categories, p.categoryCount);
        } else if (name == "episode-num" && !p.hasEpisodeNum) {
            p.hasEpisodeNum = true;
            p.episodeNum.clear();
            // For example, system "onscreen" with text "S01E02" gives "onscreen:S01E02"; without a
            // system, only the text is kept.
            const QByteArrayView system = attributes.value("system");
            if (!system.isEmpty())
                p.episodeNum.append(system).append(':');
            target_ = &p.episodeNum;
        } else if (name == "icon" && !p.hasIcon && attributes.has("src")) {
            p.hasIcon = true;
            assign(p.icon, attributes.value("src"));
        }
    } else {
        ChannelDraft& c = channelDraft_;
        if (name == "display-name")
            target_ = &nextSlot(c.names, c.nameCount);
        else if (name == "icon" && !c.hasIcon && attributes.has("src")) {
            c.hasIcon = true;
            assign(c.icon, attributes.value("src"));
        }
    }
    return true;
}

void GuideElementBuilder::text(QByteArrayView utf8) {
    if (depth_ == 2 && target_)
        target_->append(utf8);
}

void GuideElementBuilder::end() {
    // Closing a field stops later text at depth 2 from being appended to it.
    if (depth_ == 2)
        target_ = nullptr;
    if (--depth_ > 0)
        return;
    if (programme_)
        collector_.addProgramme(programmeDraft_);
    else
        collector_.addChannel(channelDraft_);
}

} // namespace koru42
