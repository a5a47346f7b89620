#pragma once

#include "PlaybackLevels.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace koru42 {

// What a drag on the player means, decided once it has gone far enough: across the picture it seeks
// a film or zaps a channel; down from the top it lists the favourites, up the middle the channel
// list; up or down on the right the volume, on the left the brightness. Seeks, zaps and lists are
// asked for at the end of the drag; the levels follow the finger.
class PlayerDrag : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Where the volume and brightness are kept.
    Q_PROPERTY(koru42::PlaybackLevels* levels READ levels WRITE setLevels NOTIFY inputsChanged)
    Q_PROPERTY(bool live MEMBER live_ NOTIFY inputsChanged)
    Q_PROPERTY(QSizeF size MEMBER size_ NOTIFY inputsChanged)
    Q_PROPERTY(double positionMs MEMBER positionMs_ NOTIFY inputsChanged)
    Q_PROPERTY(double durationMs MEMBER durationMs_ NOTIFY inputsChanged)
    Q_PROPERTY(Kind kind READ kind NOTIFY kindChanged)
public:
    enum class Kind { None, Seek, Channel, Volume, Brightness, ListUp, FavoritesDown };
    Q_ENUM(Kind)

    explicit PlayerDrag(QObject* parent = nullptr);

    PlaybackLevels* levels() const { return levels_; }
    void setLevels(PlaybackLevels* levels);
    Kind kind() const { return kind_; }

    Q_INVOKABLE void begin(double x, double y);
    Q_INVOKABLE void move(double dx, double dy);
    Q_INVOKABLE void end();

Q_SIGNALS:
    void inputsChanged();
    void kindChanged();
    void zapRequested(int delta);
    void seekRequested(qint64 positionMs);
    void listSheetRequested();
    void favoritesSheetRequested();
    // What the drag has reached (the seek target, the level), shown while the drag lasts.
    void readout(const QString& text);
    // The drag that showed a readout ended: it may go.
    void readoutDone();

private:
    void decide();
    void setKind(Kind kind);

    QPointer<PlaybackLevels> levels_;
    bool live_ = false;
    QSizeF size_;
    double positionMs_ = 0;
    double durationMs_ = 0;
    Kind kind_ = Kind::None;
    QPointF start_;
    QPointF total_;
    bool dragging_ = false;
    double seekBase_ = 0;
    std::optional<qint64> seekTarget_;
    double level_ = 0.5;
};

} // namespace koru42
