#pragma once

#include "MediaKind.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <string>
#include <vector>

namespace koru42 {

class SqlConnection;

// The stored search names of every entry, held in memory by the store worker so that a search does
// not read every name from the file: per kind one block of the names in (name_normalized, id) order,
// each ended by a NUL, and the entries' ids. Names and words are compared the way SQLite's LIKE
// compares them: ASCII letters without case, every other character as it is, a name up to its first
// NUL. Used on the worker only.
class NameIndex {
public:
    // Whether the index still holds what the file holds: built, and no write to the entries committed
    // since, on this connection or any other.
    bool current(SqlConnection& c) const;
    void rebuild(SqlConnection& c);
    void refresh(SqlConnection& c) {
        if (!current(c))
            rebuild(c);
    }

    // The ids of at most `limit` entries of `kind` whose name contains every word (ASCII letters in
    // lower case, no NUL): those starting with the first word first, each part in name order, equal
    // names by id. A dot above after an "i" counts on neither side ("i̇stanbul" is "istanbul").
    QList<qint64> find(MediaKind kind, const QList<QByteArray>& words, qsizetype limit) const;

    // Memory held, in bytes.
    qsizetype bytes() const;

private:
    struct Names {
        std::string text;            // every name, then a NUL
        std::vector<quint32> starts; // where each name begins in `text`, and the end of the last
        std::vector<qint64> ids;
        // No ASCII capital and no NUL within a name: the names as compared keep the stored order, so
        // the names starting with a word are one range of it.
        bool ordered = true;
    };

    std::array<Names, 3> kinds_;
    bool built_ = false;
    quint64 commits_ = 0;
    qint64 dataVersion_ = 0;
};

} // namespace koru42
