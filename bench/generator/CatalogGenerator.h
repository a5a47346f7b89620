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

    const GeneratorOptions& options() const { return m_options; }

    int entryCount() const { return m_liveCount + m_movieCount + m_seriesCount; }
    int liveCount() const { return m_liveCount; } // separators included
    int movieCount() const { return m_movieCount; }
    int seriesCount() const { return m_seriesCount; }
    int separatorCount() const { return m_separatorCount; }
    int liveCategoryCount() const { return int(m_live.size()); }
    int movieCategoryCount() const { return int(m_movies.size()); }
    int seriesCategoryCount() const { return int(m_series.size()); }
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

    GeneratorOptions m_options;
    std::string m_base;     // base address without trailing slash
    std::string m_user;     // percent-encoded for addresses
    std::string m_password; // percent-encoded for addresses
    int m_liveCount = 0;
    int m_movieCount = 0;
    int m_seriesCount = 0;
    int m_separatorCount = 0;
    int m_nextCategoryId = 1;
    std::vector<Category> m_live;
    std::vector<Category> m_movies;
    std::vector<Category> m_series;
};

} // namespace koru42::bench
