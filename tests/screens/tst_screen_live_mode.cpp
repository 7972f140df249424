// Live mode: when the shown screen is due for a refresh, and the timer that
// keeps it to that on a virtual clock (the test's "now" follows the
// dispatcher's virtual milliseconds): refreshes happen only while on, only for
// the shown screen, never while one of its loads is running, and once after a
// long gap. Runs with TZ=Europe/London.

#include "screens/common/clock.h"
#include "screens/common/load_status.h"
#include "screens/common/screen_state.h"
#include "screens/common/live_mode.h"
#include "screens/destinations.h"
#include "virtual_clock_dispatcher.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <array>
#include <stdexcept>
#include <chrono>
#include <memory>

using namespace wattmere;
using namespace std::chrono_literals;
using test::virtualClock;

namespace {

enum Screen { Dashboard, Generation, Wind, Demand, Prices, Hald };

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

// 14:02 UTC (15:02 in London) on a summer Monday.
const QDateTime kStart = utc(2024, 6, 3, 14, 2);

// "now": kStart plus the virtual clock, plus a jump of the wall clock alone
// (a machine that slept, a clock set back).
qint64 g_wallJumpMs = 0;

QDateTime now()
{
    return kStart.addMSecs(virtualClock()->now() + g_wallJumpMs);
}

// Sets the wall clock to `at`, the virtual clock staying where it is.
void setNow(const QDateTime &at)
{
    g_wallJumpMs = kStart.msecsTo(at) - virtualClock()->now();
}

// A screen with one or three loads, as LiveMode sees one. Its refresh starts
// every load; with `instant` they succeed at once, otherwise they stay
// loading until finish().
struct FakeScreen : ScreenState
{
    explicit FakeScreen(int loadCount)
    {
        for (int i = 0; i < loadCount; ++i)
            addLoad();
    }
    bool instant = true;
    bool fails = false; // its loads fail (the last one of them) when they finish
    int refreshes = 0;
    std::array<int, 3> tickets{};

    LoadStatus &load(int i) const { return *loads().at(i); }
    int loadCount() const { return int(loads().size()); }
    void refresh() override
    {
        ++refreshes;
        for (int i = 0; i < loadCount(); ++i)
            tickets[std::size_t(i)] = load(i).begin();
        if (instant)
            finish();
    }
    QList<CsvTable> csvTables() const override { return {}; }
    void finish()
    {
        for (int i = 0; i < loadCount(); ++i) {
            if (fails && i == loadCount() - 1)
                load(i).fail(tickets[std::size_t(i)], std::make_exception_ptr(std::runtime_error("down")));
            else
                load(i).succeed(tickets[std::size_t(i)]);
        }
    }
    // Its loads succeed, as at the time `at`.
    void loadedAt(const QDateTime &at)
    {
        const QDateTime was = now();
        setNow(at);
        for (int i = 0; i < loadCount(); ++i)
            load(i).succeed(load(i).begin());
        setNow(was);
    }
};

// Moves the virtual clock on to `target`, a second at a time, so that every
// timer fires on time.
void runUntil(const QDateTime &target)
{
    for (qint64 left = now().msecsTo(target); left > 0; left = now().msecsTo(target))
        virtualClock()->advance(std::chrono::milliseconds(std::min<qint64>(left, 1000)));
}

} // namespace

class TestScreenLiveMode : public QObject
{
    Q_OBJECT

    std::array<std::unique_ptr<FakeScreen>, 6> m_screens;
    std::unique_ptr<LiveMode> m_live;

    FakeScreen &screen(int index) { return *m_screens[std::size_t(index)]; }
    int refreshesOfOthers(int shown)
    {
        int sum = 0;
        for (int i = 0; i < int(m_screens.size()); ++i)
            sum += i == shown ? 0 : screen(i).refreshes;
        return sum;
    }

private Q_SLOTS:
    void initTestCase() { clock::setNowForTesting(now); }
    void init()
    {
        setNow(kStart); // every test starts there
        for (int i = 0; i < int(m_screens.size()); ++i)
            m_screens[std::size_t(i)] = std::make_unique<FakeScreen>(i == Generation || i == Hald ? 3 : 1);
        // Each screen has loaded once, at the start.
        for (auto &s : m_screens)
            s->loadedAt(kStart);
        m_live = std::make_unique<LiveMode>([this](int index) -> ScreenState * {
            return index >= 0 && index < int(m_screens.size()) ? &screen(index) : nullptr;
        });
    }
    void cleanup() { m_live.reset(); }
    void cleanupTestCase() { clock::setNowForTesting({}); }

    void nextRefresh_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QDateTime>("after");
        QTest::addColumn<QDateTime>("expected");
        const QTimeZone london(QByteArrayLiteral("Europe/London"));
        QTest::newRow("dashboard, between") << int(Dashboard) << utc(2024, 6, 3, 14, 2) << utc(2024, 6, 3, 14, 5);
        QTest::newRow("dashboard, a millisecond before")
            << int(Dashboard) << utc(2024, 6, 3, 14, 4, 59, 999) << utc(2024, 6, 3, 14, 5);
        QTest::newRow("dashboard, on the minute")
            << int(Dashboard) << utc(2024, 6, 3, 14, 5) << utc(2024, 6, 3, 14, 10);
        QTest::newRow("dashboard, past midnight")
            << int(Dashboard) << utc(2024, 6, 3, 23, 57, 30) << utc(2024, 6, 4, 0, 0);
        QTest::newRow("dashboard, London time")
            << int(Dashboard) << QDateTime(QDate(2024, 6, 3), QTime(15, 11), london) << utc(2024, 6, 3, 14, 15);
        QTest::newRow("prices, between") << int(Prices) << utc(2024, 6, 3, 14, 2) << utc(2024, 6, 3, 14, 30);
        QTest::newRow("prices, a millisecond before")
            << int(Prices) << utc(2024, 6, 3, 14, 29, 59, 999) << utc(2024, 6, 3, 14, 30);
        QTest::newRow("prices, on the half hour") << int(Prices) << utc(2024, 6, 3, 14, 30) << utc(2024, 6, 3, 15, 0);
        QTest::newRow("generation, on the hour")
            << int(Generation) << utc(2024, 6, 3, 15, 0) << utc(2024, 6, 3, 15, 30);
        QTest::newRow("wind, London time")
            << int(Wind) << QDateTime(QDate(2024, 6, 3), QTime(15, 40), london) << utc(2024, 6, 3, 15, 0);
        QTest::newRow("demand, past midnight") << int(Demand) << utc(2024, 12, 31, 23, 45) << utc(2025, 1, 1, 0, 0);
        // The clocks go forward at 01:00 UTC (01:00 GMT becomes 02:00 BST) and
        // back at 01:00 UTC (02:00 BST becomes 01:00 GMT): the boundaries stay
        // every half hour.
        QTest::newRow("hald, spring clock change") << int(Hald) << utc(2024, 3, 31, 0, 45) << utc(2024, 3, 31, 1, 0);
        QTest::newRow("hald, after the spring change")
            << int(Hald) << utc(2024, 3, 31, 1, 0) << utc(2024, 3, 31, 1, 30);
        QTest::newRow("hald, autumn clock change") << int(Hald) << utc(2024, 10, 27, 0, 40) << utc(2024, 10, 27, 1, 0);
        QTest::newRow("dashboard, autumn clock change")
            << int(Dashboard) << utc(2024, 10, 27, 0, 59) << utc(2024, 10, 27, 1, 0);
        QTest::newRow("invalid") << int(Dashboard) << QDateTime() << QDateTime();
    }

    void nextRefresh()
    {
        QFETCH(int, screen);
        QFETCH(QDateTime, after);
        QFETCH(QDateTime, expected);
        QCOMPARE(LiveMode::nextRefresh(screen, after), expected);
    }

    // The shell's destinations are in the order LiveMode and ScreenStates use.
    void destinationOrder()
    {
        const QList<Destination> &list = destinations();
        QCOMPARE(list.size(), 6);
        QCOMPARE(list.at(LiveMode::kDashboard).label, QStringLiteral("Dashboard"));
        QCOMPARE(list.at(Hald).label, QStringLiteral("HALD"));
    }

    // "Updated HH:mm" in local time (London: BST in summer, GMT in winter).
    void updatedTextFor_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("expected");
        QTest::newRow("summer") << utc(2024, 6, 3, 14, 5, 59) << QStringLiteral("Updated 15:05");
        QTest::newRow("winter") << utc(2024, 1, 10, 9, 0, 1) << QStringLiteral("Updated 09:00");
        QTest::newRow("past midnight in London") << utc(2024, 6, 3, 23, 30) << QStringLiteral("Updated 00:30");
        QTest::newRow("never loaded") << QDateTime() << QString();
    }

    void updatedTextFor()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, expected);
        QCOMPARE(LiveMode::updatedTextFor(at), expected);
    }

    void offRefreshesNothing()
    {
        m_live->setScreen(Prices);
        QVERIFY(!m_live->enabled());
        runUntil(kStart.addSecs(3 * 3600));
        QCOMPARE(refreshesOfOthers(-1), 0);
        QCOMPARE(m_live->due(), QDateTime());
        QCOMPARE(m_live->updatedText(), QString());
    }

    // Every boundary of the shown screen, and no other screen's.
    void refreshesTheShownScreenAtItsBoundaries_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<QList<QDateTime>>("boundaries");
        QTest::newRow("dashboard, every 5 minutes")
            << int(Dashboard)
            << QList<QDateTime>{utc(2024, 6, 3, 14, 5), utc(2024, 6, 3, 14, 10), utc(2024, 6, 3, 14, 15)};
        QTest::newRow("prices, every half hour")
            << int(Prices) << QList<QDateTime>{utc(2024, 6, 3, 14, 30), utc(2024, 6, 3, 15, 0)};
        QTest::newRow("hald, every half hour")
            << int(Hald) << QList<QDateTime>{utc(2024, 6, 3, 14, 30), utc(2024, 6, 3, 15, 0)};
    }

    void refreshesTheShownScreenAtItsBoundaries()
    {
        QFETCH(int, shown);
        QFETCH(QList<QDateTime>, boundaries);
        m_live->setScreen(shown);
        m_live->setEnabled(true);
        virtualClock()->advance(0ms);
        QCOMPARE(screen(shown).refreshes, 0); // loaded at the start: nothing until the boundary
        for (int i = 0; i < boundaries.size(); ++i) {
            QCOMPARE(m_live->due(), boundaries.at(i));
            runUntil(boundaries.at(i).addMSecs(-1));
            QCOMPARE(screen(shown).refreshes, i);
            runUntil(boundaries.at(i));
            QCOMPARE(screen(shown).refreshes, i + 1);
        }
        QCOMPARE(refreshesOfOthers(shown), 0);
    }

    // Turned on (or shown) with data from before the last boundary, the
    // screen is refreshed at once.
    void staleDataIsRefreshedAtOnce()
    {
        screen(Dashboard).loadedAt(utc(2024, 6, 3, 13, 58));
        m_live->setEnabled(true);
        QCOMPARE(m_live->due(), utc(2024, 6, 3, 14, 0));
        virtualClock()->advance(0ms);
        QCOMPARE(screen(Dashboard).refreshes, 1);
        QCOMPARE(m_live->due(), utc(2024, 6, 3, 14, 5));
        runUntil(utc(2024, 6, 3, 14, 4, 59));
        QCOMPARE(screen(Dashboard).refreshes, 1);
    }

    // A boundary that finds any of the screen's loads running is skipped.
    void neverWhileLoading_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("running"); // which of its loads is still running
        QTest::newRow("dashboard") << int(Dashboard) << 0;
        QTest::newRow("hald, its fleet") << int(Hald) << 1;
        QTest::newRow("hald, its tariffs") << int(Hald) << 2;
        QTest::newRow("generation, its statistics") << int(Generation) << 1;
    }

    void neverWhileLoading()
    {
        QFETCH(int, shown);
        QFETCH(int, running);
        FakeScreen &s = screen(shown);
        m_live->setScreen(shown);
        m_live->setEnabled(true);
        const QDateTime first = m_live->due();
        const int ticket = s.load(running).begin(); // e.g. a Refresh pressed just before
        runUntil(first);
        QCOMPARE(s.refreshes, 0);
        QVERIFY(s.load(running).loading());
        s.load(running).succeed(ticket);
        const QDateTime second = m_live->due();
        QVERIFY(second > first);
        runUntil(second);
        QCOMPARE(s.refreshes, 1);

        // A live refresh that is still running when the next boundary comes.
        s.instant = false;
        runUntil(m_live->due());
        QCOMPARE(s.refreshes, 2);
        runUntil(m_live->due());
        QCOMPARE(s.refreshes, 2);
        s.finish();
        runUntil(m_live->due());
        QCOMPARE(s.refreshes, 3);
    }

    // However many boundaries a gap spans, one refresh follows it.
    void onceAfterALongGap_data()
    {
        QTest::addColumn<bool>("slept"); // the timer's clock stood still
        QTest::newRow("timer late") << false;
        QTest::newRow("machine slept") << true;
    }

    void onceAfterALongGap()
    {
        QFETCH(bool, slept);
        m_live->setEnabled(true);
        runUntil(utc(2024, 6, 3, 14, 3));
        if (slept) {
            g_wallJumpMs += std::chrono::milliseconds(3h).count();
            virtualClock()->advance(LiveMode::kLongestWait);
        } else {
            virtualClock()->advance(3h);
        }
        QCOMPARE(screen(Dashboard).refreshes, 1);
        const QDateTime woke = now();
        QVERIFY(woke >= utc(2024, 6, 3, 17, 3));
        QVERIFY(woke <= utc(2024, 6, 3, 17, 4));
        QCOMPARE(m_live->due(), LiveMode::nextRefresh(Dashboard, woke));
        runUntil(m_live->due().addMSecs(-1));
        QCOMPARE(screen(Dashboard).refreshes, 1);
        runUntil(m_live->due());
        QCOMPARE(screen(Dashboard).refreshes, 2);
    }

    // A clock set back by hours plans again from the new time.
    void clockSetBack()
    {
        m_live->setEnabled(true);
        QCOMPARE(m_live->due(), utc(2024, 6, 3, 14, 5));
        g_wallJumpMs -= std::chrono::milliseconds(2h).count();
        virtualClock()->advance(LiveMode::kLongestWait);
        QCOMPARE(m_live->due(), utc(2024, 6, 3, 12, 5));
        runUntil(utc(2024, 6, 3, 12, 5));
        QCOMPARE(screen(Dashboard).refreshes, 1);
    }

    void switchingScreensPlansForTheNewOne()
    {
        m_live->setEnabled(true);
        runUntil(utc(2024, 6, 3, 14, 7));
        QCOMPARE(screen(Dashboard).refreshes, 1);

        m_live->setScreen(Prices); // loaded at 14:02: due at 14:30
        QCOMPARE(m_live->due(), utc(2024, 6, 3, 14, 30));
        runUntil(utc(2024, 6, 3, 14, 29, 59));
        QCOMPARE(screen(Dashboard).refreshes, 1);
        QCOMPARE(screen(Prices).refreshes, 0);
        runUntil(utc(2024, 6, 3, 14, 30));
        QCOMPARE(screen(Prices).refreshes, 1);

        // Back to the Dashboard, last loaded at 14:05: refreshed at once.
        m_live->setScreen(Dashboard);
        virtualClock()->advance(0ms);
        QCOMPARE(screen(Dashboard).refreshes, 2);
        QCOMPARE(screen(Prices).refreshes, 1);
        QCOMPARE(m_live->due(), utc(2024, 6, 3, 14, 35));
    }

    void turningOffStopsTheTimer()
    {
        QSignalSpy enabled(m_live.get(), &LiveMode::enabledChanged);
        m_live->setEnabled(true);
        runUntil(utc(2024, 6, 3, 14, 4));
        m_live->setEnabled(false);
        QCOMPARE(enabled.size(), 2);
        QCOMPARE(m_live->due(), QDateTime());
        runUntil(utc(2024, 6, 3, 16, 0));
        QCOMPARE(screen(Dashboard).refreshes, 0);

        // On again later: the data is from 14:02, so it is refreshed at once.
        m_live->setEnabled(true);
        virtualClock()->advance(0ms);
        QCOMPARE(screen(Dashboard).refreshes, 1);
    }

    // A screen whose loads failed is tried again 1, 2 and then every 5
    // minutes after each failure, until its loads succeed; the boundary still
    // comes when it is sooner, and the retries stop once a round succeeds.
    void failedScreenIsRetriedSooner_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("failingRounds");          // refreshes that fail before they succeed
        QTest::addColumn<QList<QDateTime>>("refreshes"); // every refresh from 14:02, in order
        QTest::newRow("prices, failing until 14:43")
            << int(Prices) << 4
            << QList<QDateTime>{utc(2024, 6, 3, 14, 30), utc(2024, 6, 3, 14, 31), utc(2024, 6, 3, 14, 33),
                                utc(2024, 6, 3, 14, 38), utc(2024, 6, 3, 14, 43), utc(2024, 6, 3, 15, 0)};
        QTest::newRow("hald, failing until the next boundary")
            << int(Hald) << 8
            << QList<QDateTime>{utc(2024, 6, 3, 14, 30), utc(2024, 6, 3, 14, 31), utc(2024, 6, 3, 14, 33),
                                utc(2024, 6, 3, 14, 38), utc(2024, 6, 3, 14, 43), utc(2024, 6, 3, 14, 48),
                                utc(2024, 6, 3, 14, 53), utc(2024, 6, 3, 14, 58), utc(2024, 6, 3, 15, 0),
                                utc(2024, 6, 3, 15, 30)};
        QTest::newRow("dashboard, one failure")
            << int(Dashboard) << 1
            << QList<QDateTime>{utc(2024, 6, 3, 14, 5), utc(2024, 6, 3, 14, 6), utc(2024, 6, 3, 14, 10)};
    }

    void failedScreenIsRetriedSooner()
    {
        QFETCH(int, shown);
        QFETCH(int, failingRounds);
        QFETCH(QList<QDateTime>, refreshes);
        FakeScreen &s = screen(shown);
        s.fails = true;
        m_live->setScreen(shown);
        m_live->setEnabled(true);
        for (int i = 0; i < refreshes.size(); ++i) {
            runUntil(refreshes.at(i).addMSecs(-1));
            QCOMPARE(s.refreshes, i);
            runUntil(refreshes.at(i));
            QCOMPARE(s.refreshes, i + 1);
            if (s.refreshes == failingRounds)
                s.fails = false; // the next one succeeds
        }
        QCOMPARE(refreshesOfOthers(shown), 0);
    }

    // A retry that finds a load running (a Refresh pressed meanwhile) is not
    // stacked on it; that load's own failure plans the next retry.
    void retryNeverStacksOnARunningLoad()
    {
        FakeScreen &s = screen(Prices);
        s.fails = true;
        m_live->setScreen(Prices);
        m_live->setEnabled(true);
        runUntil(utc(2024, 6, 3, 14, 30));
        QCOMPARE(s.refreshes, 1);
        QCOMPARE(m_live->due(), utc(2024, 6, 3, 14, 31));
        const int pressed = s.load(0).begin();
        runUntil(utc(2024, 6, 3, 14, 32));
        QCOMPARE(s.refreshes, 1); // skipped while it runs
        s.load(0).fail(pressed, std::make_exception_ptr(std::runtime_error("down")));
        QCOMPARE(m_live->due(), utc(2024, 6, 3, 14, 34)); // the second wait, from this failure
        runUntil(utc(2024, 6, 3, 14, 34));
        QCOMPARE(s.refreshes, 2);
    }

    // Turned on while the screen shows a failure: tried again after a minute.
    void turnedOnOverAFailure()
    {
        FakeScreen &s = screen(Demand);
        s.fails = true;
        s.refresh();
        QVERIFY(s.load(0).failed());
        m_live->setScreen(Demand);
        m_live->setEnabled(true);
        QCOMPARE(m_live->due(), utc(2024, 6, 3, 14, 3));
        runUntil(utc(2024, 6, 3, 14, 3));
        QCOMPARE(s.refreshes, 2);
    }

    // The text follows the shown screen's loads and is empty while off.
    void updatedText()
    {
        QSignalSpy changed(m_live.get(), &LiveMode::updatedTextChanged);
        QCOMPARE(m_live->updatedText(), QString());
        m_live->setEnabled(true);
        QCOMPARE(m_live->updatedText(), QStringLiteral("Updated 15:02"));
        QCOMPARE(changed.size(), 1);

        screen(Dashboard).instant = false;
        runUntil(utc(2024, 6, 3, 14, 5));
        QVERIFY(screen(Dashboard).load(0).loading());
        QCOMPARE(m_live->updatedText(), QStringLiteral("Updated 15:02")); // while it reloads
        runUntil(utc(2024, 6, 3, 14, 6));
        screen(Dashboard).finish();
        QCOMPARE(m_live->updatedText(), QStringLiteral("Updated 15:06"));

        screen(Wind).loadedAt(utc(2024, 6, 3, 13, 59));
        m_live->setScreen(Wind);
        QCOMPARE(m_live->updatedText(), QStringLiteral("Updated 14:59"));

        const int failing = screen(Demand).load(0).begin();
        screen(Demand).load(0).fail(failing, std::make_exception_ptr(std::runtime_error("down")));
        m_live->setScreen(Demand);
        QCOMPARE(m_live->updatedText(), QString()); // it shows its error
        // A screen no longer shown does not change the text.
        screen(Wind).loadedAt(utc(2024, 6, 3, 14, 6));
        QCOMPARE(m_live->updatedText(), QString());

        m_live->setScreen(Dashboard);
        m_live->setEnabled(false);
        QCOMPARE(m_live->updatedText(), QString());
    }
};

WATTMERE_VIRTUAL_CLOCK_MAIN(TestScreenLiveMode, QCoreApplication)
#include "tst_screen_live_mode.moc"
