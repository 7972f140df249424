#pragma once

// Helpers of the demand and wind screen tests: the screen's QML shown in an
// offscreen window over a given state, item look-up and clicks.

#include <wattmere/qml_plugins.h>

#include <QDir>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <functional>
#include <memory>

namespace wattmere::test {

// Shows `qmlUrl` (a screen whose `state` property is set at creation).
inline std::unique_ptr<QQuickView> showScreen(const QString &qmlUrl, QObject *state)
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view->setInitialProperties({{QStringLiteral("screenState"), QVariant::fromValue(state)}});
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setColor(QColor(0xff121318)); // the application's dark background
    view->resize(1000, 760);
    view->setSource(QUrl(qmlUrl));
    view->show();
    return view;
}

inline QQuickItem *findItem(QQuickItem *item, const std::function<bool(QQuickItem *)> &match)
{
    if (!item)
        return nullptr;
    if (match(item))
        return item;
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, match))
            return found;
    }
    return nullptr;
}

inline QQuickItem *findNamed(QQuickView &view, const QString &name)
{
    return findItem(view.rootObject(), [&](QQuickItem *i) { return i->objectName() == name; });
}

// A button (any AbstractButton) showing `text` below `scope`.
inline QQuickItem *findButton(QQuickItem *scope, const QString &text)
{
    return findItem(scope, [&](QQuickItem *i) {
        return i->inherits("QQuickAbstractButton") && i->property("text").toString() == text;
    });
}

// True when the item and all its ancestors are visible.
inline bool shown(QQuickItem *item)
{
    return item && item->isVisible();
}

inline void click(QQuickView &view, QQuickItem *item)
{
    QVERIFY(item);
    QVERIFY2(item->isVisible() && item->isEnabled(), qPrintable(item->objectName()));
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// Saves the window as {WATTMERE_SCREENSHOT_DIR}/{name}.png when that
// variable is set (for looking at the screen; asserts nothing).
inline void snapshot(QQuickView &view, const QString &name)
{
    const QString dir = qEnvironmentVariable("WATTMERE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QTest::qWait(300); // let the chart's change animation finish
    view.grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// StatCards created by the cards row, as "label: value".
inline QStringList cardTexts(QQuickView &view)
{
    QStringList out;
    QQuickItem *row = findNamed(view, QStringLiteral("forecastCards"));
    if (!row)
        return out;
    const auto children = row->childItems();
    for (QQuickItem *card : children) {
        if (card->objectName().startsWith(QLatin1String("card_")))
            out.append(card->property("label").toString() + QStringLiteral(": ") + card->property("value").toString());
    }
    return out;
}

} // namespace wattmere::test
