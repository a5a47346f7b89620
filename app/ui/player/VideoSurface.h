#pragma once

#include "Playback.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

struct mpv_handle;

namespace koru42 {

// The picture of the player inside the scene: mpv renders each frame through its OpenGL render API
// into this item's framebuffer, fitted with black bars. Subtitle text is drawn on top by the item's
// overlay (VideoOverlay.qml). It shows the `playback` it is given.
class VideoSurface : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(koru42::Playback* playback READ playback WRITE setPlayback NOTIFY playbackChanged)
    Q_PROPERTY(int framesRendered READ framesRendered NOTIFY frameRendered)
    Q_PROPERTY(QSize drawnSize READ drawnSize NOTIFY drawnSizeChanged)
public:
    explicit VideoSurface(QQuickItem* parent = nullptr);
    ~VideoSurface() override;

    Renderer* createRenderer() const override;

    Playback* playback() const { return playback_; }
    void setPlayback(Playback* playback);
    mpv_handle* handle() const { return handle_; }
    // New video frames drawn so far.
    int framesRendered() const { return framesRendered_; }
    // The size in device pixels of the picture last drawn: follows the item once it is drawn again.
    QSize drawnSize() const { return drawnSize_; }

Q_SIGNALS:
    void playbackChanged();
    // A new video frame was drawn (emitted on the UI thread).
    void frameRendered();
    void drawnSizeChanged();

protected:
    void componentComplete() override;

private:
    friend class MpvRenderer;
    void noteDrawn(QSize framebufferSize, bool newFrame);
    void createOverlay();

    QPointer<Playback> playback_;
    mpv_handle* handle_ = nullptr;
    int framesRendered_ = 0;
    QSize drawnSize_;
};

} // namespace koru42
