#include "NameIndex.h"

#include "SqlConnection.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace koru42 {

namespace {

constexpr const char* kEntriesTable = "media_items";

qint64 dataVersion(SqlConnection& c) {
    // Changes when another connection commits; this connection's own commits are counted apart.
    auto stmt = c.prepare("PRAGMA data_version");
    stmt.step();
    return stmt.int64(0);
}

// The first place of `needle` in `text` at or after `from`, or npos. Sixteen places are tested at a
// time by their first and last bytes, so a two-letter word or a word found nowhere runs through
// megabytes of names in well under a millisecond, where a byte-wise search takes several.
std::size_t findFrom(std::string_view text, std::string_view needle, std::size_t from) {
    const std::size_t last = needle.size() - 1;
#ifdef __SSE2__
    const __m128i firstByte = _mm_set1_epi8(needle.front());
    const __m128i lastByte = _mm_set1_epi8(needle.back());
    for (; from + last + 16 <= text.size(); from += 16) {
        const auto* at = reinterpret_cast<const __m128i*>(text.data() + from);
        const __m128i heads = _mm_cmpeq_epi8(firstByte, _mm_loadu_si128(at));
        const __m128i tails = _mm_cmpeq_epi8(
            lastByte, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from + last)));
        for (auto mask = unsigned(_mm_movemask_epi8(_mm_and_si128(heads, tails))); mask != 0;
             mask &= mask - 1) {
            const std::size_t place = from + std::size_t(std::countr_zero(mask));
            if (last < 2 || std::memcmp(text.data() + place + 1, needle.data() + 1, last - 1) == 0)
                return place;
        }
    }
#endif
    return text.find(needle, from);
}

// Full lower-casing turns the dotted capital I into "i" and a combining dot above (U+0307), so a
// stored "İstanbul" reads "i̇stanbul" and would never match the "istanbul" a Turkish user types; the
// dot is dropped after an "i" on both sides of the comparison. True when it dropped one.
bool dropDotAfterI(std::string& text) {
    static constexpr std::string_view dot = "\xCC\x87";
    bool dropped = false;
    std::size_t kept = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (kept > 0 && text[kept - 1] == 'i' && text.compare(at, dot.size(), dot) == 0) {
            ++at; // skips both bytes
            dropped = true;
            continue;
        }
        text[kept++] = text[at];
    }
    text.resize(kept);
    return dropped;
}

} // namespace

bool NameIndex::current(SqlConnection& c) const {
    return built_ && commits_ == c.commitsWriting(QLatin1String(kEntriesTable)) &&
           dataVersion_ == dataVersion(c);
}

void NameIndex::rebuild(SqlConnection& c) {
    // Read before the rows: a change committed meanwhile elsewhere only causes another rebuild.
    commits_ = c.commitsWriting(QLatin1String(kEntriesTable));
    dataVersion_ = dataVersion(c);
    for (MediaKind kind : kAllMediaKinds) {
        Names names;
        std::string compared; // one buffer for every name
        auto stmt = c.prepare(QByteArray("SELECT id, name_normalized FROM ") + kEntriesTable +
                              " WHERE kind = ?1 ORDER BY name_normalized, id");
        stmt.bindAll(mediaKindName(kind));
        while (stmt.step()) {
            const QByteArrayView stored = stmt.utf8(1);
            // LIKE reads a name up to its first NUL.
            const std::string_view name(stored.data(), ::strnlen(stored.data(), std::size_t(stored.size())));
            names.ordered = names.ordered && name.size() == std::size_t(stored.size());
            names.starts.push_back(quint32(names.text.size()));
            names.ids.push_back(stmt.int64(0));
            compared.assign(name);
            for (char& ch : compared) {
                if (ch >= 'A' && ch <= 'Z') {
                    names.ordered = false;
                    ch = char(ch + ('a' - 'A'));
                }
            }
            // Without the dot a name may sort elsewhere.
            if (dropDotAfterI(compared))
                names.ordered = false;
            names.text += compared;
            names.text.push_back('\0');
        }
        names.starts.push_back(quint32(names.text.size()));
        names.text.shrink_to_fit();
        names.starts.shrink_to_fit();
        names.ids.shrink_to_fit();
        kinds_[std::size_t(kind)] = std::move(names);
    }
    built_ = true;
}

QList<qint64> NameIndex::find(MediaKind kind, const QList<QByteArray>& typed, qsizetype limit) const {
    QList<QByteArray> words;
    for (const QByteArray& word : typed) {
        std::string folded = word.toStdString();
        dropDotAfterI(folded);
        if (!folded.empty())
            words.append(QByteArray::fromStdString(folded));
    }
    if (words.isEmpty())
        return {};
    const Names& names = kinds_[std::size_t(kind)];
    const std::size_t count = names.ids.size();
    const std::string_view text(names.text);
    const auto nameAt = [&](std::size_t i) {
        return text.substr(names.starts[i], names.starts[i + 1] - names.starts[i] - 1);
    };
    const auto containsAll = [&](std::string_view name) {
        return std::all_of(words.cbegin(), words.cend(), [&](const QByteArray& word) {
            return name.find(std::string_view(word.data(), std::size_t(word.size()))) != name.npos;
        });
    };
    const std::string_view first(words.first().data(), std::size_t(words.first().size()));

    QList<qint64> starting;
    QList<qint64> others;
    // The names starting with the first word, where they form one range.
    std::size_t rangeBegin = 0;
    std::size_t rangeEnd = 0;
    if (names.ordered) {
        std::size_t low = 0, high = count;
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            (nameAt(mid) < first ? low = mid + 1 : high = mid);
        }
        rangeBegin = low;
        for (rangeEnd = rangeBegin; rangeEnd < count && nameAt(rangeEnd).starts_with(first); ++rangeEnd) {
            if (containsAll(nameAt(rangeEnd))) {
                starting.append(names.ids[rangeEnd]);
                if (starting.size() == limit)
                    return starting;
            }
        }
    }
    const bool startingComplete = names.ordered;

    // The other names, from each place the longest word occurs.
    const QByteArray& longest =
        *std::max_element(words.cbegin(), words.cend(),
                          [](const QByteArray& a, const QByteArray& b) { return a.size() < b.size(); });
    const std::string_view needle(longest.data(), std::size_t(longest.size()));
    std::size_t entry = 0;
    for (std::size_t at = findFrom(text, needle, 0); at != text.npos; at = findFrom(text, needle, at)) {
        entry = std::size_t(std::upper_bound(names.starts.begin() + entry, names.starts.end(), quint32(at)) -
                            names.starts.begin()) -
                1;
        if (entry >= rangeBegin && entry < rangeEnd) {
            at = names.starts[rangeEnd];
            entry = rangeEnd;
            continue;
        }
        at = names.starts[entry + 1];
        const std::string_view name = nameAt(entry);
        if (!containsAll(name))
            continue;
        if (!startingComplete && name.starts_with(first)) {
            starting.append(names.ids[entry]);
            if (starting.size() == limit)
                return starting;
        } else if (others.size() < limit) {
            others.append(names.ids[entry]);
            if (startingComplete && starting.size() + others.size() >= limit)
                break;
        }
    }
    starting.append(others.mid(0, limit - starting.size()));
    return starting;
}

qsizetype NameIndex::bytes() const {
    qsizetype total = 0;
    for (const Names& names : kinds_)
        total += qsizetype(names.text.capacity() + names.starts.capacity() * sizeof(quint32) +
                           names.ids.capacity() * sizeof(qint64));
    return total;
}

} // namespace koru42
