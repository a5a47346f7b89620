#include "TvFocus.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJSEngine>
#include <QKeyEvent>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace koru42 {

namespace {

TvFocus* g_instance = nullptr;

bool isArrow(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

bool isListKey(int key) {
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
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
    if (!window || installed_.contains(window))
        return;
    installed_.insert(window);
    connect(window, &QObject::destroyed, this, [this, window] { installed_.remove(window); });
    connect(window, &QQuickWindow::activeFocusItemChanged, this, [this, window] {
        QQuickItem* focused = window->activeFocusItem();
        // However the focus got into a list (arrow, click, a region returning to it), the list's
        // own arrow keys go on from there.
        makeCurrentInView(focused);
        if (!keysDown_.isEmpty())
            scrollIntoView(focused);
    });
}

bool TvFocus::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        setKeyboardMode(true);
        if (!key->isAutoRepeat() && installed_.contains(qobject_cast<QQuickWindow*>(watched)))
            keysDown_.insert(key->key());
        if (isArrow(key->key()) && !key->isAutoRepeat() && !heldArrows_.contains(key->key())) {
            heldArrows_.insert(key->key());
            Q_EMIT arrowHeldChanged();
        }
        // An arrow or page key that reached the root item of a window (or of a popup, which keeps its
        // keys) was not used by any control or list.
        auto* item = qobject_cast<QQuickItem*>(watched);
        if (item && (isArrow(key->key()) || isListKey(key->key())) &&
            !(key->modifiers() & ~Qt::KeypadModifier) && item->window() &&
            installed_.contains(item->window()) &&
            (item == item->window()->contentItem() || item->inherits("QQuickPopupItem"))) {
            QQuickWindow* window = item->window();
            QQuickItem* focused = window->activeFocusItem();
            if (!isTextEditor(focused)) {
                if (isArrow(key->key()) ? moveFocus(window, directionOf(key->key()))
                                        : moveInList(focused, key->key()))
                    return true;
            }
        }
        break;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && installed_.contains(qobject_cast<QQuickWindow*>(watched)))
            keysDown_.remove(key->key());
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

namespace {

// Measures a candidate against the focused control for one direction.
struct Geometry {
    const QRectF& from;
    TvFocus::Direction direction;

    bool horizontal() const { return direction == TvFocus::Left || direction == TvFocus::Right; }

    // Lies in the direction: begins beyond the control's near edge and reaches beyond its far edge.
    bool isCandidate(const QRectF& c) const {
        switch (direction) {
        case TvFocus::Right:
            return (from.left() < c.left() || from.right() <= c.left()) && from.right() < c.right();
        case TvFocus::Left:
            return (from.right() > c.right() || from.left() >= c.right()) && from.left() > c.left();
        case TvFocus::Down:
            return (from.top() < c.top() || from.bottom() <= c.top()) && from.bottom() < c.bottom();
        case TvFocus::Up:
            return (from.bottom() > c.bottom() || from.top() >= c.bottom()) && from.top() > c.top();
        }
        return false;
    }
    // Overlaps the control across the movement (a move straight ahead reaches it).
    bool inBeam(const QRectF& c) const {
        return horizontal() ? c.bottom() > from.top() && c.top() < from.bottom()
                            : c.right() > from.left() && c.left() < from.right();
    }
    // Distance from the control's edge to the candidate's near edge, and to its far edge.
    double major(const QRectF& c) const {
        switch (direction) {
        case TvFocus::Right:
            return std::max(0.0, c.left() - from.right());
        case TvFocus::Left:
            return std::max(0.0, from.left() - c.right());
        case TvFocus::Down:
            return std::max(0.0, c.top() - from.bottom());
        case TvFocus::Up:
            return std::max(0.0, from.top() - c.bottom());
        }
        return 0;
    }
    double majorFar(const QRectF& c) const {
        switch (direction) {
        case TvFocus::Right:
            return std::max(1.0, c.right() - from.right());
        case TvFocus::Left:
            return std::max(1.0, from.left() - c.left());
        case TvFocus::Down:
            return std::max(1.0, c.bottom() - from.bottom());
        case TvFocus::Up:
            return std::max(1.0, from.top() - c.top());
        }
        return 1;
    }
    double minor(const QRectF& c) const {
        return horizontal() ? std::abs(c.center().y() - from.center().y())
                            : std::abs(c.center().x() - from.center().x());
    }
    double score(const QRectF& c) const {
        const double a = major(c);
        const double b = minor(c);
        return 13 * a * a + b * b;
    }
    // Whether `a` is the better target than `b`: one straight ahead wins over one off to the side
    // (sideways always; up or down unless the one ahead lies beyond the other's far edge), else
    // the nearer by a distance that weighs the movement's axis most.
    bool better(const QRectF& a, const QRectF& b) const {
        const bool aBeam = inBeam(a);
        const bool bBeam = inBeam(b);
        if (aBeam != bBeam) {
            const QRectF& beam = aBeam ? a : b;
            const QRectF& other = aBeam ? b : a;
            const bool beamWins = horizontal() || major(beam) < majorFar(other);
            if (beamWins)
                return aBeam;
        }
        return score(a) < score(b);
    }
};

} // namespace

int TvFocus::nearestIndex(const QRectF& from, const QList<QRectF>& candidates, Direction direction) {
    const Geometry geometry{from, direction};
    int best = -1;
    for (int i = 0; i < candidates.size(); ++i) {
        if (!geometry.isCandidate(candidates[i]))
            continue;
        if (best < 0 || geometry.better(candidates[i], candidates[best]))
            best = i;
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

bool TvFocus::moveInList(QQuickItem* from, int key) {
    if (!isListKey(key))
        return false;
    // Horizontal rows inside a vertical list leave the page keys to the list around them.
    QQuickItem* view = from ? from->parentItem() : nullptr;
    for (; view; view = view->parentItem()) {
        if (view->inherits("QQuickListView") && view->property("keyNavigationEnabled").toBool() &&
            view->property("orientation").toInt() == Qt::Vertical)
            break;
    }
    if (!view)
        return false;
    const int count = view->property("count").toInt();
    if (count <= 0)
        return true;
    const int current = std::max(0, view->property("currentIndex").toInt());
    int target = current;
    if (key == Qt::Key_Home) {
        target = 0;
    } else if (key == Qt::Key_End) {
        target = count - 1;
    } else {
        const int page = rowsPerPage(view);
        target = std::clamp(current + (key == Qt::Key_PageDown ? page : -page), 0, count - 1);
    }
    // Placed first, so the row exists where it will be seen; the view hands its focus to the new
    // current row.
    QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, target), Q_ARG(int, 4 /* Contain */));
    view->setProperty("currentIndex", target);
    if (auto* row = view->property("currentItem").value<QQuickItem*>()) {
        if (!row->hasActiveFocus())
            row->forceActiveFocus(Qt::TabFocusReason);
        TvFocus::instance()->scrollIntoView(row);
    }
    return true;
}

int TvFocus::rowsPerPage(QQuickItem* view, qreal pitch) {
    if (!view)
        return 1;
    if (pitch <= 0) {
        auto* row = view->property("currentItem").value<QQuickItem*>();
        pitch = (row ? row->height() : 0) + view->property("spacing").toDouble();
    }
    const double shown =
        view->height() - view->property("topMargin").toDouble() - view->property("bottomMargin").toDouble();
    return pitch > 0 ? std::max(1, int(shown / pitch) - 1) : 1;
}

void TvFocus::makeCurrentInView(QQuickItem* item) {
    for (QQuickItem* view = item ? item->parentItem() : nullptr; view; view = view->parentItem()) {
        if (!view->inherits("QQuickItemView"))
            continue;
        auto* content = view->property("contentItem").value<QQuickItem*>();
        if (!content)
            return;
        const QPointF centre = item->mapToItem(content, QPointF(item->width() / 2, item->height() / 2));
        int index = -1;
        QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, centre.x()),
                                  Q_ARG(qreal, centre.y()));
        if (index >= 0 && view->property("currentIndex").toInt() != index)
            view->setProperty("currentIndex", index);
        return;
    }
}

void TvFocus::scrollIntoView(QQuickItem* item) {
    if (!item)
        return;
    for (QQuickItem* flick = item->parentItem(); flick; flick = flick->parentItem()) {
        if (!flick->inherits("QQuickFlickable"))
            continue;
        const QRectF r = item->mapRectToItem(flick, QRectF(0, 0, item->width(), item->height()));
        // The scroll range takes in the margins (a list with a leading margin rests at
        // origin − margin), and an item brought into view keeps the margins to the edges: the first
        // and last items stand where they do at rest, clear of the page arrows over a row, and the
        // neighbour of an item at an edge shows, so the next arrow finds it.
        auto adjust = [&](const char* pos, const char* size, const char* origin, const char* leadMargin,
                          const char* trailMargin, double lo, double hi, double extent) {
            const double lead = flick->property(leadMargin).toDouble();
            const double trail = flick->property(trailMargin).toDouble();
            double delta = 0;
            if (lo < lead)
                delta = lo - lead;
            else if (hi > extent - trail)
                delta = std::min(hi - (extent - trail), lo - lead);
            if (delta == 0)
                return;
            const double current = flick->property(pos).toDouble();
            const double start = flick->property(origin).toDouble() - lead;
            const double end =
                start + std::max(0.0, lead + flick->property(size).toDouble() + trail - extent);
            flick->setProperty(pos, std::clamp(current + delta, start, end));
        };
        adjust("contentX", "contentWidth", "originX", "leftMargin", "rightMargin", r.left(), r.right(),
               flick->width());
        adjust("contentY", "contentHeight", "originY", "topMargin", "bottomMargin", r.top(), r.bottom(),
               flick->height());
    }
}

} // namespace koru42
