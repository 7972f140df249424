// Table tests of every value the Dashboard computes from its records: the
// caption, the fuel totals, ring, chips and rows, the value and price cards,
// the system status card and the NIV gauge's geometry, labels and zoom.
#include "screens/dashboard/dashboard_state.h"
#include "screens/dashboard/niv_gauge.h"
#include "widgets/fuel_colour.h"

#include "model_rows.h"

#include <QMetaProperty>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace wattmere;
using namespace wattmere::dashboard;

namespace {

constexpr QRgb kGreen = 0xFF34D399;
constexpr QRgb kAmber = 0xFFFFAA33;
constexpr QRgb kRed = 0xFFF43F5E;
constexpr QRgb kBlue = 0xFF60A5FA;
constexpr QRgb kGrey = 0xFF9E9E9E;

SystemPricesRecord price(qint64 period, double sell, double buy, double niv)
{
    return SystemPricesRecord{.settlementPeriod = period,
                              .systemSellPrice = sell,
                              .systemBuyPrice = buy,
                              .netImbalanceVolume = niv,
                              .replacementPrice = 0.0};
}

QList<SystemPricesRecord> nivs(const QList<QPair<qint64, double>> &rows)
{
    QList<SystemPricesRecord> out;
    for (const auto &[period, niv] : rows)
        out.append(price(period, 60, 60, niv));
    return out;
}

QList<qint64> periodsOf(const QList<SystemPricesRecord> &records)
{
    QList<qint64> out;
    for (const auto &r : records)
        out.append(r.settlementPeriod);
    return out;
}

QDateTime utc(const QString &iso)
{
    QDateTime t = QDateTime::fromString(iso, Qt::ISODate);
    t.setTimeSpec(Qt::UTC);
    return t;
}

using Rows = QList<QList<ValueCard>>;

// The properties of a card value as QML reads them, by name.
template<typename Gadget>
QVariantMap gadgetProperties(const Gadget &gadget)
{
    QVariantMap out;
    const QMetaObject &type = Gadget::staticMetaObject;
    for (int i = type.propertyOffset(); i < type.propertyCount(); ++i)
        out.insert(QString::fromLatin1(type.property(i).name()), type.property(i).readOnGadget(&gadget));
    return out;
}

QList<gauge::Element> ofKind(const QList<gauge::Element> &elements, gauge::Element::Kind kind)
{
    QList<gauge::Element> out;
    for (const auto &e : elements)
        if (e.kind == kind)
            out.append(e);
    return out;
}

QStringList textsOf(const QList<gauge::Element> &elements)
{
    QStringList out;
    for (const auto &e : ofKind(elements, gauge::Element::Kind::Text))
        out.append(e.text);
    return out;
}

// Rects drawn in a given colour (alpha included).
QList<QRectF> rectsIn(const QList<gauge::Element> &elements, QRgb colour, int alpha)
{
    QColor c = QColor::fromRgba(colour);
    c.setAlpha(alpha);
    QList<QRectF> out;
    for (const auto &e : ofKind(elements, gauge::Element::Kind::Rect))
        if (e.colour == c)
            out.append(e.rect);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(std::optional<double>)

class TestDashboardModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settlementPeriod_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("period");
        QTest::newRow("midnight") << "2026-12-14T00:00:00" << 1;
        QTest::newRow("00:10") << "2026-12-14T00:10:00" << 1;
        QTest::newRow("00:29:59") << "2026-12-14T00:29:59" << 1;
        QTest::newRow("00:30") << "2026-12-14T00:30:00" << 2;
        QTest::newRow("23:45") << "2026-12-14T23:45:00" << 48;
        // The periods of Europe/London settlement days, as the services
        // number theirs: in summer the day begins at 23:00 UTC.
        QTest::newRow("13:29 UTC in winter") << "2026-12-14T13:29:00" << 27;
        QTest::newRow("13:29 UTC in summer") << "2026-07-15T13:29:00" << 29;
        QTest::newRow("10:15 UTC in summer") << "2026-07-15T10:15:00" << 23;
        QTest::newRow("23:10 UTC in summer: the next day's first") << "2026-07-15T23:10:00" << 1;
        QTest::newRow("after the clocks went forward") << "2026-03-29T23:59:00" << 2;
        QTest::newRow("clocks forward, 01:00 UTC") << "2026-03-29T01:00:00" << 3;
        QTest::newRow("clocks back, 01:30 UTC") << "2026-10-25T01:30:00" << 6;
        QTest::newRow("clocks back, the day's last") << "2026-10-25T23:59:00" << 50;
    }
    void settlementPeriod()
    {
        QFETCH(QString, time);
        QFETCH(int, period);
        QCOMPARE(currentSettlementPeriod(utc(time)), period);
    }

    void frequencyColour_data()
    {
        QTest::addColumn<double>("hz");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("50.0") << 50.0 << kGreen;
        QTest::newRow("50.1") << 50.1 << kGreen;
        QTest::newRow("49.9") << 49.9 << kGreen;
        QTest::newRow("50.3") << 50.3 << kAmber;
        QTest::newRow("49.7") << 49.7 << kAmber;
        QTest::newRow("exactly 0.5 above") << 50.5 << kAmber;
        QTest::newRow("exactly 0.5 below") << 49.5 << kAmber;
        QTest::newRow("49.4") << 49.4 << kRed;
        QTest::newRow("50.6") << 50.6 << kRed;
    }
    void frequencyColour()
    {
        QFETCH(double, hz);
        QFETCH(QRgb, colour);
        QCOMPARE(dashboard::frequencyColour(hz), colour);
    }

    void marketIndex_data()
    {
        QTest::addColumn<QList<MarketIndexRecord>>("records");
        QTest::addColumn<std::optional<double>>("mean");
        const QString apx = QStringLiteral("APXMIDP"), n2ex = QStringLiteral("N2EXMIDP");
        QTest::newRow("none") << QList<MarketIndexRecord>{} << std::optional<double>();
        // The service sends a provider without trades as price 0, volume 0.
        QTest::newRow("latest period, rows without volume left out")
            << QList<MarketIndexRecord>{{.settlementPeriod = 20, .dataProvider = apx, .price = 80, .volume = 400},
                                        {.settlementPeriod = 20, .dataProvider = n2ex, .price = 0, .volume = 0},
                                        {.settlementPeriod = 19, .dataProvider = apx, .price = 300, .volume = 10}}
            << std::optional<double>(80);
        QTest::newRow("a zero price with volume is a price")
            << QList<MarketIndexRecord>{{.settlementPeriod = 20, .dataProvider = apx, .price = 80, .volume = 400},
                                        {.settlementPeriod = 20, .dataProvider = n2ex, .price = 0, .volume = 12}}
            << std::optional<double>(40);
        QTest::newRow("latest period listed last")
            << QList<MarketIndexRecord>{{.settlementPeriod = 3, .dataProvider = apx, .price = 10, .volume = 1},
                                        {.settlementPeriod = 4, .dataProvider = apx, .price = 51, .volume = 1},
                                        {.settlementPeriod = 4, .dataProvider = apx, .price = 52, .volume = 1},
                                        {.settlementPeriod = 4, .dataProvider = n2ex, .price = 54, .volume = 1}}
            << std::optional<double>(52.333333333333336);
        QTest::newRow("newest period untraded: the latest traded one")
            << QList<MarketIndexRecord>{{.settlementPeriod = 21, .dataProvider = apx, .price = 0, .volume = 0},
                                        {.settlementPeriod = 21, .dataProvider = n2ex, .price = 0, .volume = 0},
                                        {.settlementPeriod = 20, .dataProvider = apx, .price = 70.5, .volume = 100},
                                        {.settlementPeriod = 20, .dataProvider = n2ex, .price = 0, .volume = 0}}
            << std::optional<double>(70.5);
        QTest::newRow("nothing traded")
            << QList<MarketIndexRecord>{{.settlementPeriod = 21, .dataProvider = apx, .price = 0, .volume = 0},
                                        {.settlementPeriod = 21, .dataProvider = n2ex, .price = 0, .volume = 0}}
            << std::optional<double>();
        QTest::newRow("one row")
            << QList<MarketIndexRecord>{{.settlementPeriod = 7, .dataProvider = n2ex, .price = -12.5, .volume = 3}}
            << std::optional<double>(-12.5);
        // Periods are named by settlement date and number: a later day's
        // first period is later than the day's last.
        QTest::newRow("a later settlement date's period 1 is the latest") << QList<MarketIndexRecord>{
            {.settlementPeriod = 48, .dataProvider = apx, .price = 80, .volume = 400, .settlementDate = "2025-06-10"},
            {.settlementPeriod = 1, .dataProvider = apx, .price = 41.93, .volume = 300, .settlementDate = "2025-06-11"},
            {.settlementPeriod = 47,
             .dataProvider = apx,
             .price = 79,
             .volume = 400,
             .settlementDate = "2025-06-10"}} << std::optional<double>(41.93);
        QTest::newRow("the same period number of two days is two periods") << QList<MarketIndexRecord>{
            {.settlementPeriod = 1, .dataProvider = apx, .price = 41.93, .volume = 300, .settlementDate = "2025-06-11"},
            {.settlementPeriod = 1,
             .dataProvider = apx,
             .price = 80.63,
             .volume = 300,
             .settlementDate = "2025-06-10"}} << std::optional<double>(41.93);
    }
    void marketIndex()
    {
        QFETCH(QList<MarketIndexRecord>, records);
        QFETCH(std::optional<double>, mean);
        const std::optional<double> got = marketIndexPrice(records);
        QCOMPARE(got.has_value(), mean.has_value());
        if (mean)
            QCOMPARE(*got, *mean);
    }

    void halfHourlyFallbackKeepsOrderAndFields()
    {
        const QDateTime t = utc("2026-12-14T09:00:00");
        const QList<FuelHhRecord> hh{{"2026-12-14", 19, "WIND", 9000, t, t}, {"2026-12-14", 19, "CCGT", 7000.5, t, t}};
        QCOMPARE(fuelFromHalfHourly(hh),
                 (QList<FuelInstRecord>{{19, "WIND", 9000, t, "2026-12-14"}, {19, "CCGT", 7000.5, t, "2026-12-14"}}));
    }

    void halfHourlyFallbackTakesTheLatestPublishedPeriod()
    {
        // The current half hour is published only when it ends.
        const QDateTime t = utc("2026-12-14T09:00:00");
        const QList<FuelHhRecord> hh{{"2026-12-14", 18, "WIND", 8000, t, t},
                                     {"2026-12-14", 19, "WIND", 9000, t, t},
                                     {"2026-12-14", 19, "CCGT", 7000, t, t},
                                     {"2026-12-14", 2, "CCGT", 1, t, t}};
        QStringList kept;
        for (const FuelHhRecord &r : latestPeriodRows(hh))
            kept << QStringLiteral("%1 %2").arg(r.settlementPeriod).arg(r.fuelType);
        QCOMPARE(kept, (QStringList{"19 WIND", "19 CCGT"}));
        QVERIFY(latestPeriodRows({}).isEmpty());
    }

    void fuelTotalsAndRanking()
    {
        // Two WIND records sum into one; a negative interconnector lowers the
        // total; equal totals keep their first-appearance order.
        const QList<FuelInstRecord> fuel{{20, "CCGT", 5000}, {20, "WIND", 4000},    {20, "INTFR", -1000},
                                         {20, "WIND", 5000}, {20, "NUCLEAR", 5000}, {20, "COAL", 0}};
        const QList<FuelTotal> totals = fuelTotals(fuel);
        QCOMPARE(totals,
                 (QList<FuelTotal>{{"CCGT", 5000}, {"WIND", 9000}, {"INTFR", -1000}, {"NUCLEAR", 5000}, {"COAL", 0}}));
        QCOMPARE(rankedFuels(totals),
                 (QList<FuelTotal>{{"WIND", 9000}, {"CCGT", 5000}, {"NUCLEAR", 5000}, {"COAL", 0}, {"INTFR", -1000}}));
        QCOMPARE(totalGeneration(totals), 18000.0);

        const QList<charts::RingSection> sections = ringSections(totals);
        QCOMPARE(sections.size(), 5);
        QCOMPARE(sections[1].value, 9000.0);
        QCOMPARE(sections[1].colour, QColor::fromRgba(0xFF34D399));
        QCOMPARE(sections[2].value, -1000.0); // passed on unchanged
        QCOMPARE(sections[2].colour, QColor::fromRgba(0xFFF43F5E));
    }

    void fuelRows_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("generation");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("text");
        QTest::newRow("share") << "WIND" << 9000.0 << 28456.0 << 9000.0 / 28456.0 << "9.0 GW  32%";
        QTest::newRow("negative fuel") << "INTFR" << -1500.0 << 30000.0 << -0.05 << "-1.5 GW  -5%";
        QTest::newRow("exporting a little") << "INTEW" << -90.0 << 30000.0 << -0.003 << "-0.1 GW  -0%";
        QTest::newRow("zero total") << "CCGT" << 500.0 << 0.0 << 0.0 << "0.5 GW  0%";
        QTest::newRow("negative total") << "PS" << -200.0 << -200.0 << 0.0 << "-0.2 GW  0%";
    }
    void fuelRows()
    {
        QFETCH(QString, type);
        QFETCH(double, generation);
        QFETCH(double, total);
        QFETCH(double, fraction);
        QFETCH(QString, text);
        const FuelRow row = fuelRow(type, generation, total);
        QCOMPARE(row.fuelType, type);
        QCOMPARE(row.colour, FuelColour::forTypeRgb(type));
        QCOMPARE(row.fraction, fraction);
        QCOMPARE(row.valueText, text);

        // What the list's rows and the legend's chips bind.
        RowList<FuelRow> rows;
        rows.setRows({row});
        QCOMPARE(test::rowRoles(rows, 0),
                 (QVariantMap{{"fuelType", type},
                              {"colour", QColor::fromRgba(FuelColour::forTypeRgb(type))},
                              {"fraction", fraction},
                              {"valueText", text}}));
    }

    void valueCards()
    {
        QCOMPARE(totalGenerationCard(28456), (ValueCard{"Total Generation", "28.5 GW", "bolt", kGreen}));
        QCOMPARE(totalGenerationCard(0).value, QStringLiteral("0.0 GW"));
        QCOMPARE(frequencyCard(std::nullopt, 7), (ValueCard{"Settlement Period", "SP 7", "schedule", 0xFF53B1F2}));
        QCOMPARE(frequencyCard(49.95, 7), (ValueCard{"System Frequency", "49.950 Hz", "waves", kGreen}));
        QCOMPARE(frequencyCard(50.6123, 7), (ValueCard{"System Frequency", "50.612 Hz", "waves", kRed}));
        // As a card's properties (and a row of cards' roles) read them.
        QCOMPARE(gadgetProperties(frequencyCard(std::nullopt, 7)),
                 (QVariantMap{{"label", "Settlement Period"},
                              {"value", "SP 7"},
                              {"icon", "schedule"},
                              {"colour", QColor::fromRgba(0xFF53B1F2)}}));
        RowList<ValueCard> cards;
        cards.setRows({totalGenerationCard(28456)});
        QCOMPARE(test::rowRoles(cards, 0),
                 (QVariantMap{{"label", "Total Generation"},
                              {"value", "28.5 GW"},
                              {"icon", "bolt"},
                              {"colour", QColor::fromRgba(kGreen)}}));
    }

    void carbonCards_data()
    {
        QTest::addColumn<double>("grams"); // NaN: no intensity
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QRgb>("colour");
        // 2026's bands: 0–24, 25–89, 90–169, 170–230, 230+.
        QTest::newRow("very low") << 12.4 << 2026 << "12 gCO₂/kWh" << kGreen;
        QTest::newRow("low") << 89.4 << 2026 << "89 gCO₂/kWh" << kGreen;
        QTest::newRow("moderate") << 89.5 << 2026 << "90 gCO₂/kWh" << kAmber;
        QTest::newRow("high") << 230.0 << 2026 << "230 gCO₂/kWh" << kRed;
        QTest::newRow("very high") << 231.0 << 2026 << "231 gCO₂/kWh" << kRed;
        // 2021's: 140–219 moderate.
        QTest::newRow("the year's own bands") << 219.0 << 2021 << "219 gCO₂/kWh" << kAmber;
        QTest::newRow("unavailable") << std::nan("") << 2026 << "—" << QRgb(0xFF9CA3AF);
    }

    void carbonCards()
    {
        QFETCH(double, grams);
        QFETCH(int, year);
        QFETCH(QString, value);
        QFETCH(QRgb, colour);
        const std::optional<double> given = std::isnan(grams) ? std::nullopt : std::optional<double>(grams);
        QCOMPARE(carbonIntensityCard(given, year), (ValueCard{"Carbon Intensity", value, "eco", colour}));
    }

    void latestAndShownPeriod()
    {
        QList<SystemPricesRecord> prices;
        for (qint64 p : {5, 12, 1, 9, 3, 11, 2, 10, 4, 8, 6, 7})
            prices.append(price(p, 50, 50, p));
        QCOMPARE(latestPriceRecord(prices)->settlementPeriod, 12);
        // Of equal periods the one later in the list wins.
        prices.append(price(12, 50, 50, -999));
        QCOMPARE(latestPriceRecord(prices)->netImbalanceVolume, -999.0);
        QVERIFY(!latestPriceRecord({}).has_value());

        DashboardData data;
        data.fetchedAt = utc("2026-12-14T09:41:30");
        QCOMPARE(shownSettlementPeriod(data), 20); // from the clock
        QCOMPARE(caption(data), QStringLiteral("14 Dec 2026  •  SP 20  •  09:41 UTC"));
        data.fuel = {{18, "WIND", 1}, {19, "CCGT", 1}};
        QCOMPARE(shownSettlementPeriod(data), 18); // from the first fuel record
        QCOMPARE(caption(data), QStringLiteral("14 Dec 2026  •  SP 18  •  09:41 UTC"));
        // The caption is in UTC whatever zone the instant carries.
        data.fetchedAt = utc("2026-07-01T23:50:00").toOffsetFromUtc(3600);
        QCOMPARE(caption(data), QStringLiteral("01 Jul 2026  •  SP 18  •  23:50 UTC"));

        // Without generation rows the period of the clock, in the settlement
        // day the services number their periods by (Europe/London).
        data.fuel.clear();
        data.fetchedAt = utc("2026-12-14T13:29:00");
        QCOMPARE(caption(data), QStringLiteral("14 Dec 2026  •  SP 27  •  13:29 UTC"));
        data.fetchedAt = utc("2026-07-15T13:29:00");
        QCOMPARE(caption(data), QStringLiteral("15 Jul 2026  •  SP 29  •  13:29 UTC"));
    }

    void priceCards_data()
    {
        QTest::addColumn<SystemPricesRecord>("latest");
        QTest::addColumn<std::optional<double>>("index");
        QTest::addColumn<Rows>("rows");
        const ValueCard mip{"Market Index Price", "£64.50/MWh", "show_chart", kAmber};
        const auto niv = [](const char *v) { return ValueCard{"Net Imbalance Volume", v, "balance", kBlue}; };
        const auto single = [](const char *n, const char *v, QRgb c) {
            return ValueCard{QStringLiteral("Imbalance Price (SP %1)").arg(n), v, "currency_pound", c};
        };
        QTest::newRow("difference of exactly 2 is one price")
            << price(20, 73.00, 75.00, 0) << std::optional<double>(64.5)
            << Rows{{single("20", "£74.00/MWh", kAmber), mip}, {niv("+0.0 MWh")}};
        QTest::newRow("two prices") << price(20, 73.00, 75.01, -312.46) << std::optional<double>(64.5)
                                    << Rows{{{"System Buy Price (SP 20)", "£75.01/MWh", "arrow_upward", kRed},
                                             {"System Sell Price (SP 20)", "£73.00/MWh", "arrow_downward", kGreen}},
                                            {mip, niv("-312.5 MWh")}};
        QTest::newRow("two prices, sell above buy, no index")
            << price(3, 90, 80, 12.26) << std::optional<double>()
            << Rows{{{"System Buy Price (SP 3)", "£80.00/MWh", "arrow_upward", kRed},
                     {"System Sell Price (SP 3)", "£90.00/MWh", "arrow_downward", kGreen}},
                    {niv("+12.3 MWh")}};
        QTest::newRow("mean 50 is amber") << price(4, 50, 50, 1) << std::optional<double>()
                                          << Rows{{single("4", "£50.00/MWh", kAmber)}, {niv("+1.0 MWh")}};
        QTest::newRow("mean 100 is red") << price(4, 99, 101, 1) << std::optional<double>()
                                         << Rows{{single("4", "£100.00/MWh", kRed)}, {niv("+1.0 MWh")}};
        QTest::newRow("mean 49.99 is green") << price(4, 49.99, 49.99, 1) << std::optional<double>()
                                             << Rows{{single("4", "£49.99/MWh", kGreen)}, {niv("+1.0 MWh")}};
        QTest::newRow("negative price") << price(48, -10, -11, -0.04) << std::optional<double>()
                                        << Rows{{single("48", "£-10.50/MWh", kGreen)}, {niv("-0.0 MWh")}};
        // A null is no value: it never shows as £0.00, and a missing price
        // does not split the card (the other is the imbalance price).
        const auto nulls = [](std::optional<double> sell, std::optional<double> buy, std::optional<double> volume) {
            return SystemPricesRecord{.settlementPeriod = 30,
                                      .systemSellPrice = sell,
                                      .systemBuyPrice = buy,
                                      .netImbalanceVolume = volume};
        };
        QTest::newRow("null sell price: the buy price alone")
            << nulls(std::nullopt, 120.0, -250.0) << std::optional<double>(64.5)
            << Rows{{single("30", "£120.00/MWh", kRed), mip}, {niv("-250.0 MWh")}};
        QTest::newRow("null buy price: the sell price alone")
            << nulls(20.0, std::nullopt, 5.0) << std::optional<double>()
            << Rows{{single("30", "£20.00/MWh", kGreen)}, {niv("+5.0 MWh")}};
        QTest::newRow("both null: no price") << nulls(std::nullopt, std::nullopt, 5.0) << std::optional<double>()
                                             << Rows{{single("30", "—", kGrey)}, {niv("+5.0 MWh")}};
        QTest::newRow("null NIV") << nulls(73.0, 75.01, std::nullopt) << std::optional<double>()
                                  << Rows{{{"System Buy Price (SP 30)", "£75.01/MWh", "arrow_upward", kRed},
                                           {"System Sell Price (SP 30)", "£73.00/MWh", "arrow_downward", kGreen}},
                                          {niv("—")}};
    }
    void priceCards()
    {
        QFETCH(SystemPricesRecord, latest);
        QFETCH(std::optional<double>, index);
        QFETCH(Rows, rows);
        QCOMPARE(dashboard::priceCards(latest, index), rows);
    }

    void classification_data()
    {
        QTest::addColumn<double>("niv");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRgb>("colour");
        const QString red = QStringLiteral("\U0001F534"), orange = QStringLiteral("\U0001F7E0"),
                      blue = QStringLiteral("\U0001F535"), green = QStringLiteral("\U0001F7E2");
        QTest::newRow("-500.1") << -500.1 << red << "Short (expensive)" << kRed;
        QTest::newRow("-500") << -500.0 << orange << "Slightly Short" << kAmber;
        QTest::newRow("-200.1") << -200.1 << orange << "Slightly Short" << kAmber;
        QTest::newRow("-200") << -200.0 << green << "Balanced" << kGreen;
        QTest::newRow("200") << 200.0 << green << "Balanced" << kGreen;
        QTest::newRow("200.1") << 200.1 << orange << "Slightly Long" << kAmber;
        QTest::newRow("500") << 500.0 << orange << "Slightly Long" << kAmber;
        QTest::newRow("500.1") << 500.1 << blue << "Long (oversupplied)" << kBlue;
        QTest::newRow("not a number") << qQNaN() << green << "Balanced" << kGreen;
    }
    void classification()
    {
        QFETCH(double, niv);
        QFETCH(QString, symbol);
        QFETCH(QString, text);
        QFETCH(QRgb, colour);
        const NivBandStyle style = nivBandStyle(nivBand(niv));
        QCOMPARE(style.symbol, symbol);
        QCOMPARE(style.text, text);
        QCOMPARE(style.colour, colour);
    }

    void recentHistoryKeepsTheSixHighestPeriods()
    {
        const auto ten = nivs({{7, 0}, {2, 0}, {10, 0}, {1, 0}, {9, 0}, {3, 0}, {8, 0}, {4, 0}, {6, 0}, {5, 0}});
        QCOMPARE(periodsOf(recentHistory(ten)), (QList<qint64>{5, 6, 7, 8, 9, 10}));
        const auto four = nivs({{12, 0}, {9, 0}, {11, 0}, {10, 0}});
        QCOMPARE(periodsOf(recentHistory(four)), (QList<qint64>{9, 10, 11, 12}));
        QVERIFY(recentHistory({}).isEmpty());
    }

    void trend_data()
    {
        QTest::addColumn<QList<SystemPricesRecord>>("records");
        QTest::addColumn<QString>("trend"); // "" for none
        QTest::newRow("three records") << nivs({{1, -900}, {2, -900}, {3, -900}}) << "";
        QTest::newRow("tightening") << nivs({{11, -300}, {9, -250}, {12, -201}, {10, -260}}) << "Tightening";
        QTest::newRow("one at -150") << nivs({{9, -250}, {10, -150}, {11, -300}, {12, -201}}) << "";
        QTest::newRow("-200 is not below -200") << nivs({{9, -250}, {10, -200}, {11, -300}, {12, -201}}) << "";
        QTest::newRow("easing") << nivs({{1, 201}, {2, 300}, {3, 900}, {4, 250}}) << "Easing";
        // Only the four highest periods count, wherever they are listed.
        QTest::newRow("older periods ignored")
            << nivs({{5, 400}, {1, 0}, {6, 300}, {2, -900}, {7, 250}, {8, 201}}) << "Easing";
        QTest::newRow("mixed") << nivs({{1, 900}, {2, -900}, {3, 900}, {4, -900}}) << "";
        // A period whose NIV is null has no reading: the four highest that do.
        QList<SystemPricesRecord> withNull = nivs({{9, -250}, {10, -260}, {11, -300}, {12, -201}, {8, 900}});
        withNull.append(SystemPricesRecord{.settlementPeriod = 13, .systemSellPrice = 50.0, .systemBuyPrice = 50.0});
        QTest::newRow("a null NIV is passed over") << withNull << "Tightening";
        QList<SystemPricesRecord> fewReadings = nivs({{9, -250}, {10, -260}, {11, -300}});
        fewReadings.append(SystemPricesRecord{.settlementPeriod = 12, .systemSellPrice = 50.0, .systemBuyPrice = 50.0});
        QTest::newRow("four records, three readings") << fewReadings << "";
    }
    void trend()
    {
        QFETCH(QList<SystemPricesRecord>, records);
        QFETCH(QString, trend);
        const std::optional<QString> got = buildTrend(records);
        QCOMPARE(got.value_or(QString()), trend);
    }

    void statusCardTexts()
    {
        QCOMPARE(nivLine(price(20, 0, 0, -312.46)), QStringLiteral("NIV: -312 MWh  •  SP 20"));
        QCOMPARE(nivLine(price(7, 0, 0, 0)), QStringLiteral("NIV: +0 MWh  •  SP 7"));
        QCOMPARE(nivLine(price(7, 0, 0, 1234.6)), QStringLiteral("NIV: +1235 MWh  •  SP 7"));

        const TrendBadgeStyle tightening = trendBadgeStyle(QStringLiteral("Tightening"));
        QCOMPARE(tightening.text, QStringLiteral("↗ Tightening"));
        QCOMPARE(tightening.textColour, QColor::fromRgba(kRed));
        QCOMPARE(tightening.background, QColor(0xF4, 0x3F, 0x5E, 30));
        QCOMPARE(tightening.border, QColor(0xF4, 0x3F, 0x5E, 80));
        const TrendBadgeStyle easing = trendBadgeStyle(QStringLiteral("Easing"));
        QCOMPARE(easing.text, QStringLiteral("↘ Easing"));
        QCOMPARE(easing.background, QColor(0x60, 0xA5, 0xFA, 30));

        const auto records = nivs({{9, -250}, {12, -600}, {10, -260}, {11, -300}, {8, 100}, {7, 0}, {6, 0}});
        const StatusCard card = statusCard(records[1], records);
        QCOMPARE(card.statusText, QStringLiteral("Short (expensive)"));
        QCOMPARE(card.borderColour, QColor(0xF4, 0x3F, 0x5E, 70));
        QCOMPARE(card.trend.value_or(QString()), QStringLiteral("Tightening"));
        QCOMPARE(card.niv, -600.0);
        QCOMPARE(card.history.size(), 6);
        QCOMPARE(card.history.front(), (NivMark{7, 0}));
        QCOMPARE(card.history.back(), (NivMark{12, -600}));
        // What the card binds: the status, the NIV line and the trend badge.
        QCOMPARE(gadgetProperties(card),
                 (QVariantMap{{"symbol", nivBandStyle(NivBand::Short).symbol},
                              {"statusText", "Short (expensive)"},
                              {"statusColour", QColor::fromRgba(kRed)},
                              {"borderColour", QColor(0xF4, 0x3F, 0x5E, 70)},
                              {"nivLine", "NIV: -600 MWh  •  SP 12"},
                              {"hasTrend", true},
                              {"trendText", tightening.text},
                              {"trendColour", tightening.textColour},
                              {"trendBackground", tightening.background},
                              {"trendBorder", tightening.border}}));
        // Without a trend, no badge.
        const auto mixed = nivs({{9, -250}, {10, 260}, {11, -300}, {12, -600}});
        const StatusCard calm = statusCard(mixed[3], mixed);
        QVERIFY(!calm.trend);
        QCOMPARE(gadgetProperties(calm).value("hasTrend"), QVariant(false));
        QCOMPARE(gadgetProperties(calm).value("trendText"), QVariant(QString()));
        QCOMPARE(gadgetProperties(calm).value("trendBorder"), QVariant(QColor()));
    }

    void gaugeFraction_data()
    {
        QTest::addColumn<double>("v");
        QTest::addColumn<double>("range");
        QTest::addColumn<double>("frac");
        QTest::newRow("centre") << 0.0 << 1000.0 << 0.5;
        QTest::newRow("left end") << -1000.0 << 1000.0 << 0.0;
        QTest::newRow("beyond the left end") << -1500.0 << 1000.0 << 0.0;
        QTest::newRow("beyond the right end") << 700.0 << 250.0 << 1.0;
        QTest::newRow("quarter") << -250.0 << 500.0 << 0.25;
    }
    void gaugeFraction()
    {
        QFETCH(double, v);
        QFETCH(double, range);
        QFETCH(double, frac);
        QCOMPARE(gauge::frac(v, range), frac);
    }

    void zoom_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("range"); // -1: unchanged
        QTest::newRow("spread by 4") << 1000.0 << 4.0 << 250.0;
        QTest::newRow("again by 4 stops at 100") << 250.0 << 4.0 << 100.0;
        QTest::newRow("pinch widens") << 200.0 << 0.5 << 400.0;
        QTest::newRow("pinch stops at 1000") << 800.0 << 0.25 << 1000.0;
        QTest::newRow("scale exactly 1 changes nothing") << 500.0 << 1.0 << -1.0;
        QTest::newRow("zero scale ignored") << 500.0 << 0.0 << -1.0;
    }
    void zoom()
    {
        QFETCH(double, start);
        QFETCH(double, scale);
        QFETCH(double, range);
        const std::optional<double> got = gauge::zoomedRange(start, scale);
        QCOMPARE(got.value_or(-1.0), range);
    }

    void gaugeLabels()
    {
        QCOMPARE(gauge::leftScaleLabel(1000), QStringLiteral("Short  \u22121000"));
        QCOMPARE(gauge::rightScaleLabel(1000), QStringLiteral("+1000  Long"));
        QCOMPARE(gauge::leftScaleLabel(437.5), QStringLiteral("Short  \u2212437"));
        QCOMPARE(gauge::rightScaleLabel(437.5), QStringLiteral("+437  Long"));
        QCOMPARE(gauge::tickLabel(250), QStringLiteral("+250"));
        QCOMPARE(gauge::tickLabel(-500), QStringLiteral("-500"));
    }

    void gaugeAtFullRange()
    {
        const double w = 400;
        const QList<NivMark> history{{11, -260}, {12, 600}};
        const QList<gauge::Element> e = gauge::layout(w, 1000, -1500, history);

        // Track, then the bands: green -200..200, amber -500..-200 and 200..500.
        QCOMPARE(e.front().rect, QRectF(0, 18, 400, 6));
        QCOMPARE(e.front().colour, QColor::fromRgba(0xFF143A7D));
        QCOMPARE(e.front().radius, 3.0);
        QCOMPARE(rectsIn(e, kGreen, 50), (QList<QRectF>{{160, 18, 80, 6}}));
        QCOMPARE(rectsIn(e, kAmber, 40), (QList<QRectF>{{100, 18, 60, 6}, {240, 18, 60, 6}}));
        // Centre line and the four ticks with their labels.
        const QList<QRectF> lines = rectsIn(e, 0xFF6F86AD, 100);
        QCOMPARE(lines, (QList<QRectF>{{199.5, 14, 1, 14}}));
        QCOMPARE(rectsIn(e, 0xFF6F86AD, 130),
                 (QList<QRectF>{{99.5, 16, 1, 12}, {149.5, 16, 1, 12}, {249.5, 16, 1, 12}, {299.5, 16, 1, 12}}));
        QCOMPARE(textsOf(e),
                 (QStringList{"-500", "-250", "+250", "+500", "11", "12", "Short  \u22121000", "0", "+1000  Long"}));
        const auto texts = ofKind(e, gauge::Element::Kind::Text);
        QCOMPARE(texts[0].rect.left(), 88.0);
        QCOMPARE(texts[0].rect.top(), 27.0);
        QCOMPARE(texts[0].fontSize, 7.0);
        // History marks in their classification colour at alpha 180; labels at p - 8, top 2.
        QCOMPARE(rectsIn(e, kAmber, 180), (QList<QRectF>{{147.5, 12, 1, 16}}));
        QCOMPARE(rectsIn(e, kBlue, 180), (QList<QRectF>{{319.5, 12, 1, 16}}));
        QCOMPARE(texts[4].rect.topLeft(), QPointF(140, 2));
        QCOMPARE(texts[5].colour, QColor::fromRgba(kBlue));
        // The current mark is clamped: its centre 7 from the left edge, red, with its shadow.
        const auto circles = ofKind(e, gauge::Element::Kind::Circle);
        QCOMPARE(circles.size(), 1);
        QCOMPARE(circles[0].rect, QRectF(0, 14, 14, 14));
        QCOMPARE(circles[0].colour, QColor::fromRgba(kRed));
        QCOMPARE(circles[0].shadow, QColor(0xF4, 0x3F, 0x5E, 120));
        QCOMPARE(circles[0].shadowBlur, 4.0);
        // Scale labels on the bottom edge; "0" starts at W/2 - 5.
        QCOMPARE(texts[7].rect.left(), 195.0);
        QCOMPARE(texts[8].rect.bottom(), 50.0);
        QCOMPARE(texts[8].fontSize, 9.0);
        // The current mark is drawn after the history marks and before the scale labels.
        QCOMPARE(e.indexOf(circles[0]), e.size() - 4);
    }

    void gaugeZoomedIn()
    {
        const double w = 400;
        const QList<gauge::Element> e = gauge::layout(w, 200, 5000, {{3, -2000}});
        // No ticks, no amber bands; the green band covers the whole track.
        QVERIFY(rectsIn(e, 0xFF6F86AD, 130).isEmpty());
        QVERIFY(rectsIn(e, kAmber, 40).isEmpty());
        QCOMPARE(rectsIn(e, kGreen, 50), (QList<QRectF>{{0, 18, 400, 6}}));
        QCOMPARE(textsOf(e), (QStringList{"3", "Short  \u2212200", "0", "+200  Long"}));
        // A history mark beyond the end stays half a unit inside; the current one 7.
        QCOMPARE(rectsIn(e, kRed, 180), (QList<QRectF>{{0, 12, 1, 16}}));
        QCOMPARE(ofKind(e, gauge::Element::Kind::Circle)[0].rect, QRectF(386, 14, 14, 14));

        // At ±250 only the ±250 ticks fit.
        const QList<gauge::Element> mid = gauge::layout(w, 250, 0, {});
        QCOMPARE(textsOf(mid).mid(0, 2), (QStringList{"-250", "+250"}));
        QCOMPARE(rectsIn(mid, 0xFF6F86AD, 130), (QList<QRectF>{{0, 16, 1, 12}, {399, 16, 1, 12}}));
    }

    void historyPeriodsText_data()
    {
        QTest::addColumn<QList<qint64>>("periods");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << QList<qint64>{30} << QStringLiteral("30");
        QTest::newRow("neighbours") << QList<qint64>{31, 30} << QStringLiteral("30\u201331");
        QTest::newRow("apart") << QList<qint64>{37, 34} << QStringLiteral("34, 37");
        QTest::newRow("run and one") << QList<qint64>{32, 30, 34, 31} << QStringLiteral("30\u201332, 34");
    }

    void historyPeriodsText()
    {
        QFETCH(QList<qint64>, periods);
        QFETCH(QString, text);
        QCOMPARE(gauge::periodsText(periods), text);
    }

    // Periods with close NIVs: every period is named once, and no two labels
    // run together; the scale (marks, ticks) stays as it is.
    void historyLabelsStayLegible_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("range");
        QTest::addColumn<QList<NivMark>>("history");

        QTest::newRow("two neighbours at the same NIV") << 400.0 << 1000.0 << QList<NivMark>{{30, -310}, {31, -308}};
        QTest::newRow("34 and 37 close, others apart")
            << 400.0 << 1000.0 << QList<NivMark>{{32, 100}, {33, -600}, {34, -250}, {35, 420}, {36, 0}, {37, -262}};
        QTest::newRow("six on top of each other")
            << 400.0 << 1000.0 << QList<NivMark>{{30, 50}, {31, 52}, {32, 49}, {33, 51}, {34, 55}, {35, 48}};
        QTest::newRow("pairs a few units apart")
            << 300.0 << 1000.0 << QList<NivMark>{{30, -100}, {31, -80}, {32, -60}, {33, -40}, {34, -20}, {35, 0}};
        QTest::newRow("narrow gauge") << 200.0 << 1000.0 << QList<NivMark>{{40, 300},  {41, 320}, {42, 330},
                                                                           {43, -700}, {44, 310}, {45, 900}};
        QTest::newRow("zoomed in, beyond the ends")
            << 400.0 << 100.0 << QList<NivMark>{{1, -500}, {2, -400}, {3, 600}, {4, 700}};
    }

    void historyLabelsStayLegible()
    {
        QFETCH(double, width);
        QFETCH(double, range);
        QFETCH(QList<NivMark>, history);

        const QList<gauge::HistoryLabel> labels = gauge::historyLabels(width, range, history);
        QList<qint64> named;
        for (const auto &label : labels) {
            named += label.periods;
            QCOMPARE(label.text, gauge::periodsText(label.periods));
            QVERIFY(label.row == 0 || label.row == 1);
            QCOMPARE(label.rect.top(), label.row == 0 ? 2.0 : 2.0 - gauge::kHistoryRowPitch);
            // Inside what the item paints (the gauge plus its overflow).
            QVERIFY(label.rect.left() >= -NivGauge::overflow());
            QVERIFY(label.rect.left() + gauge::textWidth(label.text) <= width + NivGauge::overflow());
        }
        QList<qint64> expected;
        for (const NivMark &m : history)
            expected.append(m.settlementPeriod);
        std::sort(named.begin(), named.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(named, expected);
        for (qsizetype i = 0; i < labels.size(); ++i) {
            for (qsizetype k = i + 1; k < labels.size(); ++k) {
                if (labels[i].row != labels[k].row)
                    continue;
                const double aLeft = labels[i].rect.left();
                const double bLeft = labels[k].rect.left();
                const double aRight = aLeft + gauge::textWidth(labels[i].text);
                const double bRight = bLeft + gauge::textWidth(labels[k].text);
                QVERIFY2(aRight + gauge::kHistoryLabelGap <= bLeft || bRight + gauge::kHistoryLabelGap <= aLeft,
                         qPrintable(labels[i].text + QStringLiteral(" runs into ") + labels[k].text));
            }
        }
        // The gauge draws exactly these labels, and one line per period where
        // the scale puts it.
        const QList<gauge::Element> e = gauge::layout(width, range, 0, history);
        QStringList drawn;
        for (const auto &t : ofKind(e, gauge::Element::Kind::Text)) {
            if (t.fontSize == gauge::kHistoryFontSize && t.rect.top() < 12)
                drawn.append(t.text);
        }
        QStringList texts;
        for (const auto &label : labels)
            texts.append(label.text);
        QCOMPARE(drawn, texts);
        for (const NivMark &m : history) {
            const double p = std::clamp(gauge::frac(m.netImbalanceVolume, range) * width, 0.5, width - 0.5);
            const QRectF line(p - 0.5, 12, 1, 16);
            QVERIFY(std::any_of(e.cbegin(), e.cend(), [&](const gauge::Element &x) { return x.rect == line; }));
        }
    }

    void gaugeTooNarrowStaysFinite()
    {
        const QList<gauge::Element> e = gauge::layout(10, 1000, 300, {{1, 10}});
        for (const auto &element : e)
            QVERIFY2(std::isfinite(element.rect.left()), qPrintable(element.text));
        QCOMPARE(ofKind(e, gauge::Element::Kind::Circle)[0].rect.center().x(), 5.0);
    }
};

QTEST_GUILESS_MAIN(TestDashboardModel)
#include "tst_dashboard_model.moc"
