#pragma once

// Finding the items of a Qt Quick scene and driving them with the mouse and
// the wheel, for tests of views. Look-ups walk the visual tree (childItems),
// depth first, the scope itself included: delegates, stacked pages and popup
// contents are not always object children of what shows them. A null scope
// finds nothing.
//
//     QQuickItem *error = findNamed(*view, "errorView");
//     QVERIFY(shown(error));
//     QVERIFY(click(*view, findButton(error, "Retry")));

#include <QList>
#include <QPoint>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <functional>

namespace wattmere::test {

using ItemMatch = std::function<bool(QQuickItem *)>;

// The first item below `scope` that matches, or null.
QQuickItem *findItem(QQuickItem *scope, const ItemMatch &match);
// Every item below `scope` that matches, in the order findItem meets them.
QList<QQuickItem *> findAll(QQuickItem *scope, const ItemMatch &match);

// By objectName, below `scope`, or in the whole window (popups included).
QQuickItem *findNamed(QQuickItem *scope, const QString &name);
QQuickItem *findNamed(const QQuickWindow &window, const QString &name);
// A visible item whose `text` property is `text`.
QQuickItem *findText(QQuickItem *scope, const QString &text);
// A visible button (any AbstractButton) showing `text`.
QQuickItem *findButton(QQuickItem *scope, const QString &text);

// On screen: the item and every ancestor visible.
bool shown(QQuickItem *item);

// The item's centre in the window.
QPoint centreOf(QQuickItem *item);

// Clicks the centre of an item that is shown and enabled; otherwise clicks
// nothing and returns false.
[[nodiscard]] bool click(QQuickWindow &window, QQuickItem *item);
// Presses at `from`, moves to `to` in 20 steps and releases.
void drag(QQuickWindow &window, QPoint from, QPoint to);
// Turns the wheel by `notches` at a point (negative: towards the user).
void wheel(QQuickWindow &window, QPoint at, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace wattmere::test
