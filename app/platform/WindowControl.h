#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>

class QWindow;

namespace koru42 {

// The application window as the parts that reshape it see it (picture-in-picture). Positions and
// sizes are logical pixels of the window's content area.
class WindowControl {
public:
    virtual ~WindowControl() = default;

    // Where the window is as a normal window: while it is full screen or maximised, the place it had
    // before, so that it can be put back there.
    virtual QRect bounds() const = 0;
    // The first display of the system, in logical pixels.
    virtual QRect firstScreen() const = 0;
    virtual void setTitleBarHidden(bool hidden) = 0;
    virtual void setMinimumSize(QSize size) = 0;
    // Width over height kept while the user resizes the window; 0 lets it take any shape.
    virtual void setAspectRatio(double ratio) = 0;
    virtual void setSize(QSize size) = 0;
    virtual void setPosition(QPoint position) = 0;
    virtual void setAlwaysOnTop(bool onTop) = 0;
    virtual void setBounds(QRect bounds) = 0;
    // Lets the system move the window with the pointer that is down now (a drag on the content).
    virtual void startDrag() = 0;
};

// Controls `window` through Qt alone, which does the same on Linux and Windows. The window must
// outlive the result's use; calls after it is gone do nothing.
std::unique_ptr<WindowControl> controlWindow(QWindow* window);

} // namespace koru42
