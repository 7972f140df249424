// When alerts fire: crossings and hysteresis of each kind (edges, values equal
// to a threshold, values that are missing or not physical, coming back by
// less than the margin), alerts switched on or changed, new system warnings
// once each, the events' texts, and the figures read from the services'
// records as the Dashboard reads them. Runs with TZ=Europe/London.

#include "alerts/alert_kinds.h"
#include "alerts/alert_readings.h"
#include "alerts/alert_rules.h"
#include "screens/dashboard/dashboard_state.h"
#include "screens/common/carbon_intensity.h"
#include "screens/destinations.h"

#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace wattmere;
using namespace wattmere::alerts;

namespace {

// In the value lists NaN stands for a reading that is missing. In the systemPrices rows it means
// that no value is expected, which is why that test asks std::isnan before it compares numbers.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Times are built in UTC while the texts under test show London time, so an expected text also
// checks the conversion: 12:30 in June reads 13:30, and 17:00 in December stays 17:00.
QDateTime utc(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc());
}

// 13:30 in London (summer time).
const QDateTime kAt = utc(2024, 6, 3, 12, 30);

// Starts from the default choices, which kindsTable() checks are all off, so the given alert is
// the one that can fire. Threshold slots beyond the given list keep their defaults; an empty list
// therefore just switches the alert on, as the system warning needs.
AlertChoices only(AlertKind kind, const QList<double> &thresholds)
{
    AlertChoices choices = defaultChoices();
    AlertChoice &choice = choices[std::size_t(kind)];
    choice.enabled = true;
    for (int i = 0; i < thresholds.size(); ++i)
        choice.thresholds[std::size_t(i)] = thresholds[i];
    return choices;
}

// The indices of the values on which any alert fired.
QList<int> firings(AlertRules &rules, Figure figure, const QList<double> &values)
{
    // The same rules object takes the values in order, five minutes apart, so whether an alert is
    // armed carries over from one value to the next. Missing values keep their place in the count:
    // {NaN, -1} fires at index 1, not 0.
    QList<int> fired;
    for (int i = 0; i < values.size(); ++i) {
        if (!rules.takeReading(figure, Reading{values[i], kAt.addSecs(i * 300)}).isEmpty())
            fired.append(i);
    }
    return fired;
}

// The braces fill the record's fields in their declared order. Type and text are both strings, so
// swapping them there or here would still compile and show up just as wrong texts.
SystemWarning warning(const QDateTime &at, const QString &type, const QString &text)
{
    return {at, type, text};
}

// Keeps the order of the events, so a comparison with an expected list checks the order of raising
// as well as the words.
QStringList texts(const QList<AlertEvent> &events)
{
    QStringList out;
    for (const AlertEvent &event : events)
        out.append(event.text);
    return out;
}

// Designated initialisers must follow the order in which the record declares its fields, hence the
// date comes last here although it is the first parameter. The tests expect a reading's time to
// follow from date and period: period 28 on 3 June starts 27 half hours after London midnight, at
// 13:30, which is 12:30 UTC.
MarketIndexRecord index(const char *date, qint64 period, const char *provider, double price, double volume)
{
    return MarketIndexRecord{.settlementPeriod = period,
                             .dataProvider = QString::fromLatin1(provider),
                             .price = price,
                             .volume = volume,
                             .settlementDate = QString::fromLatin1(date)};
}

} // namespace

// QTest passes the data columns through Qt's meta-type system, so types of the application need
// this declaration, at global scope and before the first use in addColumn() or QFETCH. A QList of
// a declared type then works without a declaration of its own.
Q_DECLARE_METATYPE(AlertKind)
Q_DECLARE_METATYPE(MarketIndexRecord)
Q_DECLARE_METATYPE(SystemPricesRecord)

class TestAlertRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row switches on one alert and feeds it a series. An armed alert fires on the first
    // value beyond its threshold, then stays quiet until a value has come back by the kind's
    // margin, which arms it again. The rows give values on both sides of these turning points.
    void crossingAndHysteresis_data()
    {
        QTest::addColumn<AlertKind>("kind");
        QTest::addColumn<QList<double>>("thresholds");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<int>>("fired"); // indices of the values that fire

        using K = AlertKind;
        QTest::newRow("below: equal is not below, first beyond fires once")
            << K::MarketIndexBelow << QList<double>{0} << QList<double>{5, 0, -0.01, -3, -20} << QList<int>{2};
        // Prices are compared as shown, to the penny: -0.004 rounds to zero and is not below it,
        // while -0.005 rounds to -0.01 and fires. Without the rounding the first value would
        // already raise an alert.
        QTest::newRow("below: a value shown as £-0.00 is not below £0.00")
            << K::MarketIndexBelow << QList<double>{0} << QList<double>{-0.004, -0.005} << QList<int>{1};
        QTest::newRow("below: already beyond when switched on fires")
            << K::ImbalancePriceBelow << QList<double>{-50} << QList<double>{-120} << QList<int>{0};
        // The margin for prices is £5, so below £0 the alert arms again at 5. Here 4.99 and 3 both
        // fall short of that, and -2 and -9 stay silent.
        QTest::newRow("below: back by less than the margin, no second firing")
            << K::MarketIndexBelow << QList<double>{0} << QList<double>{-1, 4.99, -2, 3, -9} << QList<int>{0};
        // -1 fires, 5 arms again and -2 fires. 4 is not far enough back, so the next -1 is silent;
        // 12 arms once more and -0.01 fires, giving the indices 0, 2 and 6.
        QTest::newRow("below: back by the margin, fires again")
            << K::MarketIndexBelow << QList<double>{0} << QList<double>{-1, 5, -2, 4, -1, 12, -0.01}
            << QList<int>{0, 2, 6};
        // A gap neither arms nor disarms. The NaN between -1 and -2 does not let -2 fire again,
        // and the NaN after 6 does not undo the arming, so the last -1 fires.
        QTest::newRow("below: missing values change nothing")
            << K::ImbalancePriceBelow << QList<double>{0} << QList<double>{kNaN, -1, kNaN, -2, kNaN, 6, kNaN, -1}
            << QList<int>{1, 7};
        // -2e6 and minus infinity are numerically below 0, yet must be ignored like missing
        // values. That -1 still fires at index 3 shows that they did not use up the armed state
        // either.
        QTest::newRow("below: values no market reaches are no readings")
            << K::MarketIndexBelow << QList<double>{0} << QList<double>{-2e6, -kInf, kInf, -1} << QList<int>{3};
        // The mirror of the below rule: 300.01 fires, 296 is still within £5 of the threshold so
        // 301 is silent, and 295 is exactly 300 - 5, which arms the alert for 310.
        QTest::newRow("above: equal is not above; back to exactly the margin fires again")
            << K::ImbalancePriceAbove << QList<double>{300} << QList<double>{300, 300.01, 296, 301, 295, 310}
            << QList<int>{1, 5};
        QTest::newRow("above: market index")
            << K::MarketIndexAbove << QList<double>{150} << QList<double>{149.99, 150, 150.01, 149} << QList<int>{2};
        // The threshold is a positive size while a short system has a negative NIV, so 500 means
        // below -500. After -500.1 fires, -460 has not reached -450 (500 less the margin of 50),
        // so -600 is silent; -450 itself arms again and -501 fires.
        QTest::newRow("short: NIV below minus the size, margin 50 MWh")
            << K::SystemShort << QList<double>{500} << QList<double>{-500, -500.1, -460, -600, -450, -501, 800}
            << QList<int>{1, 5};
        QTest::newRow("short: a long system never fires it")
            << K::SystemShort << QList<double>{500} << QList<double>{900, 2000, -499} << QList<int>{};
        QTest::newRow("long: NIV above the size")
            << K::SystemLong << QList<double>{500} << QList<double>{500, 501, 455, 600, 450, 520, -900}
            << QList<int>{1, 5};
        // The inner limits for arming again are 49.85 and 50.15. 49.799 fires; 49.84 is not far
        // enough inside, so 49.7 is silent; 49.85 arms and 50.21 fires. In the same way 50.16 does
        // not arm, 50.15 does, and 49.5 fires at index 10.
        QTest::newRow("band: edges are inside; each side fires; margin 0.05 Hz")
            << K::FrequencyOutside << QList<double>{49.8, 50.2}
            << QList<double>{49.8, 50.2, 49.799, 49.84, 49.7, 49.85, 50.21, 50.16, 50.3, 50.15, 49.5}
            << QList<int>{2, 6, 10};
        // No value here lies inside the band, so nothing arms the alert by the margin. It still
        // fires three times, because being beyond one edge does not silence the other edge.
        QTest::newRow("band: a jump from one side to the other fires again")
            << K::FrequencyOutside << QList<double>{49.8, 50.2} << QList<double>{49.7, 50.3, 49.6}
            << QList<int>{0, 1, 2};
        // Rounded to three decimals, 49.7996 and 50.2004 are 49.800 and 50.200, which equal the
        // edges and so count as inside. 49.7994 becomes 49.799 and fires.
        QTest::newRow("band: compared as shown, to the thousandth")
            << K::FrequencyOutside << QList<double>{49.8, 50.2} << QList<double>{49.7996, 50.2004, 49.7994}
            << QList<int>{2};
        // 100.4 and 99.5 both round to 100, which is not below 100; 99.4 rounds to 99 and fires.
        // 105 and 109.4 (109) stay short of 110, so 98 and 97 are silent, then 110 arms the alert
        // for 90.
        QTest::newRow("carbon: compared as the whole number shown, margin 10")
            << K::CarbonIntensityBelow << QList<double>{100}
            << QList<double>{100.4, 99.5, 99.4, 105, 98, 109.4, 97, 110, 90} << QList<int>{2, 8};
    }
    void crossingAndHysteresis()
    {
        QFETCH(AlertKind, kind);
        QFETCH(QList<double>, thresholds);
        QFETCH(QList<double>, values);
        QFETCH(QList<int>, fired);
        AlertRules rules;
        // The choices are set before the first reading, since an alert that is off ignores what it
        // is fed. The next line dereferences the kind's figure without a check, so the rows must
        // name kinds that are judged by a figure, which leaves out the system warning.
        rules.setChoices(only(kind, thresholds), kAt);
        QCOMPARE(firings(rules, *kindInfo(kind).figure, values), fired);
    }

    // Two alerts on one figure fire apart; an alert switched on again, or
    // given another threshold, starts armed; one switched off says nothing.
    void switchedOnOrChangedStartsArmed()
    {
        AlertRules rules;
        AlertChoices choices = only(AlertKind::ImbalancePriceBelow, {0});
        // This alert is given a single threshold, 300; the second slot just fills the pair that a
        // band would use.
        choices[std::size_t(AlertKind::ImbalancePriceAbove)] = {true, {300, 0}};
        rules.setChoices(choices, kAt);

        QList<AlertEvent> events = rules.takeReading(Figure::ImbalancePrice, {-10, kAt});
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].kind, AlertKind::ImbalancePriceBelow);
        // This one reading does two things: 400 is above 300 and fires the upper alert, and it is
        // also more than £5 above 0, which arms the lower alert again without an event.
        events = rules.takeReading(Figure::ImbalancePrice, {400, kAt});
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].kind, AlertKind::ImbalancePriceAbove);
        // The other figures' alerts are not fed.
        QVERIFY(rules.takeReading(Figure::MarketIndexPrice, {-10, kAt}).isEmpty());

        QVERIFY(rules.takeReading(Figure::ImbalancePrice, {-10, kAt}).size() == 1); // re-armed at 400
        // The same choices again keep the state.
        rules.setChoices(choices, kAt);
        // -11 is still below 0, so it would fire if setting equal choices had reset the alert.
        // Keeping the state means that applying unchanged choices does not repeat an alert the
        // user has already had.
        QVERIFY(rules.takeReading(Figure::ImbalancePrice, {-11, kAt}).isEmpty());
        // Another threshold starts afresh.
        choices[std::size_t(AlertKind::ImbalancePriceBelow)].thresholds[0] = -5;
        rules.setChoices(choices, kAt);
        // -11 has been beyond the threshold since before the change and never came back by the
        // margin. It fires because the move from 0 to -5 armed the alert afresh.
        QCOMPARE(rules.takeReading(Figure::ImbalancePrice, {-11, kAt}).size(), 1);
        // Off: nothing; on again: armed.
        choices[std::size_t(AlertKind::ImbalancePriceBelow)].enabled = false;
        rules.setChoices(choices, kAt);
        QVERIFY(rules.takeReading(Figure::ImbalancePrice, {-12, kAt}).isEmpty());
        choices[std::size_t(AlertKind::ImbalancePriceBelow)].enabled = true;
        rules.setChoices(choices, kAt);
        // The same -12 that was ignored while the alert was off fires now, which shows that
        // switching on arms the alert and that a value already beyond the threshold counts at
        // once.
        QCOMPARE(rules.takeReading(Figure::ImbalancePrice, {-12, kAt}).size(), 1);
        // The two alerts that are on both read the imbalance price, so the rules ask for the
        // system prices and not for the market index, whose alerts are off.
        QVERIFY(rules.needs(Source::SystemPrices));
        QVERIFY(!rules.needs(Source::MarketIndex));
    }

    void warningsOnceEach()
    {
        // 10:00 UTC is 11:00 in London, the time expected in the texts below. The three warnings
        // lie a minute before this moment, exactly on it and five minutes after; the one exactly
        // on it counts as new.
        const QDateTime on = utc(2024, 6, 3, 10, 0);
        AlertRules rules;
        const SystemWarning before = warning(on.addSecs(-60), u"SO-SO"_qs, u"Published before"_qs);
        const SystemWarning atOn = warning(on, u"ELECTRICITY MARGIN NOTICE"_qs, u"Margin notice"_qs);
        const SystemWarning later = warning(on.addSecs(300), u"SO-SO"_qs, u"Trades  on\nthe interconnector"_qs);
        // Warnings while the alert is off are never raised, not even later.
        QVERIFY(rules.takeWarnings({atOn}).isEmpty());

        // The offer made just before, while the alert was off, leaves no trace: atOn is still
        // raised below, because its publish time is not earlier than the moment of switching on.
        rules.setChoices(only(AlertKind::SystemWarning, {}), on);
        QCOMPARE(rules.warningsSince(), on);
        // Oldest first, whatever the reply's order; not those published before.
        QCOMPARE(texts(rules.takeWarnings({later, before, atOn})),
                 (QStringList{u"ELECTRICITY MARGIN NOTICE at 11:00: Margin notice"_qs,
                              u"SO-SO at 11:05: Trades on the interconnector"_qs}));
        // Each once.
        const SystemWarning sameTimeOtherText = warning(later.publishTime, later.warningType, u"Another"_qs);
        // A warning is told apart by its text as well as by time and type, so another text with
        // the same time and type is raised as new. One without a valid publish time cannot be
        // placed after the switch-on moment and is left out.
        const SystemWarning undated = warning(QDateTime(), u"SO-SO"_qs, u"No time"_qs);
        QCOMPARE(texts(rules.takeWarnings({atOn, later, sameTimeOtherText, undated})),
                 QStringList{u"SO-SO at 11:05: Another"_qs});
        QVERIFY(rules.takeWarnings({atOn, later, sameTimeOtherText}).isEmpty());

        // Off and on again an hour later: what was published meanwhile stays
        // unsaid, what follows is raised.
        AlertChoices choices = only(AlertKind::SystemWarning, {});
        choices[std::size_t(AlertKind::SystemWarning)].enabled = false;
        // Switching off also clears the start time, so warningsSince() is invalid until the alert
        // is on again. Switching on at 12:00 London sets a new one: the warning of 11:40 lies
        // before it and stays unsaid, that of 12:05 is raised.
        rules.setChoices(choices, on.addSecs(1800));
        QVERIFY(!rules.warningsSince().isValid());
        const SystemWarning whileOff = warning(on.addSecs(2400), u"SO-SO"_qs, u"While off"_qs);
        QVERIFY(rules.takeWarnings({whileOff}).isEmpty());
        rules.setChoices(only(AlertKind::SystemWarning, {}), on.addSecs(3600));
        const SystemWarning next = warning(on.addSecs(3900), u"SO-SO"_qs, u"Next"_qs);
        QCOMPARE(texts(rules.takeWarnings({whileOff, next})), QStringList{u"SO-SO at 12:05: Next"_qs});
    }

    void warningTextOnOneLineAndCut()
    {
        // The type is given with spaces around it, which must be gone from the event, and a text
        // of 300 characters, which is longer than the limit.
        const AlertEvent event = warningEvent(warning(kAt, u" SO-SO "_qs, QString(300, u'x')));
        QCOMPARE(event.title, u"New system warning"_qs);
        QCOMPARE(event.valueText, u"SO-SO"_qs);
        QCOMPARE(event.destination, u"dashboard"_qs);
        const QString prefix = u"SO-SO at 13:30: "_qs;
        QVERIFY(event.text.startsWith(prefix));
        // The limit applies to the warning's own text, without the type and time in front, and it
        // includes the ellipsis: the last of the kWarningTextLength characters is the "…" itself.
        QCOMPARE(event.text.size() - prefix.size(), kWarningTextLength);
        QVERIFY(event.text.endsWith(u"x…"_qs));
        // With no type the general words "System warning" take its place, and with no text the
        // colon is left out too, so the line does not end in an empty part.
        QCOMPARE(warningEvent(warning(kAt, QString(), QString())).text, u"System warning at 13:30"_qs);
    }

    // The title is made from the threshold and the text from the reading, so a row pins both
    // formats. A row's value must lie beyond its threshold, or there would be no event to look at.
    void eventTexts_data()
    {
        QTest::addColumn<AlertKind>("kind");
        QTest::addColumn<QList<double>>("thresholds");
        QTest::addColumn<double>("value");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("destination");

        using K = AlertKind;
        QTest::newRow("market index, summer time")
            << K::MarketIndexBelow << QList<double>{0} << -12.4 << kAt << u"Market index price below £0.00/MWh"_qs
            << u"Market index price £-12.40/MWh at 13:30"_qs << u"prices"_qs;
        QTest::newRow("imbalance price, winter time")
            << K::ImbalancePriceAbove << QList<double>{300} << 512.5 << utc(2024, 12, 16, 17, 0)
            << u"Imbalance price above £300.00/MWh"_qs << u"Imbalance price £512.50/MWh at 17:00"_qs << u"prices"_qs;
        QTest::newRow("short") << K::SystemShort << QList<double>{500} << -612.0 << kAt
                               << u"System short beyond 500 MWh"_qs << u"System short: NIV -612.0 MWh at 13:30"_qs
                               << u"prices"_qs;
        // NIV is shown to one decimal and with its sign, so 812.34 reads +812.3. The plus sets a
        // long system apart from a short one.
        QTest::newRow("long") << K::SystemLong << QList<double>{750} << 812.34 << kAt
                              << u"System long beyond 750 MWh"_qs << u"System long: NIV +812.3 MWh at 13:30"_qs
                              << u"prices"_qs;
        // The band's edges are shown to two decimals but the reading to three, the same precision
        // at which it is compared with them.
        QTest::newRow("frequency") << K::FrequencyOutside << QList<double>{49.85, 50.15} << 49.78 << kAt
                                   << u"Frequency outside 49.85–50.15 Hz"_qs << u"Frequency 49.780 Hz at 13:30"_qs
                                   << u"dashboard"_qs;
        QTest::newRow("carbon") << K::CarbonIntensityBelow << QList<double>{100} << 87.2 << kAt
                                << u"Carbon intensity below 100 gCO₂/kWh"_qs
                                << u"Carbon intensity 87 gCO₂/kWh at 13:30"_qs << u"dashboard"_qs;
    }
    void eventTexts()
    {
        QFETCH(AlertKind, kind);
        QFETCH(QList<double>, thresholds);
        QFETCH(double, value);
        QFETCH(QDateTime, at);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, destination);
        AlertRules rules;
        rules.setChoices(only(kind, thresholds), at);
        const QList<AlertEvent> events = rules.takeReading(*kindInfo(kind).figure, {value, at});
        // QCOMPARE leaves the test function when it fails, so events[0] below is reached only with
        // exactly one event.
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].kind, kind);
        QCOMPARE(events[0].title, title);
        QCOMPARE(events[0].text, text);
        QCOMPARE(events[0].destination, destination);
        QCOMPARE(events[0].at, at);
    }

    // Each alert names a screen the navigation bar has, has an id of its
    // own, and starts off at thresholds its editor accepts.
    void kindsTable()
    {
        QStringList names;
        for (const Destination &destination : destinations())
            names.append(destination.name);
        QStringList ids;
        const AlertChoices defaults = defaultChoices();
        QVERIFY(!anyEnabled(defaults));
        // Runs over the whole table, so a newly added kind is checked without a change here. The
        // last check keeps the two points for arming again apart: with 49.8 and 50.2 and a margin
        // of 0.05 they are 49.85 and 50.15. Edges set closer than two margins would make them
        // cross.
        for (const KindInfo &info : kinds()) {
            QVERIFY2(names.contains(info.destination), qPrintable(info.id));
            QVERIFY2(!ids.contains(info.id), qPrintable(info.id));
            ids.append(info.id);
            QVERIFY(kindOf(info.id) == info.kind);
            for (int i = 0; i < info.thresholds.size(); ++i)
                QVERIFY2(isValidThreshold(info.kind, i, defaults[std::size_t(info.kind)].thresholds[std::size_t(i)]),
                         qPrintable(info.id));
            // The index just past the last threshold must be refused. For the system warning,
            // which has none, that is index 0.
            QVERIFY(!isValidThreshold(info.kind, int(info.thresholds.size()), 0.0));
            // A band leaves room to come back inside by the margin.
            if (info.rule == Rule::Outside)
                QVERIFY(info.thresholds[1].minimum - info.thresholds[0].maximum > 2 * info.margin);
        }
        QVERIFY(!kindOf(u"no-such-alert"));
    }

    void marketIndexAsTheDashboardReadsIt_data()
    {
        QTest::addColumn<QList<MarketIndexRecord>>("records");
        QTest::addColumn<QDateTime>("at"); // invalid: no reading

        // The N2EXMIDP row has no volume, so its price of 0 is not a trade and must not pull the
        // mean down. Period 28 begins at 13:30 in London, which is 12:30 UTC.
        QTest::newRow("mean of the latest period's traded rows")
            << QList<MarketIndexRecord>{index("2024-06-03", 27, "APXMIDP", 40, 100),
                                        index("2024-06-03", 28, "APXMIDP", 50, 120),
                                        index("2024-06-03", 28, "N2EXMIDP", 0, 0),
                                        index("2024-06-03", 28, "N2EXMIDP2", 60, 5)}
            << utc(2024, 6, 3, 12, 30);
        QTest::newRow("a later period with no trade is passed over")
            << QList<MarketIndexRecord>{index("2024-06-03", 27, "APXMIDP", 40, 100),
                                        index("2024-06-03", 29, "APXMIDP", 0, 0)}
            << utc(2024, 6, 3, 12, 0);
        // The later record comes first in the list and has the lower period number, so neither
        // position nor period alone finds the latest; the date decides. Its first period begins at
        // London midnight, 23:00 UTC on the day before.
        QTest::newRow("the next day's first period is the latest")
            << QList<MarketIndexRecord>{index("2024-06-04", 1, "APXMIDP", -5, 10),
                                        index("2024-06-03", 48, "APXMIDP", 30, 10)}
            << utc(2024, 6, 3, 23, 0);
        QTest::newRow("no trade at all") << QList<MarketIndexRecord>{index("2024-06-03", 28, "APXMIDP", 0, 0)}
                                         << QDateTime();
        QTest::newRow("nothing") << QList<MarketIndexRecord>{} << QDateTime();
    }
    void marketIndexAsTheDashboardReadsIt()
    {
        QFETCH(QList<MarketIndexRecord>, records);
        QFETCH(QDateTime, at);
        const Reading reading = marketIndexReading(records);
        // The expected price comes from the dashboard's own function rather than from the row, so
        // that an alert cannot quote another price than the screen. Only the time is given by the
        // row.
        const std::optional<double> shown = dashboard::marketIndexPrice(records);
        QCOMPARE(reading.hasValue(), shown.has_value());
        if (shown)
            QCOMPARE(reading.value, *shown);
        QCOMPARE(reading.at, at);
    }

    void systemPrices_data()
    {
        QTest::addColumn<QList<SystemPricesRecord>>("records");
        QTest::addColumn<double>("price");
        QTest::addColumn<QDateTime>("priceAt");
        QTest::addColumn<double>("niv");
        QTest::addColumn<QDateTime>("nivAt");

        QTest::newRow("one price, latest period")
            << QList<SystemPricesRecord>{{.settlementPeriod = 27,
                                          .systemSellPrice = 70.0,
                                          .systemBuyPrice = 70.0,
                                          .netImbalanceVolume = -100.0},
                                         {.settlementPeriod = 28,
                                          .systemSellPrice = 80.0,
                                          .systemBuyPrice = 80.0,
                                          .netImbalanceVolume = 250.0}}
            << 80.0 << utc(2024, 6, 3, 12, 30) << 250.0 << utc(2024, 6, 3, 12, 30);
        // Price and NIV are looked up separately, and each keeps the time of its own period.
        // Period 28 has prices but no NIV, so the NIV comes from period 27, half an hour earlier,
        // although period 26 stands before it in the list.
        QTest::newRow("NIV from the latest period that has one; out of order")
            << QList<SystemPricesRecord>{{.settlementPeriod = 28, .systemSellPrice = 90.0, .systemBuyPrice = 90.0},
                                         {.settlementPeriod = 26,
                                          .systemSellPrice = 60.0,
                                          .systemBuyPrice = 60.0,
                                          .netImbalanceVolume = -20.0},
                                         {.settlementPeriod = 27,
                                          .systemSellPrice = 70.0,
                                          .systemBuyPrice = 70.0,
                                          .netImbalanceVolume = -700.0}}
            << 90.0 << utc(2024, 6, 3, 12, 30) << -700.0 << utc(2024, 6, 3, 12, 0);
        // Period 28 gives a buy price alone, which is used as it is: 75. The pair 40 and 60
        // belongs to an earlier period and plays no part.
        QTest::newRow("buy and sell apart: their mean; one given: that one")
            << QList<SystemPricesRecord>{{.settlementPeriod = 27,
                                          .systemSellPrice = 40.0,
                                          .systemBuyPrice = 60.0,
                                          .netImbalanceVolume = 1.0},
                                         {.settlementPeriod = 28, .systemBuyPrice = 75.0, .netImbalanceVolume = 2.0}}
            << 75.0 << utc(2024, 6, 3, 12, 30) << 2.0 << utc(2024, 6, 3, 12, 30);
        // Period 28 has no price at all, so the price falls back to period 27, (40 + 60) / 2 = 50
        // at 12:00 UTC, while the NIV still comes from period 28.
        QTest::newRow("the latest with prices: mean of the two")
            << QList<SystemPricesRecord>{{.settlementPeriod = 27,
                                          .systemSellPrice = 40.0,
                                          .systemBuyPrice = 60.0,
                                          .netImbalanceVolume = 1.0},
                                         {.settlementPeriod = 28, .netImbalanceVolume = 2.0}}
            << 50.0 << utc(2024, 6, 3, 12, 0) << 2.0 << utc(2024, 6, 3, 12, 30);
        QTest::newRow("nothing given") << QList<SystemPricesRecord>{{.settlementPeriod = 28}} << kNaN << QDateTime()
                                       << kNaN << QDateTime();
    }
    void systemPrices()
    {
        QFETCH(QList<SystemPricesRecord>, records);
        QFETCH(double, price);
        QFETCH(QDateTime, priceAt);
        QFETCH(double, niv);
        QFETCH(QDateTime, nivAt);
        // The rows give no date, so the settlement day is passed in and the times are worked out
        // from it and the period.
        const PriceReadings readings = systemPriceReadings(records, QDate(2024, 6, 3));
        QCOMPARE(readings.imbalancePrice.hasValue(), !std::isnan(price));
        if (readings.imbalancePrice.hasValue())
            QCOMPARE(readings.imbalancePrice.value, price);
        QCOMPARE(readings.imbalancePrice.at, priceAt);
        QCOMPARE(readings.netImbalanceVolume.hasValue(), !std::isnan(niv));
        if (readings.netImbalanceVolume.hasValue())
            QCOMPARE(readings.netImbalanceVolume.value, niv);
        QCOMPARE(readings.netImbalanceVolume.at, nivAt);
    }

    void carbonIntensityOfTheLatestMix()
    {
        // The CCGT row is five minutes older than the others and still counts, while the reading
        // takes the time of the newest row.
        const QDateTime newest = utc(2024, 6, 3, 12, 30);
        const QList<FuelInstRecord> mix{{28, u"CCGT"_qs, 10000, newest.addSecs(-300)},
                                        {28, u"WIND"_qs, 10000, newest},
                                        {28, u"INTNSL"_qs, 1000, newest}};
        const Reading reading = carbonIntensityReading(mix);
        QCOMPARE(reading.value, *carbon::intensity(mix));
        // INTNSL stays out of the sum and out of the divisor: (10000 × 394 + 10000 × 0) / 20000 =
        // 197. With its 1000 in the divisor the result would be about 188.
        QCOMPARE(reading.value, 197.0); // CCGT 394 and wind 0 in equal parts
        QCOMPARE(reading.at, newest);
        // With INTNSL alone nothing is left to divide by, so there is no reading at all rather
        // than an intensity of 0, which would fire a "below" alert.
        QVERIFY(!carbonIntensityReading({{28, u"INTNSL"_qs, 1000, newest}}).hasValue());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The include after it brings in
// the meta-object code, as the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestAlertRules)
#include "tst_alert_rules.moc"
