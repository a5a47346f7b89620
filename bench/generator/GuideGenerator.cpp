/*
 * Streams a synthetic XMLTV guide to disk in one pass, handing each chunk both to a plain file and
 * to a gzip deflater, and writes the matching M3U channel list beside it. A small xorshift
 * generator drives every choice: one instance fills a shared pool of description sentences from
 * the seed, then one instance per channel picks each programme's length, words, sentences,
 * category and icon number. Text gathers in one string that is flushed once it passes about a
 * megabyte. The final flush finishes the gzip stream, so it must come after the closing tag.
 */
#include "GuideGenerator.h"

#include <QDir>
#include <QFile>

#include <zlib.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace koru42::bench {

namespace {

using namespace std::string_view_literals;

// xorshift64*: fast and the same on every platform.
struct Random {
    quint64 state;
    // The seed is scrambled and one is added, so seed 0 starts from state 1 rather than from zero,
    // a state xorshift could never leave.
    explicit Random(quint64 seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    quint64 next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }
    // Keeps the top 31 bits of the output and reduces them modulo n, giving 0 to n-1, so n must be
    // positive; for example, n = 15 yields 0 to 14.
    int below(int n) { return int((next() >> 33) % quint64(n)); }
};

constexpr std::array kWords = {
    "der"sv,           "die"sv,       "und"sv,        "Stadt"sv,   "Geschichte"sv, "Leben"sv,
    "zwischen"sv,      "Nacht"sv,     "Familie"sv,    "über"sv,    "Reise"sv,      "Küste"sv,
    "Menschen"sv,      "entdecken"sv, "Geheimnis"sv,  "alten"sv,   "neuen"sv,      "Welt"sv,
    "Wissenschaft"sv,  "Natur"sv,     "spannende"sv,  "Fall"sv,    "Kommissar"sv,  "ermittelt"sv,
    "während"sv,       "Sommer"sv,    "Winter"sv,     "großen"sv,  "kleinen"sv,    "Dorf"sv,
    "Freunde"sv,       "müssen"sv,    "gemeinsam"sv,  "finden"sv,  "Spur"sv,       "führt"sv,
    "nach"sv,          "Berlin"sv,    "Istanbul"sv,   "Hamburg"sv, "Köln"sv,       "Tiere"sv,
    "Meer"sv,          "Berge"sv,     "Küche"sv,      "Rezepte"sv, "Sport"sv,      "Spiel"sv,
    "Mannschaft"sv,    "Trainer"sv,   "Saison"sv,     "Finale"sv,  "Bericht"sv,    "Nachrichten"sv,
    "Wetter"sv,        "Politik"sv,   "Wirtschaft"sv, "Kultur"sv,  "Musik"sv,      "Konzert"sv,
    "Film"sv,          "Drama"sv,     "Komödie"sv,    "Liebe"sv,   "Hoffnung"sv,   "Zukunft"sv,
    "Vergangenheit"sv, "plötzlich"sv, "jedoch"sv,     "immer"sv,   "wieder"sv,     "Tom &amp; Jerry"sv,
};

constexpr std::array kCategories = {"Nachrichten"sv, "Spielfilm"sv, "Serie"sv, "Dokumentation"sv, "Sport"sv,
                                    "Kinder"sv,      "Musik"sv,     "Show"sv,  "Magazin"sv,       "Krimi"sv};

void words(std::string& out, Random& random, int count) {
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        out += kWords[size_t(random.below(int(kWords.size())))];
    }
}

// YYYYMMDDhhmmss +0100 for a UTC instant.
void xmltvTime(std::string& out, qint64 utc) {
    // Shifting by one hour before splitting into days makes the digits local +0100 time: UTC 0
    // gives local 3600, day 0 and 3600 seconds, printed as 19700101010000 +0100.
    const qint64 local = utc + 3600;
    qint64 days = local / 86400;
    const qint64 secs = local % 86400;
    // Civil date from days since 1970 (Howard Hinnant's algorithm).
    days += 719468;
    const qint64 era = days / 146097;
    const qint64 doe = days - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const qint64 d = doy - (153 * mp + 2) / 5 + 1;
    // Months are counted from March here, so January and February fall in the next year, hence the
    // added one in y; in the UTC 0 trace, mp is 10, m is 1 and y is 1970.
    const qint64 m = mp < 10 ? mp + 3 : mp - 9;
    const qint64 y = yoe + era * 400 + (m <= 2);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d +0100", int(y), int(m), int(d), int(secs / 3600),
                  int(secs / 60 % 60), int(secs % 60));
    out += buf;
}

// Zero-pads to four digits, so index 7 gives sender0007.de; the same string appears as channel
// element id, M3U tvg-id and programme channel attribute, which ties the three together.
std::string channelId(int index) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "sender%04d.de", index);
    return buf;
}

class GzipFile {
public:
    // windowBits 15 + 16 makes zlib wrap the deflate stream in a gzip header and trailer; a failed
    // open or init only clears ok_, which later writes return.
    GzipFile(const QString& path, int level) : file_(path) {
        ok_ = file_.open(QIODevice::WriteOnly) &&
              deflateInit2(&stream_, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~GzipFile() { deflateEnd(&stream_); }
    // Feeds the whole view and keeps draining the 64 KiB buffer until deflate leaves part of it
    // unused, meaning all input was taken and, with last, the trailer written.
    bool write(std::string_view bytes, bool last = false) {
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        stream_.avail_in = uInt(bytes.size());
        do {
            stream_.next_out = out_.data();
            stream_.avail_out = uInt(out_.size());
            deflate(&stream_, last ? Z_FINISH : Z_NO_FLUSH);
            const qint64 produced = qint64(out_.size()) - stream_.avail_out;
            if (file_.write(reinterpret_cast<const char*>(out_.data()), produced) != produced)
                return false;
            written_ += produced;
        } while (stream_.avail_out == 0);
        return ok_;
    }
    qint64 written() const { return written_; }

private:
    QFile file_;
    z_stream stream_{};
    std::array<Bytef, 1 << 16> out_{};
    bool ok_ = false;
    qint64 written_ = 0;
};

} // namespace

std::optional<GuideFiles> writeGuide(const QString& dirPath, const GuideGeneratorOptions& options) {
    if (!QDir().mkpath(dirPath))
        return std::nullopt;
    const QDir dir(dirPath);
    QFile plain(dir.filePath(QStringLiteral("guide.xml")));
    QFile m3u(dir.filePath(QStringLiteral("channels.m3u")));
    GzipFile gzip(dir.filePath(QStringLiteral("guide.xml.gz")), options.gzipLevel);
    if (!plain.open(QIODevice::WriteOnly) || !m3u.open(QIODevice::WriteOnly))
        return std::nullopt;

    GuideFiles files;
    std::string out;
    out.reserve(1 << 21);
    bool ok = true;
    // Once ok is false, short-circuiting skips both writes, yet plainBytes still grows by the
    // chunk handed in.
    const auto flush = [&](bool last) {
        ok = ok && plain.write(out.data(), qint64(out.size())) == qint64(out.size()) && gzip.write(out, last);
        files.plainBytes += qint64(out.size());
        out.clear();
    };

    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
           "<tv generator-info-name=\"koru42-bench\">\n";
    std::string list = "#EXTM3U\n";
    for (int c = 0; c < options.channels; ++c) {
        const std::string id = channelId(c);
        char name[64];
        std::snprintf(name, sizeof name, "Sender %d HD", c + 1);
        out += "  <channel id=\"" + id + "\">\n    <display-name lang=\"de\">" + name +
               "</display-name>\n    <display-name>" + std::to_string(c + 1) +
               "</display-name>\n"
               "    <icon src=\"http://img.example.net/logo/" +
               id + ".png\" />\n  </channel>\n";
        // Names and addresses are one-based while ids are zero-based: c = 0 gives sender0000.de,
        // Sender 1 HD and .../1.ts; address and credentials match GeneratorOptions' defaults.
        list += "#EXTINF:-1 tvg-id=\"" + id + "\" tvg-name=\"" + name + "\" group-title=\"Sender\"," + name +
                "\nhttp://127.0.0.1:8080/live/user/pass/" + std::to_string(c + 1) + ".ts\n";
    }
    ok = m3u.write(list.data(), qint64(list.size())) == qint64(list.size());
    files.channels = options.channels;

    std::vector<std::string> sentences(160);
    Random pool(options.seed);
    for (std::string& sentence : sentences) {
        words(sentence, pool, 8 + pool.below(8));
        sentence += ". ";
    }

    const qint64 end = options.firstDay + qint64(options.days) * 86400;
    for (int c = 0; c < options.channels && ok; ++c) {
        // Seed in the high half, channel index in the low half, so a channel's programmes depend
        // only on those two and not on the channel count. The order of draws below shapes the
        // output: reordering them changes every later byte.
        Random random(quint64(options.seed) << 32 | quint64(c));
        const std::string id = channelId(c);
        qint64 start = options.firstDay;
        int episode = 0;
        // A programme that starts before end is written whole, so a channel's last one may stop
        // after end.
        while (start < end) {
            // about 26 programmes a day: 20 to 90 minutes, 55 on average, in 5-minute steps.
            const qint64 length = 300 * (4 + random.below(15));
            const qint64 stop = start + length;
            out += "  <programme start=\"";
            xmltvTime(out, start);
            out += "\" stop=\"";
            xmltvTime(out, stop);
            out += "\" channel=\"" + id + "\">\n    <title lang=\"de\">";
            words(out, random, 2 + random.below(4));
            out += "</title>\n    <sub-title lang=\"de\">";
            words(out, random, 3 + random.below(4));
            out += "</sub-title>\n    <desc lang=\"de\">";
            // Sentences from a shared pool, as reruns and series repeat their texts: a guide compresses
            // to about an eighth, as real ones do.
            for (int n = 7 + random.below(4), i = 0; i < n; ++i)
                out += sentences[size_t(random.below(int(sentences.size())))];
            out += "</desc>\n    <category lang=\"de\">";
            out += kCategories[size_t(random.below(int(kCategories.size())))];
            out += "</category>\n    <category lang=\"en\">Entertainment</category>\n"
                   "    <icon src=\"http://img.example.net/p/";
            out += std::to_string(random.next() % 100000000);
            out += ".jpg\" />\n    <episode-num system=\"xmltv_ns\">";
            // xmltv_ns numbers are zero-based season.episode.part; with 20 episodes a season,
            // episode 45 becomes 2.5. with no part.
            out += std::to_string(episode / 20) + "." + std::to_string(episode % 20) + ".";
            out += "</episode-num>\n  </programme>\n";
            ++episode;
            ++files.programmes;
            start = stop;
            if (out.size() > (1 << 20))
                flush(false);
        }
    }
    out += "</tv>\n";
    // The only flush with last set; gzip.written() includes the trailer only after it.
    flush(true);
    files.gzipBytes = gzip.written();
    if (!ok)
        return std::nullopt;
    return files;
}

} // namespace koru42::bench
