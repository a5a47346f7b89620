#include "WindowControl.h"

#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace koru42 {

namespace {

class QtWindowControl final : public QObject, public WindowControl {
public:
    explicit QtWindowControl(QWindow* window) : window_(window) {
        normalBounds_ = window->geometry();
        settledSize_ = window->size();
        for (auto changed :
             {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
            connect(window, changed, this, &QtWindowControl::geometryChanged);
    }

    QRect bounds() const override { return normalBounds_; }

    QRect firstScreen() const override {
        const QList<QScreen*> screens = QGuiApplication::screens();
        // QScreen speaks logical pixels already: the physical size divided by the pixel ratio.
        return screens.isEmpty() ? QRect() : screens.first()->geometry();
    }

    void setTitleBarHidden(bool hidden) override {
        if (window_)
            window_->setFlag(Qt::FramelessWindowHint, hidden);
    }

    void setMinimumSize(QSize size) override {
        if (window_)
            window_->setMinimumSize(size);
    }

    void setAspectRatio(double ratio) override {
        ratio_ = ratio > 0 ? ratio : 0;
        if (window_)
            settledSize_ = window_->size();
    }

    void setSize(QSize size) override {
        if (!window_)
            return;
        leaveSpecialState();
        settledSize_ = size;
        window_->resize(size);
    }

    void setPosition(QPoint position) override {
        if (!window_)
            return;
        leaveSpecialState();
        window_->setPosition(position);
    }

    void setAlwaysOnTop(bool onTop) override {
        if (window_)
            window_->setFlag(Qt::WindowStaysOnTopHint, onTop);
    }

    void setBounds(QRect bounds) override {
        if (!window_)
            return;
        leaveSpecialState();
        settledSize_ = bounds.size();
        window_->setGeometry(bounds);
    }

    void startDrag() override {
        if (window_)
            window_->startSystemMove();
    }

private:
    bool isNormal() const { return window_ && window_->windowStates() == Qt::WindowNoState; }

    // Size and position apply to a normal window only: a full-screen or maximised one would ignore
    // them or snap back.
    void leaveSpecialState() {
        if (!isNormal())
            window_->setWindowStates(Qt::WindowNoState);
    }

    void geometryChanged() {
        // A window on its way out of full screen already says "normal" while it still has the full
        // screen's size; only geometry reported in the normal state counts as its place.
        if (isNormal())
            normalBounds_ = window_->geometry();
        if (ratio_ > 0 && !ratioPending_) {
            ratioPending_ = true;
            // After the system's resize has settled: correcting inside its notification would fight it.
            QTimer::singleShot(0, this, [this] {
                ratioPending_ = false;
                keepRatio();
            });
        }
    }

    // Qt has no aspect-ratio constraint for windows: the size the user gave is corrected afterwards,
    // the side the user changed more leading.
    void keepRatio() {
        if (!isNormal() || ratio_ <= 0)
            return;
        const QSize now = window_->size();
        if (now.isEmpty() || settledSize_.isEmpty())
            return;
        const double widthChange =
            std::abs(now.width() - settledSize_.width()) / double(settledSize_.width());
        const double heightChange =
            std::abs(now.height() - settledSize_.height()) / double(settledSize_.height());
        QSize wanted = widthChange >= heightChange
                           ? QSize(now.width(), int(std::lround(now.width() / ratio_)))
                           : QSize(int(std::lround(now.height() * ratio_)), now.height());
        const QSize minimum = window_->minimumSize();
        if (wanted.width() < minimum.width() || wanted.height() < minimum.height())
            wanted = QSize(std::max(minimum.width(), int(std::lround(minimum.height() * ratio_))),
                           std::max(minimum.height(), int(std::lround(minimum.width() / ratio_))));
        settledSize_ = wanted;
        if (std::abs(wanted.width() - now.width()) > 1 || std::abs(wanted.height() - now.height()) > 1)
            window_->resize(wanted);
    }

    QPointer<QWindow> window_;
    QRect normalBounds_;
    QSize settledSize_;
    double ratio_ = 0;
    bool ratioPending_ = false;
};

} // namespace

std::unique_ptr<WindowControl> controlWindow(QWindow* window) {
    if (!window)
        return nullptr;
    return std::make_unique<QtWindowControl>(window);
}

} // namespace koru42
