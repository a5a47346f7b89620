#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace koru42 {

// One audio or subtitle track as the player lists it. Besides mpv's own tracks (numeric ids) each kind
// has the choices "auto" and "no"; "no" switches that kind off.
struct MediaTrack {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString language READ languageText)
    Q_PROPERTY(QString title READ titleText)
public:
    QString id;
    QString type; // "audio", "sub" or "video"
    std::optional<QString> language;
    std::optional<QString> title;

    bool isReal() const { return id != QLatin1String("auto") && id != QLatin1String("no"); }
    QString languageText() const { return language.value_or(QString()); }
    QString titleText() const { return title.value_or(QString()); }
    bool operator==(const MediaTrack&) const = default;
};

// The tracks of one type, the "auto" and "no" choices first.
QList<MediaTrack> tracksOfType(const QList<MediaTrack>& tracks, const QString& type);

} // namespace koru42

Q_DECLARE_METATYPE(koru42::MediaTrack)
