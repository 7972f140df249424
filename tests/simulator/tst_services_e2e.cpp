// The real service clients against the simulator: every dataset for today and
// for past days arrives as plausible records, and each client reports injected
// faults as its rules say.

#include "coro_wait.h"
#include "simulator_test_case.h"

#include "services/bmrs_service.h"
#include "services/kestrane_service.h"
#include "services/neso_service.h"

#include <QSet>
#include <QTimeZone>
#include <QUrlQuery>
#include <QTest>

#include <map>
#include <memory>

using namespace wattmere;
using namespace std::chrono_literals;

namespace {

// Runs a client operation to its end; the guard only stops a test that hangs.
template<typename T>
test::Outcome<T> run(QCoro::Task<T> task)
{
    return test::awaitTask(std::move(task), 60s);
}

QDateTime utcMidnight(QDate day)
{
    return QDateTime(day, QTime(0, 0), Qt::UTC);
}

int currentPeriod(const QDateTime &utc)
{
    return (utc.time().hour() * 60 + utc.time().minute()) / 30 + 1;
}

// Settlement periods published by `utc`: the simulator publishes a period five minutes after it starts.
int publishedPeriods(const QDateTime &utc)
{
    return currentPeriod(utc.addSecs(-300)) - (utc.addSecs(-300).date() != utc.date() ? 48 : 0);
}

// Checks a day's FUELHH: `periods` complete periods 1..n, every fuel type, plausible totals.
void checkFuelHh(const QList<FuelHhRecord> &records, const QString &day, int periods)
{
    std::map<qint64, std::map<QString, double>> byPeriod;
    for (const FuelHhRecord &r : records) {
        QCOMPARE(r.settlementDate, day);
        QCOMPARE(r.startTime.timeSpec(), Qt::UTC);
        QCOMPARE(r.startTime.date().toString(Qt::ISODate), day);
        QCOMPARE(r.startTime.time().hour() * 2 + r.startTime.time().minute() / 30 + 1, r.settlementPeriod);
        byPeriod[r.settlementPeriod][r.fuelType] += r.generation;
    }
    QCOMPARE(static_cast<int>(byPeriod.size()), periods);
    for (const auto &[period, fuels] : byPeriod) {
        QVERIFY(period >= 1 && period <= periods);
        QVERIFY2(fuels.size() >= 20,
                 qPrintable(QStringLiteral("period %1: %2 fuel types").arg(period).arg(fuels.size())));
        double total = 0;
        for (const auto &[fuel, mw] : fuels)
            total += mw;
        QVERIFY2(total >= 20000 && total <= 45000,
                 qPrintable(QStringLiteral("period %1 sums to %2 MW").arg(period).arg(total)));
        QVERIFY(fuels.count(QStringLiteral("WIND")) && fuels.count(QStringLiteral("CCGT"))
                && fuels.count(QStringLiteral("INTFR")));
    }
}

// One row per settlement period survives: the newest publish time.
std::map<qint64, NdfRecord> newestForecasts(const QList<NdfRecord> &records)
{
    std::map<qint64, NdfRecord> newest;
    for (const NdfRecord &r : records) {
        auto it = newest.find(r.settlementPeriod);
        if (it == newest.end() || r.publishTime > it->second.publishTime)
            newest[r.settlementPeriod] = r;
    }
    return newest;
}

} // namespace

class TestServicesE2e : public test::SimulatorTestCase
{
    Q_OBJECT

private slots:
    void bmrsToday();
    void bmrsPastDay_data();
    void bmrsPastDay();
    void bmrsFuelHhRangeInBatches();
    void bmrsSystemPricesFallBackFromAnUnpublishedDay();
    void bmrsOutturnOfADay_data();
    void bmrsOutturnOfADay();
    void bmrsOutturnOverMoreThanAWeek();
    void bmrsSystemWarnings_data();
    void bmrsSystemWarnings();
    void bmrsOutturnAndWarningsFaults_data();
    void bmrsOutturnAndWarningsFaults();
    void nesoTariffsForAWeek();
    void kestraneSipModelAndFleet();
    void bmrsFaults_data();
    void bmrsFaults();
    void bmrsFrequencyNeverFails_data();
    void bmrsFrequencyNeverFails();
    void nesoDropsAFailingDay_data();
    void nesoDropsAFailingDay();
    void kestraneFaults_data();
    void kestraneFaults();
};

void TestServicesE2e::bmrsToday()
{
    BmrsService bmrs(m_sim->origin());
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QString today = before.date().toString(Qt::ISODate);

    const auto inst = run(bmrs.getFuelInst());
    QVERIFY2(inst.value, qPrintable(inst.failureText()));
    QVERIFY(inst.value->size() >= 20);
    double instTotal = 0;
    for (const FuelInstRecord &r : *inst.value)
        instTotal += r.generation;
    QVERIFY2(instTotal >= 20000 && instTotal <= 45000, qPrintable(QString::number(instTotal)));

    const auto hh = run(bmrs.getFuelHh(before));
    QVERIFY2(hh.value, qPrintable(hh.failureText()));
    const QDateTime after = QDateTime::currentDateTimeUtc();
    const int published = publishedPeriods(before);
    if (publishedPeriods(after) == published) // not across a publication
        checkFuelHh(*hh.value, today, qMax(0, published));
    for (const FuelHhRecord &r : *hh.value)
        QVERIFY(r.startTime <= after);

    const auto prices = run(bmrs.getSystemPrices(today));
    QVERIFY2(prices.value, qPrintable(prices.failureText()));
    QVERIFY2(!prices.value->isEmpty(), "today's prices, or yesterday's in the first minutes of the day");
    for (const SystemPricesRecord &r : *prices.value) {
        QVERIFY(r.systemBuyPrice >= r.systemSellPrice);
        QVERIFY(r.settlementPeriod >= 1 && r.settlementPeriod <= 48);
    }

    const auto index = run(bmrs.getMarketIndex(utcMidnight(before.date()), utcMidnight(before.date()).addDays(1)));
    QVERIFY2(index.value, qPrintable(index.failureText()));
    QCOMPARE(index.value->size() >= 2 * published, true);
    QSet<QString> providers;
    for (const MarketIndexRecord &r : *index.value)
        providers.insert(r.dataProvider);
    if (published > 0)
        QCOMPARE(providers, (QSet<QString>{QStringLiteral("APXMIDP"), QStringLiteral("N2EXMIDP")}));

    const auto frequency = run(bmrs.getLatestFrequency());
    QVERIFY(frequency.value && frequency.value->has_value());
    QVERIFY(qAbs(**frequency.value - 50.0) < 0.5);

    const auto ndf = run(bmrs.getNdf(today));
    QVERIFY2(ndf.value, qPrintable(ndf.failureText()));
    QCOMPARE(newestForecasts(*ndf.value).size(), std::size_t(48));

    const auto wind = run(bmrs.getWindForecast(today));
    QVERIFY2(wind.value, qPrintable(wind.failureText()));
    QCOMPARE(wind.value->size(), 48);
    for (const WindForecastRecord &r : *wind.value)
        QVERIFY(r.generation >= 0 && r.generation < 16000);
}

void TestServicesE2e::bmrsPastDay_data()
{
    QTest::addColumn<QDate>("day");
    QTest::newRow("yesterday") << QDateTime::currentDateTimeUtc().date().addDays(-1);
    QTest::newRow("a winter day") << QDate(2025, 1, 15);
    QTest::newRow("a summer day") << QDate(2025, 6, 10);
}

void TestServicesE2e::bmrsPastDay()
{
    QFETCH(QDate, day);
    const QString text = day.toString(Qt::ISODate);
    BmrsService bmrs(m_sim->origin());

    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1000);
    const auto hh = run(bmrs.getFuelHh(utcMidnight(day).addSecs(12 * 3600)));
    const QDateTime after = QDateTime::currentDateTimeUtc();
    QVERIFY2(hh.value, qPrintable(hh.failureText()));
    checkFuelHh(*hh.value, text, 48);
    const QUrl sent(m_sim->lastRequest(QStringLiteral("/bmrs/api/v1/datasets/FUELHH")));
    const QUrlQuery window(sent);
    QCOMPARE(window.queryItemValue(QStringLiteral("publishDateTimeFrom"), QUrl::FullyDecoded),
             day.addDays(-1).toString(Qt::ISODate) + QStringLiteral("T22:00:00Z"));
    // 00:30 of the next day, or the time of the request while that is still
    // to come (yesterday, asked before 00:30).
    const QDateTime windowEnd(day.addDays(1), QTime(0, 30), Qt::UTC);
    const QDateTime sentEnd = QDateTime::fromString(window.queryItemValue(QStringLiteral("publishDateTimeTo"),
                                                                          QUrl::FullyDecoded),
                                                    Qt::ISODate);
    if (windowEnd <= before)
        QCOMPARE(sentEnd, windowEnd);
    else
        QVERIFY2(sentEnd >= before && sentEnd <= after && sentEnd <= windowEnd,
                 qPrintable(sentEnd.toString(Qt::ISODate)));

    const auto sp = run(bmrs.getFuelHhSp(utcMidnight(day), 36));
    QVERIFY2(sp.value, qPrintable(sp.failureText()));
    QVERIFY(sp.value->size() >= 20);
    for (const FuelHhRecord &r : *sp.value)
        QCOMPARE(r.settlementPeriod, 36);

    const auto prices = run(bmrs.getSystemPrices(text));
    QVERIFY2(prices.value, qPrintable(prices.failureText()));
    QCOMPARE(prices.value->size(), 48);
    QCOMPARE(m_sim->requestCount(QStringLiteral("/bmrs/api/v1/balancing/settlement/system-prices")), 1);
    double nivMin = 1e9, nivMax = -1e9;
    for (int i = 0; i < 48; ++i) {
        const SystemPricesRecord &r = prices.value->at(i);
        QCOMPARE(r.settlementPeriod, i + 1);
        QVERIFY(r.systemBuyPrice > -50 && r.systemBuyPrice < 300);
        QVERIFY(r.netImbalanceVolume);
        nivMin = qMin(nivMin, *r.netImbalanceVolume);
        nivMax = qMax(nivMax, *r.netImbalanceVolume);
    }
    QVERIFY(nivMin < nivMax);

    const auto index = run(bmrs.getMarketIndex(utcMidnight(day), utcMidnight(day).addDays(1)));
    QVERIFY2(index.value, qPrintable(index.failureText()));
    QCOMPARE(index.value->size(), 96);

    const auto ndf = run(bmrs.getNdf(text));
    QVERIFY2(ndf.value, qPrintable(ndf.failureText()));
    const auto newest = newestForecasts(*ndf.value);
    QCOMPARE(newest.size(), std::size_t(48));
    QCOMPARE(ndf.value->size(), 48); // the latest forecast of each period, once
    for (const auto &[period, r] : newest) {
        QCOMPARE(r.settlementDate, text);
        QVERIFY(r.demand >= 19000 && r.demand <= 40000);
    }

    const auto wind = run(bmrs.getWindForecast(text));
    QVERIFY2(wind.value, qPrintable(wind.failureText()));
    QCOMPARE(wind.value->size(), 48);
    double windActual = 0, windForecast = 0;
    for (const FuelHhRecord &r : *hh.value)
        if (r.fuelType == QStringLiteral("WIND"))
            windActual += r.generation;
    for (const WindForecastRecord &r : *wind.value)
        windForecast += r.generation;
    QVERIFY2(qAbs(windForecast - windActual) < 0.1 * windActual, "the wind forecast follows the actuals");

    const auto frequency = run(bmrs.getLatestFrequency());
    QVERIFY(frequency.value && frequency.value->has_value());
}

void TestServicesE2e::bmrsFuelHhRangeInBatches()
{
    BmrsService bmrs(m_sim->origin());
    const QDate last(2025, 6, 10);
    const auto range = run(bmrs.getFuelHhRange(utcMidnight(last.addDays(-9)), utcMidnight(last)));
    QVERIFY2(range.value, qPrintable(range.failureText()));
    QCOMPARE(m_sim->requestCount(QStringLiteral("/bmrs/api/v1/datasets/FUELHH")), 10);
    QCOMPARE(range.value->size() % (10 * 48), 0);
    QString previous;
    QSet<QString> days;
    for (const FuelHhRecord &r : *range.value) {
        QVERIFY(r.settlementDate >= previous); // day order
        previous = r.settlementDate;
        days.insert(r.settlementDate);
    }
    QCOMPARE(days.size(), 10);
}

void TestServicesE2e::bmrsSystemPricesFallBackFromAnUnpublishedDay()
{
    // The simulator refuses a day with nothing published yet with 403, as the real service does.
    BmrsService bmrs(m_sim->origin());
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QDate today = before.date();
    const auto prices = run(bmrs.getSystemPrices(today.addDays(1).toString(Qt::ISODate)));
    const QDateTime after = QDateTime::currentDateTimeUtc();
    QVERIFY2(prices.value, qPrintable(prices.failureText()));
    QCOMPARE(m_sim->requestCount(QStringLiteral("/bmrs/api/v1/balancing/settlement/system-prices")), 2);
    QCOMPARE(m_sim->lastRequest(QStringLiteral("/bmrs/api/v1/balancing/settlement/system-prices")),
             QStringLiteral("/bmrs/api/v1/balancing/settlement/system-prices/") + today.toString(Qt::ISODate));
    QVERIFY(after.date() != today || prices.value->size() == qMax(0, publishedPeriods(before))
            || prices.value->size() == qMax(0, publishedPeriods(after)));
}

void TestServicesE2e::bmrsOutturnOfADay_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("solarPeakAtLeast"); // MW; the day's highest solar lies between these two
    QTest::addColumn<int>("solarPeakBelow");
    QTest::newRow("spec: none") << false << QDate(2025, 6, 10) << 0 << 0;
    QTest::newRow("live: a summer day") << true << QDate(2025, 6, 10) << 5000 << 12000;
    QTest::newRow("live: a winter day") << true << QDate(2025, 1, 15) << 300 << 3000;
}

void TestServicesE2e::bmrsOutturnOfADay()
{
    QFETCH(bool, live);
    QFETCH(QDate, day);
    QFETCH(int, solarPeakAtLeast);
    QFETCH(int, solarPeakBelow);
    const std::unique_ptr<SimulatorProcess> liveSim = live ? SimulatorProcess::live() : nullptr;
    SimulatorProcess &sim = live ? *liveSim : *m_sim;
    QVERIFY2(sim.isRunning(), qPrintable(sim.errorString()));
    BmrsService bmrs(sim.origin());
    const QString date = day.toString(Qt::ISODate);
    const auto outturn = run(bmrs.getWindSolarOutturnOfDay(date));
    QVERIFY2(outturn.value, qPrintable(outturn.failureText()));
    QCOMPARE(sim.requestCount(QStringLiteral("/bmrs/api/v1/datasets/AGWS")), 1);
    if (!live) { // the idealised picture has no outturn estimates
        QVERIFY(outturn.value->isEmpty());
        return;
    }

    // Every period of the London day, each type once, from its latest revision.
    QCOMPARE(outturn.value->size(), 48 * 3);
    const QList<WindSolarPeriod> periods = outturnByPeriod(*outturn.value);
    QCOMPARE(periods.size(), 48);
    static const QTimeZone london("Europe/London");
    QCOMPARE(periods.first().startTime, QDateTime(day, QTime(0, 0), london).toUTC());
    double peak = 0;
    QDateTime peakAt;
    for (int i = 0; i < periods.size(); ++i) {
        const WindSolarPeriod &p = periods.at(i);
        QCOMPARE(p.settlementDate, date);
        QCOMPARE(p.settlementPeriod, i + 1);
        QVERIFY(p.solar && p.windOnshore && p.windOffshore);
        QVERIFY(*p.windOnshore > 0 && *p.windOffshore > 0 && *p.wind() < 25000);
        QVERIFY(*p.solar >= 0);
        if (*p.solar > peak) {
            peak = *p.solar;
            peakAt = p.startTime;
        }
        // Night: no solar from local midnight to 03:00.
        if (p.startTime.toTimeZone(london).time().hour() < 3)
            QCOMPARE(*p.solar, 0.0);
    }
    QVERIFY2(peak >= solarPeakAtLeast && peak < solarPeakBelow, qPrintable(QString::number(peak)));
    QVERIFY2(peakAt.time().hour() >= 10 && peakAt.time().hour() < 14, qPrintable(peakAt.toString(Qt::ISODate)));
    // The service revises one period in six; the window holds both issues,
    // and the later one is what is kept.
    for (const WindSolarOutturnRecord &r : *outturn.value)
        QCOMPARE(r.revision, r.settlementPeriod % 6 == 5 ? 2 : 1);
    const std::optional<WindSolarPeriod> latest = latestWithSolar(periods);
    QVERIFY(latest);
    QCOMPARE(latest->settlementPeriod, 48);
}

void TestServicesE2e::bmrsOutturnOverMoreThanAWeek()
{
    // The simulator refuses a window of more than 7 days, as the service does:
    // ten days come in two requests.
    const auto live = SimulatorProcess::live();
    QVERIFY2(live->isRunning(), qPrintable(live->errorString()));
    BmrsService bmrs(live->origin());
    const QDateTime from = utcMidnight(QDate(2025, 6, 1));
    const QDateTime to = utcMidnight(QDate(2025, 6, 11));
    const auto outturn = run(bmrs.getWindSolarOutturn(from, to));
    QVERIFY2(outturn.value, qPrintable(outturn.failureText()));
    const std::optional<QStringList> log = live->requestLog(QStringLiteral("/bmrs/api/v1/datasets/AGWS"));
    QVERIFY(log);
    QCOMPARE(log->size(), 2);
    for (const QString &target : *log) {
        const QUrlQuery query{QUrl(target)};
        const QDateTime start = QDateTime::fromString(query.queryItemValue(QStringLiteral("publishDateTimeFrom")),
                                                      Qt::ISODate);
        const QDateTime end = QDateTime::fromString(query.queryItemValue(QStringLiteral("publishDateTimeTo")),
                                                    Qt::ISODate);
        QVERIFY2(start.secsTo(end) <= 7 * 86400, qPrintable(target));
    }
    // One row per type and period published in the window, the two requests'
    // rows together: every period of the ten days but the last hours' (not
    // published by the window's end), and some revised ones of the evening
    // before.
    const QList<WindSolarPeriod> periods = outturnByPeriod(*outturn.value);
    QCOMPARE(outturn.value->size(), 3 * periods.size());
    QSet<QDateTime> starts;
    for (const WindSolarPeriod &p : periods) {
        QVERIFY(p.startTime < to);
        starts.insert(p.startTime);
    }
    QCOMPARE(starts.size(), periods.size());
    for (QDateTime t = from; t < to.addSecs(-3 * 3600); t = t.addSecs(1800))
        QVERIFY2(starts.contains(t), qPrintable(t.toString(Qt::ISODate)));
}

void TestServicesE2e::bmrsSystemWarnings_data()
{
    QTest::addColumn<bool>("live");
    QTest::newRow("spec") << false;
    QTest::newRow("live") << true;
}

void TestServicesE2e::bmrsSystemWarnings()
{
    QFETCH(bool, live);
    const std::unique_ptr<SimulatorProcess> liveSim = live ? SimulatorProcess::live() : nullptr;
    SimulatorProcess &sim = live ? *liveSim : *m_sim;
    QVERIFY2(sim.isRunning(), qPrintable(sim.errorString()));
    BmrsService bmrs(sim.origin());
    const QDateTime from = utcMidnight(QDate(2025, 6, 1));
    const QDateTime to = utcMidnight(QDate(2025, 6, 15));
    const auto warnings = run(bmrs.getSystemWarnings(from, to));
    QVERIFY2(warnings.value, qPrintable(warnings.failureText()));
    QCOMPARE(sim.requestCount(QStringLiteral("/bmrs/api/v1/system/warnings")), 1);
    if (!live) { // no warnings in the idealised picture
        QVERIFY(warnings.value->isEmpty());
        return;
    }
    // A fortnight has some (the simulated service warns on about two days in five).
    QVERIFY2(warnings.value->size() >= 2, qPrintable(QString::number(warnings.value->size())));
    const QSet<QString> types{QStringLiteral("IT SYSTEMS OUTAGE"), QStringLiteral("ELECTRICITY MARGIN NOTICE"),
                              QStringLiteral("HIGH RISK OF DEMAND REDUCTION")};
    QDateTime previous;
    for (const SystemWarningRecord &w : *warnings.value) {
        QVERIFY(w.publishTime >= from && w.publishTime <= to);
        QVERIFY(!previous.isValid() || w.publishTime <= previous); // newest first
        previous = w.publishTime;
        QVERIFY2(types.contains(w.warningType), qPrintable(w.warningType));
        QVERIFY2(w.warningText.startsWith(QStringLiteral("NESO NOTIFICATION of ")), qPrintable(w.warningText));
        QVERIFY(w.warningText.contains(QLatin1Char('\n'))); // plain text over lines, as sent
    }
}

void TestServicesE2e::bmrsOutturnAndWarningsFaults_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expected"); // error text prefix, or "" for an empty success

    const QString outturn = QStringLiteral("/bmrs/api/v1/datasets/AGWS");
    const QString warnings = QStringLiteral("/bmrs/api/v1/system/warnings");
    QTest::newRow("outturn: status") << outturn << 500 << QString()
                                     << QStringLiteral("BmrsException: HTTP 500 for /datasets/AGWS");
    QTest::newRow("outturn: wrong type")
        << outturn << 0 << QStringLiteral("wrongtype")
        << QStringLiteral("DataFormatError: data[0]: WindSolarOutturnRecord.quantity: expected an integer or a real");
    QTest::newRow("outturn: not json") << outturn << 0 << QStringLiteral("garbage")
                                       << QStringLiteral("BmrsException: Request failed: invalid JSON");
    QTest::newRow("outturn: empty") << outturn << 0 << QStringLiteral("empty") << QString();
    QTest::newRow("warnings: status") << warnings << 503 << QString()
                                      << QStringLiteral("BmrsException: HTTP 503 for /system/warnings");
    QTest::newRow("warnings: wrong type")
        << warnings << 0 << QStringLiteral("wrongtype")
        << QStringLiteral("DataFormatError: data[0]: SystemWarningRecord.warningText: expected a string");
    QTest::newRow("warnings: cut short") << warnings << 0 << QStringLiteral("truncate")
                                         << QStringLiteral("BmrsException: Request failed: ");
    QTest::newRow("warnings: bare array") << warnings << 0 << QStringLiteral("bare") << QStringLiteral("-");
}

void TestServicesE2e::bmrsOutturnAndWarningsFaults()
{
    QFETCH(QString, route);
    QFETCH(int, status);
    QFETCH(QString, mode);
    QFETCH(QString, expected);
    const auto live = SimulatorProcess::live();
    QVERIFY2(live->isRunning(), qPrintable(live->errorString()));
    SimulatorFault fault;
    fault.status = status;
    fault.mode = mode;
    QVERIFY2(live->setFault(route, fault), qPrintable(live->errorString()));

    BmrsService bmrs(live->origin());
    bmrs.setTimeouts(1500ms, 1500ms);
    const QDateTime from = utcMidnight(QDate(2025, 6, 1));
    const QDateTime to = utcMidnight(QDate(2025, 6, 8));
    QString error;
    qsizetype rows = 0;
    if (route.endsWith(QStringLiteral("AGWS"))) {
        const auto r = run(bmrs.getWindSolarOutturn(from, to));
        error = r.failureText();
        rows = r.value ? r.value->size() : 0;
    } else {
        const auto r = run(bmrs.getSystemWarnings(from, to));
        error = r.failureText();
        rows = r.value ? r.value->size() : 0;
    }
    if (expected.isEmpty()) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(rows, 0);
    } else if (expected == QStringLiteral("-")) { // read as the same rows
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(rows > 0);
    } else {
        QVERIFY2(error.startsWith(expected), qPrintable(error));
    }
    // The other dataset is untouched by the fault.
    if (route.endsWith(QStringLiteral("AGWS")))
        QVERIFY(run(bmrs.getSystemWarnings(from, to)).succeeded());
    else
        QVERIFY(run(bmrs.getWindSolarOutturn(from, to)).succeeded());
}

void TestServicesE2e::nesoTariffsForAWeek()
{
    // The portal as it answers today: one request per day by its current names.
    const auto live = SimulatorProcess::live();
    QVERIFY2(live->isRunning(), qPrintable(live->errorString()));
    NesoService neso(live->origin());
    const QDate last(2025, 6, 10);
    const auto tariffs = run(neso.getBsuos(utcMidnight(last.addDays(-7)), utcMidnight(last)));
    QVERIFY2(tariffs.value, qPrintable(tariffs.failureText()));
    QCOMPARE(live->requestCount(QStringLiteral("/api/3/action/datastore_search")), 8);
    const QList<BsuosRecord> &records = tariffs.value->records;
    QCOMPARE(records.size(), 8 * 48);
    QCOMPARE(tariffs.value->daysRequested, 8);
    QCOMPARE(tariffs.value->daysFailed, 0);
    for (int i = 0; i < records.size(); ++i) {
        const BsuosRecord &r = records.at(i);
        QCOMPARE(r.day.date(), last.addDays(-7 + i / 48));
        QVERIFY2(r.tariff && *r.tariff > 0.5 && *r.tariff < 15, qPrintable(QString::number(r.tariff.value_or(-1))));
    }
    // Today: up to the present period only.
    const auto today = run(neso.getBsuos(QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc()));
    QVERIFY(today.value);
    QVERIFY(today.value->records.size() <= currentPeriod(QDateTime::currentDateTimeUtc()));
}

void TestServicesE2e::kestraneSipModelAndFleet()
{
    KestraneService kestrane(m_sim->origin());
    const auto day = run(kestrane.getSipModel(QStringLiteral("10-Jun-2025")));
    QVERIFY2(day.value, qPrintable(day.failureText()));
    QCOMPARE(m_sim->lastRequest(QStringLiteral("/sip-model")),
             QStringLiteral("/sip-model?startDate=10-Jun-2025&endDate=10-Jun-2025"));
    QCOMPARE(day.value->size(), 48);
    for (int i = 0; i < 48; ++i) {
        const SipModelRecord &r = day.value->at(i);
        QCOMPARE(r.settlementPeriod, i + 1);
        QCOMPARE(r.settlementDate, QDateTime(QDate(2025, 6, 10), QTime(0, 0)));
        QVERIFY(r.sipBase && r.sipLow && r.sipHigh && r.sipActual);
        QVERIFY(*r.sipLow < *r.sipBase && *r.sipBase < *r.sipHigh);
    }

    // A fortnight up to today: the actual is known up to the present period only.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    const auto run14 = run(kestrane.getSipModel(today.addDays(-13).toString(QStringLiteral("dd-MMM-yyyy")),
                                                today.toString(QStringLiteral("dd-MMM-yyyy"))));
    QVERIFY2(run14.value, qPrintable(run14.failureText()));
    QCOMPARE(run14.value->size(), 14 * 48);
    int todayActuals = 0;
    for (const SipModelRecord &r : *run14.value)
        if (r.settlementDate.date() == today && r.sipActual)
            ++todayActuals;
    QVERIFY(todayActuals <= currentPeriod(QDateTime::currentDateTimeUtc()));
    if (currentPeriod(QDateTime::currentDateTimeUtc()) < 48)
        QVERIFY(!run14.value->last().sipActual); // period 48 of today lies ahead

    const auto fleet = run(kestrane.getBmuStatus());
    QVERIFY2(fleet.value, qPrintable(fleet.failureText()));
    QVERIFY(fleet.value->size() >= 140);
    QVERIFY(fleet.value->first().isAggregate());
    QSet<QString> statuses, fuels;
    int units = 0;
    for (const BmuStatusRecord &r : *fleet.value) {
        QVERIFY(!r.bmuName.isEmpty() && r.bmuName == r.bmuName.trimmed());
        QVERIFY(r.settlementPeriod >= 1 && r.settlementPeriod <= 48);
        if (r.isAggregate())
            continue;
        ++units;
        statuses.insert(r.status.section(QLatin1Char(' '), 0, 0));
        fuels.insert(r.fuelType);
        QVERIFY(r.mel >= 0);
    }
    QVERIFY(units >= 140);
    QVERIFY(statuses.contains(QStringLiteral("Generating")) && statuses.contains(QStringLiteral("Margin"))
            && statuses.contains(QStringLiteral("Demand")));
    for (const char *fuel : {"CCGT", "WIND", "NUCLEAR", "PS", "BIOMASS", "-"})
        QVERIFY2(fuels.contains(QLatin1String(fuel)), fuel);
}

void TestServicesE2e::bmrsFaults_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expected"); // error text prefix, or "" for success

    const QString inst = QStringLiteral("/bmrs/api/v1/datasets/FUELINST");
    QTest::newRow("status") << inst << 500 << QString()
                            << QStringLiteral("BmrsException: HTTP 500 for /datasets/FUELINST");
    QTest::newRow("not json") << inst << 0 << QStringLiteral("garbage")
                              << QStringLiteral("BmrsException: Request failed: ");
    QTest::newRow("cut short") << inst << 0 << QStringLiteral("truncate")
                               << QStringLiteral("BmrsException: Request failed: ");
    QTest::newRow("no answer") << inst << 0 << QStringLiteral("hang")
                               << QStringLiteral("BmrsException: Request failed: ");
    QTest::newRow("wrong type") << inst << 0 << QStringLiteral("wrongtype") << QStringLiteral("DataFormatError: ");
    QTest::newRow("empty") << inst << 0 << QStringLiteral("empty") << QString();
    QTest::newRow("bare array") << inst << 0 << QStringLiteral("bare") << QString();
}

void TestServicesE2e::bmrsFaults()
{
    QFETCH(QString, route);
    QFETCH(int, status);
    QFETCH(QString, mode);
    QFETCH(QString, expected);
    SimulatorFault fault;
    fault.status = status;
    fault.mode = mode;
    QVERIFY2(m_sim->setFault(route, fault), qPrintable(m_sim->errorString()));

    BmrsService bmrs(m_sim->origin());
    bmrs.setTimeouts(1500ms, 1500ms);
    const auto result = run(bmrs.getFuelInst());
    if (expected.isEmpty()) {
        QVERIFY2(result.value, qPrintable(result.failureText()));
        QCOMPARE(result.value->isEmpty(), mode == QStringLiteral("empty"));
    } else {
        QVERIFY(!result.value);
        QVERIFY2(result.failureText().startsWith(expected), qPrintable(result.failureText()));
    }
    QCOMPARE(m_sim->requestCount(route), 1);
}

void TestServicesE2e::bmrsFrequencyNeverFails_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("mode");
    QTest::newRow("status") << 500 << QString();
    QTest::newRow("not json") << 0 << QStringLiteral("garbage");
    QTest::newRow("wrong type") << 0 << QStringLiteral("wrongtype");
    QTest::newRow("empty") << 0 << QStringLiteral("empty");
    QTest::newRow("no answer") << 0 << QStringLiteral("hang");
}

void TestServicesE2e::bmrsFrequencyNeverFails()
{
    QFETCH(int, status);
    QFETCH(QString, mode);
    SimulatorFault fault;
    fault.status = status;
    fault.mode = mode;
    QVERIFY(m_sim->setFault(QStringLiteral("/bmrs/api/v1/datasets/FREQ"), fault));
    BmrsService bmrs(m_sim->origin());
    bmrs.setTimeouts(1500ms, 1500ms);
    const auto result = run(bmrs.getLatestFrequency());
    QVERIFY2(result.value, qPrintable(result.failureText()));
    QVERIFY(!result.value->has_value());
}

void TestServicesE2e::nesoDropsAFailingDay_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("mode");
    QTest::newRow("status") << 503 << QString();
    QTest::newRow("not json") << 0 << QStringLiteral("garbage");
    QTest::newRow("tariff of the wrong type") << 0 << QStringLiteral("wrongtype");
}

void TestServicesE2e::nesoDropsAFailingDay()
{
    QFETCH(int, status);
    QFETCH(QString, mode);
    // The fault hits one request of three; whichever day it is, that day contributes nothing.
    SimulatorFault fault;
    fault.status = status;
    fault.mode = mode;
    fault.times = 1;
    const auto live = SimulatorProcess::live();
    QVERIFY2(live->isRunning(), qPrintable(live->errorString()));
    QVERIFY(live->setFault(QStringLiteral("/api/3/action/datastore_search"), fault));
    NesoService neso(live->origin());
    const QDate last(2025, 6, 10);
    const auto tariffs = run(neso.getBsuos(utcMidnight(last.addDays(-2)), utcMidnight(last)));
    QVERIFY2(tariffs.value, qPrintable(tariffs.failureText()));
    QCOMPARE(live->requestCount(QStringLiteral("/api/3/action/datastore_search")), 3);
    QCOMPARE(tariffs.value->records.size(), 2 * 48);
    QCOMPARE(tariffs.value->daysFailed, 1);
    QDate previous;
    for (const BsuosRecord &r : tariffs.value->records) {
        QVERIFY(!previous.isValid() || r.day.date() >= previous);
        previous = r.day.date();
    }
}

void TestServicesE2e::kestraneFaults_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expected");

    QTest::newRow("status") << QStringLiteral("/bmu-status") << 502 << QString()
                            << QStringLiteral("KestraneException: HTTP 502");
    QTest::newRow("no content") << QStringLiteral("/bmu-status") << 204 << QString()
                                << QStringLiteral("KestraneException: HTTP 204");
    QTest::newRow("malformed xml") << QStringLiteral("/bmu-status") << 0 << QStringLiteral("garbage")
                                   << QStringLiteral("KestraneException: Request failed: ");
    QTest::newRow("cut short") << QStringLiteral("/sip-model") << 0 << QStringLiteral("truncate")
                               << QStringLiteral("KestraneException: Request failed: ");
    QTest::newRow("bad date") << QStringLiteral("/sip-model") << 0 << QStringLiteral("wrongtype")
                              << QStringLiteral("DataFormatError: ");
    QTest::newRow("no rows") << QStringLiteral("/sip-model") << 0 << QStringLiteral("empty") << QString();
}

void TestServicesE2e::kestraneFaults()
{
    QFETCH(QString, route);
    QFETCH(int, status);
    QFETCH(QString, mode);
    QFETCH(QString, expected);
    SimulatorFault fault;
    fault.status = status;
    fault.mode = mode;
    QVERIFY(m_sim->setFault(route, fault));
    KestraneService kestrane(m_sim->origin());
    kestrane.setTimeout(5s);
    QString error;
    bool empty = false;
    if (route == QStringLiteral("/bmu-status")) {
        const auto r = run(kestrane.getBmuStatus());
        error = r.failureText();
        empty = r.value && r.value->isEmpty();
    } else {
        const auto r = run(kestrane.getSipModel(QStringLiteral("10-Jun-2025")));
        error = r.failureText();
        empty = r.value && r.value->isEmpty();
    }
    if (expected.isEmpty()) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(empty);
    } else {
        QVERIFY2(error.startsWith(expected), qPrintable(error));
        if (status != 0)
            QCOMPARE(error, expected);
    }
}

QTEST_GUILESS_MAIN(TestServicesE2e)
#include "tst_services_e2e.moc"
