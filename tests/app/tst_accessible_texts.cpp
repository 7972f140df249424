// The texts that describe the charts to assistive technology: the span each
// chart covers, computed from what the chart is given.
#include "screens/common/forecast_chart.h"
#include "screens/generation/generation_state.h"
#include "screens/kestrane/kestrane_state.h"

#include <QTest>
#include <QTimeZone>

using namespace wattmere;

class TestAccessibleTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void forecastRange_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no labels") << QStringList{} << QString();
        QTest::newRow("only blanks") << QStringList{"", ""} << QString();
        QTest::newRow("one label") << QStringList{"12:00"} << "12:00 to 12:00";
        QTest::newRow("blank ends skipped") << QStringList{"", "00:00", "", "12:00", "23:30", ""} << "00:00 to 23:30";
        QTest::newRow("dated labels") << QStringList{"14/12 10:00", "", "17/12 10:00"} << "14/12 10:00 to 17/12 10:00";
    }

    void forecastRange()
    {
        QFETCH(QStringList, labels);
        QFETCH(QString, expected);
        QCOMPARE(forecast::rangeText(labels), expected);

        ForecastChart chart(ForecastChartStyle{});
        ForecastChartData data;
        data.labels = labels;
        chart.setData(data);
        QCOMPARE(chart.rangeText(), expected);
    }

    void dailyRange_data()
    {
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<int>("daysPerBar");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no bars") << QStringList{} << 1 << "No data";
        QTest::newRow("days") << QStringList{"2026-12-08", "2026-12-09", "2026-12-14"} << 1
                              << "08 Dec 2026 to 14 Dec 2026";
        QTest::newRow("one day") << QStringList{"2026-01-05"} << 1 << "05 Jan 2026 to 05 Jan 2026";
        QTest::newRow("weeks") << QStringList{"2026-11-17", "2026-11-24", "2026-12-01", "2026-12-08"} << 7
                               << "Weeks starting 17 Nov 2026 to 08 Dec 2026";
        QTest::newRow("runs of three") << QStringList{"2026-12-30", "2027-01-02"} << 3
                                       << "Runs of 3 days starting 30 Dec 2026 to 02 Jan 2027";
    }

    void dailyRange()
    {
        QFETCH(QStringList, dates);
        QFETCH(int, daysPerBar);
        QFETCH(QString, expected);
        QCOMPARE(generation::dailyRangeText(dates, daysPerBar), expected);
    }

    void bsuosRange_data()
    {
        QTest::addColumn<QList<QDate>>("days");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no days") << QList<QDate>{} << QString();
        QTest::newRow("one week") << QList<QDate>{QDate(2026, 12, 8), QDate(2026, 12, 14)}
                                  << "08 Dec 2026 to 14 Dec 2026";
        QTest::newRow("across the year") << QList<QDate>{QDate(2026, 12, 25), QDate(2027, 1, 1), QDate(2027, 1, 7)}
                                         << "25 Dec 2026 to 07 Jan 2027";
    }

    void bsuosRange()
    {
        QFETCH(QList<QDate>, days);
        QFETCH(QString, expected);
        QList<kestrane::DailyPoint> points;
        for (const QDate &day : days)
            points.append({QDateTime(day, QTime(0, 0), QTimeZone::utc()), 10.0, 20.0});
        QCOMPARE(kestrane::bsuosRangeText(points), expected);
    }
};

QTEST_GUILESS_MAIN(TestAccessibleTexts)
#include "tst_accessible_texts.moc"
