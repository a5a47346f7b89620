/*
 * Builds up to three upper-case characters from a name. It splits the name into runs of ASCII
 * letters, digits and Latin-1 characters, then drops quality tags.
 */
#include "NameInitials.h"

#include <QStringList>

namespace koru42 {

namespace {

bool isWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
           (u >= 0x00C0 && u <= 0x00FF);
}

bool isQualityTag(const QString& word) {
    static const QStringList tags{QStringLiteral("HD"), QStringLiteral("FHD"), QStringLiteral("UHD"),
                                  QStringLiteral("SD"), QStringLiteral("4K"),  QStringLiteral("HEVC")};
    return tags.contains(word.toUpper());
}

} // namespace

QString initials(const QString& name) {
    QStringList words;
    QString current;
    for (const QChar c : name) {
        if (isWordChar(c)) {
            current.append(c);
        } else if (!current.isEmpty()) {
            words.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        words.append(current);
    words.removeIf(isQualityTag);

    // If only tags or punctuation remain, as with "HD" or "+++", the raw name is returned, cut to
    // three characters and not upper-cased.
    if (words.isEmpty())
        return name.size() <= 3 ? name : name.left(3);
    if (words.size() == 1)
        return words.first().left(3).toUpper();
    QString result;
    // Several words give their first characters: "Das Erste HD" yields Das and Erste, so the
    // result is "DE".
    for (int i = 0; i < std::min<qsizetype>(3, words.size()); ++i)
        result.append(words[i].at(0));
    return result.toUpper();
}

} // namespace koru42
