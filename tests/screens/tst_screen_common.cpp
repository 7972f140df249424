#include "screens/common/clock.h"
#include "screens/common/format.h"
#include "screens/common/load_status.h"
#include "services/service_errors.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace wattmere;

class TestScreenCommon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyTheNewestLoadIsShown()
    {
        LoadStatus status;
        const int first = status.begin();
        const int second = status.begin();
        QVERIFY(status.loading());

        status.fail(first, std::make_exception_ptr(BmrsException("HTTP 500 for /datasets/NDF")));
        QVERIFY(status.loading()); // the replaced load's failure is not shown
        status.succeed(second);
        QVERIFY(status.ready());
        status.succeed(first);
        QVERIFY(status.ready());

        const int third = status.begin();
        status.fail(third, std::make_exception_ptr(BmrsException("HTTP 500 for /datasets/NDF")));
        QVERIFY(status.failed());
        QCOMPARE(status.errorMessage(), QStringLiteral("HTTP 500 for /datasets/NDF"));
        status.fail(status.begin(), std::make_exception_ptr(NesoException("x")));
        QCOMPARE(status.errorMessage(), QStringLiteral("Failed to load data"));
    }

    void fixed_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("withSign");
        QTest::newRow("rounds half away") << 12.345 << 1 << "12.3" << "+12.3";
        QTest::newRow("no separators") << 123456.78 << 2 << "123456.78" << "+123456.78";
        QTest::newRow("zero is non-negative") << 0.0 << 1 << "0.0" << "+0.0";
        QTest::newRow("negative") << -250.4 << 0 << "-250" << "-250";
        QTest::newRow("tiny negative loses its sign") << -0.01 << 1 << "0.0" << "0.0";
    }
    void fixed()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, plain);
        QFETCH(QString, withSign);
        QCOMPARE(format::fixed(value, decimals), plain);
        QCOMPARE(format::signedFixed(value, decimals), withSign);
    }

    void dates()
    {
        const QDateTime t(QDate(2025, 3, 9), QTime(7, 5), QTimeZone::utc());
        QCOMPARE(format::date(t, "dd MMM yyyy"), QStringLiteral("09 Mar 2025"));
        QCOMPARE(format::date(t, "dd MMM HH:mm"), QStringLiteral("09 Mar 07:05"));
        QCOMPARE(format::settlementDate(t), QStringLiteral("2025-03-09"));
    }

    void settlementPeriod_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("period");
        QTest::newRow("midnight") << QTime(0, 0) << 1;
        QTest::newRow("00:29") << QTime(0, 29, 59) << 1;
        QTest::newRow("00:30") << QTime(0, 30) << 2;
        QTest::newRow("23:59") << QTime(23, 59) << 48;
    }
    void settlementPeriod()
    {
        QFETCH(QTime, time);
        QFETCH(int, period);
        QCOMPARE(clock::settlementPeriod(QDateTime(QDate(2025, 6, 30), time, QTimeZone::utc())), period);
    }

    void clockCanBeFixed()
    {
        const QDateTime fixedNow(QDate(2025, 1, 1), QTime(12, 0), QTimeZone::utc());
        clock::setNowForTesting([=] { return fixedNow; });
        QCOMPARE(clock::nowUtc(), fixedNow);
        clock::setNowForTesting({});
        QVERIFY(clock::nowUtc() != fixedNow);
    }
};

QTEST_GUILESS_MAIN(TestScreenCommon)
#include "tst_screen_common.moc"
