#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

class AppDatabase;

// The playback controller: owns the one media player for the whole run. Grows with the player.
class Playback : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by AppServices")
public:
    explicit Playback(AppDatabase* database, QObject* parent = nullptr);

    // Restores the preferred audio and subtitle languages.
    QCoro::Task<void> loadPreferences();
    // Starts the title played last, if any.
    QCoro::Task<void> resumeLast();

private:
    AppDatabase* database_;
};

} // namespace koru42
