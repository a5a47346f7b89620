#include "TvFocus.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJSEngine>
#include <QKeyEvent>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>

#include <cmath>
#include <limits>

namespace koru42 {

namespace {

TvFocus* g_instance = nullptr;

bool isArrow(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

TvFocus::Direction directionOf(int key) {
    switch (key) {
    case Qt::Key_Left:
        return TvFocus::Left;
    case Qt::Key_Right:
        return TvFocus::Right;
    case Qt::Key_Up:
        return TvFocus::Up;
    default:
        return TvFocus::Down;
    }
}

// Popups live in the window's overlay; while one holds the focus, navigation stays inside it.
QQuickItem* popupAncestor(QQuickItem* item) {
    for (QQuickItem* it = item; it; it = it->parentItem()) {
        if (it->inherits("QQuickPopupItem"))
            return it;
    }
    return nullptr;
}

bool isAncestorOf(const QQuickItem* ancestor, const QQuickItem* item) {
    for (const QQuickItem* it = item; it; it = it->parentItem()) {
        if (it == ancestor)
            return true;
    }
    return false;
}

bool effectivelyShown(const QQuickItem* item) {
    for (const QQuickItem* it = item; it; it = it->parentItem()) {
        if (it->opacity() <= 0.0)
            return false;
    }
    return item->isVisible();
}

void collectCandidates(QQuickItem* root, const QQuickItem* from, QList<QQuickItem*>& out) {
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* child : children) {
        if (!child->isVisible() || !child->isEnabled() || child->opacity() <= 0.0)
            continue;
        if (child != from && child->activeFocusOnTab() && child->width() > 0 && child->height() > 0 &&
            !(from && isAncestorOf(child, from))) {
            out.append(child);
        }
        collectCandidates(child, from, out);
    }
}

} // namespace

TvFocus::TvFocus(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

TvFocus* TvFocus::instance() {
    if (!g_instance)
        g_instance = new TvFocus(QCoreApplication::instance());
    return g_instance;
}

TvFocus* TvFocus::create(QQmlEngine*, QJSEngine*) {
    TvFocus* focus = instance();
    QJSEngine::setObjectOwnership(focus, QJSEngine::CppOwnership);
    return focus;
}

void TvFocus::setKeyboardMode(bool on) {
    if (on == keyboardMode_)
        return;
    keyboardMode_ = on;
    Q_EMIT keyboardModeChanged();
}

void TvFocus::install(QQuickWindow* window) {
    if (window)
        installed_.insert(window);
}

bool TvFocus::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        setKeyboardMode(true);
        if (isArrow(key->key()) && !key->isAutoRepeat() && !heldArrows_.contains(key->key())) {
            heldArrows_.insert(key->key());
            Q_EMIT arrowHeldChanged();
        }
        // An arrow that reached the root item of a window was not used by any control or list.
        auto* item = qobject_cast<QQuickItem*>(watched);
        if (item && isArrow(key->key()) && !(key->modifiers() & ~Qt::KeypadModifier) && item->window() &&
            installed_.contains(item->window()) && item == item->window()->contentItem()) {
            QQuickWindow* window = item->window();
            if (!isTextEditor(window->activeFocusItem()) && moveFocus(window, directionOf(key->key())))
                return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isArrow(key->key()) && !key->isAutoRepeat() && heldArrows_.remove(key->key()))
            Q_EMIT arrowHeldChanged();
        break;
    }
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        setKeyboardMode(false);
        break;
    case QEvent::MouseButtonPress: {
        // Touch and stylus taps also arrive as synthesized mouse presses; a real mouse changes nothing.
        const auto* device = static_cast<QPointerEvent*>(event)->pointingDevice();
        if (device && (device->type() == QInputDevice::DeviceType::TouchScreen ||
                       device->type() == QInputDevice::DeviceType::Stylus ||
                       device->type() == QInputDevice::DeviceType::Airbrush))
            setKeyboardMode(false);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool TvFocus::isTextEditor(const QQuickItem* item) {
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

int TvFocus::nearestIndex(const QRectF& from, const QList<QRectF>& candidates, Direction direction) {
    int best = -1;
    double bestScore = std::numeric_limits<double>::max();
    const bool horizontal = direction == Left || direction == Right;
    for (int i = 0; i < candidates.size(); ++i) {
        const QRectF& c = candidates[i];
        double major = 0;
        switch (direction) {
        case Right:
            if (c.center().x() <= from.center().x() + 0.5 || c.left() < from.left() + 0.5)
                continue;
            major = c.left() - from.right();
            break;
        case Left:
            if (c.center().x() >= from.center().x() - 0.5 || c.right() > from.right() - 0.5)
                continue;
            major = from.left() - c.right();
            break;
        case Down:
            if (c.center().y() <= from.center().y() + 0.5 || c.top() < from.top() + 0.5)
                continue;
            major = c.top() - from.bottom();
            break;
        case Up:
            if (c.center().y() >= from.center().y() - 0.5 || c.bottom() > from.bottom() - 0.5)
                continue;
            major = from.top() - c.bottom();
            break;
        }
        major = std::max(0.0, major);
        // Distance across the movement: zero while the two overlap in that axis ("in the beam").
        const double lo = horizontal ? std::max(from.top(), c.top()) : std::max(from.left(), c.left());
        const double hi = horizontal ? std::min(from.bottom(), c.bottom()) : std::min(from.right(), c.right());
        const double minor = std::max(0.0, lo - hi);
        const double centreOffset =
            horizontal ? std::abs(c.center().y() - from.center().y()) : std::abs(c.center().x() - from.center().x());
        const double score = 13 * major * major + minor * minor * 4 + centreOffset * 0.1;
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

bool TvFocus::moveFocus(QQuickWindow* window, int direction) {
    if (!window)
        return false;
    QQuickItem* from = window->activeFocusItem();
    if (from == window->contentItem())
        from = nullptr;
    if (!from) {
        // Nothing focused yet: start at the first control in traversal order.
        QList<QQuickItem*> all;
        collectCandidates(window->contentItem(), nullptr, all);
        if (all.isEmpty())
            return false;
        all.first()->forceActiveFocus(Qt::TabFocusReason);
        scrollIntoView(window->activeFocusItem());
        return true;
    }
    return moveFocusFrom(from, direction);
}

bool TvFocus::moveFocusFrom(QQuickItem* from, int direction) {
    if (!from || !from->window())
        return false;
    QQuickWindow* window = from->window();
    QQuickItem* scope = popupAncestor(from);
    QList<QQuickItem*> items;
    collectCandidates(scope ? scope : window->contentItem(), from, items);
    // Controls hidden behind an open popup are out of reach from outside it as well.
    if (!scope) {
        items.removeIf([](QQuickItem* it) { return popupAncestor(it) != nullptr; });
    }
    items.removeIf([](QQuickItem* it) { return !effectivelyShown(it); });
    QList<QRectF> rects;
    rects.reserve(items.size());
    for (QQuickItem* it : std::as_const(items))
        rects.append(it->mapRectToScene(QRectF(0, 0, it->width(), it->height())));
    const QRectF origin = from->mapRectToScene(QRectF(0, 0, from->width(), from->height()));
    const int index = nearestIndex(origin, rects, Direction(direction));
    if (index < 0)
        return false;
    items[index]->forceActiveFocus(Qt::TabFocusReason);
    scrollIntoView(window->activeFocusItem());
    return true;
}

void TvFocus::scrollIntoView(QQuickItem* item) {
    if (!item)
        return;
    for (QQuickItem* flick = item->parentItem(); flick; flick = flick->parentItem()) {
        if (!flick->inherits("QQuickFlickable"))
            continue;
        const QRectF r = item->mapRectToItem(flick, QRectF(0, 0, item->width(), item->height()));
        auto adjust = [&](const char* pos, const char* size, const char* origin, double lo, double hi,
                          double extent) {
            double delta = 0;
            if (lo < 0)
                delta = lo;
            else if (hi > extent)
                delta = std::min(hi - extent, lo);
            if (delta == 0)
                return;
            const double current = flick->property(pos).toDouble();
            const double start = flick->property(origin).toDouble();
            const double end = start + std::max(0.0, flick->property(size).toDouble() - extent);
            flick->setProperty(pos, std::clamp(current + delta, start, end));
        };
        adjust("contentX", "contentWidth", "originX", r.left(), r.right(), flick->width());
        adjust("contentY", "contentHeight", "originY", r.top(), r.bottom(), flick->height());
    }
}

} // namespace koru42
