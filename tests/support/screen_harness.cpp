/*
 * Puts a QML view on screen for a test, saves pictures of it and reads its cards back as text.
 * showScreen hands the test's state object to the view, which does not own it, so the state must
 * outlive the view.
 */
#include "screen_harness.h"

#include <QColor>
#include <QDebug>
#include <QDir>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace wattmere::test {

std::unique_ptr<QQuickView> showScreen(const QString &qmlUrl, QObject *state, QSize size)
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Initial properties are applied while the root object is created, so they have to be set
    // before setSource.
    view->setInitialProperties({{QStringLiteral("screenState"), QVariant::fromValue(state)}});
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setColor(QColor(0xff121318)); // the application window's background
    view->resize(size);
    view->setSource(QUrl(qmlUrl));
    if (!view->rootObject())
        qWarning() << view->errors();
    // Problems are only logged, and the view is returned either way; the caller checks rootObject
    // itself.
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        qWarning("the screen's window was not exposed");
    return view;
}

void snapshot(QQuickWindow &window, const QString &name)
{
    const QString dir = qEnvironmentVariable("WATTMERE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QTest::qWait(300); // let the charts' change animations finish
    window.grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QStringList cardTexts(QQuickItem *row)
{
    QStringList out;
    if (!row)
        return out;
    // Only direct children are looked at, and those without the prefix, such as layout helpers,
    // are skipped. A label "Demand" with value "31 GW" becomes "Demand: 31 GW".
    const QList<QQuickItem *> children = row->childItems();
    for (QQuickItem *card : children) {
        if (card->objectName().startsWith(QLatin1String("card_")))
            out.append(card->property("label").toString() + QStringLiteral(": ") + card->property("value").toString());
    }
    return out;
}

} // namespace wattmere::test
