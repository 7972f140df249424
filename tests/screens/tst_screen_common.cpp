#include "screens/common/clock.h"
#include "screens/common/error_view.h"
#include "screens/common/format.h"
#include "screens/common/load_status.h"
#include "services/service_errors.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <stdexcept>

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

    // What the error view shows for a failed load.
    void errorMessage()
    {
        auto messageOf = [](auto error) { return errorMessageFor(std::make_exception_ptr(error)); };
        QCOMPARE(messageOf(BmrsException(QStringLiteral("HTTP 404 for /datasets/NDF"))),
                 QStringLiteral("HTTP 404 for /datasets/NDF"));
        QCOMPARE(messageOf(NesoException(QStringLiteral("HTTP 500 for BSUoS 2025-01-01"))),
                 QStringLiteral("Failed to load data"));
        QCOMPARE(messageOf(KestraneException(QStringLiteral("HTTP 502"))), QStringLiteral("Failed to load data"));
        QCOMPARE(messageOf(DataFormatError(QStringLiteral("settlementPeriod: expected an integer"))),
                 QStringLiteral("Failed to load data"));
        QCOMPARE(messageOf(std::runtime_error("time-out")), QStringLiteral("Failed to load data"));
        QCOMPARE(errorMessageFor(nullptr), QStringLiteral("Failed to load data"));
    }

    void fixed_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("withSign");
        QTest::newRow("rounds half away") << 12.345 << 1 << "12.3"
                                          << "+12.3";
        QTest::newRow("no separators") << 123456.78 << 2 << "123456.78"
                                       << "+123456.78";
        QTest::newRow("zero is non-negative") << 0.0 << 1 << "0.0"
                                              << "+0.0";
        QTest::newRow("negative") << -250.4 << 0 << "-250"
                                  << "-250";
        QTest::newRow("tiny negative keeps its sign") << -0.01 << 1 << "-0.0"
                                                      << "-0.0";
        QTest::newRow("negative zero has none") << -0.0 << 1 << "0.0"
                                                << "+0.0";
        // No cell holds the digits of these.
        QTest::newRow("largest shown") << 999999999999.0 << 0 << "999999999999"
                                       << "+999999999999";
        QTest::newRow("1e12") << 1e12 << 0 << "—"
                              << "—";
        QTest::newRow("1e308") << 1e308 << 2 << "—"
                               << "—";
        QTest::newRow("-1e308") << -1e308 << 2 << "—"
                                << "—";
        QTest::newRow("infinite") << qInf() << 1 << "—"
                                  << "—";
        QTest::newRow("not a number") << qQNaN() << 1 << "—"
                                      << "—";
    }

    // Each quantity's physical range, through the helpers the screens use.
    void physicalBounds_data()
    {
        QTest::addColumn<int>("quantity");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("divisor");
        QTest::addColumn<QString>("plain");    // fixedOf with 1 decimal
        QTest::addColumn<QString>("withSign"); // signedFixedOf with 1 decimal
        using Q = format::Quantity;
        const auto q = [](Q quantity) { return int(quantity); };
        QTest::newRow("power, a real total as GW") << q(Q::Power) << 35210.0 << 1000.0 << "35.2"
                                                   << "+35.2";
        QTest::newRow("power, at the bound") << q(Q::Power) << -1e6 << 1.0 << "-1000000.0"
                                             << "-1000000.0";
        QTest::newRow("power, past the bound") << q(Q::Power) << 1.0000001e6 << 1000.0 << "—"
                                               << "—";
        QTest::newRow("power, 1e308") << q(Q::Power) << 1e308 << 1.0 << "—"
                                      << "—";
        QTest::newRow("power, overflowed sum") << q(Q::Power) << 1e308 * 10 << 1.0 << "—"
                                               << "—";
        QTest::newRow("energy, four weeks as GWh") << q(Q::Energy) << 2.5e7 << 1000.0 << "25000.0"
                                                   << "+25000.0";
        QTest::newRow("energy, past the bound") << q(Q::Energy) << 1.5e8 << 1000.0 << "—"
                                                << "—";
        QTest::newRow("volume, real NIV") << q(Q::Volume) << -412.25 << 1.0 << "-412.3"
                                          << "-412.3";
        QTest::newRow("volume, past the bound") << q(Q::Volume) << -2e7 << 1.0 << "—"
                                                << "—";
        QTest::newRow("price, negative") << q(Q::Price) << -75.04 << 1.0 << "-75.0"
                                         << "-75.0";
        QTest::newRow("price, past the bound") << q(Q::Price) << 1e7 << 1.0 << "—"
                                               << "—";
        QTest::newRow("frequency, nominal") << q(Q::Frequency) << 50.02 << 1.0 << "50.0"
                                            << "+50.0";
        QTest::newRow("frequency, negative") << q(Q::Frequency) << -1.0 << 1.0 << "—"
                                             << "—";
        QTest::newRow("frequency, over 100 Hz") << q(Q::Frequency) << 100.5 << 1.0 << "—"
                                                << "—";
        QTest::newRow("percent, a share") << q(Q::Percent) << 33.33 << 1.0 << "33.3"
                                          << "+33.3";
        QTest::newRow("percent, not a number") << q(Q::Percent) << qQNaN() << 1.0 << "—"
                                               << "—";
    }
    void physicalBounds()
    {
        QFETCH(int, quantity);
        QFETCH(double, value);
        QFETCH(double, divisor);
        const auto q = format::Quantity(quantity);
        QTEST(format::fixedOf(q, value, 1, divisor), "plain");
        QTEST(format::signedFixedOf(q, value, 1, divisor), "withSign");
        QFETCH(QString, plain);
        QCOMPARE(format::isPhysical(value, q), plain != u"—");
        QCOMPARE(format::framed(u"£", plain, u"/MWh"), plain == u"—" ? plain : u"£"_qs + plain + u"/MWh"_qs);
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
