/*
 * Loads the application's real root view once, then sets values on the process-wide update service
 * by hand and checks how the view is laid out around the update strip. initTestCase must come
 * first: it waits out the start-up check, which could otherwise overwrite the values under test,
 * and fills the engine and window that the layout test searches by object name. Positions are
 * compared in scene coordinates, since the items have different parents.
 */
#include "app/app.h"
#include "quick_finders.h"
#include "services/services.h"
#include "update_service.h"

#include <wattmere/qml_plugins.h>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using corvane::UpdateService;
using corvane::UpdateStatus;
using wattmere::test::findAll;
using wattmere::test::findNamed;

// The update strip in the application's own root view: above every screen's
// header, never over it, and no height while there is nothing to offer.
class TestUpdateFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        UpdateService *service = UpdateService::instance();
        // The spy is attached before the application starts the check, so the finish signal cannot
        // be missed however fast the check ends.
        QSignalSpy checks(service, &UpdateService::checkFinished);
        wattmere::initialiseApplication(); // starts the process-wide check
        QVERIFY(service->isInitialised());
        // Whatever storage the build points at, let its first check end before
        // the test drives the values.
        QTRY_VERIFY_WITH_TIMEOUT(checks.size() == 1, 15000);

        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        wattmere::loadRootView(m_engine, wattmere::Services(wattmere::ServiceOrigins::builtIn()));
        QCOMPARE(m_engine.rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().first());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void stripAboveEveryScreen()
    {
        UpdateService *service = UpdateService::instance();
        // The start-up check may have left either value changed, so both are put back to a known
        // state.
        service->setForced(false);
        service->setStatus(UpdateStatus::upToDate);
        QQuickItem *strip = named("bannerStrip");
        QQuickItem *navigator = named("navigator");
        QVERIFY(strip && navigator);
        QTRY_COMPARE(strip->height(), 0.0);
        QCOMPARE(navigator->mapToScene({0, 0}).y(), 0.0);

        service->setStatus(UpdateStatus::windowsUpdate);
        QTRY_VERIFY(strip->height() > 0);
        // In scene coordinates a strip at y 0 with height 40 gives 40, and the navigator must then
        // begin at exactly 40.
        const qreal stripBottom = strip->mapToScene({0, strip->height()}).y();
        QCOMPARE(navigator->mapToScene({0, 0}).y(), stripBottom);
        QVERIFY(named("updateStrip")->isVisible());
        QCOMPARE(named("updateStrip")->width(), m_window->contentItem()->width());

        QObject *shell = m_window->property("shell").value<QObject *>();
        QVERIFY(shell);
        for (int index = 0; index < 6; ++index) {
            shell->setProperty("selectedIndex", index);
            QTest::qWait(50);
            // QML types get generated class names such as CorvaneAppHeader_QMLTYPE_12, so the name
            // is matched by its start.
            const auto headers = findAll(m_window->contentItem(), [](QQuickItem *item) {
                return item->isVisible() && QByteArray(item->metaObject()->className()).startsWith("CorvaneAppHeader");
            });
            // With an empty list the loop below would run zero times and the destination would
            // pass untested.
            QVERIFY2(!headers.isEmpty(), qPrintable(QStringLiteral("no header on destination %1").arg(index)));
            for (QQuickItem *header : headers)
                QVERIFY2(header->mapToScene({0, 0}).y() >= stripBottom,
                         qPrintable(QStringLiteral("header of destination %1 is under the strip").arg(index)));
        }
        shell->setProperty("selectedIndex", 0);

        service->setStatus(UpdateStatus::upToDate);
        QTRY_COMPARE(strip->height(), 0.0);
    }

private:
    QQuickItem *named(const QString &name) const { return findNamed(*m_window, name); }

    QQmlApplicationEngine m_engine;
    // Borrowed from the engine, which owns its root objects.
    QQuickWindow *m_window = nullptr;
};

QTEST_MAIN(TestUpdateFrame)
#include "tst_update_frame.moc"
