#pragma once

#include "WindowControl.h"

#include <QObject>
#include <QRect>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace koru42 {

// Picture-in-picture: shrinks the application window to a small borderless video window that stays
// on top in the lower right corner of the first display, and puts it back afterwards. Playback is
// not involved: the window's root shows only the picture while `active` is true.
class PipController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by AppServices")
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
public:
    static constexpr QSize kSize{480, 270};
    static constexpr QSize kMinimumSize{240, 135};
    static constexpr double kAspectRatio = 16.0 / 9.0;
    static constexpr int kRightMargin = 24;
    static constexpr int kBottomMargin = 72;

    explicit PipController(QObject* parent = nullptr) : QObject(parent) {}

    // Makes picture-in-picture available on the window `window` controls.
    void init(std::unique_ptr<WindowControl> window);
    // The same over the application window itself (called by the window when it is ready).
    Q_INVOKABLE void init(QWindow* window);

    bool available() const { return available_; }
    bool active() const { return active_; }
    // Where the window was before it became small; nothing before the first entry.
    std::optional<QRect> savedBounds() const { return savedBounds_; }

    // Both do nothing when they would not change the form (or nothing is available).
    Q_INVOKABLE void enter();
    Q_INVOKABLE void exit();
    // Moves the small window with the pointer that is down (a drag anywhere on the picture).
    Q_INVOKABLE void startDrag();

Q_SIGNALS:
    void availableChanged();
    void activeChanged();

private:
    std::unique_ptr<WindowControl> window_;
    bool available_ = false;
    bool active_ = false;
    std::optional<QRect> savedBounds_;
};

} // namespace koru42
