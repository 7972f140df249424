// The screens against the simulator in both its profiles: `spec`, the
// idealised picture of the services, and `live`, the shapes the real services
// answer in (newest-first lists, half hours published when they end, London
// settlement days of 46/48/50 periods, forecasts spanning several days and
// issues, untraded market index rows, the portal's current names). What a
// user must see is checked against an independent reading of the replies.

#include "models/json_document.h"
#include "models/ndf_record.h"
#include "models/wind_forecast_record.h"
#include "screens/common/load_status.h"
#include "services/services.h"
#include "screens/dashboard/dashboard_state.h"
#include "screens/demand/demand_state.h"
#include "screens/generation/generation_state.h"
#include "screens/kestrane/kestrane_state.h"
#include "screens/prices/prices_state.h"
#include "screens/wind_forecast/wind_forecast_state.h"
#include "simulator_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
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

QString cardValue(const QVariantList &rows, const QString &label)
{
    for (const QVariant &row : rows) {
        for (const QVariant &card : row.toList()) {
            if (card.toMap().value(QStringLiteral("label")).toString() == label)
                return card.toMap().value(QStringLiteral("value")).toString();
        }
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

            const QVariantMap frequency = dashboard.frequencyCard();
            QCOMPARE(frequency.value(QStringLiteral("label")).toString(), QStringLiteral("System Frequency"));
            const QString hz = frequency.value(QStringLiteral("value")).toString();
            QVERIFY2(QRegularExpression(QStringLiteral("^(49|50)\\.[0-9]{3} Hz$")).match(hz).hasMatch(),
                     qPrintable(hz));

            // The Prices table's newest period with a market index, beside the
            // Dashboard's market index card: the same price.
            const QString card = cardValue(dashboard.priceRows(), QStringLiteral("Market Index Price"));
            QVERIFY2(!card.isEmpty(), "the dashboard shows a market index");
            QString tableValue;
            for (const QVariant &row : prices.tableRowList()) {
                tableValue = row.toMap().value(QStringLiteral("avgMid")).toString();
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
        state.pickDate(day);
        QTRY_VERIFY_WITH_TIMEOUT(settled(state.selectedDayStatus()), kGuardMs);
        QVERIFY2(state.selectedDayStatus()->ready(), qPrintable(state.selectedDayStatus()->errorMessage()));
        QCOMPARE(state.selectedDayKey(), day);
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
        for (const QVariant &card : state.bsuos()->cards()) {
            const QString value = card.toMap().value(QStringLiteral("value")).toString();
            QVERIFY2(value.startsWith(u'£') && pounds(value) > 0, qPrintable(value));
        }

        // Unit names as the proxy wrote them, whatever the reply's header says.
        QStringList names;
        for (const BmuStatusRecord &row : state.fleet()->rowsModel()->rows())
            names << row.bmuName;
        QVERIFY(names.size() > 100);
        if (profile == u"live")
            QVERIFY2(names.contains(QStringLiteral("E_\u00C6r\u00F8sk\u00F8bing")),
                     qPrintable(names.filter(u"E_"_qs).join(u' ')));
    }

    void cleanupTestCase() { m_sims.clear(); }
};

QTEST_MAIN(TestScreensLive)
#include "tst_screens_live.moc"
