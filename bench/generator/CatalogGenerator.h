#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace koru42::bench {

struct GeneratorOptions {
    int entries = 10000;
    quint32 seed = 42;
    QString baseUrl = QStringLiteral("http://127.0.0.1:8080");
    QString user = QStringLiteral("user");
    QString password = QStringLiteral("pass");
};

// A synthetic provider catalog: one M3U list and the matching Xtream player API answers, describing the
// same entries (same ids, names and groups) so that both import paths can be compared.
//
// Entries are split 35 % live channels (separators included), 50 % movies and 15 % series. Groups grow
// with the square root of the size: about 1500 at 300k entries, 865 at 100k, 275 at 10k, divided
// 40 % live, 40 % movies, 20 % series; every group holds at least one entry, and tiny catalogs keep at
// least four entries per group. Live groups come in country blocks, each opened by a separator entry.
//
// The constructor only lays out groups and counts; each answer is built on request, entry by entry, from a
// PRNG seeded by (seed, kind, index), so every answer is the same for the same options on every platform.
class CatalogGenerator {
public:
    explicit CatalogGenerator(GeneratorOptions options);

    // "10k", "100k", "300k" or a plain positive count; absent for anything else.
    static std::optional<int> parseSize(const QString& text);

    const GeneratorOptions& options() const { return options_; }

    int entryCount() const { return liveCount_ + movieCount_ + seriesCount_; }
    int liveCount() const { return liveCount_; } // separators included
    int movieCount() const { return movieCount_; }
    int seriesCount() const { return seriesCount_; }
    int separatorCount() const { return separatorCount_; }
    int liveCategoryCount() const { return int(live_.size()); }
    int movieCategoryCount() const { return int(movies_.size()); }
    int seriesCategoryCount() const { return int(series_.size()); }
    int categoryCount() const { return liveCategoryCount() + movieCategoryCount() + seriesCategoryCount(); }

    // Guide address announced in the M3U header.
    QString epgUrl() const;

    QByteArray m3u() const;
    QByteArray liveCategoriesJson() const;
    QByteArray vodCategoriesJson() const;
    QByteArray seriesCategoriesJson() const;
    QByteArray liveStreamsJson() const;
    QByteArray vodStreamsJson() const;
    QByteArray seriesJson() const;
    QByteArray accountJson() const;

    // One group as laid out by the constructor; public only for the generator's own helpers.
    struct Category {
        std::string name;
        int id = 0;
        int first = 0; // index of its first entry within its kind
        int count = 0;
        int block = 0;         // country or language block it belongs to
        std::string separator; // name of the decorative entry that opens the group, if any
    };

private:
    void layoutLive();
    void layoutVod(std::vector<Category>& out, int entries, int categories, quint64 salt, bool series);

    GeneratorOptions options_;
    std::string base_;     // base address without trailing slash
    std::string user_;     // percent-encoded for addresses
    std::string password_; // percent-encoded for addresses
    int liveCount_ = 0;
    int movieCount_ = 0;
    int seriesCount_ = 0;
    int separatorCount_ = 0;
    int nextCategoryId_ = 1;
    std::vector<Category> live_;
    std::vector<Category> movies_;
    std::vector<Category> series_;
};

} // namespace koru42::bench
