#pragma once

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

// What the player's keys, taps and drags mean: the controls' visibility with its auto-hide, short
// flash messages, channel-number entry, and the kind of a drag decided once it has gone far enough.
// It plays nothing itself: every action is a request signal the player view hands to the playback
// controller. The view feeds it the layer's size, the engine's position and duration, and whether a
// live channel or a film/episode plays.
class PlayerGestures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool fullscreen MEMBER fullscreen_ NOTIFY inputsChanged)
    Q_PROPERTY(bool live MEMBER live_ NOTIFY inputsChanged)
    Q_PROPERTY(bool keyboardMode READ keyboardMode WRITE setKeyboardMode NOTIFY inputsChanged)
    Q_PROPERTY(QSizeF size MEMBER size_ NOTIFY inputsChanged)
    Q_PROPERTY(double positionMs MEMBER positionMs_ NOTIFY inputsChanged)
    Q_PROPERTY(double durationMs MEMBER durationMs_ NOTIFY inputsChanged)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY controlsVisibleChanged)
    Q_PROPERTY(QString flashText READ flashText NOTIFY flashTextChanged)
    Q_PROPERTY(Drag drag READ drag NOTIFY dragChanged)
    Q_PROPERTY(QString digits READ digits NOTIFY flashTextChanged)
    // The run's brightness level (0–1); the player dims its picture by it.
    Q_PROPERTY(double brightness READ brightnessLevel NOTIFY brightnessChanged)
public:
    enum class Drag { None, Seek, Channel, Volume, Brightness, ListUp, FavoritesDown };
    Q_ENUM(Drag)

    explicit PlayerGestures(QObject* parent = nullptr);

    bool controlsVisible() const { return controlsVisible_; }
    const QString& flashText() const { return flashText_; }
    Drag drag() const { return drag_; }
    const QString& digits() const { return digits_; }
    bool keyboardMode() const { return keyboardMode_; }
    void setKeyboardMode(bool on);

    // The levels kept for the whole run and shared by every player view (0–1).
    static double volumeLevel();
    static double brightnessLevel();

    // A key reached the surface; true when it is consumed here.
    Q_INVOKABLE bool keyPressed(int key, bool autoRepeat);
    Q_INVOKABLE bool keyReleased(int key, bool autoRepeat);
    // A single tap toggles the controls once the double-tap interval has passed without a second
    // tap: the first tap of a double tap must not flash them (nor put play/pause under the pointer).
    Q_INVOKABLE void tap();
    Q_INVOKABLE void doubleTap(double x);
    Q_INVOKABLE void longPress();
    Q_INVOKABLE void dragStarted(double x, double y);
    Q_INVOKABLE void dragMoved(double dx, double dy);
    Q_INVOKABLE void dragFinished();
    Q_INVOKABLE void showControls();
    Q_INVOKABLE void hideControls();
    Q_INVOKABLE void toggleControls();
    // Restarts the auto-hide while the controls are shown (any use of the controls).
    Q_INVOKABLE void scheduleHide();
    Q_INVOKABLE void flash(const QString& text, int ms = 700);
    // Clears the flash text soon (after a drag).
    Q_INVOKABLE void flashClear();

    // Tests shorten the waits.
    void setTimeScale(double scale) { timeScale_ = scale; }

signals:
    void inputsChanged();
    void controlsVisibleChanged();
    void flashTextChanged();
    void dragChanged();
    void brightnessChanged();
    // Requests for the playback controller and the view.
    void togglePlayRequested();
    void playRequested();
    void pauseRequested();
    void fullscreenToggleRequested();
    // `flashTitle`: keys flash the new channel's title, taps and drags do not.
    void zapRequested(int delta, bool flashTitle);
    void seekRelativeRequested(int deltaMs);
    void seekRequested(qint64 positionMs);
    void channelNumberRequested(int number);
    void volumeRequested(double percent);
    void channelSheetRequested();
    void favoritesSheetRequested();
    void listSheetRequested();
    // After a key showed the controls: the play/pause control takes the focus.
    void focusPlayRequested();
    // After hiding: the surface takes the focus back.
    void focusSurfaceRequested();

private:
    int scaled(int ms) const;
    void seekBy(int seconds);
    void typeDigit(int digit);
    void finishDigits();
    void decideDrag();

    bool fullscreen_ = false;
    bool live_ = false;
    bool keyboardMode_ = true;
    QSizeF size_;
    double positionMs_ = 0;
    double durationMs_ = 0;
    bool controlsVisible_ = false;
    QString flashText_;
    QString digits_;
    Drag drag_ = Drag::None;
    QPointF dragStart_;
    QPointF dragTotal_;
    bool dragging_ = false;
    double seekBase_ = 0;
    std::optional<qint64> seekTarget_;
    double level_ = 0.5;
    double timeScale_ = 1;
    QTimer hideTimer_;
    QTimer flashTimer_;
    QTimer digitTimer_;
    QTimer tapTimer_;
};

} // namespace koru42
