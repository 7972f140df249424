// The screens' views are built in the order a user meets them: the screen
// shown at start with the window; the others only once it has its content and
// their own first loads have ended, a piece at a time between frames; and a
// destination chosen before its view exists is built at once.
#include "app/app.h"
#include "quick_finders.h"
#include "services/services.h"
#include "simulator_test_case.h"

#include <wattmere/qml_plugins.h>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include <memory>

using namespace wattmere;
using namespace wattmere::test;

namespace {

constexpr int kGuardMs = 20000;
const QString kDashboardMix = QStringLiteral("/bmrs/api/v1/datasets/FUELINST");

// Loader.Loading and Loader.Ready.
constexpr int kLoaderLoading = 2;
constexpr int kLoaderReady = 1;

QQuickItem *screenIn(QQuickItem *slot)
{
    return slot->property("item").value<QQuickItem *>();
}

// Notes the screenSlots whose loader went through Loading: those built their
// screen asynchronously.
class LoadingSeen : public QObject
{
    Q_OBJECT
public:
    explicit LoadingSeen(const QList<QQuickItem *> &screenSlots)
    {
        for (QQuickItem *slot : screenSlots)
            connect(slot, SIGNAL(statusChanged()), this, SLOT(note()));
    }
    bool contains(QQuickItem *slot) const { return m_seen.contains(slot); }

public Q_SLOTS:
    void note()
    {
        auto *slot = qobject_cast<QQuickItem *>(sender());
        if (slot && slot->property("status").toInt() == kLoaderLoading)
            m_seen.insert(slot);
    }

private:
    QSet<QQuickItem *> m_seen;
};

} // namespace

class TestAppBuildOrder : public SimulatorTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        SimulatorTestCase::initTestCase();
        initialiseApplication();
    }

    void cleanup()
    {
        m_loadingSeen.reset();
        m_engine.reset();
    }

    void othersWaitForTheShownScreen()
    {
        // The Dashboard's fuel mix answers late; every other first load ends
        // long before it.
        SimulatorFault slow;
        slow.delayMs = 2000;
        QVERIFY(m_sim->setFault(kDashboardMix, slow));
        QVERIFY(open());
        const QList<QQuickItem *> screenSlots = stack()->childItems();
        QCOMPARE(screenSlots.size(), 6);

        QObject *prices = screens()->property("prices").value<QObject *>();
        QObject *pricesStatus = prices->property("status").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(pricesStatus->property("ready").toBool(), kGuardMs);
        QVERIFY(screenSlots[0]->property("loading").toBool());
        for (QQuickItem *slot : screenSlots.mid(1))
            QVERIFY2(!screenIn(slot), qPrintable(slot->objectName()));

        // Once the Dashboard has its content, every other screen is built,
        // through an asynchronous build (the loader passes through Loading).
        QTRY_VERIFY_WITH_TIMEOUT(!screenSlots[0]->property("loading").toBool(), kGuardMs);
        for (qsizetype i = 1; i < screenSlots.size(); ++i) {
            QTRY_VERIFY2_WITH_TIMEOUT(screenIn(screenSlots[i]) && !screenSlots[i]->property("loading").toBool(),
                                      qPrintable(screenSlots[i]->objectName()), kGuardMs);
            QVERIFY2(m_loadingSeen->contains(screenSlots[i]), qPrintable(screenSlots[i]->objectName()));
            QCOMPARE(screenSlots[i]->property("status").toInt(), kLoaderReady);
            QVERIFY(!screenIn(screenSlots[i])->isVisible());
        }
    }

    void aDestinationChosenEarlyIsBuiltAtOnce()
    {
        SimulatorFault slow;
        slow.delayMs = 2000;
        QVERIFY(m_sim->setFault(kDashboardMix, slow));
        QVERIFY(open());
        QQuickItem *pricesSlot = stack()->childItems().at(4);
        QVERIFY(!screenIn(pricesSlot));

        shell()->setProperty("selectedIndex", 4);
        QQuickItem *prices = screenIn(pricesSlot);
        QVERIFY(prices);
        QVERIFY(prices->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!pricesSlot->property("loading").toBool(), kGuardMs);

        // Going back before the Dashboard has its content keeps the Prices
        // screen; the rest are built once it has.
        shell()->setProperty("selectedIndex", 0);
        QTRY_VERIFY_WITH_TIMEOUT(!stack()->childItems().at(0)->property("loading").toBool(), kGuardMs);
        for (QQuickItem *slot : stack()->childItems())
            QTRY_VERIFY2_WITH_TIMEOUT(screenIn(slot), qPrintable(slot->objectName()), kGuardMs);
        QCOMPARE(screenIn(pricesSlot), prices);
    }

private:
    bool open()
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        loadRootView(*m_engine, Services::allAt(m_sim->origin()));
        if (m_engine->rootObjects().size() != 1)
            return false;
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        if (!m_window || !stack())
            return false;
        m_loadingSeen = std::make_unique<LoadingSeen>(stack()->childItems());
        return QTest::qWaitForWindowExposed(m_window);
    }

    QObject *shell() const { return m_window->property("shell").value<QObject *>(); }
    QObject *screens() const { return m_window->property("screens").value<QObject *>(); }
    QQuickItem *stack() const { return findNamed(*m_window, QStringLiteral("screenStack")); }

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<LoadingSeen> m_loadingSeen;
};

QTEST_MAIN(TestAppBuildOrder)
#include "tst_app_build_order.moc"
