// Table tests of what the Generation screen computes from its records: the
// fuel tables, the bars, labels and tooltips of the three charts, their zoom
// and geometry, the 7-day cutoff and the guide's texts.
#include "screens/common/clock.h"
#include "screens/generation/generation_state.h"
#include "screens/generation/power_source_guide.h"

#include "widgets/palette.h"

#include "model_rows.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace wattmere;
using namespace wattmere::generation;

namespace {

// The guide's list as its delegates read it: every role of every row.
QList<QVariantMap> guideRows()
{
    const PowerSourceGuide guide;
    return test::modelRows(*guide.items());
}

FuelHhRecord hh(const QString &date, qint64 period, const QString &fuel, double mw)
{
    const QDateTime start(QDate::fromString(date, Qt::ISODate), QTime(0, 0), QTimeZone::utc());
    return FuelHhRecord(date, period, fuel, mw, start, start);
}

FuelHhRecord hh(qint64 period, const QString &fuel, double mw)
{
    return hh(QStringLiteral("2026-12-13"), period, fuel, mw);
}

// "key amount percent" per entry, amounts and shares with 2 decimals.
QString describe(const QList<FuelEntry> &entries)
{
    QStringList parts;
    for (const FuelEntry &e : entries)
        parts.append(QStringLiteral("%1 %2 %3").arg(e.fuelType).arg(e.amount, 0, 'f', 2).arg(e.percent, 0, 'f', 2));
    return parts.join(QStringLiteral("; "));
}

// "value@colour" per segment and the total, e.g. "800@#ff8c42 200@#34d399 =1000".
QString describe(const charts::BarGroup &bar)
{
    QStringList parts;
    for (const charts::BarSegment &s : bar.segments)
        parts.append(QStringLiteral("%1@%2").arg(s.value, 0, 'f', 2).arg(s.colour.name()));
    parts.append(QStringLiteral("=%1").arg(bar.total, 0, 'f', 2));
    return parts.join(QLatin1Char(' '));
}

QList<FuelHhRecord> days(const QDate &first, int count, double windMw = 1000)
{
    QList<FuelHhRecord> records;
    for (int i = 0; i < count; ++i)
        records.append(hh(first.addDays(i).toString(Qt::ISODate), 1, QStringLiteral("WIND"), windMw));
    return records;
}

} // namespace

class TestGenerationModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { clock::setNowForTesting({}); }

    // ---- fuel tables ----------------------------------------------------------

    void periodEntries_data()
    {
        QTest::addColumn<QList<FuelHhRecord>>("records");
        QTest::addColumn<bool>("simplify");
        QTest::addColumn<QString>("expected");

        const QList<FuelHhRecord> interconnectors{hh(1, "INTFR", 1000), hh(1, "INTNED", 500)};
        QTest::newRow("interconnectors apart") << interconnectors << false << "INTFR 500.00 66.67; INTNED 250.00 33.33";
        QTest::newRow("interconnectors folded") << interconnectors << true << "INTERCONNECT 750.00 100.00";

        QList<FuelHhRecord> wind;
        for (int p = 1; p <= 48; ++p)
            wind.append(hh(p, "WIND", 10000));
        QTest::newRow("a day of wind") << wind << false << "WIND 240000.00 100.00";

        const QList<FuelHhRecord> gas{hh(1, "ccgt", 300), hh(1, "OCGT", 100), hh(1, "wind", 600)};
        QTest::newRow("gas apart, first met order kept")
            << gas << false << "wind 300.00 60.00; ccgt 150.00 30.00; OCGT 50.00 10.00";
        QTest::newRow("gas folded, other keys as they came") << gas << true << "wind 300.00 60.00; GAS 200.00 40.00";

        const QList<FuelHhRecord> zeros{hh(1, "WIND", 0), hh(1, "CCGT", 0)};
        QTest::newRow("all zero") << zeros << false << "WIND 0.00 0.00; CCGT 0.00 0.00";
        QTest::newRow("all zero simplified") << zeros << true << "";

        const QList<FuelHhRecord> pumping{hh(1, "WIND", 1000), hh(1, "PS", -200), hh(2, "PS", -100), hh(2, "PS", 100)};
        QTest::newRow("pumping lowers the total") << pumping << false << "WIND 500.00 125.00; PS -100.00 -25.00";
        QTest::newRow("negative sums stay when simplified")
            << pumping << true << "WIND 500.00 125.00; PS -100.00 -25.00";

        const QList<FuelHhRecord> cancelling{hh(1, "WIND", 100), hh(1, "PS", 50), hh(2, "PS", -50)};
        QTest::newRow("a sum of exactly 0 goes when simplified") << cancelling << true << "WIND 50.00 100.00";

        const QList<FuelHhRecord> ties{hh(1, "NUCLEAR", 100), hh(1, "BIOMASS", 100), hh(1, "WIND", 300)};
        QTest::newRow("ties keep first met order")
            << ties << false << "WIND 150.00 60.00; NUCLEAR 50.00 20.00; BIOMASS 50.00 20.00";
        QTest::newRow("nothing") << QList<FuelHhRecord>{} << false << "";
    }

    void periodEntries()
    {
        QFETCH(QList<FuelHhRecord>, records);
        QFETCH(bool, simplify);
        QFETCH(QString, expected);
        QCOMPARE(describe(generation::periodEntries(records, simplify)), expected);
    }

    void instantEntries_data()
    {
        QTest::addColumn<QList<FuelInstRecord>>("records");
        QTest::addColumn<bool>("simplify");
        QTest::addColumn<QString>("expected");

        QTest::newRow("whole MW, no half-hour factor") << QList<FuelInstRecord>{{5, "CCGT", 8000}, {5, "WIND", 2000}}
                                                       << false << "CCGT 8000.00 80.00; WIND 2000.00 20.00";
        QTest::newRow("every record summed whatever its period")
            << QList<FuelInstRecord>{{5, "WIND", 1000}, {6, "WIND", 1000}, {7, "INTFR", 500}, {7, "INTNSL", 500}}
            << true << "WIND 2000.00 66.67; INTERCONNECT 1000.00 33.33";
    }

    void instantEntries()
    {
        QFETCH(QList<FuelInstRecord>, records);
        QFETCH(bool, simplify);
        QFETCH(QString, expected);
        QCOMPARE(describe(generation::instantEntries(records, simplify)), expected);
    }

    void rowTexts_data()
    {
        QTest::addColumn<FuelEntry>("entry");
        QTest::addColumn<bool>("instant");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("share");

        QTest::newRow("instant MW") << FuelEntry{"CCGT", 8000, 80} << true << "CCGT (Gas)"
                                    << "#ff8c42"
                                    << "8000"
                                    << "80%";
        QTest::newRow("instant rounds") << FuelEntry{"WIND", 1999.6, 19.5} << true << "Wind"
                                        << "#34d399"
                                        << "2000"
                                        << "20%";
        QTest::newRow("energy in GWh") << FuelEntry{"WIND", 240000, 100} << false << "Wind"
                                       << "#34d399"
                                       << "240.0"
                                       << "100%";
        QTest::newRow("interconnectors") << FuelEntry{"INTERCONNECT", 1500, 33.3} << true << "Interconnectors"
                                         << "#f43f5e"
                                         << "1500"
                                         << "33%";
        QTest::newRow("code without a name") << FuelEntry{"INTNSL", 1200, 5} << true << "INTNSL"
                                             << "#6366f1"
                                             << "1200"
                                             << "5%";
        QTest::newRow("negative keeps its sign") << FuelEntry{"PS", -1234, -25} << false << "Pumped Storage"
                                                 << "#60a5fa"
                                                 << "-1.2"
                                                 << "-25%";
        QTest::newRow("unknown code") << FuelEntry{"Solar", 0, 0} << false << "Solar"
                                      << "#9ca3af"
                                      << "0.0"
                                      << "0%";
    }

    void rowTexts()
    {
        QFETCH(FuelEntry, entry);
        QFETCH(bool, instant);
        const FuelRowView row = rowView(entry, instant);
        QTEST(row.name, "name");
        QTEST(row.colour.name(), "colour");
        QTEST(row.value, "value");
        QTEST(row.share, "share");
    }

    // Readings no grid gives, through the entries and the table's rows: each
    // cell shows "—" rather than a number that runs out of it.
    void tableRowsOfValuesNoGridGives_data()
    {
        QTest::addColumn<bool>("instant");
        QTest::addColumn<QList<double>>("wind"); // the WIND readings; CCGT reads 2000 MW
        QTest::addColumn<QStringList>("rows");   // "name value share", largest first

        QTest::newRow("instant, 1e308 MW")
            << true << QList<double>{1e308} << QStringList{"Wind — —", "CCGT (Gas) 2000 —"};
        QTest::newRow("instant, a sum that overflows")
            << true << QList<double>{1e308, 1e308} << QStringList{"Wind — —", "CCGT (Gas) 2000 —"};
        QTest::newRow("instant, past the bound of power")
            << true << QList<double>{2e6} << QStringList{"Wind — —", "CCGT (Gas) 2000 —"};
        QTest::newRow("instant, a large real reading")
            << true << QList<double>{18000} << QStringList{"Wind 18000 90%", "CCGT (Gas) 2000 10%"};
        QTest::newRow("day, 1e308 MW") << false << QList<double>{1e308} << QStringList{"Wind — —", "CCGT (Gas) 1.0 —"};
        QTest::newRow("day, a real day") << false << QList<double>{6000, 6000}
                                         << QStringList{"Wind 6.0 86%", "CCGT (Gas) 1.0 14%"};
    }
    void tableRowsOfValuesNoGridGives()
    {
        QFETCH(bool, instant);
        QFETCH(QList<double>, wind);
        QList<FuelEntry> entries;
        if (instant) {
            QList<FuelInstRecord> records{{1, "CCGT", 2000}};
            for (double mw : wind)
                records.append({1, "WIND", mw});
            entries = generation::instantEntries(records, false);
        } else {
            QList<FuelHhRecord> records{hh(1, QStringLiteral("CCGT"), 2000)};
            for (double mw : wind)
                records.append(hh(1, QStringLiteral("WIND"), mw));
            entries = generation::periodEntries(records, false);
        }
        FuelTableModel table(QStringLiteral("Table"), instant ? QStringLiteral("MW") : QStringLiteral("GWh"), instant);
        table.setEntries(entries);
        QStringList rows;
        for (const QVariantMap &map : test::modelRows(*table.rowModel())) {
            rows << map.value("name").toString() + u' ' + map.value("value").toString() + u' '
                    + map.value("share").toString();
        }
        QTEST(rows, "rows");
    }

    void tableModelRows()
    {
        FuelTableModel table(QStringLiteral("Instant (current SP)"), QStringLiteral("MW"), true);
        QVERIFY(table.empty());
        table.setEntries(generation::instantEntries({{1, "CCGT", 8000}, {1, "WIND", 2000}}, false));
        const QList<QVariantMap> rows = test::modelRows(*table.rowModel());
        QCOMPARE(rows.size(), 2);
        const QVariantMap &first = rows.first();
        QCOMPARE(first.value("name").toString(), QStringLiteral("CCGT (Gas)"));
        QCOMPARE(first.value("value").toString(), QStringLiteral("8000"));
        QCOMPARE(first.value("share").toString(), QStringLiteral("80%"));
        QCOMPARE(first.value("colour").value<QColor>(), QColor(0xFF, 0x8C, 0x42));
        // The same rows again (a reload that changed nothing): the rows shown stay.
        QSignalSpy changed(&table, &FuelTableModel::changed);
        QSignalSpy resets(table.rowModel(), &QAbstractItemModel::modelReset);
        table.setEntries(generation::instantEntries({{1, "WIND", 2000}, {1, "CCGT", 8000}}, false));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(resets.size(), 0);
        table.setEntries(generation::instantEntries({{1, "WIND", 0}}, true));
        QVERIFY(table.empty()); // the view shows "No data"
        QCOMPARE(changed.size(), 1);
        QCOMPARE(resets.size(), 1);
    }

    // ---- zoom -----------------------------------------------------------------

    void zoomSteps_data()
    {
        QTest::addColumn<bool>("halfHourly");
        QTest::addColumn<int>("startPresses"); // plus (+) or minus (-) presses before
        QTest::addColumn<QString>("presses");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("plusEnabledAtEnd");
        QTest::addColumn<bool>("minusEnabledAtEnd");

        QTest::newRow("half-hourly up to 600%")
            << true << 0 << QString(10, QLatin1Char('+'))
            << QStringList{"150%", "200%", "250%", "300%", "350%", "400%", "450%", "500%", "550%", "600%"} << false
            << true;
        QTest::newRow("half-hourly stays at 100%") << true << 0 << "-" << QStringList{"100%"} << true << false;
        QTest::newRow("daily down to 30%") << false << 0 << "---" << QStringList{"75%", "50%", "30%"} << true << false;
        QTest::newRow("daily up from 30%") << false << -3 << "+++" << QStringList{"55%", "80%", "105%"} << true << true;
        QTest::newRow("daily up to 400%") << false << 0 << QString(12, QLatin1Char('+'))
                                          << QStringList{"125%", "150%", "175%", "200%", "225%", "250%",
                                                         "275%", "300%", "325%", "350%", "375%", "400%"}
                                          << false << true;
    }

    void zoomSteps()
    {
        QFETCH(bool, halfHourly);
        QFETCH(int, startPresses);
        QFETCH(QString, presses);
        QFETCH(QStringList, texts);

        HalfHourlyChartModel half;
        DailyBarChartModel daily(1, kDayLabelFmt);
        auto press = [&](QChar c) {
            if (halfHourly)
                c == QLatin1Char('+') ? half.zoomIn() : half.zoomOut();
            else
                c == QLatin1Char('+') ? daily.zoomIn() : daily.zoomOut();
        };
        auto text = [&] { return halfHourly ? half.zoomText() : daily.zoomText(); };
        QCOMPARE(text(), QStringLiteral("100%"));
        for (int i = 0; i < std::abs(startPresses); ++i)
            press(startPresses > 0 ? QLatin1Char('+') : QLatin1Char('-'));
        QStringList seen;
        for (QChar c : presses) {
            press(c);
            seen.append(text());
        }
        QCOMPARE(seen, texts);
        QTEST(halfHourly ? half.canZoomIn() : daily.canZoomIn(), "plusEnabledAtEnd");
        QTEST(halfHourly ? half.canZoomOut() : daily.canZoomOut(), "minusEnabledAtEnd");
    }

    // ---- half-hourly chart ------------------------------------------------------

    void halfHourlyGeometry_data()
    {
        QTest::addColumn<int>("bars");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("slot");
        QTest::addColumn<double>("barWidth");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("chartWidth");

        QTest::newRow("48 at 100%") << 48 << 1000.0 << 1.0 << 944.0 / 48 << 0.72 * 944 / 48 << 0.28 * 944 / 48 << 984.0;
        QTest::newRow("48 at 200% scrolls")
            << 48 << 1000.0 << 2.0 << 944.0 / 24 << 0.72 * 944 / 24 << 0.28 * 944 / 24 << 1928.0;
        QTest::newRow("no bars") << 0 << 1000.0 << 1.5 << 15.0 << 10.8 << 4.2 << 984.0;
        QTest::newRow("bar width at most 60") << 2 << 1000.0 << 1.0 << 472.0 << 60.0 << 0.28 * 472 << 984.0;
        QTest::newRow("bar width at least 2") << 48 << 200.0 << 1.0 << 3.0 << 2.16 << 0.84 << 184.0;
        QTest::newRow("narrow width") << 48 << 150.0 << 1.0 << 94.0 / 48 << 2.0 << 0.28 * 94 / 48 << 134.0;
    }

    void halfHourlyGeometry()
    {
        QFETCH(int, bars);
        QFETCH(double, width);
        QFETCH(double, zoom);
        const HalfHourlyGeometry g = generation::halfHourlyGeometry(bars, width, zoom);
        QFETCH(double, slot);
        QFETCH(double, barWidth);
        QFETCH(double, spacing);
        QFETCH(double, chartWidth);
        QVERIFY2(qFuzzyCompare(g.slot, slot), qPrintable(QString::number(g.slot)));
        QVERIFY2(qFuzzyCompare(g.barWidth, barWidth), qPrintable(QString::number(g.barWidth)));
        QVERIFY2(qFuzzyCompare(g.barSpacing, spacing), qPrintable(QString::number(g.barSpacing)));
        QVERIFY2(qFuzzyCompare(g.chartWidth, chartWidth), qPrintable(QString::number(g.chartWidth)));
    }

    void halfHourlyLabels()
    {
        QCOMPARE(halfHourlyLabelInterval(1.0), 4);
        QCOMPARE(halfHourlyLabelInterval(2.5), 4);
        QCOMPARE(halfHourlyLabelInterval(3.0), 2);
        QCOMPARE(halfHourlyLabelInterval(6.0), 2);
        QCOMPARE(halfHourlyBottomLabel(8), QStringLiteral("SP8"));
        QCOMPARE(halfHourlyBottomLabel(50), QStringLiteral("SP50"));
        QCOMPARE(halfHourlyLeftLabel(24500), QStringLiteral("25"));
        QCOMPARE(halfHourlyLeftLabel(0), QStringLiteral("0"));
        QCOMPARE(halfHourlyLeftLabel(-400), QStringLiteral("-0")); // a negative value keeps its minus
        QCOMPARE(halfHourlyLeftLabel(-1600), QStringLiteral("-2"));
    }

    void halfHourlyBars_data()
    {
        QTest::addColumn<QList<FuelHhRecord>>("records");
        QTest::addColumn<bool>("simplify");
        QTest::addColumn<QList<double>>("periods");
        QTest::addColumn<QStringList>("bars");
        QTest::addColumn<QStringList>("tooltips");

        // The largest fuel of the whole chart goes at the bottom of every bar.
        const QList<FuelHhRecord> mix{hh(2, "WIND", 300), hh(2, "CCGT", 800), hh(1, "WIND", 900), hh(1, "CCGT", 100),
                                      hh(1, "NUCLEAR", 0)};
        QTest::newRow("periods ascending, fuel order by chart total")
            << mix << false << QList<double>{1, 2}
            << QStringList{"900.00@#34d399 100.00@#ff8c42 =1000.00", "300.00@#34d399 800.00@#ff8c42 =1100.00"}
            << QStringList{"SP 1\n1.0 GW", "SP 2\n1.1 GW"};

        const QList<FuelHhRecord> links{hh(7, "INTFR", 1000), hh(7, "INTNED", 500), hh(7, "WIND", 400)};
        QTest::newRow("interconnectors apart")
            << links << false << QList<double>{7}
            << QStringList{"1000.00@#f43f5e 500.00@#ff6b35 400.00@#34d399 =1900.00"} << QStringList{"SP 7\n1.9 GW"};
        QTest::newRow("interconnectors folded")
            << links << true << QList<double>{7} << QStringList{"1500.00@#f43f5e 400.00@#34d399 =1900.00"}
            << QStringList{"SP 7\n1.9 GW"};

        const QList<FuelHhRecord> pumping{hh(3, "WIND", 2000), hh(3, "PS", -300)};
        QTest::newRow("pumping: no segment, total 300 lower")
            << pumping << false << QList<double>{3} << QStringList{"2000.00@#34d399 =1700.00"}
            << QStringList{"SP 3\n1.7 GW"};

        QList<FuelHhRecord> longDay;
        for (int p = 50; p >= 1; --p)
            longDay.append(hh(p, "WIND", 100));
        QList<double> fifty;
        for (int p = 1; p <= 50; ++p)
            fifty.append(p);
        QTest::newRow("a clock-change day of 50 periods")
            << longDay << false << fifty << QStringList{} << QStringList{};
    }

    void halfHourlyBars()
    {
        QFETCH(QList<FuelHhRecord>, records);
        QFETCH(bool, simplify);
        QFETCH(QList<double>, periods);
        QFETCH(QStringList, bars);
        QFETCH(QStringList, tooltips);
        const QList<charts::BarGroup> out = generation::halfHourlyBars(records, simplify);
        QList<double> xs;
        for (const charts::BarGroup &b : out)
            xs.append(b.x);
        QCOMPARE(xs, periods);
        for (qsizetype i = 0; i < bars.size(); ++i) {
            QCOMPARE(describe(out.at(i)), bars.at(i));
            QCOMPARE(halfHourlyTooltip(out.at(i)), tooltips.at(i));
        }
    }

    // A new selected day loses the zoom; the model follows the given width.
    void halfHourlyModel()
    {
        HalfHourlyChartModel model;
        QList<FuelHhRecord> day;
        for (int p = 1; p <= 48; ++p)
            day.append(hh(p, "WIND", 1000));
        model.setRecords(day, false);
        model.setAvailableWidth(1000);
        QCOMPARE(model.chartWidth(), 984.0);
        model.zoomIn();
        model.zoomIn();
        QCOMPARE(model.zoomText(), QStringLiteral("200%"));
        QCOMPARE(model.chartWidth(), 1928.0);
        model.setRecords(day, true); // Simplify keeps the zoom
        QCOMPARE(model.zoom(), 2.0);
        model.resetZoom();
        QCOMPARE(model.chartWidth(), 984.0);
        QVERIFY(!model.canZoomOut());
        const QList<charts::TooltipEntry> tip = model.tooltipBuilder()->barEntries(0, model.bars().first());
        QCOMPARE(tip.size(), 2);
        QCOMPARE(tip.first().text, QStringLiteral("SP 1\n1.0 GW"));
        QCOMPARE(tip.first().colour, QColor(Qt::white));
        QCOMPARE(tip.last().text, QStringLiteral("Carbon intensity: 0 gCO₂/kWh"));
        QCOMPARE(tip.last().colour, QColor::fromRgba(palette::kGreen));
    }

    // ---- carbon intensity per settlement period -----------------------------------

    void halfHourlyIntensities_data()
    {
        QTest::addColumn<QList<FuelHhRecord>>("records");
        QTest::addColumn<QStringList>("expected"); // "SP{n} {g/kWh, 1 decimal or none} {year}"
        QTest::addColumn<QStringList>("tooltips");

        // SP 1: (1000 × 394 + 1000 × 0) / 2000 = 197, high in 2026 (170–230).
        // SP 2: (300 × 937 + 100 × 53 + 600 × 0) / 1000 = 286.4, very high;
        //       the export (INTNED -400) and pumping (PS -200) are left out.
        // SP 3: only an export: no intensity.
        const QList<FuelHhRecord> day{hh(2, "COAL", 300),    hh(1, "CCGT", 1000), hh(2, "INTFR", 100),
                                      hh(2, "INTNED", -400), hh(1, "WIND", 1000), hh(2, "WIND", 600),
                                      hh(2, "PS", -200),     hh(3, "INTFR", -500)};
        QTest::newRow("three periods") << day << QStringList{"SP1 197.0 2026", "SP2 286.4 2026", "SP3 none 2026"}
                                       << QStringList{"Carbon intensity: 197 gCO₂/kWh@#f43f5e",
                                                      "Carbon intensity: 286 gCO₂/kWh@#f43f5e",
                                                      "Carbon intensity: —@#9ca3af"};

        // The same mix a year earlier: 197 is moderate in 2023 (120–199).
        const QList<FuelHhRecord> earlier{hh("2023-06-01", 20, "CCGT", 1000), hh("2023-06-01", 20, "WIND", 1000)};
        QTest::newRow("bands of the day's year")
            << earlier << QStringList{"SP20 197.0 2023"} << QStringList{"Carbon intensity: 197 gCO₂/kWh@#ffaa33"};

        // A low-carbon period: (9000 × 0 + 1000 × 120) / 10000 = 12, very low.
        const QList<FuelHhRecord> windy{hh(5, "WIND", 9000), hh(5, "BIOMASS", 1000)};
        QTest::newRow("very low") << windy << QStringList{"SP5 12.0 2026"}
                                  << QStringList{"Carbon intensity: 12 gCO₂/kWh@#34d399"};

        QTest::newRow("no records") << QList<FuelHhRecord>{} << QStringList{} << QStringList{};
    }

    void halfHourlyIntensities()
    {
        QFETCH(QList<FuelHhRecord>, records);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, tooltips);
        const QList<PeriodIntensity> out = generation::halfHourlyIntensities(records);
        QStringList got;
        QStringList rows;
        for (const PeriodIntensity &p : out) {
            got.append(QStringLiteral("SP%1 %2 %3")
                           .arg(p.period)
                           .arg(p.gramsPerKwh ? QString::number(*p.gramsPerKwh, 'f', 1) : QStringLiteral("none"))
                           .arg(p.year));
            const charts::TooltipEntry row = intensityTooltip(p);
            rows.append(row.text + QLatin1Char('@') + row.colour.name());
        }
        QCOMPARE(got, expected);
        QCOMPARE(rows, tooltips);
        // One per bar, in bar order.
        const QList<charts::BarGroup> bars = generation::halfHourlyBars(records, false);
        QCOMPARE(out.size(), bars.size());
        for (qsizetype i = 0; i < bars.size(); ++i)
            QCOMPARE(double(out.at(i).period), bars.at(i).x);
    }

    // The chart's tooltips: each bar's own period's intensity, counted from
    // the links apart even while Simplify folds them into one bar segment.
    void halfHourlyModelIntensityTooltips()
    {
        HalfHourlyChartModel model;
        QSignalSpy tooltipsChanged(model.tooltipBuilder(), &charts::TooltipBuilder::changed);
        // SP 1: 1000 MW from France (53) → 53; SP 2: 1000 MW from the Netherlands (474) → 474.
        model.setRecords({hh(1, "INTFR", 1000), hh(2, "INTNED", 1000)}, true);
        QCOMPARE(tooltipsChanged.count(), 1);
        QCOMPARE(model.bars().size(), 2);
        const auto rowOf = [&model](int index) {
            return model.tooltipBuilder()->barEntries(index, model.bars().at(index)).last().text;
        };
        QCOMPARE(rowOf(0), QStringLiteral("Carbon intensity: 53 gCO₂/kWh"));
        QCOMPARE(rowOf(1), QStringLiteral("Carbon intensity: 474 gCO₂/kWh"));

        // Belgium in place of the Netherlands: the folded bars are the same,
        // the intensity is not, and the tooltips say so.
        QSignalSpy barsChanged(&model, &HalfHourlyChartModel::barsChanged);
        model.setRecords({hh(1, "INTFR", 1000), hh(2, "INTNEM", 1000)}, true);
        QCOMPARE(barsChanged.count(), 0);
        QCOMPARE(tooltipsChanged.count(), 2);
        QCOMPARE(rowOf(1), QStringLiteral("Carbon intensity: 179 gCO₂/kWh"));

        // The same records again change nothing.
        model.setRecords({hh(1, "INTFR", 1000), hh(2, "INTNEM", 1000)}, true);
        QCOMPARE(tooltipsChanged.count(), 2);
    }

    // ---- daily charts -------------------------------------------------------------

    void dailyBars_data()
    {
        QTest::addColumn<QList<FuelHhRecord>>("records");
        QTest::addColumn<int>("daysPerBar");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QStringList>("bars");

        QTest::newRow("29 dates in runs of 7")
            << days(QDate(2026, 11, 16), 29, 2000) << 7
            << QStringList{"2026-11-16", "2026-11-23", "2026-11-30", "2026-12-07", "2026-12-14"}
            << QStringList{"7.00@#34d399 =7.00", "7.00@#34d399 =7.00", "7.00@#34d399 =7.00", "7.00@#34d399 =7.00",
                           "1.00@#34d399 =1.00"};

        // Records arrive in any order; dates are sorted as text.
        QList<FuelHhRecord> shuffled{hh("2026-12-09", 1, "WIND", 4000), hh("2026-12-08", 2, "CCGT", 2000),
                                     hh("2026-12-08", 1, "WIND", 1000), hh("2026-12-09", 2, "PS", -1000)};
        QTest::newRow("one bar per date, GWh, fuel order by chart total")
            << shuffled << 1 << QStringList{"2026-12-08", "2026-12-09"}
            << QStringList{"0.50@#34d399 1.00@#ff8c42 =1.50", "2.00@#34d399 =1.50"};
        QTest::newRow("simplified keys") << QList<FuelHhRecord>{hh("2026-12-08", 1, "CCGT", 2000),
                                                                hh("2026-12-08", 1, "OCGT", 2000)}
                                         << 1 << QStringList{"2026-12-08"} << QStringList{"2.00@#ff8c42 =2.00"};
        QTest::newRow("nothing") << QList<FuelHhRecord>{} << 7 << QStringList{} << QStringList{};
    }

    void dailyBars()
    {
        QFETCH(QList<FuelHhRecord>, records);
        QFETCH(int, daysPerBar);
        QFETCH(QStringList, dates);
        QFETCH(QStringList, bars);
        const bool simplify = QByteArray(QTest::currentDataTag()) == "simplified keys";
        const DailyBars out = generation::dailyBars(records, daysPerBar, simplify);
        QCOMPARE(out.dates, dates);
        QStringList described;
        for (const charts::BarGroup &b : out.bars)
            described.append(describe(b));
        QCOMPARE(described, bars);
    }

    void dailyGeometry_data()
    {
        QTest::addColumn<int>("bars");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("barWidth");
        QTest::addColumn<double>("chartWidth");
        QTest::addColumn<double>("boxWidth");

        QTest::newRow("5 weekly bars") << 5 << 500.0 << 1.0 << 18.0 << 5 * 22.0 + 50 << 484.0;
        QTest::newRow("8 days zoomed") << 8 << 300.0 << 2.0 << 36.0 << 8 * 40.0 + 50 << 370.0;
        QTest::newRow("10 bars still wide") << 10 << 500.0 << 1.0 << 18.0 << 270.0 << 484.0;
        QTest::newRow("11 bars narrow") << 11 << 500.0 << 1.0 << 12.0 << 11 * 16.0 + 50 << 484.0;
        QTest::newRow("29 bars at 30%") << 29 << 500.0 << 0.3 << 3.6 << 29 * 7.6 + 50 << 484.0;
    }

    void dailyGeometry()
    {
        QFETCH(int, bars);
        QFETCH(double, width);
        QFETCH(double, zoom);
        const DailyGeometry g = generation::dailyGeometry(bars, width, zoom);
        QTEST(g.barWidth, "barWidth");
        QCOMPARE(g.barSpacing, 4.0);
        QFETCH(double, chartWidth);
        QVERIFY(qFuzzyCompare(g.chartWidth, chartWidth));
        QFETCH(double, boxWidth);
        QVERIFY(qFuzzyCompare(g.boxWidth, boxWidth));
    }

    void dailyLabels_data()
    {
        QTest::addColumn<int>("bars");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("label");

        QTest::newRow("first of 8") << 8 << 0.0 << "07/12";
        QTest::newRow("odd position of 8") << 8 << 1.0 << "08/12";
        QTest::newRow("last of 8") << 8 << 7.0 << "14/12";
        QTest::newRow("past the last") << 8 << 8.0 << "";
        QTest::newRow("before the first") << 8 << -1.0 << "";
        QTest::newRow("between bars") << 8 << 2.5 << "";
        QTest::newRow("even position of 15") << 15 << 14.0 << "21/12";
        QTest::newRow("odd position of 15") << 15 << 13.0 << "";
        QTest::newRow("odd position of 14") << 14 << 13.0 << "20/12";
    }

    void dailyLabels()
    {
        QFETCH(int, bars);
        QFETCH(double, value);
        QStringList dates;
        for (int i = 0; i < bars; ++i)
            dates.append(QDate(2026, 12, 7).addDays(i).toString(Qt::ISODate));
        QTEST(dailyBottomLabel(dates, value, kDayLabelFmt), "label");
    }

    void dailyTexts()
    {
        QCOMPARE(dailyBottomLabel({"2026-12-07", "not a date"}, 1, kDayLabelFmt), QString());
        charts::BarGroup bar;
        bar.total = 611.6;
        QCOMPARE(dailyTooltip({"2026-12-07"}, 0, bar), QStringLiteral("2026-12-07\n612 GWh"));
        QCOMPARE(dailyTooltip({"2026-12-07"}, 3, bar), QStringLiteral("\n612 GWh"));
        QCOMPARE(dailyLeftLabel(1234.4), QStringLiteral("1234"));

        DailyBarChartModel weeks(7, kDayLabelFmt);
        QVERIFY(weeks.empty());
        weeks.setRecords(days(QDate(2026, 11, 16), 29, 4000), false);
        QCOMPARE(weeks.bars().size(), 5);
        QCOMPARE(weeks.bottomLabeler()->label(4), QStringLiteral("14/12"));
        QCOMPARE(weeks.tooltipBuilder()->barEntries(4, weeks.bars().at(4)).first().text,
                 QStringLiteral("2026-12-14\n2 GWh"));
        weeks.setAvailableWidth(600);
        QCOMPARE(weeks.barWidth(), 18.0);
        QCOMPARE(weeks.boxWidth(), 584.0);
        weeks.zoomOut();
        weeks.setRecords(days(QDate(2026, 11, 16), 29), true); // a rebuild keeps the zoom
        QCOMPARE(weeks.zoomText(), QStringLiteral("75%"));
    }

    // ---- 7-day cutoff -------------------------------------------------------------

    void sevenDayCutoff_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("cutoff");

        QTest::newRow("mid-day") << QDateTime(QDate(2026, 12, 14), QTime(10, 0), QTimeZone::utc()) << "2026-12-07";
        QTest::newRow("just after midnight")
            << QDateTime(QDate(2026, 12, 14), QTime(0, 1), QTimeZone::utc()) << "2026-12-07";
        QTest::newRow("across a year") << QDateTime(QDate(2027, 1, 3), QTime(23, 59), QTimeZone::utc()) << "2026-12-27";
        QTest::newRow("given in another zone")
            << QDateTime(QDate(2026, 12, 14), QTime(0, 30), QTimeZone(3600)) << "2026-12-06";
    }

    void sevenDayCutoff()
    {
        QFETCH(QDateTime, now);
        QTEST(generation::sevenDayCutoff(now), "cutoff");
    }

    void lastSevenDaysByText()
    {
        const QDateTime now(QDate(2026, 12, 14), QTime(10, 0), QTimeZone::utc());
        const QList<FuelHhRecord> all = days(QDate(2026, 11, 16), 29);
        const QList<FuelHhRecord> kept = lastSevenDays(all, now);
        QCOMPARE(kept.size(), 8); // 2026-12-07 to today
        QCOMPARE(kept.first().settlementDate, QStringLiteral("2026-12-07"));
        QCOMPARE(kept.last().settlementDate, QStringLiteral("2026-12-14"));
        // A text comparison: a date written otherwise is ordered as text.
        const QList<FuelHhRecord> odd{hh("2026-12-6", 1, "WIND", 1), hh("2026-12-06", 1, "WIND", 1)};
        QCOMPARE(lastSevenDays(odd, now).size(), 1);
    }

    // ---- the guide ----------------------------------------------------------------

    void guideOrder()
    {
        QStringList order;
        for (const QVariantMap &item : guideRows()) {
            const QString kind = item.value("kind").toString();
            order.append(kind == "section" || kind == "note" ? kind + ":" + item.value("text").toString().left(8)
                                                             : item.value("code").toString());
        }
        QCOMPARE(order,
                 (QStringList{"section:Gas",
                              "OCGT",
                              "CCGT",
                              "section:Nuclear",
                              "NUCLEAR",
                              "section:Renewabl",
                              "WIND",
                              "BIOMASS",
                              "NPSHYD",
                              "SOLAR_EST",
                              "section:Storage",
                              "PS",
                              "section:Fossil (",
                              "COAL",
                              "OIL",
                              "OTHER",
                              "section:Intercon",
                              "note:Positive",
                              "INTFR",
                              "INTIFA2",
                              "INTELE",
                              "INTELEC",
                              "INTNED",
                              "INTNEM",
                              "INTNSL",
                              "INTVKL",
                              "INTIRL",
                              "INTEW",
                              "INTGRNL"}));
    }

    void guideEntries_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<int>("bullets");

        QTest::newRow("OCGT") << "OCGT"
                              << "OCGT (Gas)"
                              << "Fast but inefficient — grid's backup peaker"
                              << "#ffaa33" << 4;
        QTest::newRow("OTHER") << "OTHER"
                               << "Other"
                               << "Miscellaneous smaller sources"
                               << "#9ca3af" << 0;
        QTest::newRow("COAL") << "COAL"
                              << "Coal"
                              << "Phased out — last plant closed September 2024"
                              << "#5c5c5c" << 3;
        QTest::newRow("INTFR") << "INTFR"
                               << "IFA — France"
                               << "INTFR  ·  2,000 MW"
                               << "#f43f5e" << 0;
        QTest::newRow("INTELEC") << "INTELEC"
                                 << "ElecLink (alt code) — France"
                                 << "INTELEC  ·  1,000 MW"
                                 << "#d946ef" << 0;
        QTest::newRow("INTNEM") << "INTNEM"
                                << "NEMO Link — Belgium"
                                << "INTNEM  ·  1,000 MW"
                                << "#8b5cf6" << 0;
        QTest::newRow("SOLAR_EST") << "SOLAR_EST"
                                   << "Solar (est.)"
                                   << "Estimated outturn, not metered — shown for the selected day"
                                   << "#fde047" << 3;
        QTest::newRow("INTEW") << "INTEW"
                               << "East-West — Republic of Ireland"
                               << "INTEW  ·  500 MW"
                               << "#14b8a6" << 0;
    }

    void guideEntries()
    {
        QFETCH(QString, code);
        QVariantMap item;
        for (const QVariantMap &row : guideRows()) {
            if (row.value("code").toString() == code)
                item = row;
        }
        QVERIFY(!item.isEmpty());
        QTEST(item.value("title").toString(), "title");
        const QString subtitle = item.value("kind") == "entry" ? item.value("summary").toString()
                                                               : item.value("subtitle").toString();
        QTEST(subtitle, "subtitle");
        QTEST(item.value("colour").value<QColor>().name(), "colour");
        QTEST(int(item.value("bullets").toStringList().size()), "bullets");
    }

    void guideTypography()
    {
        QVariantMap ps, ocgt;
        QString note;
        for (const QVariantMap &item : guideRows()) {
            if (item.value("code") == "PS")
                ps = item;
            if (item.value("code") == "OCGT")
                ocgt = item;
            if (item.value("kind") == "note")
                note = item.value("text").toString();
        }
        QCOMPARE(ps.value("description").toString().split("\n\n").size(), 2);
        QVERIFY(ps.value("description")
                    .toString()
                    .endsWith("Negative values mean it is currently pumping (consuming power)."));
        QCOMPARE(ps.value("bullets").toStringList().last(),
                 QStringLiteral("Negative = charging (pumping);  Positive = discharging (generating)"));
        QCOMPARE(ocgt.value("bullets").toStringList().at(1), QString::fromUtf8("Efficiency ~35\u201340%"));
        QCOMPARE(note, QStringLiteral("Positive = importing power into GB.  Negative = exporting power out of GB."));
        QCOMPARE(PowerSourceGuide::title(), QStringLiteral("Power Source Guide"));
    }

    void sheetDrag_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("expected");

        QTest::newRow("up a little") << 0.75 << -100.0 << 0.85;
        QTest::newRow("up stops at 0.95") << 0.75 << -900.0 << 0.95;
        QTest::newRow("down a little") << 0.75 << 100.0 << 0.65;
        QTest::newRow("down stops at 0.4") << 0.75 << 900.0 << 0.4;
    }

    void sheetDrag()
    {
        QFETCH(double, size);
        QFETCH(double, dy);
        QFETCH(double, expected);
        QVERIFY(qFuzzyCompare(PowerSourceGuide::dragged(size, dy, 1000), expected));
    }
};

QTEST_GUILESS_MAIN(TestGenerationModel)
#include "tst_generation_model.moc"
