// BmrsService against a scripted loopback HTTP server: what it sends, how it
// reads the replies, and how it fails.

#include "services/bmrs_service.h"

#include "coro_wait.h"
#include "test_describe.h"
#include "test_http_server.h"

#include <QFile>
#include <QTcpServer>
#include <QtTest>

using namespace wattmere;
using namespace wattmere::test;
using namespace std::chrono_literals;

// Lets a ScriptedReply be stored in a Qt Test data column and read back with QFETCH, as the
// time-out test does. The macro specialises a Qt template, so it has to stand outside the
// namespaces and spell the type with its full name.
Q_DECLARE_METATYPE(wattmere::test::ScriptedReply)

// Qt 6.4 has no QString + u"...".
inline QString operator+(const QString &a, const char16_t *b)
{
    // fromUtf16 without a length reads up to the terminating zero, which a u"..." literal has.
    return a + QString::fromUtf16(b);
}

namespace {

// The part of each path that follows the server's origin. Recorded request paths include it, but
// the paths in BmrsException messages start after it: a failed demand request is reported as
// "/forecast/demand/day-ahead/latest".
const QString kBase = QStringLiteral("/bmrs/api/v1");
// The latest forecast of each period (demand) and start time (wind), asked by
// a window of start times.
const QString kDemandLatest = QStringLiteral("/bmrs/api/v1/forecast/demand/day-ahead/latest");
const QString kWindLatest = QStringLiteral("/bmrs/api/v1/forecast/generation/wind/latest");

// Builds one FUELHH row. The date goes into three places, since arg() replaces each occurrence of
// %1, and both times are midnight of that date whatever the period is. Rows from here therefore
// differ by date, period, fuel and generation, not by a realistic publish time.
QByteArray hhRow(const QString &date, int period, const char *fuel = "CCGT", int generation = 100)
{
    return QStringLiteral(R"({"settlementDate":"%1","settlementPeriod":%2,"fuelType":"%3","generation":%4,)"
                          R"("publishTime":"%1T00:00:00Z","startTime":"%1T00:00:00Z"})")
        .arg(date)
        .arg(period)
        .arg(QLatin1String(fuel))
        .arg(generation)
        .toUtf8();
}

QByteArray dataOf(const QList<QByteArray> &rows)
{
    // Rows are pasted in unchanged, so a test can pass one that breaks a rule on purpose. No rows
    // gives {"data":[]}, a valid empty reply.
    QByteArray body = "{\"data\":[";
    for (qsizetype i = 0; i < rows.size(); ++i)
        body += (i ? "," : "") + rows[i];
    return body + "]}";
}

// Starts at 02:00 UTC on 30 March 2025, inside the day that replyShapes asks for; a start outside
// that day would be filtered out and the row would not show in the result.
const QByteArray kWindRow =
    R"({"startTime":"2025-03-30T02:00:00Z","generation":1,"publishTime":"2025-03-30T01:00:00Z"})";

// The settlement date of a FUELHH request: the day after publishDateTimeFrom.
QString dayOfFuelHhRequest(const RecordedRequest &request)
{
    // The window opens at 22:00 UTC on the day before the one asked for, so two hours more is
    // midnight of the day itself: 2025-02-28T22:00:00Z gives 2025-03-01. The "Z" makes the parsed
    // time UTC, which keeps the local zone out of the result.
    const QDateTime from = QDateTime::fromString(request.queryValue(u"publishDateTimeFrom"_qs), Qt::ISODate);
    return from.addSecs(2 * 3600).date().toString(u"yyyy-MM-dd");
}

QString closedOrigin()
{
    // Listening on port 0 makes the system pick a free port. The number has to be read before
    // close(), because serverPort() returns 0 once the server has stopped listening. After that
    // nothing listens there and a connection is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

} // namespace

// Each test starts its own TestHttpServer, scripts its replies, and gives its origin to a new
// BmrsService, so no replies or request counts carry over between tests. awaitTask runs an
// operation and returns an outcome holding either the value or the failure. Qt Test calls a slot
// ending in _data first and then runs the slot of the same name once for each row it added.
class TestBmrsService : public QObject
{
    Q_OBJECT

private slots:
    void requestFrame_data();
    void requestFrame();
    void replyShapes_data();
    void replyShapes();
    void statusOtherThan200Fails_data();
    void statusOtherThan200Fails();
    void transportFailures();
    void timeOutLimitsTheWholeResponse_data();
    void timeOutLimitsTheWholeResponse();
    void fuelHhWindowForAPastDay();
    void fuelHhWindowForToday();
    void fuelHhTakesTheDateInItsOwnZone();
    void fuelHhKeepsOnlyItsSettlementDate();
    void fuelHhReplyShapes_data();
    void fuelHhReplyShapes();
    void fuelHhRangeBatchesOfSeven();
    void fuelHhRangeEdges();
    void fuelHhRangeReportsTheFirstFailureAfterItsBatch();
    void systemPricesFallBackOn403_data();
    void systemPricesFallBackOn403();
    void frequencyNeverFails_data();
    void frequencyNeverFails();
    void frequencyHasItsOwnShorterLimit();
    void marketIndexWritesInstantsAsUtc();
    void marketIndexOfDayIsTheSettlementDays();
    void repeatedRowsCountOnce_data();
    void repeatedRowsCountOnce();
    void demandForecastOfTheDayAheadEndpoint();
    void settlementDatesThatDoNotParseAreNeverSent_data();
    void settlementDatesThatDoNotParseAreNeverSent();
    void operationsRunTogether();
    void realFuelInstReply();
    void fuelInstKeepsTheNewestReading();
    void ndfKeepsOnlyItsSettlementDate();
    void windForecastKeepsTheLatestForecastOfTheDay();
    void replyBoundOfEachEndpoint_data();
    void replyBoundOfEachEndpoint();
};

// The operation column is a key that requestFrame turns into a call, so a new key here needs a
// branch there. The query is compared as one string in the order sent, which fixes the order of
// the parameters as well as their values.
void TestBmrsService::requestFrame_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query"); // decoded items "k=v&k=v"; "-" for no "?" at all

    // The call passes 10:15:00.400 as the current time. The window ends at 10:15:00, with the
    // fraction dropped, and starts 30 minutes earlier at 09:45:00.
    QTest::newRow("FUELINST, the last 30 minutes")
        << "fuelinst" << kBase + "/datasets/FUELINST"
        << "publishDateTimeFrom=2025-03-30T09:45:00Z&publishDateTimeTo=2025-03-30T10:15:00Z";
    QTest::newRow("system prices, date in the path")
        << "prices" << kBase + "/balancing/settlement/system-prices/2025-03-30"
        << "-";
    // Forecasts by start time over the day (documented parameters only; the
    // datasets' endpoints take no settlement date). A London day of 23 hours
    // (clocks forward) lies within its UTC day.
    QTest::newRow("NDF, the day's periods")
        << "ndf" << kDemandLatest << "from=2025-03-30T00:00:00Z&to=2025-03-31T00:00:00Z";
    // On 10 June London is at UTC+1, so the settlement day runs from 23:00 UTC on the 9th to 23:00
    // on the 10th. The window still ends at 00:00 UTC on the 11th, an hour later; rows from that
    // hour belong to the next settlement date and are removed after the reply is read.
    QTest::newRow("NDF, a summer day begins 23:00 UTC the day before")
        << "ndf-summer" << kDemandLatest << "from=2025-06-09T23:00:00Z&to=2025-06-11T00:00:00Z";
    // requestFrame passes 10:00:00.400 on 29 March and on 1 April, a day back and two days on from
    // its current time, less 15 minutes. The bounds go out as given, without being widened to
    // whole days.
    QTest::newRow("NDF, a window of start times")
        << "ndf-window" << kDemandLatest << "from=2025-03-29T10:00:00Z&to=2025-04-01T10:00:00Z";
    QTest::newRow("WINDFOR") << "wind" << kWindLatest << "from=2025-03-30T00:00:00Z&to=2025-03-31T00:00:00Z";
    QTest::newRow("FREQ, the last 10 minutes")
        << "freq" << kBase + "/datasets/FREQ"
        << "measurementDateTimeFrom=2025-03-30T10:05:00Z&measurementDateTimeTo=2025-03-30T10:15:00Z";
    QTest::newRow("market index") << "index" << kBase + "/balancing/pricing/market-index"
                                  << "from=2025-03-30T00:00:00Z&to=2025-03-31T00:00:00Z";
    // Period bounds make from/to settlement dates: the whole settlement day.
    QTest::newRow("market index of a settlement day")
        << "index-day" << kBase + "/balancing/pricing/market-index"
        << "from=2025-03-30T00:00:00Z&to=2025-03-30T00:00:00Z&settlementPeriodFrom=1&settlementPeriodTo=50";
    // The call is made with noon on 3 February. The window runs from two hours before that day to
    // half an hour after it, so the time of day passed in leaves no trace in the query.
    QTest::newRow("FUELHH") << "fuelhh" << kBase + "/datasets/FUELHH"
                            << "publishDateTimeFrom=2025-02-02T22:00:00Z&publishDateTimeTo=2025-02-04T00:30:00Z";
    // Solar and wind outturn by publish time (the only window the dataset
    // path documents): a day's, from the London day's start (the spring
    // clock change day starts at 00:00 UTC and ends at 23:00) to 24 hours
    // after its end.
    QTest::newRow("AGWS") << "agws" << kBase + "/datasets/AGWS"
                          << "publishDateTimeFrom=2025-03-30T00:00:00Z&publishDateTimeTo=2025-03-31T00:00:00Z";
    QTest::newRow("AGWS of a settlement day")
        << "agws-day" << kBase + "/datasets/AGWS"
        << "publishDateTimeFrom=2025-03-30T00:00:00Z&publishDateTimeTo=2025-03-31T23:00:00Z";
    QTest::newRow("system warnings, with their types")
        << "warnings" << kBase + "/system/warnings"
        << "publishDateTimeFrom=2025-03-30T00:00:00Z&publishDateTimeTo=2025-03-30T10:15:00Z";
}

void TestBmrsService::requestFrame()
{
    QFETCH(QString, operation);
    QFETCH(QString, path);
    QFETCH(QString, query);

    TestHttpServer server;
    // Every path gets the same valid empty reply, so an operation that asks for the wrong path
    // still succeeds and the mistake shows in the path comparison below, with both paths in the
    // message.
    server.setHandler([](const RecordedRequest &) { return ScriptedReply::json("{\"data\":[]}"); });
    BmrsService service(server.origin());
    const QDateTime midnight(QDate(2025, 3, 30), QTime(0, 0), Qt::UTC);
    // The 400 ms are there to show that query times are cut to whole seconds.
    const QDateTime now(QDate(2025, 3, 30), QTime(10, 15, 0, 400), Qt::UTC);
    bool finished = false;
    if (operation == u"fuelinst")
        finished = awaitTask(service.getFuelInst(now)).succeeded();
    else if (operation == u"prices")
        finished = awaitTask(service.getSystemPrices(u"2025-03-30"_qs)).succeeded();
    else if (operation == u"ndf")
        finished = awaitTask(service.getNdf(u"2025-03-30"_qs)).succeeded();
    else if (operation == u"ndf-summer")
        finished = awaitTask(service.getNdf(u"2025-06-10"_qs)).succeeded();
    else if (operation == u"ndf-window")
        finished = awaitTask(service.getNdfBetween(now.addDays(-1).addSecs(-15 * 60), now.addDays(2).addSecs(-15 * 60)))
                       .succeeded();
    else if (operation == u"index-day")
        finished = awaitTask(service.getMarketIndexOfDay(u"2025-03-30"_qs)).succeeded();
    else if (operation == u"wind")
        finished = awaitTask(service.getWindForecast(u"2025-03-30"_qs)).succeeded();
    else if (operation == u"freq")
        finished = awaitTask(service.getLatestFrequency(now)).succeeded();
    else if (operation == u"index")
        finished = awaitTask(service.getMarketIndex(midnight, midnight.addDays(1))).succeeded();
    else if (operation == u"fuelhh")
        finished = awaitTask(service.getFuelHh(QDateTime(QDate(2025, 2, 3), QTime(12, 0), Qt::UTC))).succeeded();
    else if (operation == u"agws")
        finished = awaitTask(service.getWindSolarOutturn(midnight, midnight.addDays(1))).succeeded();
    else if (operation == u"agws-day")
        finished = awaitTask(service.getWindSolarOutturnOfDay(u"2025-03-30"_qs)).succeeded();
    else if (operation == u"warnings")
        finished = awaitTask(service.getSystemWarnings(midnight, now)).succeeded();
    // A key that no branch above takes leaves finished false, so a mistyped row in the data
    // function fails here instead of passing without a request.
    QVERIFY(finished);

    // One call has to give exactly one request. The check also comes before first(), which needs a
    // list that is not empty.
    QCOMPARE(server.requestCount(), 1);
    const RecordedRequest &request = server.requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, path);
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    // "-" asks for a target without any "?", which is stricter than an empty list of items: a lone
    // "?" at the end would fail too.
    if (query == u"-") {
        QVERIFY2(!request.hasQuery, request.target.constData());
    } else {
        // The items are rebuilt in the order the server recorded them, so swapped parameters make
        // the comparison fail.
        QStringList items;
        for (const auto &[k, v] : request.queryItems())
            items << k + u'=' + v;
        QCOMPARE(items.join(u'&'), query);
    }
}

// The expected column holds either the rows as describeAll writes them or the failure text.
// Well-formed JSON of the wrong shape gives a DataFormatError that names the place; a body that is
// not JSON gives a BmrsException.
void TestBmrsService::replyShapes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    // The second row is moved to 03:00 because the wind forecast keeps one row for each start
    // time; two identical rows would come back as one. The replacement leaves the publish time
    // alone, as that reads T01:00.
    QTest::newRow("object with data") << dataOf({kWindRow, QByteArray(kWindRow).replace("T02:00", "T03:00")})
                                      << "2025-03-30T02:00:00.000Z 1 | 2025-03-30T03:00:00.000Z 1";
    QTest::newRow("bare array") << "[" + kWindRow + "]"
                                << "2025-03-30T02:00:00.000Z 1";
    // A reply without data, or with data set to null, counts as no rows and is not a failure. A
    // value of another type under the same name is one, as the text "none" shows further down.
    QTest::newRow("object without data") << QByteArray(R"({"metadata":{"datasets":["WINDFOR"]}})") << "";
    QTest::newRow("data null") << QByteArray(R"({"data":null})") << "";
    QTest::newRow("data not an array") << QByteArray(R"({"data":"none"})")
                                       << "DataFormatError: data: expected an array, got a string";
    QTest::newRow("element not an object")
        << QByteArray(R"([null])") << "DataFormatError: data[0]: expected an object, got null";
    // The generation is a number in quotes, which is not converted. The first row is good, so the
    // message names index 1, and that one bad row fails the whole reply.
    QTest::newRow("record rule broken")
        << dataOf({kWindRow,
                   R"({"startTime":"2025-03-30T02:00:00Z","generation":"1","publishTime":"2025-03-30T01:00:00Z"})"})
        << "DataFormatError: data[1]: WindForecastRecord.generation: expected an integer or a real, got a string";
    QTest::newRow("empty body") << QByteArray() << "BmrsException: Request failed: invalid JSON: Empty: no JSON found";
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>")
                              << "BmrsException: Request failed: invalid JSON: The JSON document has an improper "
                                 "structure: missing or superfluous commas, braces, missing keys, etc.";
    // The byte 0xff cannot occur in UTF-8. It stands in a member that no record uses, so the row
    // shows that the whole body is checked and not just the data.
    QTest::newRow("invalid UTF-8") << QByteArray("{\"data\":[],\"x\":\"\xff\"}")
                                   << "BmrsException: Request failed: invalid JSON: The input is not valid UTF-8";
}

void TestBmrsService::replyShapes()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    TestHttpServer server;
    server.on(kWindLatest, ScriptedReply::json(body));
    BmrsService service(server.origin());
    const auto outcome = awaitTask(service.getWindForecast(u"2025-03-30"_qs));
    // Checked first so that an operation still running when the wait ends is reported as such and
    // not as a mismatch of text.
    QVERIFY(outcome.finished);
    // The value is dereferenced only after success; otherwise the failure text takes its place,
    // which lets one column describe both kinds of result.
    QCOMPARE(outcome.succeeded() ? describeAll(*outcome.value) : outcome.failureText(), expected);
}

void TestBmrsService::statusOtherThan200Fails_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("404") << 404;
    QTest::newRow("500") << 500;
    // 201 and 204 are success codes in HTTP, but the service takes a reply as data only when the
    // status is exactly 200.
    QTest::newRow("201 is not 200") << 201;
    QTest::newRow("204 is not 200") << 204;
}

void TestBmrsService::statusOtherThan200Fails()
{
    QFETCH(int, status);
    TestHttpServer server;
    // The body is a valid empty reply, so the status is the only thing that can make the request
    // fail.
    server.on(kDemandLatest, ScriptedReply::json(dataOf({}), status));
    BmrsService service(server.origin());
    const auto outcome = awaitTask(service.getNdf(u"2025-03-30"_qs));
    const auto error = outcome.errorAs<BmrsException>();
    QVERIFY(error);
    // The message carries the path below the API prefix, without the query: for 404 it reads "HTTP
    // 404 for /forecast/demand/day-ahead/latest". toString() puts the type name in front, and
    // httpStatus() gives the number for callers that need to tell statuses apart.
    QCOMPARE(error->message(), QStringLiteral("HTTP %1 for /forecast/demand/day-ahead/latest").arg(status));
    QCOMPARE(error->toString(),
             QStringLiteral("BmrsException: HTTP %1 for /forecast/demand/day-ahead/latest").arg(status));
    QCOMPARE(error->httpStatus(), status);
    // A failed status is not retried.
    QCOMPARE(server.requestCount(), 1);
}

void TestBmrsService::transportFailures()
{
    // Nothing listens at this origin, so the failure comes from the connection itself and the
    // message has no HTTP status.
    BmrsService refused(closedOrigin());
    const auto outcome = awaitTask(refused.getFuelInst());
    const auto error = outcome.errorAs<BmrsException>();
    QVERIFY(error);
    QCOMPARE(error->message(), u"Request failed: Connection refused"_qs);

    // The origin may carry a path prefix and a trailing "/".
    TestHttpServer server;
    server.on(u"/proxy/bmrs/api/v1/datasets/FUELINST"_qs, ScriptedReply::json("[]"));
    // The origin ends in "/" and the API path begins with one. They have to be joined with a
    // single slash to match the path registered above.
    BmrsService prefixed(server.origin() + u"/proxy/");
    QVERIFY(awaitTask(prefixed.getFuelInst()).succeeded());
}

void TestBmrsService::timeOutLimitsTheWholeResponse_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::newRow("no answer at all") << ScriptedReply::never();
    // Blanks before the value are valid JSON, so this body would be read as an empty list if it
    // were allowed to arrive in full. The failure can then come only from the limit on the total
    // time.
    ScriptedReply trickle = ScriptedReply::json(QByteArray(400, ' ') + "[]");
    trickle.trickle = 10ms; // never silent long enough for an inactivity limit
    QTest::newRow("answer trickling in") << trickle;
}

void TestBmrsService::timeOutLimitsTheWholeResponse()
{
    QFETCH(ScriptedReply, reply);
    TestHttpServer server;
    server.on(kBase + u"/datasets/FUELINST", reply);
    BmrsService service(server.origin());
    // The first limit applies to ordinary requests and the second to the frequency request.
    // getFuelInst is under the first, and the failure text has to repeat its length.
    service.setTimeouts(300ms, 300ms);
    const auto outcome = awaitTask(service.getFuelInst());
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.failureText(), u"BmrsException: Request failed: timed out after 300 ms"_qs);
    // The server learns of the closed connection through the event loop, some time after the task
    // has ended, so the count is polled instead of being read once.
    QTRY_COMPARE(server.inFlight(), 0); // the reply was aborted, the connection closed
}

void TestBmrsService::fuelHhWindowForAPastDay()
{
    TestHttpServer server;
    server.on(kBase + u"/datasets/FUELHH", ScriptedReply::json("[]"));
    BmrsService service(server.origin());
    // The last millisecond of 1 March still belongs to 1 March. Two hours before that day begins
    // is 22:00 on 28 February, as 2025 is not a leap year; rounding the time up would move both
    // bounds by a day.
    QVERIFY(awaitTask(service.getFuelHh(QDateTime(QDate(2025, 3, 1), QTime(23, 59, 59, 999), Qt::UTC))).succeeded());
    const RecordedRequest &request = server.requests().first();
    QCOMPARE(request.queryValue(u"publishDateTimeFrom"_qs), u"2025-02-28T22:00:00Z"_qs);
    // A half hour is published when it ends: the day's last one at 00:00 the next day.
    QCOMPARE(request.queryValue(u"publishDateTimeTo"_qs), u"2025-03-02T00:30:00Z"_qs);
}

void TestBmrsService::fuelHhWindowForToday()
{
    TestHttpServer server;
    server.on(kBase + u"/datasets/FUELHH", ScriptedReply::json("[]"));
    BmrsService service(server.origin());
    // The times taken before and after the call enclose the moment at which the service reads the
    // clock. For the current day the window ends at that moment, not half an hour after midnight
    // as it does for a past day.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    QVERIFY(awaitTask(service.getFuelHh(before)).succeeded());
    const QDateTime after = QDateTime::currentDateTimeUtc();
    const RecordedRequest &request = server.requests().first();
    const QString to = request.queryValue(u"publishDateTimeTo"_qs);
    // The form yyyy-MM-ddTHH:mm:ssZ has 20 characters, so the length check rules out fractions of
    // a second and a written offset.
    QVERIFY2(to.endsWith(u'Z') && to.size() == 20, qPrintable(to));
    const QDateTime upper = QDateTime::fromString(to, Qt::ISODate);
    QCOMPARE(upper.timeSpec(), Qt::UTC);
    // The current time, to the second (fractions dropped).
    QVERIFY2(upper >= before.addMSecs(-before.time().msec()) && upper <= after, qPrintable(to));
    // When midnight UTC passes during the call the two dates differ and the lower bound is not
    // compared.
    if (before.date() == after.date())
        QCOMPARE(request.queryValue(u"publishDateTimeFrom"_qs),
                 before.date().addDays(-1).toString(u"yyyy-MM-dd") + u"T22:00:00Z");
}

void TestBmrsService::fuelHhTakesTheDateInItsOwnZone()
{
    // The test runs with TZ=Europe/London. 00:30 on 30 June local time is
    // 23:30 UTC on 29 June; the day asked for is the local one.
    TestHttpServer server;
    // One row for each of the two candidate dates. Reading the argument as UTC would ask for 29
    // June and keep the first row; the local date keeps the second.
    server.on(kBase + u"/datasets/FUELHH",
              ScriptedReply::json(dataOf({hhRow(u"2025-06-29"_qs, 48), hhRow(u"2025-06-30"_qs, 1)})));
    BmrsService service(server.origin());
    const auto outcome = awaitTask(service.getFuelHh(QDateTime(QDate(2025, 6, 30), QTime(0, 30), Qt::LocalTime)));
    QVERIFY(outcome.succeeded());
    // Midnight UTC of 30 June less two hours. The date comes from the local calendar, but the
    // window is still built on the UTC day, so the summer offset does not shift it.
    QCOMPARE(server.requests().first().queryValue(u"publishDateTimeFrom"_qs), u"2025-06-29T22:00:00Z"_qs);
    QCOMPARE(outcome.value->size(), 1);
    QCOMPARE(outcome.value->first().settlementDate, u"2025-06-30"_qs);
    // An offset value gives the calendar date it shows.
    const auto offset = awaitTask(
        service.getFuelHh(QDateTime(QDate(2025, 6, 29), QTime(23, 0), Qt::OffsetFromUTC, -5 * 3600)));
    QVERIFY(offset.succeeded());
    // 23:00 at five hours behind UTC is already 04:00 UTC on 30 June. The window starts at 22:00
    // on the 28th, which belongs to 29 June, the date the value itself shows.
    QCOMPARE(server.requests().at(1).queryValue(u"publishDateTimeFrom"_qs), u"2025-06-28T22:00:00Z"_qs);
}

void TestBmrsService::fuelHhKeepsOnlyItsSettlementDate()
{
    TestHttpServer server;
    // The replacement in the fourth row includes the quotes, so it changes the settlement date and
    // leaves both times, where a "T" follows the date. A date written that way does not make the
    // reply fail.
    server.on(kBase + u"/datasets/FUELHH",
              ScriptedReply::json(dataOf({hhRow(u"2025-03-01"_qs, 2, "WIND"), hhRow(u"2025-02-28"_qs, 48),
                                          hhRow(u"2025-03-01"_qs, 1, "CCGT"),
                                          hhRow(u"2025-03-01"_qs, 1).replace("\"2025-03-01\"", "\"2025-3-01\""),
                                          hhRow(u"2025-03-01"_qs, 2, "NUCLEAR")})));
    BmrsService service(server.origin());
    const QDateTime day(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
    const auto all = awaitTask(service.getFuelHh(day));
    QVERIFY(all.succeeded());
    QStringList kept;
    for (const FuelHhRecord &r : *all.value)
        kept << QStringLiteral("%1/%2").arg(r.settlementPeriod).arg(r.fuelType);
    // Kept rows stay in the order of the reply. They are not sorted by period, so period 2 comes
    // before period 1 here.
    QCOMPARE(kept.join(u' '), u"2/WIND 1/CCGT 2/NUCLEAR"_qs);

    // Asks the same day again, limited to period 2. Both fuels of that period remain and the row
    // of period 1 goes.
    const auto period = awaitTask(service.getFuelHhSp(day, 2));
    QVERIFY(period.succeeded());
    QCOMPARE(period.value->size(), 2);
    QCOMPARE(period.value->at(1).fuelType, u"NUCLEAR"_qs);
}

void TestBmrsService::fuelHhReplyShapes_data()
{
    // FUELHH replies are read in one pass when plain and decoded in full
    // otherwise: the outcome must be the same as for the other datasets.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    // The reference row that most cases below reuse: 1 March, period 3, WIND, 250. The test asks
    // for 1 March, so the extra row of 28 February in the plain reply does not appear in the
    // expected text.
    const QByteArray row = hhRow(u"2025-03-01"_qs, 3, "WIND", 250);
    const QString rowText = u"2025-03-01 3 WIND 250 2025-03-01T00:00:00.000Z 2025-03-01T00:00:00.000Z"_qs;
    QTest::newRow("plain reply") << dataOf({row, hhRow(u"2025-02-28"_qs, 48)}) << rowText;
    QTest::newRow("bare array") << "[" + row + "]" << rowText;
    QTest::newRow("escaped text, decoded in full")
        << dataOf({QByteArray(row).replace("WIND", "WI\\u004eD")}) << rowText;
    QTest::newRow("data null") << QByteArray(R"({"data":null})") << "";
    QTest::newRow("empty body") << QByteArray() << "BmrsException: Request failed: invalid JSON: Empty: no JSON found";
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>")
                              << "BmrsException: Request failed: invalid JSON: The JSON document has an improper "
                                 "structure: missing or superfluous commas, braces, missing keys, etc.";
    // The row is complete and valid before the surplus "]" arrives. It must not be returned: an
    // error after the rows still fails the whole reply.
    QTest::newRow("rows, then garbage")
        << dataOf({row}) + "]"
        << "BmrsException: Request failed: invalid JSON: The JSON document has an improper structure: missing or "
           "superfluous commas, braces, missing keys, etc.";
    QTest::newRow("invalid UTF-8 in a member no record reads")
        << "{\"data\":[" + row + "],\"x\":\"\xff\"}"
        << "BmrsException: Request failed: invalid JSON: The input is not valid UTF-8";
    // JSON wants a digit after the decimal point, so "1." is malformed. As with the stray byte
    // above, the fault lies outside the rows and has to be found even though nothing reads that
    // member.
    QTest::newRow("bad number in a member no record reads")
        << "{\"data\":[" + row + "],\"x\":1.}"
        << "BmrsException: Request failed: invalid JSON: Problem while parsing a number";
    // 3.0 equals 3, but it is written as a real, and settlementPeriod takes integers only. The
    // first row is good, so the message names index 1.
    QTest::newRow("record rule broken")
        << dataOf({row, QByteArray(row).replace("\"settlementPeriod\":3", "\"settlementPeriod\":3.0")})
        << "DataFormatError: data[1]: FuelHhRecord.settlementPeriod: expected an integer, got a real";
    QTest::newRow("data not an array") << QByteArray(R"({"data":{}})")
                                       << "DataFormatError: data: expected an array, got an object";
}

void TestBmrsService::fuelHhReplyShapes()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    TestHttpServer server;
    server.on(kBase + u"/datasets/FUELHH", ScriptedReply::json(body));
    BmrsService service(server.origin());
    const auto outcome = awaitTask(service.getFuelHh(QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC)));
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.succeeded() ? describeAll(*outcome.value) : outcome.failureText(), expected);
}

void TestBmrsService::fuelHhRangeBatchesOfSeven()
{
    // Earlier days answer later, so arrival order and result order differ.
    TestHttpServer server;
    // The delay is 150 ms less 10 ms for each day of the month: day 1 waits 140 ms, day 7 waits 80
    // ms and day 10 waits 50 ms.
    server.setHandler([](const RecordedRequest &request) {
        const QString day = dayOfFuelHhRequest(request);
        const int dayNumber = day.right(2).toInt();
        return ScriptedReply::json(dataOf({hhRow(day, 1), hhRow(day, 2)}))
            .delayed(std::chrono::milliseconds(150 - 10 * dayNumber));
    });
    BmrsService service(server.origin());
    // Dates count here, not the time between them. From 18:00 on the 1st to 01:00 on the 10th is
    // less than nine full days, yet both end dates are included, which makes ten days and ten
    // requests.
    const auto outcome = awaitTask(service.getFuelHhRange(QDateTime(QDate(2025, 3, 1), QTime(18, 0), Qt::UTC),
                                                          QDateTime(QDate(2025, 3, 10), QTime(1, 0), Qt::UTC)));
    QVERIFY(outcome.succeeded());
    QCOMPARE(server.requestCount(), 10);

    QStringList days;
    // Each day answers with two rows, so every second row gives one entry for each day. Rows of
    // two days mixed together would break the sequence compared below.
    for (int i = 0; i < outcome.value->size(); i += 2)
        days << outcome.value->at(i).settlementDate.right(2);
    QCOMPARE(days.join(u' '), u"01 02 03 04 05 06 07 08 09 10"_qs);

    // Sets drop repeated days. Sizes of 7 and 3 together with ten requests prove that no day was
    // asked for twice.
    QSet<QString> firstBatch, secondBatch;
    for (const RecordedRequest &request : server.requests()) {
        const int day = dayOfFuelHhRequest(request).right(2).toInt();
        (day <= 7 ? firstBatch : secondBatch) << dayOfFuelHhRequest(request);
        // Days 8-10 are asked for only when all of days 1-7 have been answered.
        if (day > 7)
            QVERIFY2(request.answeredBefore >= 7, qPrintable(dayOfFuelHhRequest(request)));
        else
            QCOMPARE(request.index < 7, true);
    }
    QCOMPARE(firstBatch.size(), 7);
    QCOMPARE(secondBatch.size(), 3);
    // Days of a batch overlap (the client opens at most 6 connections to one host).
    QVERIFY(server.maxInFlight() > 1);
    // No more than one batch may be open at a time.
    QVERIFY(server.maxInFlight() <= 7);
}

void TestBmrsService::fuelHhRangeEdges()
{
    TestHttpServer server;
    server.on(kBase + u"/datasets/FUELHH", ScriptedReply::json("[]"));
    BmrsService service(server.origin());
    const QDateTime day(QDate(2025, 3, 5), QTime(0, 0), Qt::UTC);

    // Both times fall on 5 March, so the range is one day and needs one request.
    const auto single = awaitTask(service.getFuelHhRange(day.addSecs(3600), day.addSecs(23 * 3600)));
    QVERIFY(single.succeeded());
    QCOMPARE(server.requestCount(), 1);

    // An end before the start is an empty range, not an error: the call succeeds with no rows, and
    // the request count stays at 1 because nothing was sent.
    const auto backwards = awaitTask(service.getFuelHhRange(day, day.addDays(-1)));
    QVERIFY(backwards.succeeded());
    QVERIFY(backwards.value->isEmpty());
    QCOMPARE(server.requestCount(), 1);
}

void TestBmrsService::fuelHhRangeReportsTheFirstFailureAfterItsBatch()
{
    // Day 3 fails at once, day 1 fails later, the others answer slowly.
    TestHttpServer server;
    // Day 3 answers 500 at once, day 1 answers 502 after 100 ms, and the other days take 200 ms.
    // The expected error is the 500, so the first failure in time is reported, not the one with
    // the earliest date.
    server.setHandler([](const RecordedRequest &request) {
        const QString day = dayOfFuelHhRequest(request);
        if (day == u"2025-03-03")
            return ScriptedReply::json("{}", 500);
        if (day == u"2025-03-01")
            return ScriptedReply::json("{}", 502).delayed(100ms);
        return ScriptedReply::json(dataOf({hhRow(day, 1)})).delayed(200ms);
    });
    BmrsService service(server.origin());
    const QDateTime from(QDate(2025, 3, 1), QTime(0, 0), Qt::UTC);
    // Thirteen days on from the 1st is a range of 14 days, enough for two full batches. The
    // failures in the first one must keep the second from being sent.
    const auto outcome = awaitTask(service.getFuelHhRange(from, from.addDays(13)));
    const auto error = outcome.errorAs<BmrsException>();
    QVERIFY(error);
    QCOMPARE(error->message(), u"HTTP 500 for /datasets/FUELHH"_qs);
    QCOMPARE(server.requestCount(), 7);  // no second batch
    QCOMPARE(server.answeredCount(), 7); // reported once the whole batch had finished
}

// A 403 makes the service ask once more, for the day before. Where secondPath is empty no second
// request is expected, and secondStatus then has no effect.
void TestBmrsService::systemPricesFallBackOn403_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("firstStatus");
    QTest::addColumn<int>("secondStatus");
    QTest::addColumn<QString>("secondPath"); // "" when no second request
    QTest::addColumn<QString>("expected");

    const QByteArray row =
        R"({"settlementDate":"2025-02-28","settlementPeriod":3,"startTime":"2025-02-28T01:00:00Z","systemSellPrice":50,"systemBuyPrice":51.5})";
    const QString prefix = kBase + u"/balancing/settlement/system-prices/";
    QTest::newRow("403 then empty") << "2025-03-01" << 403 << 200 << prefix + u"2025-02-28" << "";
    // The row returned is dated 28 February although 1 March was asked for, so the rows of the day
    // before come back as they are. The text lists the period, the two prices, and "none" for each
    // of the two values the row does not carry.
    QTest::newRow("403 then data") << "2025-03-01" << 403 << 200 << prefix + u"2025-02-28" << "3 50 51.5 none none";
    // A second 403 ends in an empty list, not in a failure. Another bad status on the second
    // request is reported, with the earlier date in its path, as the next row shows.
    QTest::newRow("403 twice") << "2025-03-01" << 403 << 403 << prefix + u"2025-02-28" << "";
    QTest::newRow("403 then 500") << "2025-03-01" << 403 << 500 << prefix + u"2025-02-28"
                                  << "BmrsException: HTTP 500 for /balancing/settlement/system-prices/2025-02-28";
    QTest::newRow("500 at once") << "2025-03-01" << 500 << 200 << ""
                                 << "BmrsException: HTTP 500 for /balancing/settlement/system-prices/2025-03-01";
    QTest::newRow("404 at once") << "2025-03-01" << 404 << 200 << ""
                                 << "BmrsException: HTTP 404 for /balancing/settlement/system-prices/2025-03-01";
    QTest::newRow("year boundary") << "2025-01-01" << 403 << 200 << prefix + u"2024-12-31" << "";
    // 2024 is a leap year, so the day before 1 March is 29 February.
    QTest::newRow("leap day") << "2024-03-01" << 403 << 200 << prefix + u"2024-02-29" << "";
    // 31 March 2024 has 23 hours in London: the day before 1 April is still 31 March.
    QTest::newRow("after the spring change of clocks") << "2024-04-01" << 403 << 200 << prefix + u"2024-03-31" << "";
    QTest::newRow("after the autumn change of clocks") << "2024-10-28" << 403 << 200 << prefix + u"2024-10-27" << "";
    // The text is put into the path as given and sent. It is parsed only when the 403 makes the
    // day before necessary, so the failure comes after one request and no second one follows.
    QTest::newRow("a date that is not one") << "soon" << 403 << 200 << ""
                                            << "DataFormatError: settlement date: expected yyyy-MM-dd, got \"soon\"";
}

void TestBmrsService::systemPricesFallBackOn403()
{
    QFETCH(QString, date);
    QFETCH(int, firstStatus);
    QFETCH(int, secondStatus);
    QFETCH(QString, secondPath);
    QFETCH(QString, expected);

    const QByteArray row =
        R"({"settlementDate":"2025-02-28","settlementPeriod":3,"startTime":"2025-02-28T01:00:00Z","systemSellPrice":50,"systemBuyPrice":51.5})";
    // The name of the data row decides whether the second reply carries a price row, so renaming
    // "403 then data" would change the reply as well as the label.
    const bool withData = QByteArray(QTest::currentDataTag()).contains("then data");
    TestHttpServer server;
    // The request index tells the two attempts apart: number 0 gets the first status with an empty
    // object, and later ones get the second status with the chosen body.
    server.setHandler([&](const RecordedRequest &request) {
        const bool first = request.index == 0;
        return ScriptedReply::json(first ? QByteArray("{}") : (withData ? dataOf({row}) : QByteArray("[]")),
                                   first ? firstStatus : secondStatus);
    });
    BmrsService service(server.origin());
    const auto outcome = awaitTask(service.getSystemPrices(date));
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.succeeded() ? describeAll(*outcome.value) : outcome.failureText(), expected);
    // The first path holds the date exactly as it was passed in, including "soon".
    QCOMPARE(server.requests().first().path, kBase + u"/balancing/settlement/system-prices/" + date);
    QCOMPARE(server.requestCount(), secondPath.isEmpty() ? 1 : 2);
    if (!secondPath.isEmpty())
        QCOMPARE(server.requests().at(1).path, secondPath);
}

// "none" stands for a call that succeeds without a value. The bodies use two names for the
// reading, systemFrequency and frequency, and both are accepted.
void TestBmrsService::frequencyNeverFails_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // Without measurement times there is nothing to order the elements by, so the search starts
    // from the last one: 50.02, not 49.9.
    QTest::newRow("last element's value")
        << 200 << QByteArray(R"({"data":[{"systemFrequency":49.9},{"systemFrequency":50.02}]})") << "50.02";
    QTest::newRow("integer as real") << 200 << QByteArray(R"({"data":[{"systemFrequency":50}]})") << "50";
    QTest::newRow("bare array") << 200 << QByteArray(R"([{"systemFrequency":49.95}])") << "49.95";
    QTest::newRow("newest first: the latest measurement, not the last element")
        << 200
        << QByteArray(R"({"data":[{"dataset":"FREQ","measurementTime":"2025-03-30T10:00:15Z","frequency":49.8},)"
                      R"({"dataset":"FREQ","measurementTime":"2025-03-30T10:00:00Z","frequency":50.1}]})")
        << "49.8";
    QTest::newRow("oldest first")
        << 200
        << QByteArray(
               R"([{"measurementTime":"2025-03-30T10:00:00Z","frequency":50.1},{"measurementTime":"2025-03-30T10:00:15Z","frequency":49.9}])")
        << "49.9";
    // 11:00:30 at one hour ahead of UTC is 10:00:30 UTC, fifteen seconds after the second element,
    // so 50.03 is the newer reading.
    QTest::newRow("times with an offset compare as instants")
        << 200
        << QByteArray(
               R"([{"measurementTime":"2025-03-30T11:00:30+01:00","frequency":50.03},{"measurementTime":"2025-03-30T10:00:15Z","frequency":49.9}])")
        << "50.03";
    // A reading sent as null is passed over: the newest that has a value.
    QTest::newRow("the newest has no value: the one before it")
        << 200
        << QByteArray(
               R"([{"measurementTime":"2025-03-30T10:00:15Z","frequency":null},{"measurementTime":"2025-03-30T10:00:00Z","frequency":50.1}])")
        << "50.1";
    QTest::newRow("oldest first, the newest null")
        << 200
        << QByteArray(
               R"([{"measurementTime":"2025-03-30T10:00:00Z","frequency":49.96},{"measurementTime":"2025-03-30T10:00:15Z","frequency":50.04},)"
               R"({"measurementTime":"2025-03-30T10:00:30Z","frequency":null}])")
        << "50.04";
    QTest::newRow("every reading null")
        << 200
        << QByteArray(
               R"([{"measurementTime":"2025-03-30T10:00:15Z","frequency":null},{"measurementTime":"2025-03-30T10:00:00Z","frequency":null}])")
        << "none";
    // Elements before the last one may be anything, here a number and a text, as long as the last
    // one has a value.
    QTest::newRow("only the last element is read")
        << 200 << QByteArray(R"([5,"x",{"systemFrequency":50.2}])") << "50.2";
    // The body alone would give 50. The status is judged first, so the reading is not used.
    QTest::newRow("500") << 500 << QByteArray(R"({"data":[{"systemFrequency":50}]})") << "none";
    QTest::newRow("empty data") << 200 << QByteArray(R"({"data":[]})") << "none";
    QTest::newRow("no data") << 200 << QByteArray(R"({})") << "none";
    QTest::newRow("data null") << 200 << QByteArray(R"({"data":null})") << "none";
    // An element without the value is passed over like one with null, and the search goes on to
    // 50. An element of the wrong type ends it instead: the cases "last not an object" and "newest
    // of the wrong type" give none although a good reading stands beside the bad one.
    QTest::newRow("last lacks the value: the one before it")
        << 200 << QByteArray(R"({"data":[{"systemFrequency":50},{"x":1}]})") << "50";
    QTest::newRow("value null") << 200 << QByteArray(R"({"data":[{"systemFrequency":null}]})") << "none";
    QTest::newRow("value as text") << 200 << QByteArray(R"({"data":[{"systemFrequency":"50"}]})") << "none";
    QTest::newRow("last not an object") << 200 << QByteArray(R"({"data":[{"systemFrequency":50},7]})") << "none";
    QTest::newRow("newest of the wrong type")
        << 200
        << QByteArray(
               R"([{"measurementTime":"2025-03-30T10:00:15Z","frequency":"50.1"},{"measurementTime":"2025-03-30T10:00:00Z","frequency":50.1}])")
        << "none";
    // Other endpoints fail with a DataFormatError on this shape; here it means no value.
    QTest::newRow("data an object") << 200 << QByteArray(R"({"data":{"systemFrequency":50}})") << "none";
    QTest::newRow("not JSON") << 200 << QByteArray("oops") << "none";
}

void TestBmrsService::frequencyNeverFails()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    TestHttpServer server;
    server.on(kBase + u"/datasets/FREQ", ScriptedReply::json(body, status));
    BmrsService service(server.origin());
    const auto outcome = awaitTask(service.getLatestFrequency());
    // Success is required in each case, including the bad status and the body that is not JSON.
    QVERIFY(outcome.succeeded());
    // The outcome holds an optional that itself contains an optional reading. One dereference
    // gives the reading, which describe writes as a number or as "none".
    QCOMPARE(describe(*outcome.value), expected);
}

void TestBmrsService::frequencyHasItsOwnShorterLimit()
{
    TestHttpServer server;
    // The delay of 400 ms lies between the two limits set below, 150 ms for the frequency and 2000
    // ms for the rest, so the same wait ends one request and not the other.
    server.on(kBase + u"/datasets/FREQ", ScriptedReply::json(R"([{"systemFrequency":50}])").delayed(400ms));
    server.on(kBase + u"/datasets/FUELINST", ScriptedReply::json("[]").delayed(400ms));
    server.on(kDemandLatest, ScriptedReply::never());
    BmrsService service(server.origin());
    service.setTimeouts(2000ms, 150ms);
    const auto frequency = awaitTask(service.getLatestFrequency());
    QVERIFY(frequency.succeeded());
    // Running out of time gives a successful call without a value, as the other frequency failures
    // do.
    QCOMPARE(frequency.value->has_value(), false);
    // The same delay is within the ordinary limit.
    QVERIFY(awaitTask(service.getFuelInst()).succeeded());

    // No reply at all: none, within the frequency limit.
    server.on(kBase + u"/datasets/FREQ", ScriptedReply::never());
    // The wait of 1500 ms is shorter than the ordinary limit of 2000 ms. If the frequency request
    // were under the ordinary limit, the wait would end first and the next check would fail.
    const auto hung = awaitTask(service.getLatestFrequency(), 1500ms);
    QVERIFY(hung.succeeded());
    QVERIFY(!hung.value->has_value());
}

void TestBmrsService::marketIndexWritesInstantsAsUtc()
{
    TestHttpServer server;
    server.on(
        kBase + u"/balancing/pricing/market-index",
        ScriptedReply::json(
            R"({"data":[{"settlementDate":"2025-02-03","settlementPeriod":20,"dataProvider":"APXMIDP","price":81.25,"volume":400,"startTime":"2025-02-03T09:30:00Z"},)"
            R"({"settlementDate":"2025-02-03","settlementPeriod":20,"dataProvider":"N2EXMIDP","price":0,"volume":0,"startTime":"2025-02-03T09:30:00Z"}]})"));
    BmrsService service(server.origin());
    // 01:30 local time on 30 June in London (UTC+1) is 00:30 UTC; fractions are dropped.
    const auto outcome = awaitTask(service.getMarketIndex(QDateTime(QDate(2025, 2, 3), QTime(9, 5, 7, 900), Qt::UTC),
                                                          QDateTime(QDate(2025, 6, 30), QTime(1, 30), Qt::LocalTime)));
    QVERIFY(outcome.succeeded());
    // The second row has a price and a volume of zero and is still returned: zero is a value,
    // unlike null.
    QCOMPARE(describeAll(*outcome.value), u"20 APXMIDP 81.25 | 20 N2EXMIDP 0"_qs);
    const RecordedRequest &request = server.requests().first();
    QCOMPARE(request.queryValue(u"from"_qs), u"2025-02-03T09:05:07Z"_qs);
    QCOMPARE(request.queryValue(u"to"_qs), u"2025-06-30T00:30:00Z"_qs);
}

void TestBmrsService::operationsRunTogether()
{
    // The dashboard's four requests at once on one service.
    TestHttpServer server;
    server.setHandler([](const RecordedRequest &request) {
        if (request.path.endsWith(u"FREQ"))
            return ScriptedReply::json(R"([{"systemFrequency":49.97}])").delayed(150ms);
        return ScriptedReply::json("[]").delayed(150ms);
    });
    BmrsService service(server.origin());
    const QDateTime midnight(QDate(2025, 3, 30), QTime(0, 0), Qt::UTC);
    // All four calls are made before the first wait. The four requests can be open together only
    // if each one starts with its call and not when its result is awaited; the delay of 150 ms
    // keeps the early ones open until the last has arrived.
    auto inst = service.getFuelInst();
    auto prices = service.getSystemPrices(u"2025-03-30"_qs);
    auto index = service.getMarketIndex(midnight, midnight.addDays(1));
    auto frequency = service.getLatestFrequency();
    QVERIFY(awaitTask(std::move(inst)).succeeded());
    QVERIFY(awaitTask(std::move(prices)).succeeded());
    QVERIFY(awaitTask(std::move(index)).succeeded());
    const auto hz = awaitTask(std::move(frequency));
    QVERIFY(hz.succeeded());
    // value_or(0) turns a missing reading into 0, so the comparison fails with a readable number.
    QCOMPARE(hz.value->value_or(0), 49.97);
    QCOMPARE(server.requestCount(), 4);
    QCOMPARE(server.maxInFlight(), 4);
}

void TestBmrsService::realFuelInstReply()
{
    // WATTMERE_FIXTURES is a string literal supplied from outside this source, joined to the file
    // name by the compiler.
    QFile file(QStringLiteral(WATTMERE_FIXTURES "/bmrs_fuelinst_stream_reutils.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    TestHttpServer server;
    server.on(kBase + u"/datasets/FUELINST", ScriptedReply::json(file.readAll()));
    BmrsService service(server.origin());
    const auto outcome = awaitTask(service.getFuelInst());
    QVERIFY(outcome.succeeded());
    QCOMPARE(outcome.value->size(), 19);
    // A negative generation is read with its sign and kept.
    QCOMPARE(describe(outcome.value->at(11)), u"36 INTVKL -790"_qs);
}

void TestBmrsService::fuelInstKeepsTheNewestReading()
{
    // A window holds several 5-minute readings, newest first or not.
    const auto row = [](const char *publish, const char *fuel, int mw) {
        return QStringLiteral(R"({"dataset":"FUELINST","publishTime":"%1","startTime":"2025-03-30T10:00:00Z",)"
                              R"("settlementDate":"2025-03-30","settlementPeriod":21,"fuelType":"%2","generation":%3})")
            .arg(QLatin1String(publish), QLatin1String(fuel))
            .arg(mw)
            .toUtf8();
    };
    TestHttpServer server;
    // The newest reading, 10:10, stands in the middle of the reply, so taking the first or the
    // last rows would be wrong. Its two rows remain, 9100 and 7100, and those of 10:05 and 10:00
    // are dropped.
    server.on(kBase + u"/datasets/FUELINST",
              ScriptedReply::json(
                  dataOf({row("2025-03-30T10:05:00Z", "CCGT", 9000), row("2025-03-30T10:05:00Z", "WIND", 7000),
                          row("2025-03-30T10:10:00Z", "CCGT", 9100), row("2025-03-30T10:10:00Z", "WIND", 7100),
                          row("2025-03-30T10:00:00Z", "CCGT", 8900)})));
    BmrsService service(server.origin());
    const auto outcome = awaitTask(service.getFuelInst(QDateTime(QDate(2025, 3, 30), QTime(10, 12), Qt::UTC)));
    QVERIFY(outcome.succeeded());
    QCOMPARE(describeAll(*outcome.value), u"21 CCGT 9100 | 21 WIND 7100"_qs);
}

void TestBmrsService::ndfKeepsOnlyItsSettlementDate()
{
    // A reply spans more than the day (a real reply's rows: several days and
    // publish times), here as the day-ahead endpoint names the national
    // demand.
    QFile file(QStringLiteral(WATTMERE_FIXTURES "/bmrs_ndf_gridskew_excerpt.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    TestHttpServer server;
    // The quotes in the search text limit the change to the member with exactly that name; other
    // names that contain the word are not touched.
    server.on(kDemandLatest, ScriptedReply::json(file.readAll().replace("\"demand\"", "\"nationalDemand\"")));
    BmrsService service(server.origin());
    const auto today = awaitTask(service.getNdf(u"2026-08-19"_qs));
    QVERIFY(today.succeeded());
    QStringList kept;
    for (const NdfRecord &r : *today.value)
        kept << QStringLiteral("%1/%2").arg(r.settlementPeriod).arg(r.demand);
    // Period 25 appears twice because forecasts with different publish times are separate rows
    // here, unlike the wind forecast, which keeps the latest one. The order is that of the reply.
    QCOMPARE(kept.join(u' '), u"25/22700 26/22694 24/22939 25/22700"_qs);
    // The same reply is filtered for another date, which shows that the rows are chosen by the
    // date asked for and not by their place in the reply.
    const auto tomorrow = awaitTask(service.getNdf(u"2026-08-20"_qs));
    QVERIFY(tomorrow.succeeded());
    QCOMPARE(tomorrow.value->size(), 2);
    QCOMPARE(tomorrow.value->first().settlementPeriod, 1);
}

void TestBmrsService::windForecastKeepsTheLatestForecastOfTheDay()
{
    // Two forecasts, newest first, hourly, spanning three days; one value null.
    const auto row = [](const char *publish, const char *start, const char *mw) {
        // The generation is passed as text and inserted without quotes, so a row can carry null as
        // well as a number.
        return QStringLiteral(R"({"dataset":"WINDFOR","publishTime":"%1","startTime":"%2","generation":%3})")
            .arg(QLatin1String(publish), QLatin1String(start), QLatin1String(mw))
            .toUtf8();
    };
    TestHttpServer server;
    // At 10:00 there are 5100 published at 09:30 and 4500 published at 08:30, and the later one is
    // kept; 11:00 works the same way. 09:00 has just the older forecast, so 4800 stays. The null
    // at 12:00 is left out, and the rows starting on the 29th and at 00:00 on the 31st are outside
    // the day.
    server.on(kWindLatest,
              ScriptedReply::json(dataOf({row("2025-03-30T09:30:00Z", "2025-03-30T10:00:00Z", "5100"),
                                          row("2025-03-30T09:30:00Z", "2025-03-30T11:00:00Z", "5200"),
                                          row("2025-03-30T09:30:00Z", "2025-03-31T00:00:00Z", "6000"),
                                          row("2025-03-30T08:30:00Z", "2025-03-30T09:00:00Z", "4800"),
                                          row("2025-03-30T08:30:00Z", "2025-03-30T10:00:00Z", "4500"),
                                          row("2025-03-30T08:30:00Z", "2025-03-30T11:00:00Z", "4600"),
                                          row("2025-03-30T08:30:00Z", "2025-03-30T12:00:00Z", "null"),
                                          row("2025-03-29T20:30:00Z", "2025-03-29T23:00:00Z", "3000")})));
    BmrsService service(server.origin());
    const auto outcome = awaitTask(service.getWindForecast(u"2025-03-30"_qs));
    QVERIFY(outcome.succeeded());
    QStringList kept;
    for (const WindForecastRecord &r : *outcome.value)
        kept << QStringLiteral("%1=%2").arg(r.startTime.toString(u"HH:mm")).arg(r.generation);
    // 09:00 comes first although the reply has it fourth: the result is ordered by start time.
    QCOMPARE(kept.join(u' '), u"09:00=4800 10:00=5100 11:00=5200"_qs);
}

void TestBmrsService::marketIndexOfDayIsTheSettlementDays()
{
    // What a window of start times from 00:00 UTC brings in summer: the next
    // day's first periods, which share their numbers with the day's own.
    const auto row = [](const char *date, int period, const char *provider, const char *price) {
        // All rows share one start time on purpose, so they can be told apart only by settlement
        // date, period and provider.
        return QStringLiteral(R"({"settlementDate":"%1","settlementPeriod":%2,"dataProvider":"%3","price":%4,)"
                              R"("volume":400,"startTime":"2025-06-10T23:00:00Z"})")
            .arg(QLatin1String(date))
            .arg(period)
            .arg(QLatin1String(provider), QLatin1String(price))
            .toUtf8();
    };
    TestHttpServer server;
    // The row of 11 June goes, as its date is not the one asked for, although its period is also
    // 1. The row for period 1 that is sent twice stays once. For N2EXMIDP the null price is left
    // out and the 0 is kept.
    server.on(kBase + u"/balancing/pricing/market-index",
              ScriptedReply::json(dataOf(
                  {row("2025-06-11", 1, "APXMIDP", "41.93"), row("2025-06-10", 2, "APXMIDP", "79.50"),
                   row("2025-06-10", 1, "APXMIDP", "80.63"), row("2025-06-10", 1, "APXMIDP", "80.63"), // sent twice
                   row("2025-06-10", 1, "N2EXMIDP", "null"),                                           // no trade
                   row("2025-06-10", 1, "N2EXMIDP", "0")})));
    BmrsService service(server.origin());
    const auto outcome = awaitTask(service.getMarketIndexOfDay(u"2025-06-10"_qs));
    QVERIFY(outcome.succeeded());
    QStringList kept;
    for (const MarketIndexRecord &r : *outcome.value)
        kept << QStringLiteral("%1/%2 %3 %4")
                    .arg(r.settlementDate)
                    .arg(r.settlementPeriod)
                    .arg(r.dataProvider)
                    .arg(r.price);
    // The rows keep the order of the reply, so period 2 stays ahead of period 1.
    QCOMPARE(kept,
             (QStringList{u"2025-06-10/2 APXMIDP 79.5"_qs, u"2025-06-10/1 APXMIDP 80.63"_qs,
                          u"2025-06-10/1 N2EXMIDP 0"_qs}));
}

// A row sent twice is counted once; of rows with the same key, the one
// published last (the earlier row on a tie).
void TestBmrsService::repeatedRowsCountOnce_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    const auto hh = [](int period, const char *fuel, int mw, const char *publish) {
        return QStringLiteral(R"({"settlementDate":"2025-03-30","settlementPeriod":%1,"fuelType":"%2","generation":%3,)"
                              R"("publishTime":"%4","startTime":"2025-03-30T10:00:00Z"})")
            .arg(period)
            .arg(QLatin1String(fuel))
            .arg(mw)
            .arg(QLatin1String(publish))
            .toUtf8();
    };
    QTest::newRow("FUELHH, an exact repeat")
        << "fuelhh"
        << dataOf({hh(21, "CCGT", 9000, "2025-03-30T10:30:00Z"), hh(21, "WIND", 7000, "2025-03-30T10:30:00Z"),
                   hh(21, "CCGT", 9000, "2025-03-30T10:30:00Z")})
        << "21 CCGT 9000 @10:30 | 21 WIND 7000 @10:30";
    // The CCGT value goes from 9000 at 10:30 to 9050 at 10:45. The row with 8000 comes last in the
    // reply but was published at 10:35, so it does not replace 9050. The winner takes the place of
    // the first CCGT row, ahead of WIND.
    QTest::newRow("FUELHH, a later publish time wins in the first row's place")
        << "fuelhh"
        << dataOf({hh(21, "CCGT", 9000, "2025-03-30T10:30:00Z"), hh(21, "WIND", 7000, "2025-03-30T10:30:00Z"),
                   hh(21, "CCGT", 9050, "2025-03-30T10:45:00Z"), hh(21, "CCGT", 8000, "2025-03-30T10:35:00Z")})
        << "21 CCGT 9050 @10:45 | 21 WIND 7000 @10:30";
    QTest::newRow("FUELHH, other periods and fuels are other rows")
        << "fuelhh"
        << dataOf({hh(21, "CCGT", 9000, "2025-03-30T10:30:00Z"), hh(22, "CCGT", 9000, "2025-03-30T11:00:00Z")})
        << "21 CCGT 9000 @10:30 | 22 CCGT 9000 @11:00";

    // All rows share one publish time, because rows of an older reading would be dropped for their
    // age and the repeat would not be what is tested.
    const auto inst = [](const char *fuel, int mw) {
        return QStringLiteral(R"({"publishTime":"2025-03-30T10:10:00Z","startTime":"2025-03-30T10:05:00Z",)"
                              R"("settlementDate":"2025-03-30","settlementPeriod":21,"fuelType":"%1","generation":%2})")
            .arg(QLatin1String(fuel))
            .arg(mw)
            .toUtf8();
    };
    QTest::newRow("FUELINST, a fuel type repeated in the reading")
        << "fuelinst" << dataOf({inst("CCGT", 9100), inst("WIND", 7100), inst("CCGT", 9100)})
        << "21 CCGT 9100 | 21 WIND 7100";

    // The publish time is inserted without quotes, so the caller has to supply them as part of the
    // text.
    const auto demand = [](const char *start, const char *publish, const char *mw) {
        return QStringLiteral(R"({"publishTime":%1,"transmissionSystemDemand":30000,"nationalDemand":%2,)"
                              R"("startTime":"%3","settlementDate":"2025-03-30","settlementPeriod":5,"boundary":"N"})")
            .arg(QLatin1String(publish), QLatin1String(mw), QLatin1String(start))
            .toUtf8();
    };
    // A forecast is identified by its start and its publish time together. The first two rows
    // agree in both and become one; the third has the same start but was published the evening
    // before, and stays.
    QTest::newRow("NDF, the same start and publish time")
        << "ndf"
        << dataOf({demand("2025-03-30T02:00:00Z", "\"2025-03-30T01:49:00Z\"", "22700"),
                   demand("2025-03-30T02:00:00Z", "\"2025-03-30T01:49:00Z\"", "22700"),
                   demand("2025-03-30T02:00:00Z", "\"2025-03-29T22:49:00Z\"", "22500")})
        << "02:00 22700 @01:49 | 02:00 22500 @22:49";

    const auto wind = [](const char *start, const char *publish, int mw) {
        return QStringLiteral(R"({"publishTime":"%1","startTime":"%2","settlementDate":"2025-03-30",)"
                              R"("settlementPeriod":21,"generation":%3})")
            .arg(QLatin1String(publish), QLatin1String(start))
            .arg(mw)
            .toUtf8();
    };
    QTest::newRow("WINDFOR, one row per start time")
        << "wind"
        << dataOf({wind("2025-03-30T10:00:00Z", "2025-03-30T09:30:00Z", 5100),
                   wind("2025-03-30T10:00:00Z", "2025-03-30T09:30:00Z", 5100),
                   wind("2025-03-30T11:00:00Z", "2025-03-30T09:30:00Z", 5200)})
        << "10:00 5100 @09:30 | 11:00 5200 @09:30";
}

void TestBmrsService::repeatedRowsCountOnce()
{
    QFETCH(QString, dataset);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    TestHttpServer server;
    server.setHandler([&body](const RecordedRequest &) { return ScriptedReply::json(body); });
    BmrsService service(server.origin());
    const QDateTime now(QDate(2025, 3, 30), QTime(10, 12), Qt::UTC);
    // Each row as "{period or start} {value} @{publish time}".
    const auto hhmm = [](const QDateTime &t) { return t.toUTC().toString(u"HH:mm"); };
    QStringList rows;
    QString failure;
    if (dataset == u"fuelhh") {
        const auto outcome = awaitTask(service.getFuelHh(now));
        failure = outcome.failureText();
        // A failed outcome has no value, so an empty list stands in and the loop does nothing. The
        // list is a temporary that the range-based loop keeps alive until it ends.
        for (const FuelHhRecord &r : outcome.value.value_or(QList<FuelHhRecord>()))
            rows << QStringLiteral("%1 %2 %3 @%4")
                        .arg(r.settlementPeriod)
                        .arg(r.fuelType)
                        .arg(r.generation)
                        .arg(hhmm(r.publishTime));
    } else if (dataset == u"fuelinst") {
        const auto outcome = awaitTask(service.getFuelInst(now));
        failure = outcome.failureText();
        for (const FuelInstRecord &r : outcome.value.value_or(QList<FuelInstRecord>()))
            rows << describe(r);
    } else if (dataset == u"ndf") {
        const auto outcome = awaitTask(service.getNdf(u"2025-03-30"_qs));
        failure = outcome.failureText();
        for (const NdfRecord &r : outcome.value.value_or(QList<NdfRecord>()))
            rows << QStringLiteral("%1 %2 @%3").arg(hhmm(r.startTime)).arg(r.demand).arg(hhmm(r.publishTime));
    } else {
        const auto outcome = awaitTask(service.getWindForecast(u"2025-03-30"_qs));
        failure = outcome.failureText();
        for (const WindForecastRecord &r : outcome.value.value_or(QList<WindForecastRecord>()))
            rows << QStringLiteral("%1 %2 @%3").arg(hhmm(r.startTime)).arg(r.generation).arg(hhmm(r.publishTime));
    }
    // Compared before the rows, so that a failed call shows its own text and not just an empty
    // list of rows.
    QCOMPARE(failure, QString());
    QCOMPARE(rows.join(u" | "), expected);
}

void TestBmrsService::demandForecastOfTheDayAheadEndpoint()
{
    // The endpoint's rows: the demand is "nationalDemand" (null: no forecast
    // for that period, left out), "publishTime" may be null; rows of another
    // settlement date or outside the window asked for are not the day's.
    const auto row = [](const char *date, int period, const char *start, const char *publish, const char *mw) {
        return QStringLiteral(R"({"publishTime":%1,"transmissionSystemDemand":31000,"nationalDemand":%2,)"
                              R"("startTime":"%3","settlementDate":"%4","settlementPeriod":%5,"boundary":"N"})")
            .arg(QLatin1String(publish), QLatin1String(mw), QLatin1String(start), QLatin1String(date))
            .arg(period)
            .toUtf8();
    };
    TestHttpServer server;
    // For 10 June the first two rows count. The third has no forecast, and the last two belong to
    // the 11th and the 9th, although the one of the 11th starts at 23:00 UTC on the 10th.
    server.on(kDemandLatest,
              ScriptedReply::json(
                  dataOf({row("2025-06-10", 1, "2025-06-09T23:00:00Z", "\"2025-06-09T22:49:00Z\"", "21000"),
                          row("2025-06-10", 2, "2025-06-09T23:30:00Z", "null", "20500"),
                          row("2025-06-10", 3, "2025-06-10T00:00:00Z", "\"2025-06-09T22:49:00Z\"", "null"),
                          row("2025-06-11", 1, "2025-06-10T23:00:00Z", "\"2025-06-10T22:49:00Z\"", "22000"),
                          row("2025-06-09", 48, "2025-06-09T22:30:00Z", "\"2025-06-09T21:49:00Z\"", "23000")})));
    BmrsService service(server.origin());
    const auto day = awaitTask(service.getNdf(u"2025-06-10"_qs));
    QVERIFY(day.succeeded());
    // The null publish time of period 2 is an invalid time and is written as nothing, hence the
    // two blanks after 20500.
    QCOMPARE(describeAll(*day.value),
             u"'2025-06-10' 1 21000 2025-06-09T22:49:00.000Z 2025-06-09T23:00:00.000Z | "
             u"'2025-06-10' 2 20500  2025-06-09T23:30:00.000Z"_qs);

    // This call chooses by start time and not by settlement date. Period 2 starts exactly on the
    // lower bound and period 1 of the 11th exactly on the upper one; both are returned, so both
    // ends are included. Period 3 lies inside but has no demand.
    const auto window = awaitTask(service.getNdfBetween(QDateTime(QDate(2025, 6, 9), QTime(23, 30), Qt::UTC),
                                                        QDateTime(QDate(2025, 6, 10), QTime(23, 0), Qt::UTC)));
    QVERIFY(window.succeeded());
    QStringList periods;
    for (const NdfRecord &r : *window.value)
        periods << QStringLiteral("%1/%2").arg(r.settlementDate).arg(r.settlementPeriod);
    QCOMPARE(periods, (QStringList{u"2025-06-10/2"_qs, u"2025-06-11/1"_qs}));
}

void TestBmrsService::settlementDatesThatDoNotParseAreNeverSent_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("NDF") << "ndf";
    QTest::newRow("WINDFOR") << "wind";
    QTest::newRow("market index") << "index";
}

void TestBmrsService::settlementDatesThatDoNotParseAreNeverSent()
{
    QFETCH(QString, operation);
    TestHttpServer server;
    server.setHandler([](const RecordedRequest &) { return ScriptedReply::json("{\"data\":[]}"); });
    BmrsService service(server.origin());
    // Contains characters that have a meaning in a query: "&", "=", "+" and a blank. The message
    // has to repeat them unchanged.
    const QString odd = u"a&b=c d+e"_qs;
    QString failure;
    if (operation == u"ndf")
        failure = awaitTask(service.getNdf(odd)).failureText();
    else if (operation == u"wind")
        failure = awaitTask(service.getWindForecast(odd)).failureText();
    else
        failure = awaitTask(service.getMarketIndexOfDay(odd)).failureText();
    QCOMPARE(failure, u"DataFormatError: settlement date: expected yyyy-MM-dd, got \"a&b=c d+e\""_qs);
    // The date is parsed before anything is sent. System prices differ: there the text goes into
    // the path, and one request is made.
    QCOMPARE(server.requestCount(), 0);
}

// Each endpoint's bound on a reply body: a body of exactly the bound is read,
// one byte more fails the request (FREQ gives no value instead of failing).
void TestBmrsService::replyBoundOfEachEndpoint_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("bound");

    constexpr qint64 kMiB = 1024 * 1024;
    QTest::newRow("FUELHH, 8 MiB") << "fuelhh" << kBase + u"/datasets/FUELHH" << 8 * kMiB;
    QTest::newRow("FUELINST, 4 MiB") << "fuelinst" << kBase + u"/datasets/FUELINST" << 4 * kMiB;
    QTest::newRow("FREQ, 4 MiB") << "freq" << kBase + u"/datasets/FREQ" << 4 * kMiB;
    QTest::newRow("market index, 4 MiB") << "index" << kBase + u"/balancing/pricing/market-index" << 4 * kMiB;
    QTest::newRow("system prices, 4 MiB")
        << "prices" << kBase + u"/balancing/settlement/system-prices/2025-03-30" << 4 * kMiB;
    QTest::newRow("NDF, 4 MiB") << "ndf" << kDemandLatest << 4 * kMiB;
    QTest::newRow("WINDFOR, 4 MiB") << "wind" << kWindLatest << 4 * kMiB;
    QTest::newRow("AGWS, 4 MiB a request") << "agws" << kBase + u"/datasets/AGWS" << 4 * kMiB;
    QTest::newRow("system warnings, 2 MiB") << "warnings" << kBase + u"/system/warnings" << 2 * kMiB;
}

void TestBmrsService::replyBoundOfEachEndpoint()
{
    QFETCH(QString, operation);
    QFETCH(QString, path);
    QFETCH(qint64, bound);

    // Runs the operation once and reduces the outcome to "read" or its failure text, so that one
    // comparison serves all endpoints.
    const auto run = [&operation](BmrsService &service) -> QString {
        const QDateTime now(QDate(2025, 3, 30), QTime(10, 15), Qt::UTC);
        const auto text = [](const auto &outcome) {
            return outcome.succeeded() ? QStringLiteral("read") : outcome.failureText();
        };
        if (operation == u"fuelhh")
            return text(awaitTask(service.getFuelHh(now)));
        if (operation == u"fuelinst")
            return text(awaitTask(service.getFuelInst(now)));
        if (operation == u"index")
            return text(awaitTask(service.getMarketIndex(now, now.addDays(1))));
        if (operation == u"prices")
            return text(awaitTask(service.getSystemPrices(u"2025-03-30"_qs)));
        if (operation == u"ndf")
            return text(awaitTask(service.getNdf(u"2025-03-30"_qs)));
        if (operation == u"wind")
            return text(awaitTask(service.getWindForecast(u"2025-03-30"_qs)));
        if (operation == u"agws")
            return text(awaitTask(service.getWindSolarOutturn(now, now.addDays(1))));
        if (operation == u"warnings")
            return text(awaitTask(service.getSystemWarnings(now.addDays(-1), now)));
        // The remaining key is the frequency. Its call does not fail on a bad reply, so a reply
        // that was read can be recognised only by its value.
        const auto frequency = awaitTask(service.getLatestFrequency(now));
        return frequency.succeeded() && frequency.value->has_value() ? QStringLiteral("read") : QStringLiteral("none");
    };

    // A valid reply, padded with blanks to the size wanted.
    const QByteArray content = operation == u"freq" ? QByteArray(R"({"data":[{"systemFrequency":50}]})")
                                                    : QByteArray(R"({"data":[]})");
    // Blanks after the value are valid JSON, so the size is the only difference between the two
    // bodies. With a bound of 4 MiB, 4194304 bytes, the 11 bytes of {"data":[]} are followed by
    // 4194293 blanks.
    const auto padded = [&content](qint64 size) { return content + QByteArray(size - content.size(), ' '); };
    const QString failure = operation == u"freq" ? u"none"_qs : u"BmrsException: Request failed: reply too large"_qs;

    TestHttpServer server;
    server.on(path, ScriptedReply::json(padded(bound)));
    BmrsService service(server.origin());
    QCOMPARE(run(service), u"read"_qs);
    // Scripts the same path again for the second run, now with a body one byte longer.
    server.on(path, ScriptedReply::json(padded(bound + 1)));
    QCOMPARE(run(service), failure);
    // One request for each run: a reply that is too large is not asked for again.
    QCOMPARE(server.requestCount(), 2);
}

// Runs the tests under a QCoreApplication, which supplies the event loop that the network code
// needs without requiring a display. The .moc file is included after it because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBmrsService)
#include "tst_bmrs_service.moc"
