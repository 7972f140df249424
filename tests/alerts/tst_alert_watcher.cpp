// The alert watcher on a virtual clock (the test's "now" follows the
// dispatcher's virtual milliseconds) against a local BMRS server: which
// sources are fetched at which times for which alerts, nothing at all with
// every alert off, no check started while the previous one of its source
// still runs, failures logged and tried again at the next time, one check
// after a long gap, the crossings raised at the data's pace, the warnings
// once each and the tooltip's figures. Runs with TZ=Europe/London.

#include "alerts/alert_watcher.h"
#include "alerts/alerts_state.h"
#include "screens/common/clock.h"
#include "coro_wait.h"
#include "services/bmrs_service.h"
#include "services/services.h"
#include "test_http_server.h"
#include "virtual_clock_dispatcher.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

using namespace wattmere;
using namespace wattmere::alerts;
using namespace wattmere::test;
using namespace std::chrono_literals;

namespace {

// Builds a UTC instant whatever the time zone of the machine, so the expected times do not shift
// with it. Texts meant for the user are in London time, an hour later in June: 12:02 here reads
// 13:02 there.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// 12:02 UTC (13:02 in London) on a summer Monday.
const QDateTime kStart = utc(2024, 6, 3, 12, 2);

// "now": kStart plus the virtual clock, plus a jump of the wall clock alone
// (a machine that slept).
qint64 g_wallJumpMs = 0;

QDateTime now()
{
    // The two parts move separately. Advancing the virtual clock moves this time and also fires
    // timers, while a change of g_wallJumpMs moves only the time that is read, and no timer
    // notices. The sum is in UTC because kStart is.
    return kStart.addMSecs(virtualClock()->now() + g_wallJumpMs);
}

QString isoUtc(const QDateTime &at)
{
    return at.toUTC().toString(Qt::ISODate);
}

// Two rows of one publish time, CCGT and WIND, are enough for a carbon intensity: equal outputs of
// 10000 give the 197 gCO₂/kWh the tests expect.
QByteArray fuelInstReply(double ccgt, double wind, const QDateTime &published)
{
    const QString row = QStringLiteral(R"({"settlementDate":"2024-06-03","settlementPeriod":26,"fuelType":"%1",)"
                                       R"("generation":%2,"publishTime":"%3","startTime":"%3"})");
    // The two rows go in through one arg() call with two strings, which replaces both markers in a
    // single pass, so text inside the first row cannot be taken for a marker of the second.
    return QStringLiteral(R"({"data":[%1,%2]})")
        .arg(row.arg(u"CCGT").arg(ccgt).arg(isoUtc(published)), row.arg(u"WIND").arg(wind).arg(isoUtc(published)))
        .toUtf8();
}

QByteArray frequencyReply(double hz, const QDateTime &at)
{
    return QStringLiteral(R"({"data":[{"measurementTime":"%1","frequency":%2}]})").arg(isoUtc(at)).arg(hz).toUtf8();
}

// One price fills both the sell and the buy field. The start time is fixed at 11:30 UTC, which is
// 12:30 in London and so the start of period 26; a caller passing another period gets a record
// whose number and start disagree.
QByteArray systemPricesReply(qint64 period, double price, double niv)
{
    return QStringLiteral(R"({"data":[{"settlementDate":"2024-06-03","settlementPeriod":%1,)"
                          R"("startTime":"2024-06-03T11:30:00Z","systemSellPrice":%2,"systemBuyPrice":%2,)"
                          R"("netImbalanceVolume":%3,"replacementPrice":null,"priceDerivationCode":"N"}]})")
        .arg(period)
        .arg(price)
        .arg(niv)
        .toUtf8();
}

QByteArray marketIndexReply(qint64 period, double price)
{
    return QStringLiteral(R"({"data":[{"settlementDate":"2024-06-03","settlementPeriod":%1,)"
                          R"("dataProvider":"APXMIDP","price":%2,"volume":100,"startTime":"2024-06-03T11:30:00Z"}]})")
        .arg(period)
        .arg(price)
        .toUtf8();
}

// The short name of a request's path.
QString sourceOfPath(const QString &path)
{
    // Matching on the end of the path leaves out the server's prefix, such as /bmrs/api/v1. System
    // prices need contains() instead, because the settlement date follows the fixed part.
    if (path.endsWith(u"/datasets/FUELINST"))
        return QStringLiteral("FUELINST");
    if (path.endsWith(u"/datasets/FREQ"))
        return QStringLiteral("FREQ");
    if (path.contains(u"/balancing/settlement/system-prices/"))
        return QStringLiteral("system-prices");
    if (path.endsWith(u"/balancing/pricing/market-index"))
        return QStringLiteral("market-index");
    if (path.endsWith(u"/system/warnings"))
        return QStringLiteral("warnings");
    // An unexpected path is returned whole, so it appears in the log as it is and makes the
    // comparison with the expected fetches fail visibly.
    return path;
}

// The warnings the test publishes, and each call of the fetch.
struct FakeWarnings
{
    QList<SystemWarning> published;
    std::chrono::milliseconds delay{0};
    bool fails = false;
    QStringList calls; // "from to" (UTC, HH:mm)
};

// The arguments are taken by value because this is a coroutine: they live in its frame and stay
// valid across the wait, when the caller's own variables may be gone.
QCoro::Task<QList<SystemWarning>> fetchFakeWarnings(std::shared_ptr<FakeWarnings> fake, QDateTime from, QDateTime to)
{
    // Noted before the wait and before the failure, so a call that throws is counted as well.
    fake->calls.append(from.toUTC().toString(u"HH:mm") + QLatin1Char(' ') + to.toUTC().toString(u"HH:mm"));
    if (fake->delay.count() > 0) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(fake->delay);
        co_await qCoro(timer).waitForTimeout();
    }
    if (fake->fails)
        throw std::runtime_error("warnings unavailable");
    QList<SystemWarning> out;
    for (const SystemWarning &w : fake->published) {
        // Only the upper end is applied. A warning older than `from` is still handed over, which
        // leaves it to the watcher to drop it; warningsOnceEachFromTheirSwitchOn relies on that
        // with its 11:50 warning.
        if (w.publishTime <= to)
            out.append(w);
    }
    co_return out;
}

// A stand-in client whose warning records carry more than the alerts take.
struct FakeWarningRecord
{
    QDateTime publishTime;
    QString warningType;
    QString warningText;
    int revision = 0; // what the alerts do not take
};

// Has just the one method fetchSystemWarnings() needs of a client. It returns its records without
// looking at the range and notes the range in `asked`, so a test can check both directions.
struct ClientWithWarnings
{
    QList<FakeWarningRecord> records;
    QStringList asked;

    QCoro::Task<QList<FakeWarningRecord>> getSystemWarnings(QDateTime from, QDateTime to)
    {
        asked.append(isoUtc(from) + QLatin1Char(' ') + isoUtc(to));
        co_return records;
    }
};

// Starts from the default choices, so each alert named keeps its default thresholds. An id that
// kindOf() does not know is skipped silently: a misspelt id leaves its alert off, and shows up
// only as a missing fetch.
AlertChoices enabled(const QStringList &ids)
{
    AlertChoices choices = defaultChoices();
    for (const QString &id : ids) {
        const std::optional<AlertKind> kind = kindOf(id);
        if (kind)
            choices[std::size_t(*kind)].enabled = true;
    }
    return choices;
}

} // namespace

// Lets a ScriptedReply be stored in a QVariant, which the data table of
// failureLoggedAndTriedAtTheNextTime needs for its column. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(wattmere::test::ScriptedReply)

class TestAlertWatcher : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    // Looked up as each request arrives, so replacing an entry affects the next request and not a
    // reply already under way.
    QHash<QString, ScriptedReply> m_replies; // by short name
    QStringList m_log;                       // "name HH:mm" (UTC) of each request, as it arrived
    // Shared with the fetch that makeWatcher() builds. Tests change the object in place; putting a
    // new one here after makeWatcher() would leave the watcher reading the old one.
    std::shared_ptr<FakeWarnings> m_warnings;
    std::unique_ptr<AlertWatcher> m_watcher;

    int count(const QString &name) const
    {
        // The space after the name makes the match cover the whole name rather than any name that
        // begins with it.
        return int(std::count_if(m_log.begin(), m_log.end(),
                                 [&](const QString &entry) { return entry.startsWith(name + QLatin1Char(' ')); }));
    }

    // Only builds the watcher. Nothing is fetched until a test calls setChoices(), so spies and
    // expected messages can be set up in between. Without warnings the fetch stays empty, which is
    // how the watcher learns that it has none.
    void makeWatcher(bool withWarnings = true)
    {
        auto service = std::make_shared<BmrsService>(m_server->origin());
        // Long enough for the slow replies to be slow rather than given up.
        service->setTimeouts(2h, 2h);
        WarningsFetch fetch;
        if (withWarnings) {
            fetch = [fake = m_warnings](QDateTime from, QDateTime to) {
                return fetchFakeWarnings(fake, std::move(from), std::move(to));
            };
        }
        m_watcher = std::make_unique<AlertWatcher>(service, fetch);
    }

    // Lets every check that runs end (their replies take real time to come
    // in, while the virtual clock stands still).
    bool settle()
    {
        // This limit is in real time, unlike the timers under test, so a check that never ends
        // fails the test after 20 seconds instead of hanging it.
        QDeadlineTimer deadline(20s);
        while (m_watcher->anyChecking()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(1);
        }
        return true;
    }

    // Moves the virtual clock on to `target` a second at a time, so that
    // every timer fires on time; with `settle`, letting the checks end after
    // each second (a slow reply must be let run instead).
    bool runUntil(const QDateTime &target, bool settleEach = true)
    {
        // The distance is worked out anew from now() on each pass and the last step is cut to what
        // is left, so the clock stops exactly on the target: from 12:02:00.001 to 12:02:01 is one
        // step of 999 ms. A check due at the target itself therefore still runs. A target already
        // passed returns true at once without moving the clock.
        for (qint64 left = now().msecsTo(target); left > 0; left = now().msecsTo(target)) {
            virtualClock()->advance(std::chrono::milliseconds(std::min<qint64>(left, 1000)));
            // Settling before the next second keeps the logged times exact, since a request still
            // on its way would otherwise be stamped with a later time. With a delayed reply it
            // would wait in vain, as the clock that releases the reply stands still here.
            if (settleEach && !settle())
                return false;
        }
        return true;
    }

private Q_SLOTS:
    // Set once for the whole run; the function is called afresh for each reading, so the
    // application's time follows both the virtual clock and the jump.
    void initTestCase() { clock::setNowForTesting(now); }
    void init()
    {
        // The virtual clock keeps the time that earlier tests spent, so its reading is subtracted:
        // if it stands at 3,600,000 ms, the jump becomes -3,600,000 and now() is 12:02 again. This
        // also wipes out a jump left by the test before.
        g_wallJumpMs = -virtualClock()->now(); // every test starts at kStart
        m_log.clear();
        m_warnings = std::make_shared<FakeWarnings>();
        // These figures suit a quiet start: 49.95 Hz lies within the default band of 49.80 to
        // 50.20. There is no entry for "warnings", because most tests get them from
        // fetchFakeWarnings() and not over HTTP.
        m_replies = {
            {u"FUELINST"_qs, ScriptedReply::json(fuelInstReply(10000, 10000, utc(2024, 6, 3, 12, 0)))},
            {u"FREQ"_qs, ScriptedReply::json(frequencyReply(49.95, kStart))},
            {u"system-prices"_qs, ScriptedReply::json(systemPricesReply(26, 80, -100))},
            {u"market-index"_qs, ScriptedReply::json(marketIndexReply(26, 45))},
        };
        m_server = std::make_unique<TestHttpServer>();
        m_server->setHandler([this](const RecordedRequest &request) {
            const QString name = sourceOfPath(request.path);
            m_log.append(name + QLatin1Char(' ') + now().toString(u"HH:mm"));
            // A source without a scripted reply gets a 404 rather than no answer, so its check
            // ends and settle() does not wait for it.
            return m_replies.value(name, ScriptedReply::statusOnly(404));
        });
    }
    void cleanup()
    {
        // The watcher goes first, so no check of it is left running against a server that has been
        // destroyed.
        m_watcher.reset();
        m_server.reset();
    }

    // Each row gives the alerts switched on, the running time and every fetch expected within it.
    // The times sit on the clock and are not counted from the switch-on: after the first check at
    // 12:02, a five-minute source is due at 12:05, not 12:07.
    void schedule_data()
    {
        QTest::addColumn<QStringList>("alerts");
        QTest::addColumn<int>("minutes");         // how long the watcher runs from 12:02 UTC
        QTest::addColumn<QStringList>("fetched"); // "source HH:mm" (UTC), in time order

        QTest::newRow("every alert off: nothing, all day") << QStringList{} << 24 * 60 << QStringList{};
        QTest::newRow("carbon intensity: FUELINST at once, then every 5 minutes")
            << QStringList{u"carbon-intensity-below"_qs} << 60
            << QStringList{u"FUELINST 12:02"_qs, u"FUELINST 12:05"_qs, u"FUELINST 12:10"_qs, u"FUELINST 12:15"_qs,
                           u"FUELINST 12:20"_qs, u"FUELINST 12:25"_qs, u"FUELINST 12:30"_qs, u"FUELINST 12:35"_qs,
                           u"FUELINST 12:40"_qs, u"FUELINST 12:45"_qs, u"FUELINST 12:50"_qs, u"FUELINST 12:55"_qs,
                           u"FUELINST 13:00"_qs};
        QTest::newRow("frequency: every 5 minutes")
            << QStringList{u"frequency-outside"_qs} << 20
            << QStringList{u"FREQ 12:02"_qs, u"FREQ 12:05"_qs, u"FREQ 12:10"_qs, u"FREQ 12:15"_qs, u"FREQ 12:20"_qs};
        // Both alerts read the system prices, so they share each fetch. Periods end on the hour
        // and half hour, hence the checks at 12:10, 12:40 and 13:10; the run ends at 13:12, just
        // after the last.
        QTest::newRow("short and long: one system prices fetch 10 minutes into each period")
            << QStringList{u"system-short"_qs, u"system-long"_qs} << 70
            << QStringList{u"system-prices 12:02"_qs, u"system-prices 12:10"_qs, u"system-prices 12:40"_qs,
                           u"system-prices 13:10"_qs};
        QTest::newRow("market index: each period")
            << QStringList{u"market-index-below"_qs, u"market-index-above"_qs} << 40
            << QStringList{u"market-index 12:02"_qs, u"market-index 12:10"_qs, u"market-index 12:40"_qs};
        // Thirteen minutes end exactly at 12:15, and the FUELINST fetch of that minute is
        // expected, because runUntil() stops on its target and settles there.
        QTest::newRow("imbalance price and carbon intensity: each source at its own pace")
            << QStringList{u"imbalance-price-above"_qs, u"carbon-intensity-below"_qs} << 13
            << QStringList{u"FUELINST 12:02"_qs, u"system-prices 12:02"_qs, u"FUELINST 12:05"_qs,
                           u"FUELINST 12:10"_qs, u"system-prices 12:10"_qs, u"FUELINST 12:15"_qs};
        QTest::newRow("system warnings: every 15 minutes")
            << QStringList{u"system-warning"_qs} << 60
            << QStringList{u"warnings 12:02"_qs, u"warnings 12:15"_qs, u"warnings 12:30"_qs, u"warnings 12:45"_qs,
                           u"warnings 13:00"_qs};
    }
    void schedule()
    {
        QFETCH(QStringList, alerts);
        QFETCH(int, minutes);
        QFETCH(QStringList, fetched);
        makeWatcher();
        m_watcher->setChoices(enabled(alerts));
        // Checked before any time has passed: setChoices() itself decides whether the watcher is
        // watching, not the first check.
        QCOMPARE(m_watcher->watching(), !alerts.isEmpty());
        QVERIFY(runUntil(kStart.addSecs(minutes * 60)));
        QStringList log = m_log;
        // Fake warnings never reach the server, so their calls are merged in here. The second part
        // of "from to" is the end of the range, which is the time of the check: "12:02 12:15"
        // becomes "warnings 12:15".
        for (const QString &call : std::as_const(m_warnings->calls))
            log.append(u"warnings "_qs + call.section(QLatin1Char(' '), 1));
        // Sources due at the same time may be asked in any order.
        const auto timeOrder = [](const QString &a, const QString &b) {
            // Orders by time and then by the whole entry, so two sources of the same minute fall
            // into name order in both lists. Comparing times as text works because they are all
            // HH:mm of one day.
            return std::pair(a.section(QLatin1Char(' '), 1), a) < std::pair(b.section(QLatin1Char(' '), 1), b);
        };
        std::stable_sort(log.begin(), log.end(), timeOrder);
        std::stable_sort(fetched.begin(), fetched.end(), timeOrder);
        QCOMPARE(log, fetched);
        QCOMPARE(m_watcher->watching(), !alerts.isEmpty());
    }

    // Switching the last alert off stops the timer; one switched on later is
    // checked at once.
    void watchesOnlyWhileAnAlertIsOn()
    {
        makeWatcher();
        QSignalSpy watching(m_watcher.get(), &AlertWatcher::watchingChanged);
        m_watcher->setChoices(enabled({u"carbon-intensity-below"_qs}));
        QVERIFY(runUntil(utc(2024, 6, 3, 12, 7)));
        QCOMPARE(m_log, (QStringList{u"FUELINST 12:02"_qs, u"FUELINST 12:05"_qs}));
        m_watcher->setChoices(defaultChoices());
        QVERIFY(!m_watcher->watching());
        // Two signals, one for on and one for off.
        QCOMPARE(watching.count(), 2);
        QVERIFY(runUntil(utc(2024, 6, 3, 14, 1)));
        QCOMPARE(m_log.size(), 2);
        m_watcher->setChoices(enabled({u"frequency-outside"_qs}));
        QVERIFY(runUntil(utc(2024, 6, 3, 14, 6)));
        QCOMPARE(m_log, (QStringList{u"FUELINST 12:02"_qs, u"FUELINST 12:05"_qs, u"FREQ 14:01"_qs, u"FREQ 14:05"_qs}));
        // Another alert of a source already watched is checked at once too;
        // a threshold changed is not.
        AlertChoices choices = enabled({u"frequency-outside"_qs, u"carbon-intensity-below"_qs});
        m_watcher->setChoices(choices);
        choices[std::size_t(AlertKind::FrequencyOutside)].thresholds[0] = 49.7;
        QVERIFY(runUntil(utc(2024, 6, 3, 14, 7)));
        m_watcher->setChoices(choices);
        QVERIFY(runUntil(utc(2024, 6, 3, 14, 8)));
        // The first four entries were compared above, so this looks only at what came after 14:06.
        // FUELINST was asked because its alert was new; FREQ, already watched, was not asked
        // again, and neither was anything after the new threshold. The run stops at 14:08, before
        // both are due at 14:10.
        QCOMPARE(m_log.mid(4), QStringList{u"FUELINST 14:06"_qs});
    }

    void noCheckStackedOnASlowOne_data()
    {
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("delayMinutes"); // of the first reply
        QTest::addColumn<QDateTime>("quietUntil");
        QTest::addColumn<QDateTime>("nextAt");

        // `quietUntil` lies between the late reply and the next time due. FUELINST is asked at
        // 12:02 and answered at 12:09, missing 12:05; nothing may follow by 12:09:30, and 12:10
        // asks again. The system prices are answered at 12:33, having missed 12:10, and wait for
        // 12:40.
        QTest::newRow("FUELINST slower than 5 minutes") << u"carbon-intensity-below"_qs << u"FUELINST"_qs << 7
                                                        << utc(2024, 6, 3, 12, 9, 30) << utc(2024, 6, 3, 12, 10);
        QTest::newRow("system prices slower than a period")
            << u"system-short"_qs << u"system-prices"_qs << 31 << utc(2024, 6, 3, 12, 39) << utc(2024, 6, 3, 12, 40);
    }
    void noCheckStackedOnASlowOne()
    {
        QFETCH(QString, alert);
        QFETCH(QString, source);
        QFETCH(int, delayMinutes);
        QFETCH(QDateTime, quietUntil);
        QFETCH(QDateTime, nextAt);
        const ScriptedReply reply = m_replies.value(source);
        m_replies[source] = reply.delayed(std::chrono::minutes(delayMinutes));
        makeWatcher();
        m_watcher->setChoices(enabled({alert}));
        // A millisecond is enough to start the check that is due at once. The request then travels
        // in real time, so the test waits for it to arrive before moving the clock on; otherwise
        // it could be logged at a later minute.
        virtualClock()->advance(1ms);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount(), 1, 20000);
        // Its times come and go while it runs; the reply comes, late.
        QVERIFY(runUntil(quietUntil, false));
        QVERIFY(settle());
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(m_server->maxInFlight(), 1);
        // A late reading is still taken, not thrown away because newer check times have passed in
        // the meantime.
        QVERIFY(m_watcher->latest(*kindInfo(*kindOf(alert)).figure).hasValue());
        // The next time after it asks again.
        m_replies[source] = reply;
        QVERIFY(runUntil(nextAt));
        QCOMPARE(m_log, (QStringList{source + u" 12:02"_qs, source + nextAt.toString(u" HH:mm")}));
    }

    // Switched off and on while its check runs: that check's reading serves
    // the alert, armed afresh; no second request.
    void switchedOnAgainWhileItsCheckRuns()
    {
        // Asked at 12:02 and answered at about 12:04, which leaves room to switch the alert off
        // and on at 12:02:30, while the check runs.
        m_replies[u"FUELINST"_qs] = m_replies[u"FUELINST"_qs].delayed(2min);
        makeWatcher();
        QSignalSpy raised(m_watcher.get(), &AlertWatcher::alertRaised);
        AlertChoices on = enabled({u"carbon-intensity-below"_qs});
        on[std::size_t(AlertKind::CarbonIntensityBelow)].thresholds[0] = 300; // the mix is 197
        m_watcher->setChoices(on);
        virtualClock()->advance(1ms);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount(), 1, 20000);
        QVERIFY(runUntil(kStart.addSecs(30), false));
        m_watcher->setChoices(defaultChoices());
        m_watcher->setChoices(on);
        QVERIFY(runUntil(utc(2024, 6, 3, 12, 4, 30), false));
        QVERIFY(settle());
        QCOMPARE(m_server->requestCount(), 1);
        // The reading of 197 is below the threshold of 300, so the alert is raised though it was
        // off for a moment while the request was out.
        QCOMPARE(raised.count(), 1);
        m_replies[u"FUELINST"_qs] = ScriptedReply::json(fuelInstReply(10000, 10000, utc(2024, 6, 3, 12, 0)));
        QVERIFY(runUntil(utc(2024, 6, 3, 12, 5)));
        QCOMPARE(m_server->requestCount(), 2);
        // The check at 12:05 brings the same 197. The figure has stayed below the threshold, so
        // this is no new crossing and the count stays at one.
        QCOMPARE(raised.count(), 1);
    }

    void failureLoggedAndTriedAtTheNextTime_data()
    {
        QTest::addColumn<ScriptedReply>("failing");
        QTest::addColumn<QString>("logged");

        // The three rows fail at different depths: the server's status, a body that is not JSON,
        // and valid JSON whose generation is a word instead of a number. The expected texts may be
        // cut short, because the pattern matches anywhere in the message.
        QTest::newRow("HTTP 500") << ScriptedReply::statusOnly(500)
                                  << u"FUELINST failed (BmrsException: HTTP 500 for /datasets/FUELINST)"_qs;
        QTest::newRow("not JSON") << ScriptedReply::withType("<html>", "text/html")
                                  << u"FUELINST failed (BmrsException: Request failed"_qs;
        QTest::newRow("a record that breaks its rules")
            << ScriptedReply::json(R"({"data":[{"fuelType":"CCGT","generation":"lots"}]})")
            << u"FUELINST failed (DataFormatError: "_qs;
    }
    void failureLoggedAndTriedAtTheNextTime()
    {
        QFETCH(ScriptedReply, failing);
        QFETCH(QString, logged);
        const ScriptedReply good = m_replies.value(u"FUELINST"_qs);
        m_replies[u"FUELINST"_qs] = failing;
        makeWatcher();
        QSignalSpy raised(m_watcher.get(), &AlertWatcher::alertRaised);
        AlertChoices on = enabled({u"carbon-intensity-below"_qs});
        on[std::size_t(AlertKind::CarbonIntensityBelow)].thresholds[0] = 300;
        // Must come before the check that logs. It also makes the test fail if the message never
        // appears, so the logging itself is tested; escaping is needed for the brackets in the
        // text.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(logged)));
        m_watcher->setChoices(on);
        // Stops one second before the next time due, so that a single request shows the failure
        // did not cause an early retry.
        QVERIFY(runUntil(utc(2024, 6, 3, 12, 4, 59)));
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(raised.count(), 0);
        QVERIFY(!m_watcher->latest(Figure::CarbonIntensity).hasValue());
        m_replies[u"FUELINST"_qs] = good;
        QVERIFY(runUntil(utc(2024, 6, 3, 12, 5)));
        QCOMPARE(m_server->requestCount(), 2);
        QCOMPARE(raised.count(), 1);
        // The time shown is that of the data, published at 12:00 UTC and so 13:00 in London, not
        // that of the check five minutes later.
        QCOMPARE(raised.at(0).at(0).value<AlertEvent>().text, u"Carbon intensity 197 gCO₂/kWh at 13:00"_qs);
    }

    // A crossing is raised at the check that sees it, once; a check without
    // a value changes nothing.
    void crossingsRaisedAtTheDataPace()
    {
        makeWatcher();
        QSignalSpy raised(m_watcher.get(), &AlertWatcher::alertRaised);
        m_watcher->setChoices(enabled({u"frequency-outside"_qs})); // 49.80–50.20 Hz
        // Traced against the band: 49.75 leaves it and is raised; 49.78 is still outside and is
        // not; the empty reply changes nothing; 49.9 is inside again, which arms the alert; 50.3
        // leaves at the other end and is raised. Without the 49.9 reading the last would not stand
        // as a separate crossing.
        const QList<std::pair<QDateTime, QByteArray>> readings{
            {utc(2024, 6, 3, 12, 5), frequencyReply(49.75, utc(2024, 6, 3, 12, 5))},
            {utc(2024, 6, 3, 12, 10), frequencyReply(49.78, utc(2024, 6, 3, 12, 10))},
            {utc(2024, 6, 3, 12, 15), R"({"data":[]})"},
            {utc(2024, 6, 3, 12, 20), frequencyReply(49.9, utc(2024, 6, 3, 12, 20))},
            {utc(2024, 6, 3, 12, 25), frequencyReply(50.3, utc(2024, 6, 3, 12, 25))},
        };
        QVERIFY(runUntil(kStart.addSecs(1)));
        for (const auto &[at, body] : readings) {
            // Put in place after the previous check has ended and before the clock moves, so the
            // check at `at` is the first to see it.
            m_replies[u"FREQ"_qs] = ScriptedReply::json(body);
            QVERIFY(runUntil(at));
        }
        QStringList texts;
        for (const QList<QVariant> &arguments : std::as_const(raised))
            texts.append(arguments.at(0).value<AlertEvent>().text);
        QCOMPARE(texts, (QStringList{u"Frequency 49.750 Hz at 13:05"_qs, u"Frequency 50.300 Hz at 13:25"_qs}));
        // The check at switch-on and the five readings.
        QCOMPARE(m_log.size(), 6);
    }

    void warningsOnceEachFromTheirSwitchOn()
    {
        makeWatcher();
        QSignalSpy raised(m_watcher.get(), &AlertWatcher::alertRaised);
        // The alert is switched on at 12:02. "Before" is older and is not raised, "First" has
        // exactly that time and is, and "Second" comes out between two checks, so the one at 12:15
        // finds it.
        m_warnings->published = {{utc(2024, 6, 3, 11, 50), u"SO-SO"_qs, u"Before"_qs},
                                 {utc(2024, 6, 3, 12, 2), u"SO-SO"_qs, u"First"_qs},
                                 {utc(2024, 6, 3, 12, 9), u"ELECTRICITY MARGIN NOTICE"_qs, u"Second"_qs}};
        m_watcher->setChoices(enabled({u"system-warning"_qs}));
        QVERIFY(runUntil(utc(2024, 6, 3, 12, 30)));
        // The start stays at the switch-on while the end moves, so the ranges overlap and "First"
        // is returned by all three calls. Raising each warning once therefore depends on the
        // watcher remembering what it has raised.
        QCOMPARE(m_warnings->calls, (QStringList{u"12:02 12:02"_qs, u"12:02 12:15"_qs, u"12:02 12:30"_qs}));
        QStringList texts;
        for (const QList<QVariant> &arguments : std::as_const(raised))
            texts.append(arguments.at(0).value<AlertEvent>().text);
        QCOMPARE(texts, (QStringList{u"SO-SO at 13:02: First"_qs, u"ELECTRICITY MARGIN NOTICE at 13:09: Second"_qs}));
        QVERIFY(m_watcher->tooltipText().endsWith(u"\nSystem warning ELECTRICITY MARGIN NOTICE at 13:09"_qs));

        // A failing fetch raises nothing and is tried again.
        m_warnings->fails = true;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"system warnings failed \\(warnings unavailable\\)"_qs));
        QVERIFY(runUntil(utc(2024, 6, 3, 12, 45)));
        QCOMPARE(raised.count(), 2);
        // The failed fetch at 12:45 is the fourth call.
        QCOMPARE(m_warnings->calls.size(), 4);
    }

    // Without a way to fetch warnings the warning alert is never checked,
    // and that is said once.
    void noWarningsFetch()
    {
        makeWatcher(false);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"cannot fetch the system warnings"_qs));
        m_watcher->setChoices(enabled({u"system-warning"_qs}));
        // The alert is on, but its source cannot be checked, so nothing is left to wait for.
        QVERIFY(!m_watcher->watching());
        // Set only after the first warning has been logged, so that from here on a second one
        // fails the test, even though the choices change again.
        QTest::failOnWarning(QRegularExpression(u"cannot fetch"_qs));
        m_watcher->setChoices(enabled({u"system-warning"_qs, u"frequency-outside"_qs}));
        QVERIFY(runUntil(kStart.addSecs(3600)));
        // One check at 12:02 and twelve from 12:05 to 13:00. The equal total of requests below
        // shows that nothing was asked for the warnings.
        QCOMPARE(count(u"FREQ"_qs), 13);
        QCOMPARE(m_server->requestCount(), 13);
        QVERIFY(m_watcher->tooltipText().endsWith(u"\nSystem warnings not checked"_qs));
    }

    // After a sleep the sources are checked once, then at their pace.
    void onceAfterALongGap()
    {
        makeWatcher();
        m_watcher->setChoices(enabled({u"carbon-intensity-below"_qs, u"imbalance-price-below"_qs}));
        QVERIFY(runUntil(kStart.addSecs(1)));
        QCOMPARE(m_log.size(), 2);
        // Only the time of day jumps; the virtual clock does not move, so timers already running
        // go on as if nothing had happened, as after a machine's sleep.
        g_wallJumpMs += 3 * 3600 * 1000; // 15:02 on waking
        // The run lasts one kLongestWait, within which the watcher has to notice the jump.
        // FUELINST missed every time from 12:05 to 15:00, 36 in all, yet is asked just once more.
        // The counts hold only if this run ends before 15:05, when the next regular check is due.
        QVERIFY(runUntil(now().addSecs(std::chrono::seconds(AlertWatcher::kLongestWait).count())));
        QCOMPARE(count(u"FUELINST"_qs), 2);
        QCOMPARE(count(u"system-prices"_qs), 2);
        QCOMPARE(m_watcher->due(Source::FuelInst), utc(2024, 6, 3, 15, 5));
        QCOMPARE(m_watcher->due(Source::SystemPrices), utc(2024, 6, 3, 15, 10));
    }

    void tooltip()
    {
        makeWatcher();
        QCOMPARE(m_watcher->tooltipText(), u"Wattmere\nAlerts off"_qs);
        QSignalSpy changed(m_watcher.get(), &AlertWatcher::figuresChanged);
        m_watcher->setChoices(
            enabled({u"frequency-outside"_qs, u"carbon-intensity-below"_qs, u"market-index-above"_qs}));
        // The lines have an order of their own, not that of the ids passed in, and a figure
        // without a reading yet shows a dash.
        QCOMPARE(m_watcher->tooltipText(), u"Wattmere\nMarket index —\nFrequency —\nCarbon intensity —"_qs);
        QVERIFY(runUntil(kStart.addSecs(1)));
        // A lower limit, not an exact number, so the test does not depend on how the updates of
        // the three sources are grouped.
        QVERIFY(changed.count() >= 2);
        // Each time belongs to the data and is shown in London time: the market index has the
        // start of its period (11:30 UTC), the frequency its measurement (12:02 UTC) and the
        // carbon intensity its publication (12:00 UTC).
        QCOMPARE(m_watcher->tooltipText(),
                 u"Wattmere\nMarket index £45.00/MWh at 12:30\nFrequency 49.950 Hz at 13:02\n"
                 u"Carbon intensity 197 gCO₂/kWh at 13:00"_qs);
        // A figure is kept through a check without a value.
        m_replies[u"FREQ"_qs] = ScriptedReply::json(R"({"data":[]})");
        QVERIFY(runUntil(utc(2024, 6, 3, 12, 5)));
        QVERIFY(m_watcher->tooltipText().contains(u"\nFrequency 49.950 Hz at 13:02\n"_qs));
        m_watcher->setChoices(enabled({u"imbalance-price-above"_qs}));
        QVERIFY(runUntil(utc(2024, 6, 3, 12, 6)));
        // Figures whose alerts have been switched off leave the tooltip, though they were read
        // before.
        QCOMPARE(m_watcher->tooltipText(), u"Wattmere\nImbalance price £80.00/MWh at 12:30"_qs);
    }

    // The requests ask for what the readings need: the system prices of the
    // settlement day of the period that ended last, the market index of the
    // last two hours.
    void requestsAskForTheLatestData_data()
    {
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");

        // At 23:10 UTC it is already 00:10 on 4 June in London, but the period that ended last is
        // the final one of 3 June, so that day is asked for. Half an hour later the first period
        // of 4 June has ended and the date moves on. In winter both clocks agree, so 00:40 UTC
        // gives the same day.
        QTest::newRow("prices before London midnight, summer")
            << u"system-short"_qs << utc(2024, 6, 3, 23, 10)
            << u"/bmrs/api/v1/balancing/settlement/system-prices/2024-06-03"_qs << QString() << QString();
        QTest::newRow("prices after its first period, summer")
            << u"system-short"_qs << utc(2024, 6, 3, 23, 40)
            << u"/bmrs/api/v1/balancing/settlement/system-prices/2024-06-04"_qs << QString() << QString();
        QTest::newRow("prices after the first period, winter")
            << u"imbalance-price-above"_qs << utc(2024, 12, 16, 0, 40)
            << u"/bmrs/api/v1/balancing/settlement/system-prices/2024-12-16"_qs << QString() << QString();
        // Two hours back from 12:10 is 10:10. The price rows leave `from` and `to` empty because
        // their day is part of the path.
        QTest::newRow("market index") << u"market-index-below"_qs << utc(2024, 6, 3, 12, 10)
                                      << u"/bmrs/api/v1/balancing/pricing/market-index"_qs << u"2024-06-03T10:10:00Z"_qs
                                      << u"2024-06-03T12:10:00Z"_qs;
    }
    void requestsAskForTheLatestData()
    {
        QFETCH(QString, alert);
        QFETCH(QDateTime, at);
        QFETCH(QString, path);
        QFETCH(QString, from);
        QFETCH(QString, to);
        // Moves the time to `at` before the watcher exists, so the check made at switch-on is the
        // one examined and no earlier times are caught up.
        g_wallJumpMs += now().msecsTo(at);
        makeWatcher();
        m_watcher->setChoices(enabled({alert}));
        QVERIFY(runUntil(at.addMSecs(1)));
        QCOMPARE(m_server->requestCount(), 1);
        const RecordedRequest &request = m_server->requests().at(0);
        QCOMPARE(request.path, path);
        // The query is compared as instants and not as text, so another ISO spelling of the same
        // time would pass too.
        const auto instant = [](const QString &text) { return QDateTime::fromString(text, Qt::ISODate); };
        if (!from.isEmpty()) {
            QCOMPARE(instant(request.queryValue(u"from"_qs)), instant(from));
            QCOMPARE(instant(request.queryValue(u"to"_qs)), instant(to));
        }
    }

    void warningsFetchOfAClient()
    {
        auto client = std::make_shared<ClientWithWarnings>();
        const QDateTime at = utc(2024, 6, 3, 12, 0);
        // The second record has neither a date nor a type. It must come through unchanged, in its
        // place, since this step only converts records and leaves out `revision`.
        client->records = {{at, u"SO-SO"_qs, u"Text"_qs, 2}, {QDateTime(), QString(), u"Undated"_qs, 1}};
        const auto outcome = awaitTask(fetchSystemWarnings(client, at.addSecs(-900), at));
        QVERIFY(outcome.succeeded());
        QCOMPARE(*outcome.value,
                 (QList<SystemWarning>{{at, u"SO-SO"_qs, u"Text"_qs}, {QDateTime(), QString(), u"Undated"_qs}}));
        QCOMPARE(client->asked, QStringList{u"2024-06-03T11:45:00Z 2024-06-03T12:00:00Z"_qs});
    }

    // Through the application's own client.
    void warningsThroughTheBmrsClient()
    {
        const QDateTime published = utc(2024, 6, 3, 12, 10);
        // The server returns the same two records to both requests, whatever range is asked for.
        // "Old" is from before the switch-on and is not raised, and "Trades", although it comes
        // twice, is raised once.
        m_replies[u"warnings"_qs] = ScriptedReply::json(
            QStringLiteral(R"({"data":[{"publishTime":"%1","warningType":"SO-SO","warningText":"Trades"},)"
                           R"({"publishTime":"2024-06-03T11:00:00Z","warningType":"SO-SO","warningText":"Old"}]})")
                .arg(isoUtc(published))
                .toUtf8());
        const Services services = Services::allAt(m_server->origin());
        // Built from Services instead of a fetch of the test's own, so the warnings go over HTTP
        // and appear in m_log, and m_warnings plays no part.
        m_watcher = std::make_unique<AlertWatcher>(services);
        QSignalSpy raised(m_watcher.get(), &AlertWatcher::alertRaised);
        m_watcher->setChoices(enabled({u"system-warning"_qs}));
        QVERIFY(runUntil(utc(2024, 6, 3, 12, 15)));
        QCOMPARE(m_log, (QStringList{u"warnings 12:02"_qs, u"warnings 12:15"_qs}));
        const RecordedRequest &first = m_server->requests().at(0);
        QCOMPARE(QDateTime::fromString(first.queryValue(u"publishDateTimeFrom"_qs), Qt::ISODate), kStart);
        QCOMPARE(raised.count(), 1);
        QCOMPARE(raised.at(0).at(0).value<AlertEvent>().text, u"SO-SO at 13:10: Trades"_qs);
    }

    // The panel's choices reach the watcher, and what it raises the panel.
    void panelAndWatcherConnected()
    {
        makeWatcher();
        AlertsState state(nullptr);
        // Connected while every alert is still off, so the changes below have to reach the watcher
        // through the connection.
        connectAlerts(state, *m_watcher);
        QVERIFY(!m_watcher->watching());
        QVERIFY(state.setEnabled(u"market-index-above"_qs, true));
        // The scripted price of 45 is above 40, so the first check raises the alert.
        QVERIFY(state.setThreshold(u"market-index-above"_qs, 0, 40));
        // Compared before the clock moves: the choices are passed on at once, not at the next
        // check.
        QCOMPARE(m_watcher->choices(), state.choices());
        QVERIFY(runUntil(kStart.addSecs(1)));
        // The row is found by the number of its AlertKind. Its time is when the alert was raised,
        // 13:02 in London, and not the 12:30 that the price itself belongs to.
        QCOMPARE(state.alerts()->rows().at(int(AlertKind::MarketIndexAbove)).lastRaised,
                 u"Last raised 13:02: £45.00/MWh"_qs);
    }
};

// Takes the place of the usual QTEST_MAIN, because the test needs the virtual clock's dispatcher
// from its very first call of virtualClock().
WATTMERE_VIRTUAL_CLOCK_MAIN(TestAlertWatcher, QCoreApplication)

#include "tst_alert_watcher.moc"
