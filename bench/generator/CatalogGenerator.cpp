/*
 * Builds a synthetic catalog of live channels, movies and series from a seed, and writes it as an
 * M3U list and as player-API JSON answers (categories, streams, series, account). The constructor
 * splits the entry count into 35% live, 15% series and the rest movies. It then lays out each
 * kind's categories with layoutLive and layoutVod: names come from the language tables, contiguous
 * index ranges are sized by distribute, and ids come from nextCategoryId_, which the three calls
 * share in that order. Every output method walks these ranges with forEachEntry and redraws each
 * entry from an Rng keyed by seed, kind salt and index, so the list and the JSON answers agree
 * field by field without storing any entry. Out appends all text into one QByteArray reserved
 * ahead.
 */
#include "CatalogGenerator.h"

#include <QUrl>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <span>
#include <string_view>

namespace koru42::bench {

namespace {

using namespace std::string_view_literals;

// ---------------------------------------------------------------------------------------------------------
// Randomness: splitmix64, so that a seed gives the same catalog with every compiler and standard library.

constexpr quint64 kGolden = 0x9E3779B97F4A7C15ull;

// Scrambling step applied to each advanced state. It uses only fixed-width unsigned arithmetic, so
// the same input gives the same output on every platform.
constexpr quint64 mix64(quint64 z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Small counter-based generator: every draw advances the state by kGolden and returns mix64 of it,
// so one Rng yields a fixed sequence.
class Rng {
public:
    // Seed, a salt for the purpose and an index are mixed into the start state, so each (seed,
    // salt, index) triple gets its own stream. Movie 42 is therefore drawn the same whether or not
    // movies 0 to 41 were drawn first.
    Rng(quint32 seed, quint64 salt, quint64 index)
        : state_(mix64(quint64(seed) * 0xD1B54A32D192ED03ull + mix64(salt * kGolden + index))) {}

    quint64 next() {
        state_ += kGolden;
        return mix64(state_);
    }
    // Uniform in [0, n) by multiply-shift; the tiny bias does not matter here.
    quint32 below(quint32 n) { return quint32(((next() >> 32) * n) >> 32); }
    // True with probability p/1000; permille(30) holds for about 3% of draws.
    bool permille(quint32 p) { return below(1000) < p; }
    // Uniform choice from a C array or span, by index below(size).
    template <typename Items> const auto& pick(const Items& items) {
        return items[below(quint32(std::size(items)))];
    }

private:
    quint64 state_;
};

// Separate salts keep the streams apart: entries, category layouts and category ids each draw from
// their own, so adding a draw in one place leaves the values of the others unchanged.
constexpr quint64 kSaltLive = 1, kSaltMovie = 2, kSaltSeries = 3;
constexpr quint64 kSaltLayoutLive = 11, kSaltLayoutMovie = 12, kSaltLayoutSeries = 13, kSaltIds = 14;

// ---------------------------------------------------------------------------------------------------------
// Vocabulary. German and Turkish carry most of the catalog, as with the providers our users have.

enum Lang { De, Tr, En };

struct Word {
    std::string_view text;
    std::string_view slug; // ASCII form for guide ids
};

// A channel name is a name word plus a topic word, and their slugs form the guide id: Köln and
// Sport give koelnsport.
constexpr Word kChannelNamesDe[] = {
    {"Müller", "mueller"},       {"Schröder", "schroeder"},   {"Bergblick", "bergblick"},
    {"Rheinland", "rheinland"},  {"Nordsee", "nordsee"},      {"Weißbach", "weissbach"},
    {"Bären", "baeren"},         {"Löwenherz", "loewenherz"}, {"Südwest", "suedwest"},
    {"Heimat", "heimat"},        {"Köln", "koeln"},           {"München", "muenchen"},
    {"Lübeck", "luebeck"},       {"Nürnberg", "nuernberg"},   {"Brücke", "bruecke"},
    {"Fröhlich", "froehlich"},   {"Grünwald", "gruenwald"},   {"Alpenglühen", "alpen"},
    {"Großstadt", "grossstadt"}, {"Elbtal", "elbtal"},
};
constexpr Word kChannelTopicsDe[] = {
    {"Sport", "sport"},   {"Nachrichten", "nachrichten"},
    {"Kino", "kino"},     {"Kinder", "kinder"},
    {"Welt", "welt"},     {"Doku", "doku"},
    {"Musik", "musik"},   {"Regional", "regional"},
    {"Wetter", "wetter"}, {"Wissen", "wissen"},
    {"Krimi", "krimi"},   {"Fußball", "fussball"},
    {"Natur", "natur"},   {"Reisen", "reisen"},
    {"Küche", "kueche"},  {"Geschichte", "geschichte"},
};
constexpr Word kChannelNamesTr[] = {
    {"Şahin", "sahin"},   {"İstanbul", "istanbul"}, {"Türk", "turk"},         {"Doğan", "dogan"},
    {"Güneş", "gunes"},   {"Yıldız", "yildiz"},     {"Ağrı", "agri"},         {"Çamlıca", "camlica"},
    {"Işık", "isik"},     {"Özgür", "ozgur"},       {"Gökyüzü", "gokyuzu"},   {"Karadeniz", "karadeniz"},
    {"Ege", "ege"},       {"Anadolu", "anadolu"},   {"Boğaziçi", "bogazici"}, {"Çukurova", "cukurova"},
    {"ŞİMŞEK", "simsek"}, {"Iğdır", "igdir"},       {"DOĞU", "dogu"},         {"Öztürk", "ozturk"},
};
constexpr Word kChannelTopicsTr[] = {
    {"Haber", "haber"},   {"Spor", "spor"},           {"Çocuk", "cocuk"}, {"Belgesel", "belgesel"},
    {"Müzik", "muzik"},   {"Sinema", "sinema"},       {"Dizi", "dizi"},   {"Türk", "turk"},
    {"Gündem", "gundem"}, {"Eğlence", "eglence"},     {"Yaşam", "yasam"}, {"Ekonomi", "ekonomi"},
    {"Şov", "sov"},       {"Ğündoğumu", "gundogumu"},
};
constexpr Word kChannelNamesEn[] = {
    {"Northern", "northern"}, {"Atlantic", "atlantic"}, {"Metro", "metro"},     {"City", "city"},
    {"Royal", "royal"},       {"Silver", "silver"},     {"Capital", "capital"}, {"Horizon", "horizon"},
    {"Summit", "summit"},     {"Harbor", "harbor"},     {"Liberty", "liberty"}, {"Pioneer", "pioneer"},
};
constexpr Word kChannelTopicsEn[] = {
    {"Sports", "sports"}, {"News", "news"},     {"Movies", "movies"}, {"Kids", "kids"},
    {"Docs", "docs"},     {"Music", "music"},   {"Drama", "drama"},   {"Comedy", "comedy"},
    {"Life", "life"},     {"Travel", "travel"}, {"Action", "action"}, {"Classics", "classics"},
};

// The second live theme of each language is sports: its group gets its own separator.
constexpr std::string_view kLiveThemesDe[] = {
    "Allgemein",     "Sport",
    "Nachrichten",   "Kinder",
    "Dokumentation", "Film & Serie",
    "Musik",         "Regional",
    "Unterhaltung",  "Nachrichten, Wetter",
    "Fußball",       "Ratgeber & Wissen",
    "Lokal",
};
constexpr std::string_view kLiveThemesTr[] = {
    "Ulusal", "Spor",    "Haber",          "Çocuk", "Belgesel", "Sinema & Dizi", "Müzik",
    "Yerel",  "Eğlence", "Haber, Ekonomi", "Dini",  "Yaşam",    "Şov",
};
constexpr std::string_view kLiveThemesEn[] = {
    "General", "Sports",        "News",           "Kids",      "Documentary", "Movies",   "Music",
    "Local",   "Entertainment", "News, Business", "Lifestyle", "Religious",   "Shopping",
};
// Appended by repetition of a language's live themes: the first pass uses the empty variant, the
// second " HD", and so on. variantName counts on past the end of the list.
constexpr std::string_view kLiveVariants[] = {"",      " HD",  " FHD",    " 4K",  " SD",
                                              " HEVC", " VIP", " Backup", " RAW", " 50FPS"};

constexpr std::string_view kMovieGenresDe[] = {
    "Action",      "Komödie",       "Drama",   "Horror",          "Thriller",
    "Animation",   "Dokumentation", "Krimi",   "Science-Fiction", "Abenteuer",
    "Familie",     "Romantik",      "Western", "Kriegsfilm",      "Action, Abenteuer",
    "Neu im Kino", "Märchen",       "Fantasy", "Musikfilm",       "Klassiker",
};
constexpr std::string_view kMovieGenresTr[] = {
    "Aksiyon",   "Komedi",   "Dram",         "Korku",         "Gerilim",       "Animasyon",
    "Belgesel",  "Polisiye", "Bilim Kurgu",  "Macera",        "Aile",          "Romantik",
    "Yeşilçam",  "Savaş",    "Komedi, Dram", "Vizyondakiler", "Yerli Filmler", "Yabancı Filmler",
    "Fantastik", "Tarih",
};
constexpr std::string_view kMovieGenresEn[] = {
    "Action",         "Comedy",       "Drama",     "Horror",  "Thriller", "Animation", "Documentary",
    "Crime",          "Sci-Fi",       "Adventure", "Family",  "Romance",  "Western",   "War",
    "Crime, Mystery", "New Releases", "Fantasy",   "Musical", "Classics", "Biography",
};
constexpr std::string_view kMovieVariants[] = {"",      " 4K",   " HD",          " 2024",       " 2023",
                                               " 2022", " 2021", " (Multi-Sub)", " Collection", " UHD"};

constexpr std::string_view kSeriesThemesDe[] = {
    "Serien Krimi", "Serien Drama",      "Serien Comedy", "Anime",         "Dokuserien", "Reality",
    "Kinderserien", "Mystery, Thriller", "Telenovela",    "Sci-Fi Serien", "Miniserien", "Sitcom",
};
constexpr std::string_view kSeriesThemesTr[] = {
    "Yerli Diziler",  "Yabancı Diziler",   "Tarihi Diziler", "Komedi Dizileri",  "Dram Dizileri",
    "Çocuk Dizileri", "Polisiye, Aksiyon", "Gençlik",        "Romantik Diziler", "Belgesel Dizileri",
};
constexpr std::string_view kSeriesThemesEn[] = {
    "Crime Series", "Drama Series",      "Sitcoms",       "Anime",      "Docuseries",
    "Reality",      "Mystery, Thriller", "Sci-Fi Series", "Miniseries", "Kids Series",
};
constexpr std::string_view kSeriesVariants[] = {"",      " HD",   " 4K",       " (Multi-Sub)",
                                                " 2024", " 2023", " Complete", " UHD"};

constexpr std::string_view kTitleAdjDe[] = {"dunkle", "letzte", "große",       "verlorene", "stille",
                                            "schöne", "weiße",  "gefährliche", "süße",      "fremde"};
constexpr std::string_view kTitleNounsDe[] = {"Nacht",  "Straße", "Grenze",  "Brücke", "Wahrheit", "Rückkehr",
                                              "Insel",  "Spur",   "Stadt",   "Höhle",  "Küste",    "Sünde",
                                              "Flucht", "Jagd",   "Legende", "Mühle",  "Fährte",   "Schuld"};
constexpr std::string_view kTitleAdjTr[] = {"Kara",   "Son",   "Kayıp", "Sessiz", "Güzel",  "Büyük",
                                            "Yalnız", "Gizli", "Soğuk", "Sıcak",  "Öfkeli", "Işıltılı"};
constexpr std::string_view kTitleNounsTr[] = {"Gece",  "Yol",   "Sınır",  "Köprü",  "Gerçek", "Dönüş",
                                              "Ada",   "İz",    "Şehir",  "Mağara", "Sahil",  "Günah",
                                              "Kaçış", "Sevda", "Yağmur", "Çığlık", "Düğün",  "Göç"};
constexpr std::string_view kTitleAdjEn[] = {"Dark",   "Last",   "Lost", "Silent", "Broken",
                                            "Hidden", "Golden", "Cold", "Wild",   "Final"};
constexpr std::string_view kTitleNounsEn[] = {"Night",  "Road",  "Border", "Bridge", "Truth",  "Return",
                                              "Island", "Trace", "City",   "Cave",   "Coast",  "Sin",
                                              "Escape", "Hunt",  "Storm",  "Empire", "Legacy", "Harbor"};

constexpr std::string_view kPlacesDe[] = {"München",  "Köln",    "Lübeck", "Düsseldorf",
                                          "Würzburg", "Görlitz", "Füssen", "Bückeburg"};
constexpr std::string_view kPlacesTr[] = {"İstanbul",  "İzmir",     "Muğla", "Çanakkale",
                                          "Şanlıurfa", "Eskişehir", "Ağrı",  "Kırşehir"};
constexpr std::string_view kPlacesEn[] = {"London", "Boston", "Dublin", "Chicago", "Leeds", "Portland"};

constexpr std::string_view kFirstNames[] = {"Jürgen", "Jörg",   "Günther", "Käthe",   "Björn",  "Sören",
                                            "Ayşe",   "Gülşen", "Özlem",   "İbrahim", "Çağlar", "Şükrü",
                                            "Ömer",   "Tuğba",  "Ilgın",   "Emma",    "Liam",   "Grace"};
constexpr std::string_view kLastNames[] = {"Müller", "Schröder", "Groß",     "Weiß",   "Köhler", "Yılmaz",
                                           "Çelik",  "Şahin",    "Doğan",    "Öztürk", "Aydın",  "Kılıç",
                                           "Güneş",  "Smith",    "O'Connor", "Baker",  "Krüger", "Uğur"};

struct PlotTemplate {
    std::string_view before, middle, after; // before + person + middle + place + after
};
constexpr PlotTemplate kPlotsDe[] = {
    {"", " kehrt nach Jahren nach ", " zurück."},
    {"", " sucht in ", " nach der Wahrheit über einen alten Fall."},
    {"Als ", " in ", " ein geheimnisvolles Haus erbt, ändert sich alles."},
    {"Kommissarin ", " ermittelt in ", " gegen einen Gegner, der ihr immer einen Schritt voraus ist."},
};
constexpr PlotTemplate kPlotsTr[] = {
    {"", " yıllar sonra ", " şehrine geri döner."},
    {"", ", ", " sokaklarında eski bir sırrın peşine düşer."},
    {"Genç avukat ", " ", " için her şeyi göze alır."},
    {"Komiser ", ", ", " kıyısında işlenen bir cinayeti çözmeye çalışır."},
};
constexpr PlotTemplate kPlotsEn[] = {
    {"", " returns to ", " after twenty years."},
    {"", " investigates an old case in ", "."},
    {"When ", " inherits a strange house in ", ", everything changes."},
    {"Detective ", " hunts a killer through the streets of ", "."},
};
constexpr std::string_view kPlotTailsDe[] = {
    " Doch nichts ist, wie es scheint.", " Eine Geschichte über Schuld, Mut und Vergebung.",
    " Bald muss sie entscheiden, wem sie noch trauen kann.", " Was als Spiel beginnt, wird bitterer Ernst."};
constexpr std::string_view kPlotTailsTr[] = {
    " Ama hiçbir şey göründüğü gibi değildir.", " Suç, cesaret ve bağışlanma üzerine bir hikâye.",
    " Kime güveneceğine karar vermesi gerekir.", " Oyun olarak başlayan şey ciddi bir hal alır."};
constexpr std::string_view kPlotTailsEn[] = {
    " But nothing is what it seems.", " A story of guilt, courage and forgiveness.",
    " Soon she must decide whom she can still trust.", " What starts as a game turns deadly serious."};

// drawGenre's step of 7 relies on exactly 20 genres per language, which this assert holds.
static_assert(std::size(kMovieGenresDe) == 20 && std::size(kMovieGenresTr) == 20 &&
              std::size(kMovieGenresEn) == 20);

// Spans over one language's tables, indexed by Lang through kLangs, so drawing code picks by
// language without a switch.
struct LangTables {
    std::span<const Word> channelNames, channelTopics;
    std::span<const std::string_view> liveThemes, movieGenres, seriesThemes;
    std::span<const std::string_view> titleAdj, titleNouns, places;
    std::span<const PlotTemplate> plots;
    std::span<const std::string_view> plotTails;
};

// The order must follow the Lang enum, since kLangs[lang] is indexed by it.
constexpr LangTables kLangs[] = {
    {kChannelNamesDe, kChannelTopicsDe, kLiveThemesDe, kMovieGenresDe, kSeriesThemesDe, kTitleAdjDe,
     kTitleNounsDe, kPlacesDe, kPlotsDe, kPlotTailsDe},
    {kChannelNamesTr, kChannelTopicsTr, kLiveThemesTr, kMovieGenresTr, kSeriesThemesTr, kTitleAdjTr,
     kTitleNounsTr, kPlacesTr, kPlotsTr, kPlotTailsTr},
    {kChannelNamesEn, kChannelTopicsEn, kLiveThemesEn, kMovieGenresEn, kSeriesThemesEn, kTitleAdjEn,
     kTitleNounsEn, kPlacesEn, kPlotsEn, kPlotTailsEn},
};

// Live groups come in country blocks, each opened by a separator entry, heaviest countries first.
struct Country {
    std::string_view code;   // guide id suffix and sports separator label
    std::string_view prefix; // in front of group and channel names
    std::string_view language;
    Lang lang;
    // Relative share of live groups, fed to distribute.
    quint32 weight;
    // Name of the separator entry opening the country's first live group.
    std::string_view separator;
};
// Weights add up to 35. With 600 live groups, 586 remain after one each, and DE gets 1 + 586*9/35
// = 151 before leftovers are dealt.
constexpr Country kCountries[] = {
    {"de", "DE: ", "German", De, 9, "##### DE #####"},
    {"tr", "TR| ", "Turkish", Tr, 8, "★★★ TÜRKİYE ★★★"},
    {"at", "AT | ", "German", De, 2, "===== ÖSTERREICH ====="},
    {"ch", "|CH| ", "German", De, 2, "##### SCHWEIZ #####"},
    {"uk", "UK: ", "English", En, 3, "▬▬▬ UNITED KINGDOM ▬▬▬"},
    {"us", "US: ", "English", En, 3, "★★★ USA ★★★"},
    {"fr", "FR - ", "French", En, 1, "--- FRANCE ---"},
    {"it", "IT: ", "Italian", En, 1, "~~~ ITALIA ~~~"},
    {"nl", "NL: ", "Dutch", En, 1, "••• NEDERLAND •••"},
    {"pl", "PL: ", "Polish", En, 1, "►►► POLSKA ◄◄◄"},
    {"es", "ES| ", "Spanish", En, 1, "*** ESPAÑA ***"},
    {"exyu", "EX-YU: ", "Serbian", En, 1, "=== EX-YU ==="},
    {"ku", "KU| ", "Kurdish", Tr, 1, "✦✦✦ KURDÎ ✦✦✦"},
    {"pt", "PT: ", "Portuguese", En, 1, "___ PORTUGAL ___"},
};

// Movie and series groups come in language blocks; one block carries no prefix at all.
struct VodBlock {
    Lang lang;
    std::string_view groupPrefix;
    std::string_view namePrefix; // put in front of some entry names
    quint32 weight;
};
// Group shares of 5:4:3:2 across the blocks; the last block is German again, with no prefixes.
constexpr VodBlock kVodBlocks[] = {
    {De, "DE: ", "DE - ", 5},
    {Tr, "TR| ", "TR: ", 4},
    {En, "EN: ", "EN - ", 3},
    {De, "", "", 2},
};

// Picked by index for the few entries that carry an #EXTVLCOPT line.
constexpr std::string_view kUserAgents[] = {
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36",
    "Lavf/60.3.100",
    "okhttp/4.9.3",
};

// Bases of the generated image addresses; each entry appends its own path and token.
constexpr std::string_view kLiveLogoBase = "http://logos.koru-media.example/picons/1280x720/";
constexpr std::string_view kPosterBase = "http://images.koru-media.example/vod/t/p/w600_and_h900_bestv2/";
constexpr std::string_view kCoverBase = "http://images.koru-media.example/series/t/p/w300_and_h450_bestv2/";
constexpr std::string_view kBackdropBase = "http://images.koru-media.example/series/t/p/w1280/";

// ---------------------------------------------------------------------------------------------------------
// Layout helpers

// Splits total into weight-proportional parts, each at least 1; when total is smaller than the number of
// parts, the first `total` parts get 1. Integer arithmetic keeps it identical everywhere.
std::vector<int> distribute(int total, const std::vector<quint32>& weights) {
    // Worked example: total 10 over weights {9, 8, 2}. rest is 7, and the shares 7*9/19 = 3,
    // 7*8/19 = 2 and 7*2/19 = 0 give 4, 3, 1. The 2 left over go one each from the front, giving
    // 5, 4, 1.
    const int n = int(weights.size());
    std::vector<int> out(static_cast<size_t>(n), 0);
    // Also covers total <= 0: every part stays 0, and the groups are empty.
    if (total <= n) {
        for (int i = 0; i < total; ++i)
            out[size_t(i)] = 1;
        return out;
    }
    // Summed and multiplied in 64 bits; group weights reach at most 3000, so rest * weight stays
    // far from overflow.
    quint64 sum = 0;
    for (quint32 w : weights)
        sum += w;
    const qint64 rest = total - n;
    qint64 assigned = 0;
    for (int i = 0; i < n; ++i) {
        // Floor division leaves the parts short of rest by less than n in total, which the loop
        // below hands out.
        const qint64 share = rest * qint64(weights[size_t(i)]) / qint64(sum);
        out[size_t(i)] = 1 + int(share);
        assigned += share;
    }
    // Round-robin from the first part, one at a time, until the parts add up to total exactly.
    for (qint64 left = rest - assigned, i = 0; left > 0; --left, i = (i + 1) % n)
        ++out[size_t(i)];
    return out;
}

// Groups per kind: 1500 at 300k entries, shrinking with the square root; tiny catalogs keep at least four
// entries per group.
int groupsFor(int totalEntries, int kindEntries, int sharePercent) {
    if (kindEntries <= 0)
        return 0;
    // 300000 entries give 1500 and 75000 give 750. The share then takes 40% of that for live and
    // movies and 20% for series.
    const double all = 1500.0 * std::sqrt(double(totalEntries) / 300000.0);
    const int groups = int(std::lround(all * sharePercent / 100.0));
    // At least one group, and at most one per four entries of the kind. With 10 entries in all,
    // live holds 4, so the 3 computed groups shrink to 1.
    return std::clamp(groups, 1, std::max(1, kindEntries / 4));
}

// Only weights; distribute turns them into entry counts.
std::vector<quint32> groupWeights(int count, Rng& rng) {
    std::vector<quint32> weights(static_cast<size_t>(count));
    for (auto& w : weights) {
        // Mostly modest groups, a few very large ones, as in real lists.
        const quint32 r = rng.below(100);
        // r*r/10 runs from 0 to 980, so plain groups weigh 20 to 1000, leaning to the low end.
        // About 3% get 2000 more and dominate their block.
        w = 20 + r * r / 10 + (rng.permille(30) ? 2000 : 0);
    }
    return weights;
}

// v indexes the variants while it can, and past the end counts on from 2: with the ten live
// variants, v = 10 gives " 2" and v = 11 gives " 3".
std::string variantName(std::span<const std::string_view> variants, int v) {
    if (v < int(variants.size()))
        return std::string(variants[size_t(v)]);
    return " " + std::to_string(v - int(variants.size()) + 2);
}

// User and password go into addresses percent-encoded, so characters such as '/' or '@' cannot
// split the path.
std::string percentEncoded(const QString& text) {
    return QUrl::toPercentEncoding(text).toStdString();
}

// ---------------------------------------------------------------------------------------------------------
// Output

class Out {
public:
    // Capacity is reserved once from the caller's estimate, so large answers seldom reallocate.
    explicit Out(qsizetype reserve) { buf_.reserve(reserve); }

    Out& raw(std::string_view s) {
        buf_.append(s.data(), qsizetype(s.size()));
        return *this;
    }
    Out& ch(char c) {
        buf_.append(c);
        return *this;
    }
    // to_chars writes the shortest decimal form; 24 bytes hold any qint64 with its sign.
    Out& num(qint64 v) {
        char b[24];
        const auto r = std::to_chars(b, b + sizeof b, v);
        buf_.append(b, qsizetype(r.ptr - b));
        return *this;
    }
    // Tenths as a decimal: 75 -> 7.5, with a comma instead of the dot when asked.
    Out& tenths(int t, char point = '.') {
        // Callers pass 10 to 95; 75 gives 7.5, or 7,5 with ','.
        num(t / 10).ch(point).ch(char('0' + t % 10));
        return *this;
    }
    // Hundredths without trailing zeros: 375 -> 3.75, 350 -> 3.5, 400 -> 4.
    Out& hundredths(int h) {
        // Used for rating_5based: 73 tenths times 5 is 365 hundredths, written 3.65, while 80
        // times 5 gives 400, written 4.
        num(h / 100);
        if (h % 100 != 0) {
            ch('.').ch(char('0' + h / 10 % 10));
            if (h % 10 != 0)
                ch(char('0' + h % 10));
        }
        return *this;
    }
    Out& str(std::string_view s) {
        ch('"');
        size_t start = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            // Bytes needing no escape are skipped here and copied later as one run.
            if (c != '"' && c != '\\' && c >= 0x20)
                continue;
            raw(s.substr(start, i - start));
            if (c == '"' || c == '\\') {
                ch('\\').ch(char(c));
            } else {
                static constexpr char hex[] = "0123456789abcdef";
                raw("\\u00").ch(hex[c >> 4]).ch(hex[c & 15]);
            }
            start = i + 1;
        }
        raw(s.substr(start));
        ch('"');
        return *this;
    }
    // Uppercases ASCII letters only; used for tvg-country, so "de" becomes "DE".
    Out& upper(std::string_view s) {
        for (char c : s)
            ch(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
        return *this;
    }
    // Keys are written without escaping, so only fixed key names are passed.
    Out& key(std::string_view k) {
        ch('"').raw(k).raw("\":");
        return *this;
    }
    // Ends an M3U line; every 7th line with CR LF, as lists edited on Windows do.
    Out& eol() {
        raw(++lines_ % 7 == 0 ? "\r\n"sv : "\n"sv);
        return *this;
    }
    // Hands the buffer to the caller; each writer calls it once, last.
    QByteArray take() { return std::move(buf_); }

private:
    QByteArray buf_;
    qint64 lines_ = 0;
};

// Writes the lowest `digits` nibbles of v, least significant first.
void appendHex(std::string& out, quint64 v, int digits) {
    static constexpr char hex[] = "0123456789abcdef";
    for (int i = 0; i < digits; ++i, v >>= 4)
        out.push_back(hex[v & 15]);
}

// Letters and digits drawn from rng; 32 of them name each poster, cover and backdrop file.
void appendToken(std::string& out, Rng& rng, int length) {
    static constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int i = 0; i < length; ++i)
        out.push_back(alphabet[rng.below(quint32(alphabet.size()))]);
}

// First and last names come from shared mixed-language lists, whatever the entry's language.
void appendPerson(std::string& out, Rng& rng) {
    out += rng.pick(kFirstNames);
    out += ' ';
    out += rng.pick(kLastNames);
}

// ---------------------------------------------------------------------------------------------------------
// One entry, drawn from its own PRNG so that every answer sees the same values.

enum class Presence : quint8 { Present, Empty, Null };

// How a rating is written in the JSON answers.
enum class RatingForm : quint8 { Text, Number, CommaText, Empty, Null };

struct EntryFields {
    // Stream or series id, drawn by liveId or by the movie and series formulas.
    qint64 id = 0;
    qint64 added = 0;
    int num = 0;
    // When set, the id or num is written as a JSON string instead of a number.
    bool idAsText = false, numAsText = false;
    bool separator = false;
    bool hasChannelNumber = true; // M3U tvg-chno
    // Present writes epgId, and Empty writes an empty value. Null leaves tvg-id out of the M3U
    // line and writes null in JSON.
    Presence epg = Presence::Present;
    Presence logoState = Presence::Present;
    int groupLine = 0; // 0 none; 1 #EXTGRP beside group-title; 2 #EXTGRP without it; 3 with group-title=""
    // Index into kUserAgents, or -1 for no #EXTVLCOPT line.
    int userAgent = -1;
    // 0 means no catchup attributes in the list and tv_archive 0 in JSON.
    int archiveDays = 0;
    bool countryTags = false; // M3U tvg-country and tvg-language
    // movies and series
    std::string_view container;
    // When set, container_extension is null and the M3U address still ends in .mp4.
    bool containerNull = false;
    int year = 0;
    Presence yearField = Presence::Null; // Null: no "year" key
    // Rating in tenths, 10 to 95; rating says how it is written.
    int ratingTenths = 0;
    RatingForm rating = RatingForm::Text;
    Presence plotState = Presence::Present, castState = Presence::Present, directorState = Presence::Present;
    Presence releaseState = Presence::Present;
    bool releaseUnderscore = false;
    int runTime = 0;
};

// Reused for every entry of a pass, so the texts keep their capacity.
struct Entry : EntryFields {
    std::string name, logo, epgId, plot, cast, director, genre, release, backdrop;

    // Returns every field to its default while the strings keep their buffers, so one Entry serves
    // a whole pass; each draw function calls it first.
    void reset() {
        static_cast<EntryFields&>(*this) = EntryFields{};
        for (std::string* s : {&name, &logo, &epgId, &plot, &cast, &director, &genre, &release, &backdrop})
            s->clear();
    }
};

// r falls in 0..999. The first emptyPermille values give Empty, the next nullPermille give Null,
// and the rest give Present; drawPresence(rng, 50, 100) gives 5% Empty and 10% Null.
Presence drawPresence(Rng& rng, quint32 emptyPermille, quint32 nullPermille) {
    const quint32 r = rng.below(1000);
    if (r < emptyPermille)
        return Presence::Empty;
    if (r < emptyPermille + nullPermille)
        return Presence::Null;
    return Presence::Present;
}

int drawYear(Rng& rng) {
    // Skewed towards recent years, like any provider's movie shelf.
    const quint32 a = rng.below(75), b = rng.below(75);
    // a*b/74 lies in 0..74, and small products are far more common, so years run from 1950 to 2024
    // with most near the top.
    return 2024 - int(a * b / 74);
}

// One of ten equally likely forms per language. In German, for example, forms 0 to 3 give "Die
// <adjective> <noun>" and the last form adds a sequel number 2 to 4.
void drawTitle(std::string& out, Lang lang, Rng& rng) {
    const LangTables& t = kLangs[lang];
    const auto adj = [&] { return rng.pick(t.titleAdj); };
    const auto noun = [&] { return rng.pick(t.titleNouns); };
    const quint32 form = rng.below(10);
    switch (lang) {
    case De:
        if (form < 4)
            out.append("Die ").append(adj()).append(" ").append(noun());
        else if (form < 6)
            out.append(noun()).append(" der ").append(noun());
        else if (form < 7)
            out.append(rng.pick(kFirstNames)).append("s ").append(noun());
        else if (form < 8)
            out.append(noun()).append(", ").append(noun()).append(" und ").append(noun());
        else if (form < 9)
            out.append("Das Geheimnis von ").append(rng.pick(t.places));
        else
            out.append("Die ").append(noun()).append(" ").append(std::to_string(2 + rng.below(3)));
        break;
    case Tr:
        if (form < 5)
            out.append(adj()).append(" ").append(noun());
        else if (form < 7)
            out.append(noun()).append(" ve ").append(noun());
        else if (form < 8)
            out.append(rng.pick(t.places)).append(" ").append(noun());
        else if (form < 9)
            out.append(noun()).append(", ").append(noun()).append(" ve ").append(noun());
        else
            out.append(adj()).append(" ").append(noun()).append(" ").append(std::to_string(2 + rng.below(3)));
        break;
    case En:
        if (form < 4)
            out.append("The ").append(adj()).append(" ").append(noun());
        else if (form < 6)
            out.append(noun()).append(" of the ").append(noun());
        else if (form < 7)
            out.append("Return to ").append(rng.pick(t.places));
        else if (form < 8)
            out.append(noun()).append(", ").append(noun()).append(" and ").append(noun());
        else
            out.append(adj()).append(" ").append(noun()).append(" ").append(std::to_string(2 + rng.below(3)));
        break;
    }
}

// Title, then the year in round or square brackets (or none), then now and then a release tag.
void drawVodName(Entry& e, const VodBlock& block, Rng& rng) {
    // A quarter of the names in a prefixed block start with the block's name prefix, such as "DE -
    // ".
    if (!block.namePrefix.empty() && rng.permille(250))
        e.name += block.namePrefix;
    drawTitle(e.name, block.lang, rng);
    e.year = drawYear(rng);
    const quint32 form = rng.below(100);
    // 62% show the year in round brackets, 25% in square ones and 13% not at all; e.year is kept
    // either way for the JSON answers.
    if (form < 62)
        e.name.append(" (").append(std::to_string(e.year)).append(")");
    else if (form < 87)
        e.name.append(" [").append(std::to_string(e.year)).append("]");
    // 4% get [4K], 3% (OmU) and 2% [Multi-Sub].
    const quint32 tag = rng.below(100);
    if (tag < 4)
        e.name += " [4K]";
    else if (tag < 7)
        e.name += " (OmU)";
    else if (tag < 9)
        e.name += " [Multi-Sub]";
}

void drawRating(Entry& e, Rng& rng) {
    // 10 to 95 tenths, that is 1.0 to 9.5.
    e.ratingTenths = 10 + int(rng.below(86));
    const quint32 r = rng.below(100);
    // Shares: 50% text, 28% number, 3% text with a decimal comma, 12% empty and 7% null.
    e.rating = r < 50   ? RatingForm::Text
               : r < 78 ? RatingForm::Number
               : r < 81 ? RatingForm::CommaText
               : r < 93 ? RatingForm::Empty
                        : RatingForm::Null;
}

// Template, place and tail come from the entry's language tables; only the person comes from the
// shared name lists.
void drawPlot(Entry& e, Lang lang, Rng& rng) {
    const LangTables& t = kLangs[lang];
    const PlotTemplate& p = rng.pick(t.plots);
    e.plot.append(p.before);
    appendPerson(e.plot, rng);
    e.plot.append(p.middle).append(rng.pick(t.places)).append(p.after).append(rng.pick(t.plotTails));
}

void drawGenre(Entry& e, Lang lang, Rng& rng) {
    // Stepping by 7 through a list of 20 never meets the same genre twice in three picks.
    const auto genres = kLangs[lang].movieGenres;
    const quint32 start = rng.below(quint32(genres.size()));
    // One to three genres, joined by ", ".
    const int n = 1 + int(rng.below(3));
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            e.genre += ", ";
        e.genre += genres[(start + 7 * quint32(i)) % genres.size()];
    }
}

// Base address, then a 32-character token, then .jpg.
void drawLogo(std::string& out, std::string_view base, Rng& rng) {
    out += base;
    appendToken(out, rng, 32);
    out += ".jpg";
}

} // namespace

// =========================================================================================================

CatalogGenerator::CatalogGenerator(GeneratorOptions options) : options_(std::move(options)) {
    // Negative counts act as zero, so every part below is empty.
    options_.entries = std::max(0, options_.entries);
    QString base = options_.baseUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    base_ = base.toStdString();
    user_ = percentEncoded(options_.user);
    password_ = percentEncoded(options_.password);

    const int n = options_.entries;
    // Rounded percentages: 10 entries give (350 + 50) / 100 = 4 live and 2 series. Movies take the
    // remainder, 4, so the three always add up to n.
    liveCount_ = int((qint64(n) * 35 + 50) / 100);
    seriesCount_ = int((qint64(n) * 15 + 50) / 100);
    movieCount_ = n - liveCount_ - seriesCount_;

    // Order matters: the layouts take category ids from nextCategoryId_ in turn, so live groups
    // get the lowest ids, then movies, then series.
    layoutLive();
    layoutVod(movies_, movieCount_, groupsFor(n, movieCount_, 40), kSaltLayoutMovie, false);
    layoutVod(series_, seriesCount_, groupsFor(n, seriesCount_, 20), kSaltLayoutSeries, true);
}

// Accepts a plain number or one ending in k, ignoring case and surrounding space: " 300K" gives
// 300000.
std::optional<int> CatalogGenerator::parseSize(const QString& text) {
    QString t = text.trimmed().toLower();
    qint64 factor = 1;
    if (t.endsWith(QLatin1Char('k'))) {
        factor = 1000;
        t.chop(1);
    }
    bool ok = false;
    const qint64 value = t.toLongLong(&ok) * factor;
    // Zero, negative, unparsable text and values above ten million all give nullopt.
    if (!ok || value <= 0 || value > 10'000'000)
        return std::nullopt;
    return int(value);
}

QString CatalogGenerator::epgUrl() const {
    // Guide address on the same base, with the encoded credentials as query values.
    return QString::fromStdString(base_ + "/xmltv.php?username=" + user_ + "&password=" + password_);
}

// Category ids are one sequence over all kinds with small gaps, as a provider's database hands them out.
static int takeCategoryId(int& next, Rng& rng) {
    // About one id in four is followed by an extra gap of 0 to 19; otherwise ids run on by one.
    const int id = next;
    next += 1 + (rng.below(4) == 0 ? int(rng.below(20)) : 0);
    return id;
}

// Builds live_ as country blocks in kCountries order, then gives each group a contiguous range of
// live entry indexes.
void CatalogGenerator::layoutLive() {
    const int groups = groupsFor(options_.entries, liveCount_, 40);
    if (groups == 0)
        return;
    // Two generators: one for group sizes and one for category ids. The id generator uses index 0,
    // where layoutVod passes its salt, so the id gaps differ per kind.
    Rng rng(options_.seed, kSaltLayoutLive, 0);
    Rng ids(options_.seed, kSaltIds, 0);

    std::vector<quint32> countryWeights;
    for (const Country& c : kCountries)
        countryWeights.push_back(c.weight);
    // Every country gets a group as long as the group count reaches the number of countries.
    const std::vector<int> perCountry = distribute(groups, countryWeights);

    for (size_t c = 0; c < std::size(kCountries); ++c) {
        const Country& country = kCountries[c];
        const auto themes = kLangs[country.lang].liveThemes;
        for (int j = 0; j < perCountry[c]; ++j) {
            Category cat;
            cat.block = int(c);
            cat.id = takeCategoryId(nextCategoryId_, ids);
            // Themes repeat with the next variant: with 13 German themes, DE's group 13 is "DE:
            // Allgemein HD".
            const int theme = j % int(themes.size());
            cat.name = std::string(country.prefix) + std::string(themes[size_t(theme)]) +
                       variantName(kLiveVariants, j / int(themes.size()));
            // The first group of a country carries the country separator and the second its sports
            // separator, for example "★★★ DE SPORTS ★★★" for code de.
            if (j == 0) {
                cat.separator = std::string(country.separator);
            } else if (j == 1) {
                std::string label(country.code);
                // The codes are lowercase ASCII letters, so this uppercases them.
                for (char& ch : label)
                    ch = char(ch - 'a' + 'A');
                cat.separator = "★★★ " + label + " SPORTS ★★★";
            }
            live_.push_back(std::move(cat));
        }
    }

    // Counts follow the group order and first accumulates, so the live groups tile indexes 0 to
    // liveCount_ - 1 without gaps.
    const std::vector<int> counts = distribute(liveCount_, groupWeights(int(live_.size()), rng));
    int first = 0;
    for (size_t i = 0; i < live_.size(); ++i) {
        Category& cat = live_[i];
        cat.first = first;
        cat.count = counts[i];
        first += cat.count;
        // A group that would hold only its separator keeps the channel instead.
        if (cat.count < 2)
            cat.separator.clear();
        // separatorCount_ counts the groups whose first entry is a separator entry rather than a
        // channel.
        if (!cat.separator.empty())
            ++separatorCount_;
    }
}

// Same scheme as layoutLive for movies or series, over kVodBlocks and without separators.
void CatalogGenerator::layoutVod(std::vector<Category>& out, int entries, int groups, quint64 salt,
                                 bool series) {
    if (groups == 0)
        return;
    Rng rng(options_.seed, salt, 0);
    Rng ids(options_.seed, kSaltIds, salt);

    std::vector<quint32> blockWeights;
    for (const VodBlock& b : kVodBlocks)
        blockWeights.push_back(b.weight);
    const std::vector<int> perBlock = distribute(groups, blockWeights);

    for (size_t b = 0; b < std::size(kVodBlocks); ++b) {
        const VodBlock& block = kVodBlocks[b];
        // Series use their own theme lists and variants, while movies use the 20 genres.
        const auto themes = series ? kLangs[block.lang].seriesThemes : kLangs[block.lang].movieGenres;
        const std::span<const std::string_view> variants =
            series ? std::span<const std::string_view>(kSeriesVariants)
                   : std::span<const std::string_view>(kMovieVariants);
        for (int j = 0; j < perBlock[b]; ++j) {
            Category cat;
            cat.block = int(b);
            cat.id = takeCategoryId(nextCategoryId_, ids);
            cat.name = std::string(block.groupPrefix) + std::string(themes[size_t(j) % themes.size()]) +
                       variantName(variants, j / int(themes.size()));
            out.push_back(std::move(cat));
        }
    }

    // As for live, first and count give each group a contiguous slice of the kind's entry indexes.
    const std::vector<int> counts = distribute(entries, groupWeights(int(out.size()), rng));
    int first = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].first = first;
        out[i].count = counts[i];
        first += counts[i];
    }
}

// ---------------------------------------------------------------------------------------------------------
// Entry drawing, shared by the M3U list and the JSON answers.

namespace {

// What the draw functions need beyond the category; liveCount places movie ids above every live
// id.
struct Context {
    quint32 seed;
    int liveCount;
};

// Stream ids: live first, then movies in a higher range of the same sequence; series have their own.
qint64 liveId(int i, Rng& rng) {
    // Each index owns three ids, 1 + 3i to 3 + 3i, so ids rise with the index and never collide.
    return 1 + 3 * qint64(i) + rng.below(3);
}
qint64 movieIdBase(int liveCount) {
    // The first multiple of 10000 above the live range: 105000 live entries give (315000 / 10000 +
    // 1) * 10000 = 320000, while live ids end at 315000.
    return (3 * qint64(liveCount) / 10000 + 1) * 10000;
}

// The order of draws is fixed per entry; moving or adding one changes every later value of that
// entry.
void drawLive(Entry& e, const Context& ctx, int i, const CatalogGenerator::Category& cat) {
    e.reset();
    Rng rng(ctx.seed, kSaltLive, quint64(i));
    const Country& country = kCountries[cat.block];
    const LangTables& t = kLangs[country.lang];

    e.id = liveId(i, rng);
    e.num = i + 1;
    // Shares: 2% text ids, 1.5% text numbers, 12% without tvg-chno, 0.6% with a group line, 0.5%
    // with a user agent, 10% with catch-up and 70% with country tags.
    e.idAsText = rng.permille(20);
    e.numAsText = rng.permille(15);
    // added lies between 1500000000 and 1729999999.
    e.added = 1500000000 + rng.below(230000000);
    e.hasChannelNumber = !rng.permille(120);
    e.groupLine = rng.permille(6) ? 1 + int(rng.below(3)) : 0;
    e.userAgent = rng.permille(5) ? int(rng.below(quint32(std::size(kUserAgents)))) : -1;
    e.archiveDays = rng.permille(100) ? int(1 + rng.below(7)) : 0;
    e.countryTags = rng.permille(700);

    // The first index of a group that kept its separator becomes the separator entry. It has only
    // a name, an empty or missing guide id and an empty logo, and returns before the channel
    // draws.
    if (!cat.separator.empty() && i == cat.first) {
        e.separator = true;
        e.name = cat.separator;
        e.epg = rng.permille(500) ? Presence::Empty : Presence::Null;
        e.logoState = Presence::Empty;
        return;
    }

    const Word& name = rng.pick(t.channelNames);
    const Word& topic = rng.pick(t.channelTopics);
    const quint32 suffixDraw = rng.below(100);
    const std::string_view suffix = suffixDraw < 40   ? ""sv
                                    : suffixDraw < 65 ? " HD"sv
                                    : suffixDraw < 77 ? " FHD"sv
                                    : suffixDraw < 82 ? " 4K"sv
                                    : suffixDraw < 90 ? " SD"sv
                                    : suffixDraw < 95 ? " HEVC"sv
                                    : suffixDraw < 98 ? " +1"sv
                                                      : " (Backup)"sv;
    // 85% of channel names start with the country prefix.
    if (!rng.permille(150))
        e.name += country.prefix;
    e.name.append(name.text).append(" ").append(topic.text).append(suffix);

    // Guide id: both slugs, then the suffix's letters and digits in lowercase, then '.' and the
    // code. Köln, Sport and " HD" in DE give koelnsporthd.de.
    e.epgId.append(name.slug).append(topic.slug);
    for (char c : suffix)
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            e.epgId.push_back(char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    e.epgId.append(".").append(country.code);
    // 5% empty guide ids and 10% none.
    e.epg = drawPresence(rng, 50, 100);

    // The logo address is built even when logoState hides it, so the draw sequence is the same
    // either way.
    e.logoState = drawPresence(rng, 40, 20);
    e.logo.append(kLiveLogoBase)
        .append(country.code)
        .append("/")
        .append(name.slug)
        .append("-")
        .append(topic.slug);
    e.logo.push_back('-');
    appendHex(e.logo, rng.next(), 10);
    e.logo += ".png";
}

void drawMovie(Entry& e, const Context& ctx, int i, const CatalogGenerator::Category& cat) {
    e.reset();
    Rng rng(ctx.seed, kSaltMovie, quint64(i));
    const VodBlock& block = kVodBlocks[cat.block];

    // Four ids per index above movieIdBase, unique and above every live id.
    e.id = movieIdBase(ctx.liveCount) + 4 * qint64(i) + rng.below(4);
    e.num = i + 1;
    e.idAsText = rng.permille(20);
    e.added = 1500000000 + rng.below(230000000);
    e.hasChannelNumber = false;
    e.groupLine = rng.permille(4) ? 1 + int(rng.below(3)) : 0;
    e.userAgent = rng.permille(2) ? int(rng.below(quint32(std::size(kUserAgents)))) : -1;
    // Movie lists mostly carry an empty guide id, some none at all.
    e.epg = rng.permille(700) ? Presence::Empty : Presence::Null;

    drawVodName(e, block, rng);
    const quint32 yearDraw = rng.below(100);
    // 40% carry a year key with the year, 5% an empty one and 55% none.
    e.yearField = yearDraw < 40 ? Presence::Present : yearDraw < 45 ? Presence::Empty : Presence::Null;

    const quint32 c = rng.below(100);
    e.container = c < 50 ? "mp4"sv : c < 95 ? "mkv"sv : c < 98 ? "avi"sv : "ts"sv;
    // 1% get a null container, and then the address uses mp4.
    e.containerNull = rng.permille(10);
    if (e.containerNull)
        e.container = "mp4"sv;

    drawRating(e, rng);
    e.logoState = drawPresence(rng, 30, 10);
    drawLogo(e.logo, kPosterBase, rng);
}

void drawSeries(Entry& e, const Context& ctx, int i, const CatalogGenerator::Category& cat) {
    e.reset();
    Rng rng(ctx.seed, kSaltSeries, quint64(i));
    const VodBlock& block = kVodBlocks[cat.block];

    // Series ids have their own range, two per index: 1 + 2i or 2 + 2i.
    e.id = 1 + 2 * qint64(i) + rng.below(2);
    e.num = i + 1;
    e.idAsText = rng.permille(20);
    e.added = 1500000000 + rng.below(230000000);
    e.hasChannelNumber = false;
    e.groupLine = rng.permille(4) ? 1 + int(rng.below(3)) : 0;
    e.epg = rng.permille(700) ? Presence::Empty : Presence::Null;

    drawVodName(e, block, rng);
    drawRating(e, rng);
    e.logoState = drawPresence(rng, 30, 10);
    drawLogo(e.logo, kCoverBase, rng);
    drawLogo(e.backdrop, kBackdropBase, rng);

    // Plot, cast, director and release are always drawn and only hidden by their states, so an
    // entry's later values do not depend on which of them show.
    e.plotState = drawPresence(rng, 40, 30);
    drawPlot(e, block.lang, rng);
    e.castState = drawPresence(rng, 80, 20);
    const int castSize = 2 + int(rng.below(3));
    for (int k = 0; k < castSize; ++k) {
        if (k > 0)
            e.cast += ", ";
        appendPerson(e.cast, rng);
    }
    e.directorState = drawPresence(rng, 80, 40);
    appendPerson(e.director, rng);
    drawGenre(e, block.lang, rng);

    e.releaseUnderscore = rng.permille(500);
    e.releaseState = drawPresence(rng, 50, 30);
    char date[16];
    // Release date in the drawn year, with month 1 to 12 and day 1 to 28, so every date exists.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", e.year, 1 + int(rng.below(12)),
                  1 + int(rng.below(28)));
    e.release = date;
    // 20 to 60, sent as text in episode_run_time.
    e.runTime = 20 + int(rng.below(41));
}

// Walks categories in layout order and each one's index range, drawing into one reused Entry and
// handing it to sink. The next draw overwrites the Entry, so sink must not keep references into
// it.
template <typename Draw, typename Sink>
void forEachEntry(const std::vector<CatalogGenerator::Category>& cats, const Context& ctx, Draw draw,
                  Sink sink) {
    Entry e;
    for (const auto& cat : cats) {
        for (int i = cat.first; i < cat.first + cat.count; ++i) {
            draw(e, ctx, i, cat);
            sink(e, cat);
        }
    }
}

// Null writes the JSON literal null, Empty an empty string and Present the quoted value.
void writeNullable(Out& out, Presence p, std::string_view value) {
    if (p == Presence::Null)
        out.raw("null");
    else
        out.str(p == Presence::Empty ? std::string_view() : value);
}

// rating_5based is 0 when the rating is empty or null, and otherwise half the rating: 73 tenths
// give "7.3" and 3.65.
void writeRating(Out& out, const Entry& e) {
    out.key("rating");
    switch (e.rating) {
    case RatingForm::Text:
        out.ch('"').tenths(e.ratingTenths).ch('"');
        break;
    case RatingForm::Number:
        out.tenths(e.ratingTenths);
        break;
    case RatingForm::CommaText:
        out.ch('"').tenths(e.ratingTenths, ',').ch('"');
        break;
    case RatingForm::Empty:
        out.raw("\"\"");
        break;
    case RatingForm::Null:
        out.raw("null");
        break;
    }
    out.raw(",").key("rating_5based");
    if (e.rating == RatingForm::Empty || e.rating == RatingForm::Null)
        out.num(0);
    else
        out.hundredths(e.ratingTenths * 5);
}

// The same number, quoted or not according to asText.
void writeId(Out& out, std::string_view key, qint64 id, bool asText) {
    out.key(key);
    if (asText)
        out.ch('"').num(id).ch('"');
    else
        out.num(id);
}

// Each category becomes an object with its id quoted, its name escaped and parent_id 0, in layout
// order.
void writeCategoriesJson(Out& out, const std::vector<CatalogGenerator::Category>& cats) {
    out.ch('[');
    bool first = true;
    for (const auto& cat : cats) {
        if (!first)
            out.ch(',');
        first = false;
        out.ch('{').key("category_id").ch('"').num(cat.id).raw("\",").key("category_name").str(cat.name);
        out.raw(",").key("parent_id").num(0).ch('}');
    }
    out.ch(']');
}

} // namespace

// Writes the header line, then every live, movie and series entry in layout order. Each entry gets
// an #EXTINF line, optional #EXTGRP and #EXTVLCOPT lines, and its stream address.
QByteArray CatalogGenerator::m3u() const {
    const Context ctx{options_.seed, liveCount_};
    // About 300 bytes per entry are reserved up front.
    Out out(qsizetype(entryCount()) * 300 + 4096);
    // The header carries the epgUrl address and a refresh attribute.
    out.raw("\xEF\xBB\xBF#EXTM3U url-tvg=\"").raw(epgUrl().toStdString()).raw("\" refresh=\"3600\"").eol();

    const auto write = [&](std::string_view path, const Entry& e, const Category& cat) {
        out.raw("#EXTINF:-1");
        // tvg-id is left out for Null and written empty for Empty.
        if (e.epg != Presence::Null)
            out.raw(" tvg-id=\"").raw(e.epg == Presence::Present ? std::string_view(e.epgId) : ""sv).ch('"');
        out.raw(" tvg-name=\"").raw(e.name).raw("\" tvg-logo=\"");
        if (e.logoState == Presence::Present)
            out.raw(e.logo);
        out.ch('"');
        // groupLine 3 writes an empty group-title, 2 writes none, and 0 or 1 write the category
        // name; 1, 2 and 3 add an #EXTGRP line below.
        if (e.groupLine == 3)
            out.raw(" group-title=\"\"");
        else if (e.groupLine != 2)
            out.raw(" group-title=\"").raw(cat.name).ch('"');
        // Only live entries can carry tvg-chno, and 12% of them do not.
        if (path == "live"sv && e.hasChannelNumber)
            out.raw(" tvg-chno=\"").num(e.num).ch('"');
        if (e.countryTags) {
            const Country& country = kCountries[cat.block];
            out.raw(" tvg-country=\"")
                .upper(country.code)
                .raw("\" tvg-language=\"")
                .raw(country.language)
                .ch('"');
        }
        if (e.archiveDays > 0)
            out.raw(" catchup=\"xc\" catchup-days=\"").num(e.archiveDays).ch('"');
        out.ch(',').raw(e.name).eol();
        if (e.groupLine != 0)
            out.raw("#EXTGRP:").raw(cat.name).eol();
        if (e.userAgent >= 0)
            out.raw("#EXTVLCOPT:http-user-agent=").raw(kUserAgents[size_t(e.userAgent)]).eol();
        out.raw(base_).ch('/').raw(path).ch('/').raw(user_).ch('/').raw(password_).ch('/').num(e.id);
        if (path == "live"sv)
            out.raw(".ts");
        else if (path == "movie"sv)
            out.ch('.').raw(e.container);
        else
            out.raw(".mp4");
        out.eol();
    };

    // The three kinds in this order; the entry indexes of each kind restart at 0.
    forEachEntry(live_, ctx, drawLive, [&](const Entry& e, const Category& c) { write("live", e, c); });
    forEachEntry(movies_, ctx, drawMovie, [&](const Entry& e, const Category& c) { write("movie", e, c); });
    forEachEntry(series_, ctx, drawSeries, [&](const Entry& e, const Category& c) { write("series", e, c); });
    return out.take();
}

// The 80 bytes per category only size the buffer.
QByteArray CatalogGenerator::liveCategoriesJson() const {
    Out out(qsizetype(live_.size()) * 80 + 16);
    writeCategoriesJson(out, live_);
    return out.take();
}

QByteArray CatalogGenerator::vodCategoriesJson() const {
    Out out(qsizetype(movies_.size()) * 80 + 16);
    writeCategoriesJson(out, movies_);
    return out.take();
}

QByteArray CatalogGenerator::seriesCategoriesJson() const {
    Out out(qsizetype(series_.size()) * 80 + 16);
    writeCategoriesJson(out, series_);
    return out.take();
}

// One object per live entry, separator entries included, in layout order.
QByteArray CatalogGenerator::liveStreamsJson() const {
    const Context ctx{options_.seed, liveCount_};
    Out out(qsizetype(liveCount_) * 400 + 16);
    out.ch('[');
    bool first = true;
    forEachEntry(live_, ctx, drawLive, [&](const Entry& e, const Category& cat) {
        if (!first)
            out.ch(',');
        first = false;
        out.ch('{').key("num");
        // num is quoted for about 1.5% of entries.
        if (e.numAsText)
            out.ch('"').num(e.num).ch('"');
        else
            out.num(e.num);
        out.raw(",").key("name").str(e.name).raw(",\"stream_type\":\"live\",");
        writeId(out, "stream_id", e.id, e.idAsText);
        out.raw(",").key("stream_icon");
        writeNullable(out, e.logoState, e.logo);
        out.raw(",").key("epg_channel_id");
        writeNullable(out, e.epg, e.epgId);
        // added is always a quoted number and is_adult always "0".
        out.raw(",").key("added").ch('"').num(e.added).raw("\",\"is_adult\":\"0\",");
        out.key("category_id")
            .ch('"')
            .num(cat.id)
            .raw("\",")
            .key("category_ids")
            .ch('[')
            .num(cat.id)
            .raw("],");
        // tv_archive is 1 exactly when catch-up days were drawn.
        out.raw("\"custom_sid\":\"\",").key("tv_archive").num(e.archiveDays > 0 ? 1 : 0);
        out.raw(",\"direct_source\":\"\",").key("tv_archive_duration");
        // Providers send the archive length as text when there is one, as the number 0 otherwise.
        if (e.archiveDays > 0)
            out.ch('"').num(e.archiveDays).ch('"');
        else
            out.num(0);
        out.ch('}');
    });
    out.ch(']');
    return out.take();
}

QByteArray CatalogGenerator::vodStreamsJson() const {
    const Context ctx{options_.seed, liveCount_};
    Out out(qsizetype(movieCount_) * 420 + 16);
    out.ch('[');
    bool first = true;
    forEachEntry(movies_, ctx, drawMovie, [&](const Entry& e, const Category& cat) {
        if (!first)
            out.ch(',');
        first = false;
        out.ch('{').key("num").num(e.num).raw(",").key("name").str(e.name);
        out.raw(",\"stream_type\":\"movie\",");
        writeId(out, "stream_id", e.id, e.idAsText);
        out.raw(",").key("stream_icon");
        writeNullable(out, e.logoState, e.logo);
        out.ch(',');
        writeRating(out, e);
        out.raw(",").key("added").ch('"').num(e.added).raw("\",\"is_adult\":\"0\",");
        out.key("category_id")
            .ch('"')
            .num(cat.id)
            .raw("\",")
            .key("category_ids")
            .ch('[')
            .num(cat.id)
            .raw("],");
        // container_extension is null for the entries whose M3U address falls back to mp4.
        out.key("container_extension");
        if (e.containerNull)
            out.raw("null");
        else
            out.str(e.container);
        // The year key is left out for Null and written as "" for Empty.
        if (e.yearField != Presence::Null) {
            out.raw(",").key("year").ch('"');
            if (e.yearField == Presence::Present)
                out.num(e.year);
            out.ch('"');
        }
        out.raw(",\"custom_sid\":null,\"direct_source\":\"\"}");
    });
    out.ch(']');
    return out.take();
}

// One object per series entry; hidden fields come out as "" or null through writeNullable.
QByteArray CatalogGenerator::seriesJson() const {
    const Context ctx{options_.seed, liveCount_};
    Out out(qsizetype(seriesCount_) * 900 + 16);
    out.ch('[');
    bool first = true;
    forEachEntry(series_, ctx, drawSeries, [&](const Entry& e, const Category& cat) {
        if (!first)
            out.ch(',');
        first = false;
        out.ch('{').key("num").num(e.num).raw(",").key("name").str(e.name).ch(',');
        writeId(out, "series_id", e.id, e.idAsText);
        out.raw(",").key("cover");
        writeNullable(out, e.logoState, e.logo);
        out.raw(",").key("plot");
        writeNullable(out, e.plotState, e.plot);
        out.raw(",").key("cast");
        writeNullable(out, e.castState, e.cast);
        out.raw(",").key("director");
        writeNullable(out, e.directorState, e.director);
        out.raw(",").key("genre").str(e.genre).ch(',');
        // Half the entries name this key release_date and the others releaseDate.
        out.key(e.releaseUnderscore ? "release_date"sv : "releaseDate"sv);
        writeNullable(out, e.releaseState, e.release);
        out.raw(",").key("last_modified").ch('"').num(e.added).raw("\",");
        writeRating(out, e);
        // backdrop_path is an array with one address.
        out.raw(",").key("backdrop_path").ch('[').str(e.backdrop).raw("],\"youtube_trailer\":\"\",");
        out.key("episode_run_time").ch('"').num(e.runTime).raw("\",");
        out.key("category_id")
            .ch('"')
            .num(cat.id)
            .raw("\",")
            .key("category_ids")
            .ch('[')
            .num(cat.id)
            .raw("]}");
    });
    out.ch(']');
    return out.take();
}

// Server info comes from the base address: its host, and its port or a default by scheme.
QByteArray CatalogGenerator::accountJson() const {
    const QUrl url(QString::fromStdString(base_));
    const std::string host = url.host().toStdString();
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    Out out(1024);
    out.raw("{\"user_info\":{").key("username").str(options_.user.toStdString()).ch(',');
    out.key("password").str(options_.password.toStdString());
    // Fixed times keep the answer identical between runs; the expiry lies far in the future.
    out.raw(
        ",\"message\":\"Willkommen\",\"auth\":1,\"status\":\"Active\",\"exp_date\":\"1924992000\","
        "\"is_trial\":\"0\",\"active_cons\":\"0\",\"created_at\":\"1609459200\",\"max_connections\":\"2\","
        "\"allowed_output_formats\":[\"m3u8\",\"ts\"]},");
    out.raw("\"server_info\":{").key("url").str(host).raw(",").key("port").ch('"').num(port).raw("\",");
    out.raw("\"https_port\":\"443\",\"server_protocol\":").str(url.scheme().toStdString());
    out.raw(",\"rtmp_port\":\"8880\",\"timezone\":\"Europe/Berlin\",\"timestamp_now\":1700000000,"
            "\"time_now\":\"2023-11-14 23:13:20\",\"process\":true}}");
    return out.take();
}

} // namespace koru42::bench
