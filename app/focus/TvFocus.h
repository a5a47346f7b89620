#pragma once

#include <QObject>
#include <QRectF>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <QQuickItem>
#include <QQuickWindow>

class QJSEngine;
class QQmlEngine;

namespace koru42 {

// The focus system shared by every control: the highlight mode (focus is drawn after key input and
// hidden after touch input; the mouse leaves it alone), which arrow keys are held, and directional
// navigation across the whole window.
class TvFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool keyboardMode READ keyboardMode WRITE setKeyboardMode NOTIFY keyboardModeChanged)
    Q_PROPERTY(bool arrowHeld READ arrowHeld NOTIFY arrowHeldChanged)
public:
    enum Direction { Left, Right, Up, Down };
    Q_ENUM(Direction)

    static TvFocus* instance();
    static TvFocus* create(QQmlEngine*, QJSEngine*);

    bool keyboardMode() const { return keyboardMode_; }
    void setKeyboardMode(bool on);
    bool arrowHeld() const { return !heldArrows_.isEmpty(); }

    // Arrow keys that reach the window's root item unhandled move the focus (lists take them first and
    // let them through at their edges); Page Up/Down, Home and End move through the vertical list
    // that holds the focus. Called once per window.
    Q_INVOKABLE void install(QQuickWindow* window);

    // Moves the focus from the window's focused control to the nearest focusable control in
    // `direction` and scrolls it into view. False when there is none.
    Q_INVOKABLE bool moveFocus(QQuickWindow* window, int direction);
    // Same, starting from `from` (the text field leaves itself this way).
    Q_INVOKABLE bool moveFocusFrom(QQuickItem* from, int direction);
    // Moves the current row of the vertical list that holds `from` (the nearest enclosing one that
    // walks its rows by keys) by a page, or to its first or last row, for Qt::Key_PageUp,
    // Qt::Key_PageDown, Qt::Key_Home and Qt::Key_End. False when no such list holds it.
    Q_INVOKABLE static bool moveInList(QQuickItem* from, int key);
    // How many rows a page key moves a vertical list: the rows of `pitch` (its current row and
    // spacing when 0) that fit between its margins, less one kept in sight; at least one.
    Q_INVOKABLE static int rowsPerPage(QQuickItem* view, qreal pitch = 0);
    // Makes `item` the current item of the list or grid it is a delegate of, so that the view's
    // own arrow keys go on from there.
    static void makeCurrentInView(QQuickItem* item);
    // Scrolls every enclosing flickable so that `item` is fully visible.
    Q_INVOKABLE void scrollIntoView(QQuickItem* item);
    // True while a text editor holds the focus: arrows then move the caret.
    Q_INVOKABLE static bool isTextEditor(const QQuickItem* item);

    // The nearest candidate in `direction` from `from` (scene rectangles); -1 when none. Exposed
    // for tests of the geometry.
    static int nearestIndex(const QRectF& from, const QList<QRectF>& candidates, Direction direction);

Q_SIGNALS:
    void keyboardModeChanged();
    void arrowHeldChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TvFocus(QObject* parent = nullptr);

    bool keyboardMode_ = true;
    QSet<int> heldArrows_;
    // Keys pressed on an installed window and not yet released: a focus change meanwhile came
    // from the keyboard and is scrolled into view.
    QSet<int> keysDown_;
    QSet<QQuickWindow*> installed_;
};

} // namespace koru42
