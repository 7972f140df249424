/*
 * Checks the values, texts, colours and chart lines of the prices screen against small fixtures
 * written out by hand. Most tests follow the same path: raw index and price records go through
 * derive(), and the resulting view is read directly or passed to the table and chart functions,
 * while cards() works from a single price record. Qt Test runs each private slot on its own and
 * feeds it the rows of the slot with the same name plus _data, if there is one. Fixtures are local
 * to their slot, so no state passes between tests and their order does not matter. A failed
 * QCOMPARE or QVERIFY leaves the slot at once, which is why sizes and optionals are checked before
 * the code indexes or dereferences them.
 */
#include "screens/prices/prices_state.h"

#include "model_rows.h"

#include <QTest>

using namespace wattmere;
using namespace wattmere::prices;

namespace {

// The buy price comes before the sell price here, although the record declares them the other way
// round, so swapped arguments would still compile. Every field is set: a replacement left out
// becomes 0, a real price shown as £0.00/MWh, and not a missing one. Tests that need a missing
// value build the record themselves.
SystemPricesRecord sp(qint64 period, double sbp, double ssp, double niv, double replacement = 0)
{
    // Designated initialisers have to follow the declaration order of the record, so sell stands
    // before buy.
    return SystemPricesRecord{.settlementPeriod = period,
                              .systemSellPrice = ssp,
                              .systemBuyPrice = sbp,
                              .netImbalanceVolume = niv,
                              .replacementPrice = replacement};
}

// settlementDate stays unset. Such rows are kept even when derive() is given a day, as the table
// tests rely on; only rows dated to another day drop out.
MarketIndexRecord mid(qint64 period, const char *provider, double price)
{
    // A price of 0 gets a volume of 0 as well, so the fixture looks like a provider that reported
    // no trade. The other rows share one volume, and the expected averages do not depend on it.
    return MarketIndexRecord{.settlementPeriod = period,
                             .dataProvider = QString::fromLatin1(provider),
                             .price = price,
                             .volume = price == 0 ? 0.0 : 500.0};
}

// Builds the expected points of a chart line, with the settlement period as x and the price as y.
QList<QPointF> points(std::initializer_list<std::pair<double, double>> xy)
{
    QList<QPointF> out;
    for (auto [x, y] : xy)
        out.append(QPointF(x, y));
    return out;
}

// Reduces a legend to its texts for tests where colours and dashes are not the point. In cardTexts
// the fetched column of the same name hides this function.
QStringList labels(const QList<LegendEntry> &legend)
{
    QStringList out;
    for (const LegendEntry &e : legend)
        out.append(e.label);
    return out;
}

} // namespace

// The values the Prices screen shows, computed from small record fixtures.
class TestPricesModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void derivedValues()
    {
        // Both lists are out of period order on purpose. Period 3 comes twice with different
        // prices, N2EXMIDP shares period 2 with other providers and is alone in period 5, and EPEX
        // has a real price of 0.
        const PricesData data{
            {mid(2, "APXMIDP", 60), mid(2, "N2EXMIDP", 0), mid(1, "APXMIDP", 40), mid(2, "EPEX", 50), mid(1, "EPEX", 0),
             mid(5, "N2EXMIDP", 99)},
            {sp(31, 80, 70, 10), sp(3, 50, 45, -20), sp(30, 60, 55, 5), sp(3, 52, 47, -30)},
        };
        const PricesView view = derive(data);

        // Sorted by period, a repeated period keeping its reply order.
        QList<qint64> sortedPeriods;
        for (const auto &r : view.sortedPrices)
            sortedPeriods.append(r.settlementPeriod);
        QCOMPARE(sortedPeriods, (QList<qint64>{3, 3, 30, 31}));
        // The two rows of period 3 were sent as 50 and then 52. Finding 50 first shows that the
        // sort is stable; the map by period checked below holds 52 instead, so the list and the
        // map differ for a repeated period.
        QCOMPARE(view.sortedPrices[0].systemBuyPrice, 50.0);
        // The highest period present is the latest, not the clock's.
        QVERIFY(view.latest);
        QCOMPARE(view.latest->settlementPeriod, 31);
        // The later row of a repeated period wins.
        QCOMPARE(view.pricesByPeriod.value(3).systemBuyPrice, 52.0);

        // N2EXMIDP is dropped; providers keep their first-occurrence order and
        // their rows are sorted; a price of 0 from another provider stays.
        QCOMPARE(view.providers.size(), 2);
        QCOMPARE(view.providers[0].provider, QStringLiteral("APXMIDP"));
        // The whole records are compared, so volume and the unset date have to match too, not just
        // period and price.
        QCOMPARE(view.providers[0].rows, (QList<MarketIndexRecord>{mid(1, "APXMIDP", 40), mid(2, "APXMIDP", 60)}));
        QCOMPARE(view.providers[1].provider, QStringLiteral("EPEX"));
        QCOMPARE(view.providers[1].rows, (QList<MarketIndexRecord>{mid(1, "EPEX", 0), mid(2, "EPEX", 50)}));

        // Means over every remaining provider of a period.
        QCOMPARE(view.averageMid.value(1), 20.0);
        // 60 and 50 give 55. If the 0 from N2EXMIDP were counted, the mean would be 110 / 3, about
        // 36.67. In period 1 the 0 from EPEX does count: (40 + 0) / 2 = 20.
        QCOMPARE(view.averageMid.value(2), 55.0);
        QVERIFY(!view.averageMid.contains(5)); // only N2EXMIDP there

        // Table periods are the union of price periods and kept index periods, highest first and
        // without repeats. Period 3 appears once despite its two rows, and period 5 is absent
        // because its only index row was dropped.
        QCOMPARE(view.tablePeriods, (QList<qint64>{31, 30, 3, 2, 1}));
    }

    // Index rows that are all dropped must act like no index rows: no index chart and no average,
    // while the one price row still gives a combined chart and a table row.
    void onlyDroppedProviderCountsAsEmpty()
    {
        const PricesView view = derive({{mid(1, "N2EXMIDP", 0), mid(2, "N2EXMIDP", 0)}, {sp(1, 50, 40, 3)}});
        QVERIFY(view.providers.isEmpty());
        QVERIFY(view.averageMid.isEmpty());
        QVERIFY(!midChart(view));
        const auto combined = combinedChart(view);
        QVERIFY(combined);
        // Only the buy and sell lines are left, and the legend has no entry for a provider without
        // a line.
        QCOMPARE(combined->series.size(), 2);
        QCOMPARE(labels(combined->legend), (QStringList{"SBP", "SSP"}));
        const auto rows = tableRows(view);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].avgMid, QStringLiteral("—"));
    }

    // Without data each chart function returns an empty result, not a chart without lines, so
    // callers have to test the result before using it.
    void nothingAtAll()
    {
        const PricesView view = derive({});
        QVERIFY(!view.latest);
        QVERIFY(!sipChart(view));
        QVERIFY(!midChart(view));
        QVERIFY(!combinedChart(view));
        QVERIFY(tableRows(view).isEmpty());
    }

    void cardTexts_data()
    {
        QTest::addColumn<SystemPricesRecord>("latest");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("values");
        // Prices are rounded to two decimals and the volume to one: 70.126 becomes 70.13, 65.999
        // becomes 66.00 and 123.45 becomes 123.5. A positive volume carries an explicit plus sign.
        QTest::newRow("long") << SystemPricesRecord{.settlementPeriod = 31,
                                                    .systemSellPrice = 70.126,
                                                    .systemBuyPrice = 80.5,
                                                    .netImbalanceVolume = 123.45,
                                                    .replacementPrice = 65.999}
                              << QStringList{"SBP (SP 31)", "SSP (SP 31)", "NIV", "Replacement Price"}
                              << QStringList{"£80.50/MWh", "£70.13/MWh", "+123.5 MWh", "£66.00/MWh"};
        // The minus sign of a price follows the pound sign, as in £-3.50. A replacement price of 0
        // is shown as a price, unlike one that is not set.
        QTest::newRow("short, negative prices") << SystemPricesRecord{.settlementPeriod = 48,
                                                                      .systemSellPrice = -12.004,
                                                                      .systemBuyPrice = -3.5,
                                                                      .netImbalanceVolume = -651.26,
                                                                      .replacementPrice = 0}
                                                << QStringList{"SBP (SP 48)", "SSP (SP 48)", "NIV", "Replacement Price"}
                                                << QStringList{"£-3.50/MWh", "£-12.00/MWh", "-651.3 MWh", "£0.00/MWh"};
        // A volume of exactly 0 takes the plus sign, and thousands are not grouped: 2345.678 reads
        // 2345.68.
        QTest::newRow("zero NIV, no separators")
            << SystemPricesRecord{.settlementPeriod = 1,
                                  .systemSellPrice = 1234.5,
                                  .systemBuyPrice = 2345.678,
                                  .netImbalanceVolume = 0,
                                  .replacementPrice = 0}
            << QStringList{"SBP (SP 1)", "SSP (SP 1)", "NIV", "Replacement Price"}
            << QStringList{"£2345.68/MWh", "£1234.50/MWh", "+0.0 MWh", "£0.00/MWh"};
        // replacementPrice is left out here, not set to 0, which is what turns the card text into
        // a dash.
        QTest::newRow("no replacement price") << SystemPricesRecord{.settlementPeriod = 7,
                                                                    .systemSellPrice = 50,
                                                                    .systemBuyPrice = 50,
                                                                    .netImbalanceVolume = 10}
                                              << QStringList{"SBP (SP 7)", "SSP (SP 7)", "NIV", "Replacement Price"}
                                              << QStringList{"£50.00/MWh", "£50.00/MWh", "+10.0 MWh", "—"};
    }
    void cardTexts()
    {
        QFETCH(SystemPricesRecord, latest);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, values);
        const QList<ValueCard> c = cards(latest);
        // The order is fixed: buy, sell, imbalance volume, replacement price. The loop below
        // indexes by position, so this size check has to come first.
        QCOMPARE(c.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(c[i].label, labels[i]);
            QCOMPARE(c[i].value, values[i]);
        }
    }

    void cardLooks()
    {
        const QList<ValueCard> c = cards(SystemPricesRecord{.settlementPeriod = 5,
                                                            .systemSellPrice = 1,
                                                            .systemBuyPrice = 2,
                                                            .netImbalanceVolume = 3,
                                                            .replacementPrice = 4});
        QCOMPARE(c[0].icon, QStringLiteral("arrow_upward"));
        // The expected colour is wrapped in an optional because the card's colour is one; a card
        // without its own colour holds nullopt, as the last card shows.
        QCOMPARE(c[0].colour, std::optional<QRgb>(0xFFF43F5E));
        QCOMPARE(c[1].icon, QStringLiteral("arrow_downward"));
        QCOMPARE(c[1].colour, std::optional<QRgb>(0xFF34D399));
        QCOMPARE(c[2].icon, QStringLiteral("balance"));
        QCOMPARE(c[2].colour, std::optional<QRgb>(0xFF60A5FA));
        QCOMPARE(c[3].icon, QStringLiteral("swap_horiz"));
        QCOMPARE(c[3].colour, std::nullopt); // the card's default
    }

    // What the cards, legends and table delegates bind: each row's roles.
    void rowRoles()
    {
        RowList<ValueCard> cardRows;
        cardRows.setRows(cards(SystemPricesRecord{
            .settlementPeriod = 5, .systemSellPrice = 1, .systemBuyPrice = 2, .netImbalanceVolume = 3}));
        // The complete role map is compared, so a role that is added, renamed or removed fails
        // here. Colours leave the model as QColor although the row stores a QRgb.
        QCOMPARE(test::rowRoles(cardRows, 0),
                 (QVariantMap{{"label", "SBP (SP 5)"},
                              {"value", "£2.00/MWh"},
                              {"icon", "arrow_upward"},
                              {"colour", QColor::fromRgba(0xFFF43F5E)}}));
        // The replacement card without a colour of its own: the default one.
        QCOMPARE(test::rowRoles(cardRows, 3).value("value").toString(), QStringLiteral("—"));
        // The row itself has no colour, so the fallback to kDefaultCard happens where the role is
        // read, and a delegate still receives a usable QColor.
        QCOMPARE(test::rowRoles(cardRows, 3).value("colour").value<QColor>(), QColor::fromRgba(kDefaultCard));

        RowList<LegendEntry> legend;
        legend.setRows({{"MID APXMIDP", 0xFFFFAA33, true}});
        QCOMPARE(test::rowRoles(legend, 0),
                 (QVariantMap{{"label", "MID APXMIDP"}, {"colour", QColor::fromRgba(0xFFFFAA33)}, {"dashed", true}}));

        // Period 8 has a price row, period 7 an index row only.
        RowList<TableRow> table;
        // The day is passed because the time column depends on it: spToTime gives a dash for a
        // null date. On this winter day period 8 starts 7 * 30 = 210 minutes after midnight, at
        // 03:30.
        table.setRows(tableRows(derive({{mid(7, "APXMIDP", 61.25)}, {sp(8, 71.2, 65, -612.34)}, QDate(2026, 12, 10)})));
        // Colours that are the same in both rows, whichever cells hold a value. nivColour is not
        // among them since it follows the volume.
        const QVariantMap grey{{"spColour", QColor::fromRgba(0xFF9E9E9E)},
                               {"timeColour", QColor::fromRgba(kTimeColumn)},
                               {"sbpColour", QColor::fromRgba(0xFFF43F5E)},
                               {"sspColour", QColor::fromRgba(0xFF34D399)},
                               {"midColour", QColor::fromRgba(0xFFFFAA33)}};
        QVariantMap priced{{"period", "8"},   {"time", "03:30"},
                           {"sbp", "£71.20"}, {"ssp", "£65.00"},
                           {"avgMid", "—"},   {"niv", "-612.3"},
                           {"shaded", false}, {"nivColour", QColor::fromRgba(0xFFF43F5E)}};
        // Inserting a map merges its entries and would overwrite equal keys; the two maps share
        // none, so nothing is lost.
        priced.insert(grey);
        // Row 0 is period 8, because the table runs from the latest period down.
        QCOMPARE(test::rowRoles(table, 0), priced);
        QVariantMap indexOnly{{"period", "7"},      {"time", "03:00"},
                              {"sbp", "—"},         {"ssp", "—"},
                              {"avgMid", "£61.25"}, {"niv", "—"},
                              {"shaded", true},     {"nivColour", QColor::fromRgba(0xFF9E9E9E)}};
        indexOnly.insert(grey);
        QCOMPARE(test::rowRoles(table, 1), indexOnly);
    }

    void nivColours_data()
    {
        // Each value streamed into a row must have exactly the type of its column, hence 0.0 and
        // not 0 here.
        QTest::addColumn<double>("niv");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("zero") << 0.0 << "+0.0" << QRgb(0xFF34D399);
        // The band edges are inclusive and go by magnitude: up to 200 either way is one colour and
        // up to 500 the next. Only beyond 500 does the sign matter, with 500.1 and -500.1 getting
        // different colours.
        QTest::newRow("-200") << -200.0 << "-200.0" << QRgb(0xFF34D399);
        QTest::newRow("200") << 200.0 << "+200.0" << QRgb(0xFF34D399);
        QTest::newRow("200.5") << 200.5 << "+200.5" << QRgb(0xFFFFAA33);
        QTest::newRow("-500") << -500.0 << "-500.0" << QRgb(0xFFFFAA33);
        QTest::newRow("500.1 long") << 500.1 << "+500.1" << QRgb(0xFF60A5FA);
        QTest::newRow("-500.1 short") << -500.1 << "-500.1" << QRgb(0xFFF43F5E);
    }
    void nivColours()
    {
        QFETCH(double, niv);
        QFETCH(QString, text);
        QFETCH(QRgb, colour);
        QCOMPARE(nivColour(niv), colour);
        // The same value is sent through derive() and tableRows() as well, so the colour in the
        // table cannot drift from nivColour().
        const auto rows = tableRows(derive({{}, {sp(7, 50, 40, niv)}}));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].niv, text);
        QCOMPARE(rows[0].nivColour, colour);
    }

    void periodTimes_data()
    {
        // Period 1 starts at midnight in London: 23:00 UTC in summer time,
        // 00:00 in winter; clock-change days have 46 and 50 periods.
        QTest::addColumn<QDate>("day");
        QTest::addColumn<qint64>("period");
        QTest::addColumn<QString>("time");
        const QDate summer(2026, 6, 10), winter(2026, 12, 10), spring(2026, 3, 29), autumn(2026, 10, 25);
        QTest::newRow("summer SP 1") << summer << qint64(1) << "23:00";
        QTest::newRow("summer SP 3") << summer << qint64(3) << "00:00";
        // Times are in UTC and count half hours from London midnight: period 20 starts 19 * 30 =
        // 570 minutes, or 9 h 30 min, after 23:00, which is 08:30. The same period in winter
        // counts from 00:00 and gives 09:30.
        QTest::newRow("summer SP 20") << summer << qint64(20) << "08:30";
        QTest::newRow("summer SP 48") << summer << qint64(48) << "22:30";
        QTest::newRow("winter SP 1") << winter << qint64(1) << "00:00";
        QTest::newRow("winter SP 20") << winter << qint64(20) << "09:30";
        QTest::newRow("winter SP 48") << winter << qint64(48) << "23:30";
        QTest::newRow("spring forward SP 3 (01:00 GMT, then BST)") << spring << qint64(3) << "01:00";
        // This day starts at 00:00 UTC and is 23 hours long, so period 46 starts 45 * 30 minutes
        // later, at 22:30. Counting in UTC needs no step at the clock change.
        QTest::newRow("spring forward SP 46, the last") << spring << qint64(46) << "22:30";
        QTest::newRow("fall back SP 1 (still BST)") << autumn << qint64(1) << "23:00";
        // This day starts at 23:00 UTC on the evening before and lasts 25 hours. Period 50 starts
        // 24 h 30 min later, at 23:30.
        QTest::newRow("fall back SP 50, the last") << autumn << qint64(50) << "23:30";
        // Periods count from 1, so 0 has no time and gives a dash instead of the half hour before
        // midnight.
        QTest::newRow("SP 0") << winter << qint64(0) << "—";
        QTest::newRow("no day") << QDate() << qint64(3) << "—";
    }
    void periodTimes()
    {
        QFETCH(QDate, day);
        QFETCH(qint64, period);
        QFETCH(QString, time);
        QCOMPARE(spToTime(day, period), time);
    }

    void tableCells()
    {
        // Period 4 has an index row only, period 2 a price row only.
        const PricesView view = derive({{mid(4, "APXMIDP", 50), mid(4, "EPEX", 60), mid(3, "APXMIDP", 41.005)},
                                        {sp(3, 71.2, 65.456, -250), sp(2, 10, 9, 600)},
                                        QDate(2026, 12, 10)});
        const QList<TableRow> rows = tableRows(view);
        QCOMPARE(rows.size(), 3);

        QCOMPARE(rows[0].period, 4);
        QCOMPARE(rows[0].time, QStringLiteral("01:30"));
        QCOMPARE(rows[0].sbp, QStringLiteral("—"));
        QCOMPARE(rows[0].ssp, QStringLiteral("—"));
        // The mean of 50 and 60. The index value is shown even though the period has no price row
        // and its other cells are dashes.
        QCOMPARE(rows[0].avgMid, QStringLiteral("£55.00"));
        QCOMPARE(rows[0].niv, QStringLiteral("—"));
        QCOMPARE(rows[0].nivColour, QRgb(0xFF9E9E9E));
        QVERIFY(!rows[0].shaded);

        QCOMPARE(rows[1].period, 3);
        QCOMPARE(rows[1].sbp, QStringLiteral("£71.20"));
        QCOMPARE(rows[1].ssp, QStringLiteral("£65.46"));
        QCOMPARE(rows[1].avgMid, QStringLiteral("£41.01"));
        QCOMPARE(rows[1].niv, QStringLiteral("-250.0"));
        // -250 lies in the middle band, over 200 and up to 500 in magnitude, so its sign does not
        // affect the colour.
        QCOMPARE(rows[1].nivColour, QRgb(0xFFFFAA33));
        QVERIFY(rows[1].shaded);

        QCOMPARE(rows[2].period, 2);
        QCOMPARE(rows[2].avgMid, QStringLiteral("—"));
        QCOMPARE(rows[2].niv, QStringLiteral("+600.0"));
        QCOMPARE(rows[2].nivColour, QRgb(0xFF60A5FA));
        QVERIFY(!rows[2].shaded);
    }

    // A day's rows as the service may send them: prices and NIV null, and
    // market index rows of the next settlement day (its period numbers are
    // that day's) beside the day's own.
    void nullsAndOtherDaysAreNoValues()
    {
        const QDate day(2025, 6, 10);
        // The row of the next day comes first for period 1 and last for period 2, so neither
        // keeping the first row nor keeping the last one would pass. Only the date tells them
        // apart.
        const PricesData data{
            {MarketIndexRecord{.settlementPeriod = 1,
                               .dataProvider = u"APXMIDP"_qs,
                               .price = 41.93,
                               .volume = 300,
                               .settlementDate = u"2025-06-11"_qs},
             MarketIndexRecord{.settlementPeriod = 1,
                               .dataProvider = u"APXMIDP"_qs,
                               .price = 80.63,
                               .volume = 300,
                               .settlementDate = u"2025-06-10"_qs},
             MarketIndexRecord{.settlementPeriod = 2,
                               .dataProvider = u"APXMIDP"_qs,
                               .price = 78.00,
                               .volume = 300,
                               .settlementDate = u"2025-06-10"_qs},
             MarketIndexRecord{.settlementPeriod = 2,
                               .dataProvider = u"APXMIDP"_qs,
                               .price = 40.00,
                               .volume = 300,
                               .settlementDate = u"2025-06-11"_qs}},
            {SystemPricesRecord{.settlementPeriod = 1, .systemBuyPrice = 81.0, .netImbalanceVolume = -120.0},
             SystemPricesRecord{.settlementPeriod = 2, .systemSellPrice = 77.0, .systemBuyPrice = 77.5}},
            day};
        const PricesView view = derive(data);
        // Without the date filter this would be (41.93 + 80.63) / 2 = 61.28, and period 2 would
        // average 59 instead of 78.
        QCOMPARE(view.averageMid.value(1), 80.63);
        QCOMPARE(view.averageMid.value(2), 78.0);
        QCOMPARE(view.providers.size(), 1);
        QCOMPARE(view.providers[0].rows.size(), 2);
        QCOMPARE(view.tablePeriods, (QList<qint64>{2, 1}));

        const QList<TableRow> rows = tableRows(view);
        // The table is in descending order, so rows[1] is period 1 and rows[0] is period 2.
        QCOMPARE(rows[1].period, 1);
        QCOMPARE(rows[1].sbp, QStringLiteral("£81.00"));
        QCOMPARE(rows[1].ssp, QStringLiteral("—"));
        QCOMPARE(rows[1].avgMid, QStringLiteral("£80.63"));
        QCOMPARE(rows[0].niv, QStringLiteral("—"));
        // A missing volume gets the neutral grey, not the colour of a volume of 0, which belongs
        // to the lowest band.
        QCOMPARE(rows[0].nivColour, QRgb(0xFF9E9E9E));

        const QList<ValueCard> c = cards(*view.latest);
        QCOMPARE(c[0].value, QStringLiteral("£77.50/MWh"));
        QCOMPARE(c[2].value, QStringLiteral("—"));
        const QList<ValueCard> first = cards(view.sortedPrices.first());
        QCOMPARE(first[1].value, QStringLiteral("—"));

        // A null price is no point of its line (never a point at 0).
        const auto sip = sipChart(view);
        QVERIFY(sip);
        QCOMPARE(sip->series[0].points, points({{1, 81.0}, {2, 77.5}}));
        // The sell line starts at period 2 while the buy line starts at period 1. Lines of one
        // chart can differ in length, so points must be matched by x and not by index.
        QCOMPARE(sip->series[1].points, points({{2, 77.0}}));
    }

    void separateCharts()
    {
        // Rows arrive with period 2 before period 1, and the lines below must still run in period
        // order. The N2EXMIDP row must not add a second index line.
        const PricesView view = derive({{mid(2, "APXMIDP", 60), mid(1, "APXMIDP", 40), mid(1, "N2EXMIDP", 0)},
                                        {sp(2, 80, 70, 0), sp(1, 50, 45, 0)}});
        const auto sip = sipChart(view);
        QVERIFY(sip);
        QCOMPARE(sip->title, QStringLiteral("System Buy / Sell Price (SIP)"));
        QCOMPARE(sip->height, 200.0);
        QCOMPARE(sip->series.size(), 2);
        QCOMPARE(sip->series[0].points, points({{1, 50}, {2, 80}}));
        QCOMPARE(sip->series[0].colour, QColor::fromRgba(0xFFF43F5E));
        QCOMPARE(sip->series[1].points, points({{1, 45}, {2, 70}}));
        QCOMPARE(sip->series[1].colour, QColor::fromRgba(0xFF34D399));
        for (const auto &line : sip->series) {
            QCOMPARE(line.width, 1.5);
            QVERIFY(!line.dashed);
            QVERIFY(!line.curved);
        }
        QCOMPARE(sip->legend,
                 (QList<LegendEntry>{{"Buy (SBP)", 0xFFF43F5E, false}, {"Sell (SSP)", 0xFF34D399, false}}));

        const auto m = midChart(view);
        QVERIFY(m);
        QCOMPARE(m->title, QStringLiteral("Market Index Price (MID)"));
        QCOMPARE(m->height, 200.0);
        QCOMPARE(m->series.size(), 1);
        QCOMPARE(m->series[0].points, points({{1, 40}, {2, 60}}));
        QCOMPARE(m->series[0].colour, QColor::fromRgba(0xFFFFAA33));
        QCOMPARE(m->legend, (QList<LegendEntry>{{"APXMIDP", 0xFFFFAA33, false}}));
    }

    void providerPalette()
    {
        // Five providers: the fifth takes the first colour again.
        const PricesView view = derive(
            {{mid(1, "A", 1), mid(1, "b provider", 2), mid(1, "C", 3), mid(1, "D", 4), mid(1, "E", 5)}, {}});
        const auto m = midChart(view);
        QVERIFY(m);
        const QList<QRgb> expected{0xFFFFAA33, 0xFF60A5FA, 0xFFE879F9, 0xFF34D399, 0xFFFFAA33};
        QCOMPARE(m->series.size(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(m->series[i].colour, QColor::fromRgba(expected[i]));
            QCOMPARE(m->legend[i].colour, expected[i]);
        }
        QCOMPARE(labels(m->legend), (QStringList{"A", "b provider", "C", "D", "E"}));
        // Index rows alone give no buy and sell chart.
        QVERIFY(!sipChart(view));
    }

    void combined()
    {
        const PricesView view = derive({{mid(1, "APXMIDP", 40), mid(1, "EPEX", 42)}, {sp(1, 50, 45, 0)}});
        const auto chart = combinedChart(view);
        QVERIFY(chart);
        QCOMPARE(chart->title, QStringLiteral("SIP & MID"));
        QCOMPARE(chart->height, 220.0);
        QCOMPARE(chart->series.size(), 4);
        QCOMPARE(chart->series[0].colour, QColor::fromRgba(0xFFF43F5E));
        QCOMPARE(chart->series[1].colour, QColor::fromRgba(0xFF34D399));
        // Dashes tell the system prices from the index lines here; in the separate chart the same
        // two lines are solid.
        QVERIFY(chart->series[0].dashed && chart->series[1].dashed);
        QCOMPARE(chart->series[0].dashPattern, (QList<qreal>{6.0, 3.0}));
        QVERIFY(!chart->series[2].dashed && !chart->series[3].dashed);
        QCOMPARE(chart->series[2].points, points({{1, 40}}));
        // The provider palette starts at its first colour after the two system price lines, so
        // provider i is series i + 2. EPEX, the second provider, takes the second colour.
        QCOMPARE(chart->series[3].colour, QColor::fromRgba(0xFF60A5FA));
        QCOMPARE(chart->legend,
                 (QList<LegendEntry>{{"SBP", 0xFFF43F5E, true},
                                     {"SSP", 0xFF34D399, true},
                                     {"MID APXMIDP", 0xFFFFAA33, false},
                                     {"MID EPEX", 0xFF60A5FA, false}}));

        // Without prices: no SBP/SSP lines, but their legend entries stay.
        const auto midOnly = combinedChart(derive({{mid(1, "APXMIDP", 40)}, {}}));
        QVERIFY(midOnly);
        QCOMPARE(midOnly->series.size(), 1);
        // The legend has three entries for one line here, so an entry's index must not be used to
        // look up its series.
        QCOMPARE(labels(midOnly->legend), (QStringList{"SBP", "SSP", "MID APXMIDP"}));
    }

    void axisLabels_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("period");
        QTest::newRow("whole") << 8.0 << "£8"
                               << "SP8";
        // The two axes treat fractions differently: the price is rounded to 48, while the period
        // is cut to 47.
        QTest::newRow("rounded price, truncated period") << 47.6 << "£48"
                                                         << "SP47";
        // Cutting goes towards zero: -20.4 gives SP-20, where rounding down would give SP-21.
        QTest::newRow("negative") << -20.4 << "£-20"
                                  << "SP-20";
    }
    void axisLabels()
    {
        QFETCH(double, value);
        QFETCH(QString, price);
        QFETCH(QString, period);
        QCOMPARE(priceAxisLabel(value), price);
        QCOMPARE(periodAxisLabel(value), period);
    }
};

// A core application is enough, since QColor and QPointF are plain value types that need no window
// system. The .moc include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPricesModel)
#include "tst_prices_model.moc"
