// The screens against the simulator in both its profiles: `spec`, the
// idealised picture of the services, and `live`, the shapes the real services
// answer in (newest-first lists, half hours published when they end, London
// settlement days of 46/48/50 periods, forecasts spanning several days and
// issues, untraded market index rows, the portal's current names). What a
// user must see is checked against an independent reading of the replies.

#include "coro_wait.h"
#include "models/json_document.h"
#include "models/ndf_record.h"
#include "models/wind_forecast_record.h"
#include "screens/common/load_status.h"
#include "services/bmrs_service.h"
#include "services/services.h"
#include "screens/dashboard/dashboard_state.h"
#include "screens/demand/demand_state.h"
#include "screens/generation/generation_state.h"
#include "screens/kestrane/kestrane_state.h"
#include "screens/prices/prices_state.h"
#include "screens/wind_forecast/wind_forecast_state.h"
#include "model_rows.h"
#include "simulator_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>
#include <QTimer>
#include <QTest>

#include <map>
#include <optional>
#include <memory>

using namespace wattmere;

namespace {

constexpr int kGuardMs = 30000;

bool settled(const LoadStatus *status)
{
    return status->ready() || status->failed();
}

// The body of a GET, read without the application's clients.
QByteArray fetch(const QString &url)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kGuardMs, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    delete reply;
    return body;
}

// "£12.34/MWh" or "£12.34" as a number.
double pounds(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("-?[0-9]+\\.[0-9]+"));
    return number.match(text).captured().toDouble();
}

// Of rows that `keyOf` sends to a key (an empty key leaves a row out), the one
// published last for each key, in key order; the earlier row on a tie.
template<typename Row, typename KeyOf>
auto newestBy(const QList<Row> &rows, KeyOf keyOf)
{
    QMap<typename decltype(keyOf(rows.first()))::value_type, Row> newest;
    for (const Row &r : rows) {
        const auto key = keyOf(r);
        if (!key)
            continue;
        const auto held = newest.constFind(*key);
        if (held == newest.cend() || r.publishTime > held->publishTime)
            newest.insert(*key, r);
    }
    return newest;
}

QString cardValue(const QList<RowList<dashboard::ValueCard> *> &rows, const QString &label)
{
    for (const RowList<dashboard::ValueCard> *row : rows) {
        for (const QVariantMap &card : test::modelRows(*row)) {
            if (card.value(QStringLiteral("label")).toString() == label)
                return card.value(QStringLiteral("value")).toString();
        }
    }
    return {};
}

// The query parameters the BMRS Insights API's OpenAPI description documents
// for each path the screens and the client use (below /bmrs/api/v1; "{date}"
// stands for the settlement date in the path).
const std::map<QString, QSet<QString>> &documentedParameters()
{
    static const std::map<QString, QSet<QString>> documented{
        {u"/datasets/FUELHH"_qs,
         {u"publishDateTimeFrom"_qs, u"publishDateTimeTo"_qs, u"settlementDateFrom"_qs, u"settlementDateTo"_qs,
          u"settlementPeriod"_qs, u"fuelType"_qs, u"format"_qs}},
        {u"/datasets/FUELINST"_qs,
         {u"publishDateTimeFrom"_qs, u"publishDateTimeTo"_qs, u"settlementDateFrom"_qs, u"settlementDateTo"_qs,
          u"settlementPeriod"_qs, u"fuelType"_qs, u"format"_qs}},
        {u"/datasets/FREQ"_qs, {u"measurementDateTimeFrom"_qs, u"measurementDateTimeTo"_qs, u"format"_qs}},
        {u"/datasets/NDF"_qs, {u"publishDateTimeFrom"_qs, u"publishDateTimeTo"_qs, u"format"_qs}},
        {u"/datasets/WINDFOR"_qs, {u"publishDateTimeFrom"_qs, u"publishDateTimeTo"_qs, u"format"_qs}},
        {u"/forecast/demand/day-ahead/latest"_qs, {u"from"_qs, u"to"_qs, u"boundary"_qs, u"format"_qs}},
        {u"/forecast/generation/wind/latest"_qs, {u"from"_qs, u"to"_qs, u"format"_qs}},
        {u"/balancing/pricing/market-index"_qs,
         {u"from"_qs, u"to"_qs, u"settlementPeriodFrom"_qs, u"settlementPeriodTo"_qs, u"dataProviders"_qs,
          u"format"_qs}},
        {u"/balancing/settlement/system-prices/{date}"_qs, {u"format"_qs}},
        {u"/datasets/AGWS"_qs, {u"publishDateTimeFrom"_qs, u"publishDateTimeTo"_qs, u"format"_qs}},
        {u"/system/warnings"_qs, {u"warningType"_qs, u"publishDateTimeFrom"_qs, u"publishDateTimeTo"_qs, u"format"_qs}},
    };
    return documented;
}

// Why a BMRS request (path and query) is not one the OpenAPI documents; ""
// when it is.
QString undocumented(const QString &target)
{
    const QUrl url(target);
    QString path = url.path();
    if (!path.startsWith(u"/bmrs/api/v1/"_qs))
        return {};
    path = path.mid(QStringLiteral("/bmrs/api/v1").size());
    static const QRegularExpression pricesOfDay(
        QStringLiteral("^/balancing/settlement/system-prices/\\d{4}-\\d{2}-\\d{2}$"));
    if (pricesOfDay.match(path).hasMatch())
        path = u"/balancing/settlement/system-prices/{date}"_qs;
    const auto documented = documentedParameters().find(path);
    if (documented == documentedParameters().end())
        return u"undocumented path: "_qs + target;
    for (const auto &[key, value] : QUrlQuery(url).queryItems()) {
        if (!documented->second.contains(key))
            return QStringLiteral("parameter %1 is not documented for %2: %3").arg(key, path, target);
    }
    return {};
}

} // namespace

class TestScreensLive : public QObject
{
    Q_OBJECT

private:
    std::map<QString, std::unique_ptr<SimulatorProcess>> m_sims;

    SimulatorProcess &sim(const QString &profile) { return *m_sims.at(profile); }

    static void profiles()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("spec") << QStringLiteral("spec");
        QTest::newRow("live") << QStringLiteral("live");
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_sims[QStringLiteral("spec")] = std::make_unique<SimulatorProcess>(SimulatorProfile::Spec);
        m_sims[QStringLiteral("live")] = SimulatorProcess::live();
        for (const auto &[name, process] : m_sims)
            QVERIFY2(process->isRunning(), qPrintable(name + QStringLiteral(": ") + process->errorString()));
    }

    void dashboardShowsFrequencyAndTheTradedMarketIndex_data() { profiles(); }
    void dashboardShowsFrequencyAndTheTradedMarketIndex()
    {
        QFETCH(QString, profile);
        // A period may end between the two screens' loads: then once more.
        for (int attempt = 0; attempt < 2; ++attempt) {
            DashboardState dashboard(Services::allAt(sim(profile).origin()));
            PricesState prices(Services::allAt(sim(profile).origin()));
            QTRY_VERIFY_WITH_TIMEOUT(settled(dashboard.status()) && settled(prices.status()), kGuardMs);
            QVERIFY2(dashboard.status()->ready(), qPrintable(dashboard.status()->errorMessage()));
            QVERIFY2(prices.status()->ready(), qPrintable(prices.status()->errorMessage()));

            const dashboard::ValueCard &frequency = dashboard.frequencyCard();
            QCOMPARE(frequency.label, QStringLiteral("System Frequency"));
            const QString hz = frequency.value;
            QVERIFY2(QRegularExpression(QStringLiteral("^(49|50)\\.[0-9]{3} Hz$")).match(hz).hasMatch(),
                     qPrintable(hz));

            // The Prices table's newest period with a market index, beside the
            // Dashboard's market index card: the same price.
            const QString card = cardValue(dashboard.priceRows(), QStringLiteral("Market Index Price"));
            QVERIFY2(!card.isEmpty(), "the dashboard shows a market index");
            QString tableValue;
            for (const QVariantMap &row : test::modelRows(*prices.tableRows())) {
                tableValue = row.value(QStringLiteral("avgMid")).toString();
                if (tableValue != QStringLiteral("—"))
                    break;
            }
            if (attempt == 0 && pounds(card) != pounds(tableValue))
                continue;
            QCOMPARE(pounds(card), pounds(tableValue));
            QVERIFY(pounds(card) > 0);
            break;
        }
    }

    void generationDrawsEveryPeriodOfTheDay_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("day");
        QTest::addColumn<int>("bars");
        QTest::newRow("spec, a UTC day") << QStringLiteral("spec") << QStringLiteral("2025-01-15") << 48;
        QTest::newRow("live, a winter day") << QStringLiteral("live") << QStringLiteral("2025-01-15") << 48;
        QTest::newRow("live, a summer day") << QStringLiteral("live") << QStringLiteral("2025-06-10") << 48;
        QTest::newRow("live, clocks forward") << QStringLiteral("live") << QStringLiteral("2025-03-30") << 46;
        QTest::newRow("live, clocks back") << QStringLiteral("live") << QStringLiteral("2025-10-26") << 50;
    }
    void generationDrawsEveryPeriodOfTheDay()
    {
        QFETCH(QString, profile);
        QFETCH(QString, day);
        QFETCH(int, bars);
        GenerationState state(Services::allAt(sim(profile).origin()));
        state.day()->pick(day);
        QTRY_VERIFY_WITH_TIMEOUT(settled(state.selectedDayStatus()), kGuardMs);
        QVERIFY2(state.selectedDayStatus()->ready(), qPrintable(state.selectedDayStatus()->errorMessage()));
        QCOMPARE(state.day()->key(), day);
        QCOMPARE(state.halfHourly()->bars().size(), bars);
    }

    void demandTodayIsTodaysLatestForecast_data() { profiles(); }
    void demandTodayIsTodaysLatestForecast()
    {
        QFETCH(QString, profile);
        for (int attempt = 0; attempt < 2; ++attempt) {
            DemandState state(Services::allAt(sim(profile).origin()));
            QTRY_VERIFY_WITH_TIMEOUT(settled(state.status()), kGuardMs);
            QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));
            const QString today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);

            // The latest forecast of each of today's periods, read here from
            // the day-ahead endpoint over hours around the day: each period
            // once, none for a period whose national demand is null.
            const QString from = QDateTime::currentDateTimeUtc().date().addDays(-1).toString(Qt::ISODate);
            const QString to = QDateTime::currentDateTimeUtc().date().addDays(1).toString(Qt::ISODate);
            const QJsonArray rows = QJsonDocument::fromJson(
                                        fetch(sim(profile).origin()
                                              + u"/bmrs/api/v1/forecast/demand/day-ahead/latest?from="_qs + from
                                              + u"T22:00:00Z&to="_qs + to + u"T02:00:00Z"_qs))
                                        .object()
                                        .value(u"data"_qs)
                                        .toArray();
            std::map<int, double> newest;
            for (const QJsonValue &row : rows) {
                if (row[u"settlementDate"_qs].toString() == today && !row[u"nationalDemand"_qs].isNull())
                    newest[row[u"settlementPeriod"_qs].toInt()] = row[u"nationalDemand"_qs].toDouble();
            }
            const ForecastChartData &shown = state.chart()->data();
            QStringList expected, actual;
            for (const auto &[period, demand] : newest)
                expected << QStringLiteral("SP %1=%2").arg(period).arg(demand);
            for (const QPointF &p : shown.forecast)
                actual << QStringLiteral("%1=%2").arg(shown.labels.value(int(p.x()))).arg(p.y());
            if (attempt == 0 && actual != expected) // a new forecast was published in between
                continue;
            QCOMPARE(actual, expected);
            QVERIFY(actual.size() >= 40);
            break;
        }
    }

    void windShowsOneForecastOfToday_data() { profiles(); }
    void windShowsOneForecastOfToday()
    {
        QFETCH(QString, profile);
        for (int attempt = 0; attempt < 2; ++attempt) {
            WindForecastState state(Services::allAt(sim(profile).origin()));
            QTRY_VERIFY_WITH_TIMEOUT(settled(state.status()), kGuardMs);
            QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));
            const QDate today = QDateTime::currentDateTimeUtc().date();

            // The latest forecast at each start time of today, read here.
            const QList<WindForecastRecord> rows = recordsFromJsonText<WindForecastRecord>(
                fetch(sim(profile).origin() + u"/bmrs/api/v1/forecast/generation/wind/latest?from="_qs
                      + today.addDays(-1).toString(Qt::ISODate) + u"T12:00:00Z&to="_qs
                      + today.addDays(1).toString(Qt::ISODate) + u"T12:00:00Z"_qs));
            const auto latest = newestBy(rows, [&today](const WindForecastRecord &r) {
                return r.startTime.date() == today ? std::optional(r.startTime) : std::nullopt;
            });
            QList<double> expected, actual;
            for (const WindForecastRecord &r : latest)
                expected << r.generation;
            for (const QPointF &p : state.chart()->data().forecast)
                actual << p.y();
            if (attempt == 0 && actual != expected)
                continue;
            // One point per start time, in time order: no second forecast
            // woven in, nothing of another day.
            QCOMPARE(actual, expected);
            QVERIFY(!actual.isEmpty());
            break;
        }
    }

    void haldShowsTheTariffsAndTheFleetByName_data() { profiles(); }
    void haldShowsTheTariffsAndTheFleetByName()
    {
        QFETCH(QString, profile);
        KestraneState state(Services::allAt(sim(profile).origin()));
        QTRY_VERIFY_WITH_TIMEOUT(settled(state.bsuosStatus()) && settled(state.bmuStatus()), kGuardMs);
        QVERIFY2(state.bsuosStatus()->ready(), qPrintable(state.bsuosStatus()->errorMessage()));
        QVERIFY2(state.bmuStatus()->ready(), qPrintable(state.bmuStatus()->errorMessage()));

        // Every day's tariff read (by whichever names the portal uses), and
        // the SIP actuals beside it: nothing left out, nothing said missing.
        QCOMPARE(state.bsuos()->notes(), QStringList());
        for (const QVariantMap &card : test::modelRows(*state.bsuos()->cards())) {
            const QString value = card.value(QStringLiteral("value")).toString();
            QVERIFY2(value.startsWith(u'£') && pounds(value) > 0, qPrintable(value));
        }

        // Unit names as the proxy wrote them, whatever the reply's header says.
        QStringList names;
        for (const QVariantMap &row : test::modelRows(*state.fleet()->rowsModel()))
            names << row.value(QStringLiteral("bmuName")).toString();
        QVERIFY(names.size() > 100);
        if (profile == u"live")
            QVERIFY2(names.contains(QStringLiteral("E_\u00C6r\u00F8sk\u00F8bing")),
                     qPrintable(names.filter(u"E_"_qs).join(u' ')));
    }

    // Every screen shown and used (each segment, window and view, another
    // day): every request it sent to BMRS is on a documented path with only
    // documented parameters.
    void everyRequestIsDocumented_data() { profiles(); }
    void everyRequestIsDocumented()
    {
        QFETCH(QString, profile);
        QVERIFY(sim(profile).reset());
        {
            const Services services = Services::allAt(sim(profile).origin());
            DashboardState dashboard(services);
            PricesState prices(services);
            GenerationState generation(services);
            DemandState demand(services);
            WindForecastState wind(services);
            KestraneState hald(services);
            const auto allSettled = [&] {
                return settled(dashboard.status()) && settled(prices.status())
                    && settled(generation.selectedDayStatus()) && settled(generation.statsStatus())
                    && settled(generation.multiDayStatus()) && settled(demand.status()) && settled(wind.status())
                    && settled(hald.sipStatus()) && settled(hald.bmuStatus()) && settled(hald.bsuosStatus());
            };
            QTRY_VERIFY_WITH_TIMEOUT(allSettled(), kGuardMs);
            prices.day()->previous();
            generation.day()->pick(QStringLiteral("2025-06-10"));
            demand.selectLookahead(1);
            hald.selectWeeks(4);
            hald.sipDay()->previous();
            QTRY_VERIFY_WITH_TIMEOUT(allSettled(), kGuardMs);
            dashboard.refresh();
            wind.refresh();
            QTRY_VERIFY_WITH_TIMEOUT(allSettled(), kGuardMs);
            QVERIFY2(demand.status()->ready(), qPrintable(demand.status()->errorMessage()));
        }
        {
            // The client's requests beyond the screens': the outturn
            // estimates of a window of more than a week (two requests) and
            // of a settlement day, and the system warnings.
            BmrsService bmrs(sim(profile).origin());
            const QDateTime now = QDateTime::currentDateTimeUtc();
            const auto outturn = test::awaitTask(bmrs.getWindSolarOutturn(now.addDays(-10), now));
            QVERIFY2(outturn.succeeded(), qPrintable(outturn.failureText()));
            const auto day = test::awaitTask(bmrs.getWindSolarOutturnOfDay(u"2025-06-10"_qs));
            QVERIFY2(day.succeeded(), qPrintable(day.failureText()));
            const auto warnings = test::awaitTask(bmrs.getSystemWarnings(now.addDays(-1), now));
            QVERIFY2(warnings.succeeded(), qPrintable(warnings.failureText()));
        }
        const std::optional<QStringList> log = sim(profile).requestLog(QStringLiteral("/bmrs"));
        QVERIFY(log);
        QVERIFY2(log->size() > 10, qPrintable(log->join(u'\n')));
        QStringList problems;
        QSet<QString> paths;
        for (const QString &target : *log) {
            const QString problem = undocumented(target);
            if (!problem.isEmpty())
                problems << problem;
            paths.insert(QUrl(target).path().section(u'/', 0, 6));
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        // The tour reached every dataset the screens read.
        for (const char *dataset :
             {"/datasets/FUELHH", "/datasets/FUELINST", "/datasets/FREQ", "/forecast/demand/day-ahead",
              "/forecast/generation/wind", "/balancing/pricing/market-index", "/balancing/settlement/system-prices"}) {
            bool reached = false;
            for (const QString &target : *log)
                reached = reached || target.startsWith(u"/bmrs/api/v1"_qs + QLatin1String(dataset));
            QVERIFY2(reached, dataset);
        }
        // The screens': the Dashboard's two loads (the last 24 hours each)
        // and the Generation screen's two days, one request each; then the
        // client's three and one above.
        QCOMPARE(log->filter(QRegularExpression(u"^/bmrs/api/v1/datasets/AGWS\\?"_qs)).size(), 2 + 2 + 3);
        QCOMPARE(log->filter(QRegularExpression(u"^/bmrs/api/v1/system/warnings\\?"_qs)).size(), 2 + 1);
    }

    // A past day's Prices screen as the live service answers: every period
    // of the settlement day (46 or 50 on the clock-change days), each Avg MID
    // the day's own market index of that period (read here by start time, so
    // also holding the next day's first periods in summer), and a null price
    // or NIV shown as "—".
    void pricesShowTheSettlementDaysOwnValues_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<int>("periods");
        QTest::newRow("a summer day") << QStringLiteral("2025-06-10") << 48;
        QTest::newRow("clocks forward") << QStringLiteral("2025-03-30") << 46;
        QTest::newRow("clocks back") << QStringLiteral("2025-10-26") << 50;
        QTest::newRow("a winter day") << QStringLiteral("2025-01-15") << 48;
    }
    void pricesShowTheSettlementDaysOwnValues()
    {
        QFETCH(QString, day);
        QFETCH(int, periods);
        PricesState state(Services::allAt(sim(u"live"_qs).origin()));
        QTRY_VERIFY_WITH_TIMEOUT(settled(state.status()), kGuardMs);
        state.day()->pick(day);
        QTRY_VERIFY_WITH_TIMEOUT(settled(state.status()) && state.day()->key() == day, kGuardMs);
        QVERIFY2(state.status()->ready(), qPrintable(state.status()->errorMessage()));

        // The APX price of each period of the day, from a window of start
        // times two hours wider than the day at each end.
        const QDate date = QDate::fromString(day, Qt::ISODate);
        const QJsonArray rows = QJsonDocument::fromJson(
                                    fetch(sim(u"live"_qs).origin()
                                          + u"/bmrs/api/v1/balancing/pricing/market-index?from="_qs
                                          + date.addDays(-1).toString(Qt::ISODate) + u"T22:00:00Z&to="_qs
                                          + date.addDays(1).toString(Qt::ISODate) + u"T02:00:00Z"_qs))
                                    .object()
                                    .value(u"data"_qs)
                                    .toArray();
        std::map<int, double> apx;
        for (const QJsonValue &row : rows) {
            if (row[u"settlementDate"_qs].toString() == day && row[u"dataProvider"_qs].toString() == u"APXMIDP")
                apx[row[u"settlementPeriod"_qs].toInt()] = row[u"price"_qs].toDouble();
        }
        QCOMPARE(int(apx.size()), periods);

        const QList<QVariantMap> table = test::modelRows(*state.tableRows());
        QCOMPARE(table.size(), periods);
        QStringList expected, shown;
        for (const QVariantMap &cells : table) {
            const int period = cells.value(u"period"_qs).toInt();
            expected << QStringLiteral("SP%1 £%2").arg(period).arg(apx[period], 0, 'f', 2);
            shown << QStringLiteral("SP%1 %2").arg(period).arg(cells.value(u"avgMid"_qs).toString());
            // The live service's nulls: SSP of periods 7 and 31, NIV of 19 and 43.
            if (period % 24 == 7)
                QCOMPARE(cells.value(u"ssp"_qs).toString(), u"—"_qs);
            else
                QVERIFY2(cells.value(u"ssp"_qs).toString().startsWith(u'£'),
                         qPrintable(cells.value(u"ssp"_qs).toString()));
            if (period % 24 == 19)
                QCOMPARE(cells.value(u"niv"_qs).toString(), u"—"_qs);
            else
                QVERIFY(cells.value(u"niv"_qs).toString() != u"—");
        }
        QCOMPARE(shown, expected);
    }

    void cleanupTestCase() { m_sims.clear(); }
};

QTEST_MAIN(TestScreensLive)
#include "tst_screens_live.moc"
