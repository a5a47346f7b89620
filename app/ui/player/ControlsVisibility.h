#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

// Whether the player's controls show: shown by a tap or a key, hidden again after a while without
// use (longer while the keyboard is used, which needs time to move between them).
class ControlsVisibility : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool keyboardMode READ keyboardMode WRITE setKeyboardMode NOTIFY keyboardModeChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
public:
    explicit ControlsVisibility(QObject* parent = nullptr);

    bool keyboardMode() const { return keyboardMode_; }
    void setKeyboardMode(bool on);
    bool shown() const { return shown_; }

    Q_INVOKABLE void show();
    Q_INVOKABLE void hide();
    Q_INVOKABLE void toggle();
    // Restarts the auto-hide while the controls are shown (any use of the controls).
    Q_INVOKABLE void scheduleHide();
    // A single tap toggles the controls once the double-tap interval has passed without a second
    // tap: the first tap of a double tap must not flash them (nor put play/pause under the pointer).
    Q_INVOKABLE void tap();
    // The tap was the first of a double tap.
    void cancelTap() { tapTimer_.stop(); }

    // Tests shorten the waits.
    void setTimeScale(double scale) { timeScale_ = scale; }

Q_SIGNALS:
    void keyboardModeChanged();
    void shownChanged();
    // After hiding: the surface takes the focus back.
    void focusSurfaceRequested();

private:
    int scaled(int ms) const;

    bool keyboardMode_ = true;
    bool shown_ = false;
    double timeScale_ = 1;
    QTimer hideTimer_;
    QTimer tapTimer_;
};

} // namespace koru42
