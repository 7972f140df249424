/*
 * Searches a Qt Quick scene by predicate and turns the items found into synthetic mouse and wheel
 * input. The look-ups by name, text and button are predicates handed to findItem, which stops at
 * the first match, while findAll gathers through collect; both test an item before its children,
 * so their orders agree. A click passes through shown and centreOf before an event is sent.
 */
#include "quick_finders.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

namespace wattmere::test {

namespace {

// Descends even below an item that matched, so nested matches are all listed. The caller passes a
// non-null item.
void collect(QQuickItem *item, const ItemMatch &match, QList<QQuickItem *> &out)
{
    if (match(item))
        out.append(item);
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collect(child, match, out);
}

} // namespace

QQuickItem *findItem(QQuickItem *scope, const ItemMatch &match)
{
    if (!scope)
        return nullptr;
    if (match(scope))
        return scope;
    const QList<QQuickItem *> children = scope->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, match))
            return found;
    }
    return nullptr;
}

QList<QQuickItem *> findAll(QQuickItem *scope, const ItemMatch &match)
{
    QList<QQuickItem *> out;
    if (scope)
        collect(scope, match, out);
    return out;
}

QQuickItem *findNamed(QQuickItem *scope, const QString &name)
{
    return findItem(scope, [&](QQuickItem *i) { return i->objectName() == name; });
}

QQuickItem *findNamed(const QQuickWindow &window, const QString &name)
{
    return findNamed(window.contentItem(), name);
}

QQuickItem *findText(QQuickItem *scope, const QString &text)
{
    // An item without a text property gives an empty string here, so it can match only an empty
    // text.
    return findItem(scope, [&](QQuickItem *i) { return i->isVisible() && i->property("text").toString() == text; });
}

QQuickItem *findButton(QQuickItem *scope, const QString &text)
{
    return findItem(scope, [&](QQuickItem *i) {
        // The class is compared by name through the meta-object, which covers derived buttons and
        // needs no private Qt header.
        return i->isVisible() && i->inherits("QQuickAbstractButton") && i->property("text").toString() == text;
    });
}

bool shown(QQuickItem *item)
{
    for (QQuickItem *i = item; i; i = i->parentItem()) {
        if (!i->isVisible())
            return false;
    }
    // Null skips the loop and counts as not shown, so click accepts the result of a failed
    // look-up.
    return item != nullptr;
}

QPoint centreOf(QQuickItem *item)
{
    // Mapping to the scene includes the ancestors' positions and scaling: an unscaled 80 by 30
    // item at scene (100, 40) gives (140, 55).
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

bool click(QQuickWindow &window, QQuickItem *item)
{
    if (!shown(item) || !item->isEnabled())
        return false;
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centreOf(item));
    return true;
}

void drag(QQuickWindow &window, QPoint from, QPoint to)
{
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, from);
    const int steps = 20;
    // Multiplying before dividing makes the last move land exactly on the target: from x 0 to 100,
    // step 1 is at 5 and step 20 at 100.
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(&window, from + (to - from) * i / steps, 5);
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, to, 5);
}

void wheel(QQuickWindow &window, QPoint at, int notches, Qt::KeyboardModifiers modifiers)
{
    // The angle is in eighths of a degree, 120 to a standard notch, so -2 notches send -240.
    QWheelEvent event(QPointF(at), window.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &event);
}

} // namespace wattmere::test
