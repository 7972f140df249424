// Table tests of everything the wind screen computes from its records: the
// actual "WIND" output by half hour, the forecast positions, the local-time
// axis labels, the value axis, tooltips, legend and cards.
#include "screens/wind_forecast/wind_forecast_state.h"

#include <QTest>
#include <QTimeZone>

using namespace wattmere;
using charts::TouchedPoint;

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

FuelHhRecord fuel(const QDateTime &start, const QString &type, double mw)
{
    const qint64 period = (start.time().hour() * 60 + start.time().minute()) / 30 + 1;
    return FuelHhRecord(start.date().toString(Qt::ISODate), period, type, mw, start.addSecs(300), start);
}

TouchedPoint touched(int series, double x, double y)
{
    TouchedPoint p;
    p.series = series;
    p.index = int(x);
    p.x = x;
    p.y = y;
    return p;
}

const QDateTime kDay = utc(2025, 3, 5, 0, 0);

} // namespace

class TestWindForecastModel : public QObject
{
    Q_OBJECT

    using State = WindForecastState;

    static ForecastChartData content(const QList<WindForecastRecord> &forecast, const QList<FuelHhRecord> &fuelHh,
                                     const QTimeZone &zone = QTimeZone::utc())
    {
        return State::content(State::windData(forecast, fuelHh), zone);
    }

private Q_SLOTS:
    void halfHourNumber_data()
    {
        QTest::addColumn<QDateTime>("t");
        QTest::addColumn<qint64>("number");
        QTest::newRow("epoch") << utc(1970, 1, 1, 0, 0) << qint64(0);
        QTest::newRow("end of the first half hour") << utc(1970, 1, 1, 0, 29, 59, 999) << qint64(0);
        QTest::newRow("second half hour") << utc(1970, 1, 1, 0, 30) << qint64(1);
        QTest::newRow("2025-03-05 10:45") << utc(2025, 3, 5, 10, 45) << qint64(1741171500000 / 1800000);
        QTest::newRow("zone does not matter") << QDateTime(QDate(2025, 6, 1), QTime(1, 30), QTimeZone("Europe/London"))
                                              << qint64(1748737800000 / 1800000);
    }
    void halfHourNumber()
    {
        QFETCH(QDateTime, t);
        QFETCH(qint64, number);
        QCOMPARE(State::halfHourNumber(t), number);
    }

    // Only rows of fuel type "WIND", exactly, count.
    void actualByHalfHour_data()
    {
        QTest::addColumn<QList<FuelHhRecord>>("rows");
        QTest::addColumn<QList<double>>("values"); // by half hour, ascending
        const QDateTime t = utc(2025, 3, 5, 10, 30);
        QTest::newRow("wind among other fuels")
            << QList{fuel(t, "CCGT", 9000), fuel(t, "WIND", 6000), fuel(t, "NUCLEAR", 4000)} << QList<double>{6000};
        QTest::newRow("case-sensitive") << QList{fuel(t, "wind", 100), fuel(t, "Wind", 200)} << QList<double>{};
        QTest::newRow("same half hour sums")
            << QList{fuel(t, "WIND", 100), fuel(t.addSecs(60), "WIND", 50)} << QList<double>{150};
        QTest::newRow("per half hour") << QList{fuel(t.addSecs(1800), "WIND", 7), fuel(t, "WIND", 5)}
                                       << QList<double>{5, 7};
    }
    void actualByHalfHour()
    {
        QFETCH(QList<FuelHhRecord>, rows);
        QFETCH(QList<double>, values);
        const State::WindData data = State::windData({}, rows);
        QCOMPARE(data.actualByHalfHour.values(), values);
    }

    // Positions follow start times; actual points only where a forecast row is.
    void points_data()
    {
        QTest::addColumn<QList<WindForecastRecord>>("forecast");
        QTest::addColumn<QList<FuelHhRecord>>("fuelHh");
        QTest::addColumn<QList<QPointF>>("forecastPoints");
        QTest::addColumn<QList<QPointF>>("actualPoints");
        auto at = [](int halfHours) { return kDay.addSecs(halfHours * 1800); };
        QTest::newRow("sorted by start time")
            << QList<WindForecastRecord>{{at(2), 300}, {at(0), 100}, {at(1), 200}} << QList<FuelHhRecord>{}
            << QList<QPointF>{{0, 100}, {1, 200}, {2, 300}} << QList<QPointF>{};
        QTest::newRow("actual skips positions without wind")
            << QList<WindForecastRecord>{{at(0), 100}, {at(1), 200}, {at(2), 300}}
            << QList{fuel(at(0), "WIND", 110), fuel(at(1), "CCGT", 999), fuel(at(2), "WIND", 290)}
            << QList<QPointF>{{0, 100}, {1, 200}, {2, 300}} << QList<QPointF>{{0, 110}, {2, 290}};
        QTest::newRow("actual without a forecast row gets no point")
            << QList<WindForecastRecord>{{at(0), 100}} << QList{fuel(at(0), "WIND", 90), fuel(at(5), "WIND", 80)}
            << QList<QPointF>{{0, 100}} << QList<QPointF>{{0, 90}};
        QTest::newRow("two rows in one half hour share the actual")
            << QList<WindForecastRecord>{{at(0), 100}, {at(0).addSecs(900), 120}} << QList{fuel(at(0), "WIND", 95)}
            << QList<QPointF>{{0, 100}, {1, 120}} << QList<QPointF>{{0, 95}, {1, 95}};
        QTest::newRow("duplicates are all points")
            << QList<WindForecastRecord>{{at(0), 100}, {at(0), 100}} << QList<FuelHhRecord>{}
            << QList<QPointF>{{0, 100}, {1, 100}} << QList<QPointF>{};
    }
    void points()
    {
        QFETCH(QList<WindForecastRecord>, forecast);
        QFETCH(QList<FuelHhRecord>, fuelHh);
        QFETCH(QList<QPointF>, forecastPoints);
        QFETCH(QList<QPointF>, actualPoints);
        const ForecastChartData data = content(forecast, fuelHh);
        QCOMPARE(data.forecast, forecastPoints);
        QCOMPARE(data.actual, actualPoints);
    }

    // Labels every 4 positions, in local clock time.
    void labels_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QStringList>("labels"); // positions 0, 4, 8
        // The accessible description's span: to the last position drawn (9),
        // not the last one labelled.
        QTest::addColumn<QString>("range");
        QTest::newRow("winter, London = UTC") << QDate(2025, 1, 15) << QByteArray("Europe/London")
                                              << QStringList{"23:00", "01:00", "03:00"} << "23:00 to 03:30";
        QTest::newRow("summer, 23:00 UTC is 00:00") << QDate(2025, 7, 15) << QByteArray("Europe/London")
                                                    << QStringList{"00:00", "02:00", "04:00"} << "00:00 to 04:30";
        // Clocks go forward at 01:00 UTC on 30 March.
        QTest::newRow("across the spring change") << QDate(2025, 3, 30) << QByteArray("Europe/London")
                                                  << QStringList{"23:00", "02:00", "04:00"} << "23:00 to 04:30";
    }
    void labels()
    {
        QFETCH(QDate, day);
        QFETCH(QByteArray, zone);
        QFETCH(QStringList, labels);
        QFETCH(QString, range);
        // Ten rows from 23:00 UTC of the day before, received newest first.
        QList<WindForecastRecord> rows;
        const QDateTime first(day.addDays(-1), QTime(23, 0), QTimeZone::utc());
        for (int i = 9; i >= 0; --i)
            rows.append({first.addSecs(i * 1800), 1000.0 + i});
        const ForecastChartData data = content(rows, {}, QTimeZone(zone));
        QCOMPARE(data.labels.size(), 10);
        QCOMPARE((QStringList{data.labels[0], data.labels[4], data.labels[8]}), labels);
        for (int i : {1, 2, 3, 5, 6, 7, 9})
            QCOMPARE(data.labels[i], QString());
        QCOMPARE(data.bottomInterval, 4.0);
        ForecastChart chart(ForecastChartStyle{});
        chart.setData(data);
        QCOMPARE(chart.rangeText(), range);
    }

    void cardsAndAxis()
    {
        const QList<WindForecastRecord> rows{{kDay, 3200}, {kDay.addSecs(1800), 5000}, {kDay.addSecs(3600), 4100}};
        const QList<FuelHhRecord> gen{fuel(kDay.addSecs(1800), "WIND", 6000)};
        ForecastChart chart(State::chartStyle());
        chart.setData(content(rows, gen));

        const QList<ChartCard> expected{
            {"Peak Forecast", "5.0 GW", "arrow_upward", QColor::fromRgba(0xFF34D399)},
            {"Min Forecast", "3.2 GW", "arrow_downward", QColor::fromRgba(0xFF60A5FA)},
            {"Avg Forecast", "4.1 GW", "bar_chart", QColor::fromRgba(0xFF53B1F2)},
        };
        QCOMPARE(chart.data().cards, expected);
        QCOMPARE(chart.yMax(), 6600.0);
        QCOMPARE(chart.leftLabeler()->label(6600), QStringLiteral("6.6GW"));
        QCOMPARE(chart.leftLabeler()->label(0), QStringLiteral("0.0GW"));
        QCOMPARE(chart.bottomInterval(), 4.0);
        QVERIFY(!chart.labelEnds());
        QVERIFY(chart.verticalGridLines());
        QCOMPARE(chart.leftReservedSize(), 50.0);
        QVERIFY(chart.hasActual());

        QCOMPARE(chart.series().size(), 2);
        QCOMPARE(chart.series()[0].colour, QColor::fromRgba(0xFF34D399));
        QCOMPARE(chart.series()[0].fillColour, QColor::fromRgba(0x1934D399));
        QVERIFY(chart.series()[0].dashed);
        QCOMPARE(chart.series()[1].colour, QColor::fromRgba(0xFF60A5FA));
        QCOMPARE(chart.series()[1].fillColour, QColor::fromRgba(0x1960A5FA));
        QVERIFY(!chart.series()[1].dashed);

        // No wind rows: forecast only, no legend, the same three cards.
        chart.setData(content(rows, {fuel(kDay, "CCGT", 6000)}));
        QVERIFY(!chart.hasActual());
        QCOMPARE(chart.series().size(), 1);
        QCOMPARE(chart.data().cards, expected);
        QCOMPARE(chart.yMax(), 5500.0);

        // No forecast rows: nothing to show, whatever the actual output.
        chart.setData(content({}, gen));
        QVERIFY(chart.empty());
        QCOMPARE(chart.cards()->count(), 0);
    }

    void tooltips_data()
    {
        QTest::addColumn<QList<TouchedPoint>>("points");
        QTest::addColumn<QList<charts::TooltipEntry>>("entries");
        const QColor green = QColor::fromRgba(0xFF34D399);
        const QColor blue = QColor::fromRgba(0xFF60A5FA);
        QTest::newRow("forecast") << QList{touched(0, 0, 4567)}
                                  << QList<charts::TooltipEntry>{{"Forecast: 4.57 GW", green}};
        QTest::newRow("both, no time line")
            << QList{touched(0, 4, 4567), touched(1, 4, 4001)}
            << QList<charts::TooltipEntry>{{"Forecast: 4.57 GW", green}, {"Actual: 4.00 GW", blue}};
    }
    void tooltips()
    {
        QFETCH(QList<TouchedPoint>, points);
        QFETCH(QList<charts::TooltipEntry>, entries);
        QList<WindForecastRecord> rows;
        for (int i = 0; i < 6; ++i)
            rows.append({kDay.addSecs(i * 1800), 4567});
        ForecastChart chart(State::chartStyle());
        chart.setData(content(rows, {fuel(kDay.addSecs(4 * 1800), "WIND", 4001)}));
        QCOMPARE(chart.tooltipBuilder()->lineEntries(points), entries);
    }
};

QTEST_GUILESS_MAIN(TestWindForecastModel)
#include "tst_wind_forecast_model.moc"
