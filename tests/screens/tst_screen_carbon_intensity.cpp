// The carbon intensity of a generation mix: the factor of each fuel type,
// intensities of hand-computed mixes (what is counted and what is left out),
// the index bands of each year at their edges, and the text and colour shown.
#include "screens/common/carbon_intensity.h"
#include "widgets/palette.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

using namespace wattmere;
using namespace wattmere::carbon;

namespace {

struct Mw
{
    const char *fuelType;
    double megawatts;
};
using Mix = QList<Mw>;

QList<FuelInstRecord> instRecords(const Mix &mix)
{
    QList<FuelInstRecord> out;
    for (const Mw &m : mix)
        out.append(FuelInstRecord(36, QString::fromLatin1(m.fuelType), m.megawatts, QDateTime()));
    return out;
}

QList<FuelHhRecord> hhRecords(const Mix &mix)
{
    QList<FuelHhRecord> out;
    for (const Mw &m : mix)
        out.append(FuelHhRecord(QStringLiteral("2024-02-12"), 36, QString::fromLatin1(m.fuelType), m.megawatts,
                                QDateTime(), QDateTime()));
    return out;
}

// An intensity with 4 decimals, "none" without one.
QString describe(std::optional<double> v)
{
    return v ? QString::number(*v, 'f', 4) : QStringLiteral("none");
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

Q_DECLARE_METATYPE(Mix)
Q_DECLARE_METATYPE(wattmere::carbon::Band)

class TestScreenCarbonIntensity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void factors_data()
    {
        QTest::addColumn<QString>("fuelType");
        QTest::addColumn<double>("factor"); // -1: not counted
        const QList<QPair<const char *, double>> rows{
            {"BIOMASS", 120},     {"CCGT", 394},  {"COAL", 937},   {"NPSHYD", 0},   {"NUCLEAR", 0},  {"OCGT", 651},
            {"OIL", 935},         {"OTHER", 300}, {"PS", 0},       {"WIND", 0},     {"INTFR", 53},   {"INTIFA2", 53},
            {"INTELEC", 53},      {"INTELE", 53}, {"INTNED", 474}, {"INTNEM", 179}, {"INTIRL", 458}, {"INTEW", 458},
            {"INTGRNL", 458},     {"ccgt", 394},  {"IntNem", 179}, {"INTNSL", -1},  {"INTVKL", -1},  {"SOLAR", -1},
            {"INTERCONNECT", -1}, {"GAS", -1},    {"", -1},        {"CCGT ", -1},
        };
        for (const auto &[code, factor] : rows)
            QTest::addRow("%s", code) << QString::fromLatin1(code) << factor;
    }

    void factors()
    {
        QFETCH(QString, fuelType);
        QFETCH(double, factor);
        const std::optional<double> got = emissionFactor(fuelType);
        if (factor < 0)
            QVERIFY2(!got, qPrintable(QString::number(got.value_or(0))));
        else
            QCOMPARE(got, std::optional<double>(factor));
    }

    void intensities_data()
    {
        QTest::addColumn<Mix>("mix");
        QTest::addColumn<QString>("expected");

        // (10000 × 394 + 10000 × 0) / 20000 = 197
        QTest::newRow("gas and wind") << Mix{{"CCGT", 10000}, {"WIND", 10000}} << "197.0000";

        // The FUELINST reading of 2024-02-12 17:50 (tests/data/fixtures/
        // bmrs_fuelinst_stream_reutils.json), by hand:
        //   BIOMASS  2249 × 120 =   269 880
        //   CCGT    15842 × 394 = 6 241 748
        //   COAL      478 × 937 =   447 886
        //   INTELEC    19 ×  53 =     1 007
        //   INTFR     267 ×  53 =    14 151
        //   OCGT        2 × 651 =     1 302
        //   OTHER    1461 × 300 =   438 300
        //   NPSHYD 721, NUCLEAR 3696, OIL 0, PS 1457, WIND 12829: × 0
        //   left out: INTNSL 612 (no factor); INTEW -83, INTIFA2 -4,
        //   INTIRL -26, INTNED -170, INTNEM -353, INTVKL -790 (exports)
        //   Σ = 7 414 274 g·MW/kWh over 39 021 MW = 190.0073 gCO2/kWh
        QTest::newRow("real FUELINST reading")
            << Mix{{"BIOMASS", 2249}, {"CCGT", 15842},  {"COAL", 478},   {"INTELEC", 19},   {"INTEW", -83},
                   {"INTFR", 267},    {"INTIFA2", -4},  {"INTIRL", -26}, {"INTNED", -170},  {"INTNEM", -353},
                   {"INTNSL", 612},   {"INTVKL", -790}, {"NPSHYD", 721}, {"NUCLEAR", 3696}, {"OCGT", 2},
                   {"OIL", 0},        {"OTHER", 1461},  {"PS", 1457},    {"WIND", 12829}}
            << "190.0073";

        // Exports and pumping are in neither sum: 1000 × 394 / 1000, not
        // 394 000 / (1000 - 500 - 800).
        QTest::newRow("exports and pumping left out")
            << Mix{{"CCGT", 1000}, {"PS", -500}, {"INTFR", -800}} << "394.0000";
        // (53 + 474 + 179 + 458 + 458 + 458 + 53) × 100 / 700 = 2133 / 7
        QTest::newRow("each link by its country")
            << Mix{{"INTFR", 100},  {"INTNED", 100},  {"INTNEM", 100}, {"INTEW", 100},
                   {"INTIRL", 100}, {"INTGRNL", 100}, {"INTIFA2", 100}}
            << "304.7143";
        // Norway and Denmark have no factor: not 0 g over 3000 MW but over 1000 MW.
        QTest::newRow("links without a factor left out")
            << Mix{{"COAL", 1000}, {"INTNSL", 1000}, {"INTVKL", 1000}} << "937.0000";
        QTest::newRow("unknown code left out") << Mix{{"OCGT", 100}, {"BATTERY", 900}} << "651.0000";
        // Codes in any case; the same fuel twice adds up: (300 + 100) × 394 + 400 × 120, over 800.
        QTest::newRow("case and repeats") << Mix{{"ccgt", 300}, {"CCGT", 100}, {"Biomass", 400}} << "257.0000";
        QTest::newRow("values not finite left out")
            << Mix{{"COAL", kNaN}, {"CCGT", kInf}, {"OIL", 200}, {"WIND", -kInf}} << "935.0000";
        QTest::newRow("zero-carbon mix") << Mix{{"WIND", 8000}, {"NUCLEAR", 4000}} << "0.0000";

        QTest::newRow("empty") << Mix{} << "none";
        QTest::newRow("all zero") << Mix{{"CCGT", 0}, {"WIND", 0}} << "none";
        QTest::newRow("only exports") << Mix{{"INTFR", -1000}, {"PS", -200}} << "none";
        QTest::newRow("only uncounted") << Mix{{"INTNSL", 1400}, {"SOLAR", 5000}} << "none";
        QTest::newRow("total beyond any system") << Mix{{"CCGT", 1e300}, {"WIND", 1e300}} << "none";
    }

    void intensities()
    {
        QFETCH(Mix, mix);
        QFETCH(QString, expected);
        QCOMPARE(describe(intensity(instRecords(mix))), expected);
        QCOMPARE(describe(intensity(hhRecords(mix))), expected);
    }

    void bands_data()
    {
        QTest::addColumn<int>("grams");
        QTest::addColumn<int>("year");
        QTest::addColumn<Band>("band");
        // 2024: 0–34, 35–109, 110–189, 190–270, 270+
        QTest::newRow("2024 zero") << 0 << 2024 << Band::VeryLow;
        QTest::newRow("2024 34") << 34 << 2024 << Band::VeryLow;
        QTest::newRow("2024 35") << 35 << 2024 << Band::Low;
        QTest::newRow("2024 109") << 109 << 2024 << Band::Low;
        QTest::newRow("2024 110") << 110 << 2024 << Band::Moderate;
        QTest::newRow("2024 189") << 189 << 2024 << Band::Moderate;
        QTest::newRow("2024 190") << 190 << 2024 << Band::High;
        QTest::newRow("2024 270 (shared edge)") << 270 << 2024 << Band::High;
        QTest::newRow("2024 271") << 271 << 2024 << Band::VeryHigh;
        // 2026: 0–24, 25–89, 90–169, 170–230, 230+
        QTest::newRow("2026 24") << 24 << 2026 << Band::VeryLow;
        QTest::newRow("2026 25") << 25 << 2026 << Band::Low;
        QTest::newRow("2026 89") << 89 << 2026 << Band::Low;
        QTest::newRow("2026 90") << 90 << 2026 << Band::Moderate;
        QTest::newRow("2026 169") << 169 << 2026 << Band::Moderate;
        QTest::newRow("2026 170") << 170 << 2026 << Band::High;
        QTest::newRow("2026 230") << 230 << 2026 << Band::High;
        QTest::newRow("2026 231") << 231 << 2026 << Band::VeryHigh;
        // The same value moves down the bands as the years pass.
        QTest::newRow("2020 190") << 190 << 2020 << Band::Moderate;
        QTest::newRow("2023 190") << 190 << 2023 << Band::Moderate;
        QTest::newRow("2030 190") << 190 << 2030 << Band::VeryHigh;
        // 2017: 0–99, 100–199, 200–299, 300–399, 400+; earlier years take its bands.
        QTest::newRow("2017 399") << 399 << 2017 << Band::High;
        QTest::newRow("2017 400") << 400 << 2017 << Band::VeryHigh;
        QTest::newRow("2000 99") << 99 << 2000 << Band::VeryLow;
        QTest::newRow("year 0 100") << 100 << 0 << Band::Low;
        // 2030: 0–4, 5–49, 50–129, 130–150, 150+; later years take its bands.
        QTest::newRow("2031 4") << 4 << 2031 << Band::VeryLow;
        QTest::newRow("2031 5") << 5 << 2031 << Band::Low;
        QTest::newRow("2040 150") << 150 << 2040 << Band::High;
        QTest::newRow("2040 151") << 151 << 2040 << Band::VeryHigh;
    }

    void bands()
    {
        QFETCH(int, grams);
        QFETCH(int, year);
        QFETCH(Band, band);
        QCOMPARE(carbon::band(grams, year), band);
    }

    void shownTexts_data()
    {
        QTest::addColumn<double>("grams"); // NaN: none given
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bandText");
        QTest::addColumn<QColor>("colour");
        const QColor green = QColor::fromRgba(palette::kGreen);
        const QColor amber = QColor::fromRgba(palette::kAmber);
        const QColor red = QColor::fromRgba(palette::kRed);
        const QColor grey = QColor::fromRgba(palette::kCoolGrey);

        QTest::newRow("real reading in 2024") << 190.0073 << 2024 << "190 gCO₂/kWh"
                                              << "high" << red;
        // The band is the shown (rounded) number's.
        QTest::newRow("rounds up into high") << 189.5 << 2024 << "190 gCO₂/kWh"
                                             << "high" << red;
        QTest::newRow("stays moderate") << 189.49 << 2024 << "189 gCO₂/kWh"
                                        << "moderate" << amber;
        QTest::newRow("very high") << 400.0 << 2026 << "400 gCO₂/kWh"
                                   << "very high" << red;
        QTest::newRow("low") << 29.6 << 2025 << "30 gCO₂/kWh"
                             << "low" << green;
        QTest::newRow("very low") << 0.0 << 2026 << "0 gCO₂/kWh"
                                  << "very low" << green;
        QTest::newRow("grouped") << 1234.4 << 2026 << "1,234 gCO₂/kWh"
                                 << "very high" << red;
        QTest::newRow("none") << kNaN << 2026 << "—"
                              << "" << grey;
    }

    void shownTexts()
    {
        QFETCH(double, grams);
        QFETCH(int, year);
        QFETCH(QString, text);
        QFETCH(QString, bandText);
        QFETCH(QColor, colour);
        const Shown s = shown(std::isnan(grams) ? std::nullopt : std::optional<double>(grams), year);
        QCOMPARE(s.text, text);
        QCOMPARE(s.bandText, bandText);
        QCOMPARE(QColor::fromRgba(s.colour), colour);
        QCOMPARE(s.grams.has_value(), !std::isnan(grams));
    }

    void shownWithoutFiniteValue()
    {
        QCOMPARE(shown(kInf, 2026).text, QStringLiteral("—"));
        QCOMPARE(shown(kNaN, 2026).text, QStringLiteral("—"));
    }
};

QTEST_GUILESS_MAIN(TestScreenCarbonIntensity)
#include "tst_screen_carbon_intensity.moc"
