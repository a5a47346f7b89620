/*
 * Draws the engine's video into a Qt Quick framebuffer item through mpv's OpenGL render API. The
 * item takes the engine's handle once its component is complete, and MpvRenderer copies it in
 * synchronize on the render thread. On its first render after that, the renderer creates its own
 * client and render context. Work that concerns the item, such as mpv's update callback and
 * reports of drawn frames and sizes, is posted to the UI thread. There the item repaints, counts
 * frames and tracks the drawn size. The item also loads a QML overlay as its child.
 */
#include "VideoSurface.h"

#include "MpvPlayer.h"
#include "Playback.h"
#include "PlayerViewLog.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <memory>

namespace koru42 {

namespace {

// mpv resolves OpenGL functions through the context current on the calling thread. Null is
// returned when no context is current.
void* procAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

// What mpv's render thread callbacks reach: the item, if it still exists, on the UI thread.
struct UpdateTarget {
    // The guarded pointer lets each queued call check whether the item still exists.
    QPointer<VideoSurface> item;
};

} // namespace

// Lives on the scene graph's render thread with the GL context current. It renders through a client
// handle of its own, so the engine's core stays alive until this render context is gone.
class MpvRenderer : public QQuickFramebufferObject::Renderer {
public:
    // UpdateTarget lives on the heap, so the address handed to mpv stays fixed for as long as the
    // renderer lives.
    explicit MpvRenderer(VideoSurface* item) : target_(std::make_unique<UpdateTarget>()) {
        target_->item = item;
    }

    // The render context is freed before the client it was created on is destroyed.
    ~MpvRenderer() override {
        if (context_)
            mpv_render_context_free(context_);
        if (client_)
            mpv_destroy(client_);
    }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override {
        return new QOpenGLFramebufferObject(size);
    }

    void synchronize(QQuickFramebufferObject* item) override {
        // Taken once and kept. The handle of a later engine is not picked up.
        if (!core_)
            core_ = static_cast<VideoSurface*>(item)->handle();
    }

    void render() override {
        // Context creation is tried again on each render until it succeeds.
        if (!context_ && !createContext())
            return;
        QOpenGLFramebufferObject* fbo = framebufferObject();
        mpv_opengl_fbo target{int(fbo->handle()), fbo->width(), fbo->height(), 0};
        int flipY = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        // The update flags are read before rendering. The frame bit tells whether a new video
        // frame is drawn now.
        const bool newFrame = mpv_render_context_update(context_) & MPV_RENDER_UPDATE_FRAME;
        mpv_render_context_render(context_, params);
        // mpv leaves its own OpenGL state behind, and Qt's renderer expects its own state.
        QQuickOpenGLUtils::resetOpenGLState();
        // A new frame, or the picture at a new size (the item was resized or moved to another place).
        if (newFrame || fbo->size() != drawnSize_) {
            drawnSize_ = fbo->size();
            // A guarded copy is taken for the queued call, which runs later on the UI thread.
            QPointer<VideoSurface> item = target_->item;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [item, size = drawnSize_, newFrame] {
                    if (item)
                        item->noteDrawn(size, newFrame);
                },
                Qt::QueuedConnection);
        }
    }

private:
    bool createContext() {
        if (!core_)
            return false;
        // A client of its own keeps the core alive until the destructor destroys the client.
        client_ = mpv_create_client(core_, "video");
        if (!client_)
            return false;
        mpv_opengl_init_params gl{procAddress, nullptr};
        int advanced = 1;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
            {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
            {MPV_RENDER_PARAM_INVALID, nullptr}};
        // On failure, the client is destroyed and false is returned, so the next render tries
        // again.
        if (mpv_render_context_create(&context_, client_, params) < 0) {
            qCWarning(lcPlayerView) << "VideoSurface: mpv render context could not be created";
            context_ = nullptr;
            mpv_destroy(client_);
            client_ = nullptr;
            return false;
        }
        // target_ is the callback's data, so the callback reaches the item without touching the
        // renderer.
        mpv_render_context_set_update_callback(
            context_,
            [](void* data) {
                // From an mpv thread: only hand a repaint request over to the UI thread.
                QPointer<VideoSurface> item = static_cast<UpdateTarget*>(data)->item;
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [item] {
                        if (item)
                            item->update();
                    },
                    Qt::QueuedConnection);
            },
            target_.get());
        return true;
    }

    mpv_handle* core_ = nullptr;
    mpv_handle* client_ = nullptr;
    mpv_render_context* context_ = nullptr;
    std::unique_ptr<UpdateTarget> target_;
    QSize drawnSize_;
};

VideoSurface::VideoSurface(QQuickItem* parent) : QQuickFramebufferObject(parent) {
    // mpv letterboxes into the whole framebuffer, which follows the item's size.
    setTextureFollowsItemSize(true);
}

VideoSurface::~VideoSurface() = default;

QQuickFramebufferObject::Renderer* VideoSurface::createRenderer() const {
    // Qt calls createRenderer as const. The renderer needs the item to reach its guarded pointer
    // and handle.
    return new MpvRenderer(const_cast<VideoSurface*>(this));
}

void VideoSurface::setPlayback(Playback* playback) {
    if (playback == playback_)
        return;
    // The render context is bound to one engine for its lifetime.
    if (handle_) {
        qCWarning(lcPlayerView) << "VideoSurface: the playback cannot change once video is shown";
        return;
    }
    playback_ = playback;
    // The handle is taken only once the component is complete. Before that, componentComplete
    // takes it.
    if (playback_ && isComponentComplete())
        handle_ = playback_->player()->handle();
    Q_EMIT playbackChanged();
    // Schedules a render, so the renderer can pick up the handle in synchronize.
    update();
}

void VideoSurface::componentComplete() {
    QQuickFramebufferObject::componentComplete();
    if (playback_ && !handle_)
        handle_ = playback_->player()->handle();
    createOverlay();
    update();
}

void VideoSurface::createOverlay() {
    QQmlEngine* engine = qmlEngine(this);
    if (!engine)
        return;
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Koru42/Player/VideoOverlay.qml")));
    // The overlay gets this item as its surface property at creation, in this item's QML context.
    QObject* overlay = component.createWithInitialProperties(
        {{QStringLiteral("surface"), QVariant::fromValue(this)}}, qmlContext(this));
    if (!overlay) {
        qCWarning(lcPlayerView) << "VideoSurface: overlay failed:" << component.errors();
        return;
    }
    // The object parent ties the overlay's lifetime to this item, and the visual parent draws it
    // on top.
    overlay->setParent(this);
    qobject_cast<QQuickItem*>(overlay)->setParentItem(this);
}

void VideoSurface::noteDrawn(QSize framebufferSize, bool newFrame) {
    // drawnSizeChanged is emitted only when the size differs. A redraw at the same size emits
    // nothing.
    if (framebufferSize != drawnSize_) {
        drawnSize_ = framebufferSize;
        Q_EMIT drawnSizeChanged();
    }
    // Only new video frames are counted. A redraw caused by a resize is not.
    if (newFrame) {
        ++framesRendered_;
        Q_EMIT frameRendered();
    }
}

} // namespace koru42
