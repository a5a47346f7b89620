#pragma once

#include "ChannelDigits.h"
#include "ControlsVisibility.h"
#include "PlayerDrag.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

// What the player's keys, double taps and long presses mean, and the short message shown over the
// picture. It plays nothing itself: every action is a request signal the player view hands to the
// playback. Keys go to the controls while they show (`controlsVisibility`), digits to the channel number
// (`digits`); the messages of the digits and of a drag (`drag`) show here.
class PlayerGestures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(koru42::ControlsVisibility* controlsVisibility READ controlsVisibility WRITE
                   setControlsVisibility NOTIFY inputsChanged)
    Q_PROPERTY(koru42::ChannelDigits* digits READ digits WRITE setDigits NOTIFY inputsChanged)
    Q_PROPERTY(koru42::PlayerDrag* drag READ drag WRITE setDrag NOTIFY inputsChanged)
    Q_PROPERTY(bool fullscreen MEMBER fullscreen_ NOTIFY inputsChanged)
    Q_PROPERTY(bool live MEMBER live_ NOTIFY inputsChanged)
    Q_PROPERTY(QSizeF size MEMBER size_ NOTIFY inputsChanged)
    Q_PROPERTY(QString flashText READ flashText NOTIFY flashTextChanged)
public:
    // Restarts the running programme of a live channel from its beginning.
    static constexpr int kRestartKey = Qt::Key_R;

    explicit PlayerGestures(QObject* parent = nullptr);

    ControlsVisibility* controlsVisibility() const { return controls_; }
    void setControlsVisibility(ControlsVisibility* controls);
    ChannelDigits* digits() const { return digits_; }
    void setDigits(ChannelDigits* digits);
    PlayerDrag* drag() const { return drag_; }
    void setDrag(PlayerDrag* drag);
    const QString& flashText() const { return flashText_; }

    // A key reached the surface; true when it is consumed here.
    Q_INVOKABLE bool keyPressed(int key, bool autoRepeat);
    Q_INVOKABLE bool keyReleased(int key, bool autoRepeat);
    Q_INVOKABLE void doubleTap(double x);
    Q_INVOKABLE void longPress();
    Q_INVOKABLE void flash(const QString& text, int ms = 700);
    // Clears the flash text soon (after a drag).
    Q_INVOKABLE void flashClear();

    // Tests shorten the waits.
    void setTimeScale(double scale) { timeScale_ = scale; }

Q_SIGNALS:
    void inputsChanged();
    void flashTextChanged();
    // Requests for the playback controller and the view.
    void togglePlayRequested();
    void playRequested();
    void pauseRequested();
    void fullscreenToggleRequested();
    // `flashTitle`: keys flash the new channel's title, double taps do not.
    void zapRequested(int delta, bool flashTitle);
    void seekRelativeRequested(int deltaMs);
    void channelSheetRequested();
    void favoritesSheetRequested();
    // The running programme of the live channel from its beginning (catch-up).
    void restartRequested();
    // After a key showed the controls: the play/pause control takes the focus.
    void focusPlayRequested();

private:
    int scaled(int ms) const;
    bool controlsShown() const;
    void showControls();
    void seekBy(int seconds);
    // Shows `text` until the next message or flashClear.
    void hold(const QString& text);

    QPointer<ControlsVisibility> controls_;
    QPointer<ChannelDigits> digits_;
    QPointer<PlayerDrag> drag_;
    bool fullscreen_ = false;
    bool live_ = false;
    QSizeF size_;
    QString flashText_;
    double timeScale_ = 1;
    QTimer flashTimer_;
};

} // namespace koru42
