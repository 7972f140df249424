// The limits on a whole request, as each client sets them for real: BMRS 20 s
// (8 s for frequency), Kestrane 90 s, the NESO portal 20 s a day and the
// update manifest 10 s. The main thread's timers run on a virtual clock, so
// each request is seen still waiting a millisecond before its limit and given
// up exactly at it, without the test waiting either out.

#include "virtual_clock_dispatcher.h"

#include "services/bmrs_service.h"
#include "services/kestrane_service.h"
#include "services/neso_service.h"
#include "services/service_errors.h"
#include "test_http_server.h"
#include "update_service.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace wattmere;
using namespace wattmere::test;
using namespace std::chrono_literals;

namespace {

// What became of one operation: nothing yet, or its failure text (empty when
// it completed without throwing) and, for those that never throw, what it
// reported instead.
struct Progress
{
    bool finished = false;
    QString failure;
    QString reported;
};

template<typename T>
QCoro::Task<> follow(QCoro::Task<T> task, std::shared_ptr<Progress> progress,
                     std::function<QString(const T &)> report = {})
{
    try {
        const T value = co_await task;
        if (report)
            progress->reported = report(value);
    } catch (const ServiceException &e) {
        progress->failure = e.toString();
    } catch (const std::exception &e) {
        progress->failure = QString::fromUtf8(e.what());
    }
    progress->finished = true;
}

// One client's operation against a server that reads the request and never
// answers. start() keeps whatever it needs alive in `keep` and returns the
// operation's progress.
struct Operation
{
    std::function<std::shared_ptr<Progress>(const QString &origin, std::vector<std::shared_ptr<void>> &keep)> start;
};

} // namespace

Q_DECLARE_METATYPE(Operation)

class TestServiceTimeouts : public QObject
{
    Q_OBJECT

private slots:
    void requestGivenUpExactlyAtItsLimit_data();
    void requestGivenUpExactlyAtItsLimit();
};

void TestServiceTimeouts::requestGivenUpExactlyAtItsLimit_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<QString>("failure"); // the failure text, or what the operation reported

    QTest::newRow("BMRS FUELINST") << Operation{[](const QString &origin, auto &keep) {
        auto service = std::make_shared<BmrsService>(origin);
        keep.push_back(service);
        auto progress = std::make_shared<Progress>();
        keep.push_back(std::make_shared<QCoro::Task<>>(follow(service->getFuelInst(), progress)));
        return progress;
    }} << 20'000 << QStringLiteral("BmrsException: Request failed: timed out after 20 s");

    QTest::newRow("BMRS NDF") << Operation{[](const QString &origin, auto &keep) {
        auto service = std::make_shared<BmrsService>(origin);
        keep.push_back(service);
        auto progress = std::make_shared<Progress>();
        keep.push_back(
            std::make_shared<QCoro::Task<>>(follow(service->getNdf(QStringLiteral("2025-06-10")), progress)));
        return progress;
    }} << 20'000 << QStringLiteral("BmrsException: Request failed: timed out after 20 s");

    // Frequency never throws: a request given up is no reading.
    QTest::newRow("BMRS frequency") << Operation{[](const QString &origin, auto &keep) {
        auto service = std::make_shared<BmrsService>(origin);
        keep.push_back(service);
        auto progress = std::make_shared<Progress>();
        std::function<QString(const std::optional<double> &)> report = [](const std::optional<double> &hz) {
            return hz ? QString::number(*hz) : QStringLiteral("no reading");
        };
        keep.push_back(std::make_shared<QCoro::Task<>>(follow(service->getLatestFrequency(), progress, report)));
        return progress;
    }} << 8'000 << QStringLiteral("no reading");

    QTest::newRow("Kestrane BMU status") << Operation{[](const QString &origin, auto &keep) {
        auto service = std::make_shared<KestraneService>(origin);
        keep.push_back(service);
        auto progress = std::make_shared<Progress>();
        keep.push_back(std::make_shared<QCoro::Task<>>(follow(service->getBmuStatus(), progress)));
        return progress;
    }} << 90'000 << QStringLiteral("KestraneException: Request failed: timed out after 90 s");

    // BSUoS counts a day given up among those that failed.
    QTest::newRow("NESO BSUoS day") << Operation{[](const QString &origin, auto &keep) {
        auto service = std::make_shared<NesoService>(origin);
        keep.push_back(service);
        auto progress = std::make_shared<Progress>();
        std::function<QString(const BsuosResult &)> report = [](const BsuosResult &r) {
            return QStringLiteral("%1 of %2 days failed").arg(r.daysFailed).arg(r.daysRequested);
        };
        const QDateTime day(QDate(2025, 6, 10), QTime(0, 0), Qt::UTC);
        keep.push_back(std::make_shared<QCoro::Task<>>(follow(service->getBsuos(day, day), progress, report)));
        return progress;
    }} << 20'000 << QStringLiteral("1 of 1 days failed");

    // A check that fails reports it with checkFinished(false).
    QTest::newRow("update manifest") << Operation{[](const QString &origin, auto &keep) {
        corvane::UpdateService::Environment environment;
        environment.config = corvane::UpdateConfig{origin, QStringLiteral("bucket"), QStringLiteral("key")};
        environment.runningBuild = QStringLiteral("1");
        auto service = std::make_shared<corvane::UpdateService>(environment);
        keep.push_back(service);
        auto progress = std::make_shared<Progress>();
        QObject::connect(service.get(), &corvane::UpdateService::checkFinished, service.get(), [progress](bool ok) {
            progress->finished = true;
            progress->reported = ok ? QStringLiteral("check succeeded") : QStringLiteral("check failed");
        });
        keep.push_back(std::make_shared<QCoro::Task<>>(service->initialise()));
        return progress;
    }} << 10'000 << QStringLiteral("check failed");
}

void TestServiceTimeouts::requestGivenUpExactlyAtItsLimit()
{
    QFETCH(Operation, operation);
    QFETCH(int, limitMs);
    QFETCH(QString, failure);

    TestHttpServer server;
    server.setHandler([](const RecordedRequest &) { return ScriptedReply::never(); });
    std::vector<std::shared_ptr<void>> keep;
    const auto progress = operation.start(server.origin(), keep);
    // The limit runs from when the request is sent; the clock stands still
    // until the server has it.
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(), 1, 20000);
    QVERIFY(!progress->finished);

    virtualClock()->advance(std::chrono::milliseconds(limitMs - 1));
    QTest::qWait(100); // time for anything due to arrive (none should)
    QVERIFY2(!progress->finished, qPrintable(progress->failure + progress->reported));
    QCOMPARE(server.requestCount(), 1);

    virtualClock()->advance(1ms);
    QTRY_VERIFY_WITH_TIMEOUT(progress->finished, 20000);
    QCOMPARE(progress->failure.isEmpty() ? progress->reported : progress->failure, failure);
    // Given up, not asked again.
    QCOMPARE(server.requestCount(), 1);
    keep.clear();
}

WATTMERE_VIRTUAL_CLOCK_MAIN(TestServiceTimeouts, QCoreApplication)

#include "tst_service_timeouts.moc"
