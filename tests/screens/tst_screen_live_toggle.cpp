// The Live toggle in the screens' header, in the navigation shell offscreen
// with every screen pointed at the simulator: it turns the window's one live
// mode on and off from any screen, reports its checked state to assistive
// technology, shows "Updated HH:mm" beside it while on, and live mode follows
// the destination shown and reloads it from the service when due.
#include "screens/common/clock.h"
#include "screens/common/live_mode.h"
#include "screens/screen_states.h"
#include "services/services.h"
#include "quick_finders.h"
#include "simulator_test_case.h"

#include <wattmere/qml_plugins.h>

#include <QAccessible>
#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace wattmere;
using namespace wattmere::test;

namespace {

constexpr int kPrices = 4;
const QString kFuelInst = QStringLiteral("/bmrs/api/v1/datasets/FUELINST");

QAccessibleInterface *accessible(QQuickItem *item)
{
    return QAccessible::queryAccessibleInterface(item);
}

} // namespace

class TestScreenLiveToggle : public SimulatorTestCase
{
    Q_OBJECT

    QQmlEngine m_engine;
    std::unique_ptr<ScreenStates> m_states;
    std::unique_ptr<QQuickItem> m_shell;
    QQuickWindow m_window;

    QQuickItem *liveButtonOf(const char *screen)
    {
        return findNamed(findNamed(m_shell.get(), QString::fromLatin1(screen)), QStringLiteral("liveButton"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        SimulatorTestCase::initTestCase();
        if (QTest::currentTestFailed())
            return;
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_states = std::make_unique<ScreenStates>(Services::allAt(m_sim->origin()));
        QQmlComponent component(&m_engine);
        component.setData("import Wattmere.Screens\nShellScaffold {}", QUrl());
        m_shell.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("screens"), QVariant::fromValue(m_states.get())}})));
        QVERIFY2(m_shell, qPrintable(component.errorString()));
        m_window.setColor(QColor(0xff121318));
        m_window.resize(1000, 760);
        m_shell->setParentItem(m_window.contentItem());
        m_shell->setSize(QSizeF(1000, 760));
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        m_states->makeAll();
    }
    void cleanupTestCase()
    {
        m_shell.reset();
        m_states.reset();
        SimulatorTestCase::cleanupTestCase();
    }

    void headerToggleTurnsLiveModeOn()
    {
        LiveMode *live = m_states->live();
        QVERIFY(live);
        QTRY_VERIFY_WITH_TIMEOUT(m_states->dashboard()->status()->ready(), 20000);

        QQuickItem *liveButton = liveButtonOf("dashboardScreen");
        QQuickItem *updated = findNamed(findNamed(m_shell.get(), QStringLiteral("dashboardScreen")),
                                        QStringLiteral("liveUpdatedText"));
        QVERIFY(liveButton && updated);
        QVERIFY(shown(liveButton));
        QVERIFY(!updated->isVisible()); // off: no text
        QVERIFY(!live->enabled());
        QAccessibleInterface *iface = accessible(liveButton);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Live mode"));
        QVERIFY(iface->state().checkable);
        QVERIFY(!iface->state().checked);

        QVERIFY(click(m_window, liveButton));
        QVERIFY(live->enabled());
        QCOMPARE(live->screen(), 0);
        QVERIFY(liveButton->property("checked").toBool());
        QVERIFY(accessible(liveButton)->state().checked);
        QVERIFY(shown(updated));
        QCOMPARE(updated->property("text").toString(),
                 LiveMode::updatedTextFor(m_states->dashboard()->status()->loadedAt()));
        QVERIFY(updated->property("text").toString().startsWith(QStringLiteral("Updated ")));
    }

    // One live mode for the window: another screen's toggle shows it on and
    // turns it off; live mode follows the destination shown.
    void oneLiveModeForEveryScreen()
    {
        LiveMode *live = m_states->live();
        QVERIFY(live->enabled());
        m_shell->setProperty("selectedIndex", kPrices);
        QCOMPARE(live->screen(), kPrices);
        QQuickItem *pricesButton = liveButtonOf("pricesScreen");
        QVERIFY(pricesButton);
        QTRY_VERIFY(shown(pricesButton));
        QVERIFY(pricesButton->property("checked").toBool());

        QVERIFY(click(m_window, pricesButton));
        QVERIFY(!live->enabled());
        QVERIFY(!liveButtonOf("dashboardScreen")->property("checked").toBool());
        QCOMPARE(live->due(), QDateTime());
        QCOMPARE(live->updatedText(), QString());
    }

    // At its boundary the shown screen loads again from the service, on the
    // application's own timer; the clock is set to just before one.
    void dueRefreshReloadsTheShownScreen()
    {
        LiveMode *live = m_states->live();
        m_shell->setProperty("selectedIndex", 0);
        DashboardState *dashboard = m_states->dashboard();
        QTRY_VERIFY_WITH_TIMEOUT(!dashboard->status()->loading(), 20000);
        QVERIFY(dashboard->status()->ready());
        const QDateTime boundary = LiveMode::nextRefresh(0, dashboard->status()->loadedAt());
        const qint64 offset = QDateTime::currentDateTimeUtc().msecsTo(boundary.addMSecs(-1500));
        clock::setNowForTesting([offset] { return QDateTime::currentDateTimeUtc().addMSecs(offset); });
        const qint64 before = m_sim->requestCount(kFuelInst);

        live->setEnabled(true);
        QCOMPARE(live->due(), boundary);
        QCOMPARE(m_sim->requestCount(kFuelInst), before); // its data is recent: nothing at once
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->requestCount(kFuelInst) > before, 15000);
        QCOMPARE(live->due(), boundary.addSecs(300));
        QTRY_VERIFY_WITH_TIMEOUT(dashboard->status()->ready(), 20000);
        QCOMPARE(live->updatedText(), LiveMode::updatedTextFor(dashboard->status()->loadedAt()));
        live->setEnabled(false);
        clock::setNowForTesting({});
    }
};

QTEST_MAIN(TestScreenLiveToggle)
#include "tst_screen_live_toggle.moc"
