// NesoService against a scripted loopback HTTP server.

#include "services/neso_service.h"

#include "coro_wait.h"
#include "test_describe.h"
#include "test_http_server.h"

#include <QtTest>

using namespace wattmere;
using namespace wattmere::test;
using namespace std::chrono_literals;

// Drives the service's BSUoS and demand calls over real HTTP and checks both what it asks and what
// it makes of the answers. In most tests a handler reads the day, and sometimes the field, out of
// the request's filter and builds a matching reply, so one handler can serve several concurrent
// requests. The task is then awaited, its records are flattened to short text for comparison, and
// the server's own log of requests shows count, order and overlap. Handlers have to be set before
// the call that uses them, and a shortened timeout before the call it should limit. Record parsing
// for demand data is also tested directly, without a server.
Q_DECLARE_METATYPE(wattmere::test::ScriptedReply)

// Qt 6.4 has no QString + u"...".
inline QString operator+(const QString &a, const char16_t *b)
{
    return a + QString::fromUtf16(b);
}

namespace {

const QString kPath = QStringLiteral("/api/3/action/datastore_search");

QString dayOf(const RecordedRequest &request)
{
    // Works for both kinds of request, since each sends a JSON object with one key and a
    // ten-character ISO date as its value.
    const QString filters = request.queryValue(u"filters"_qs);
    // The first colon followed by a quote ends the key, as the field names hold no colon. In
    // {"Settlement Date":"2024-06-10"} that pair starts at index 18, so the ten characters from
    // index 20 are 2024-06-10.
    return filters.mid(filters.indexOf(u":\"") + 2, 10);
}

// The field the request filters on: "Settlement Date" or "Settlement Day".
QString fieldOf(const RecordedRequest &request)
{
    const QString filters = request.queryValue(u"filters"_qs);
    // Skips the opening brace and quote, then stops at the quote that closes the key. For
    // {"Settlement Date":"2024-06-10"} that quote is at index 17, so 15 characters are taken from
    // index 2: Settlement Date.
    return filters.mid(2, filters.indexOf(u"\":") - 2);
}

// The portal's two ways of naming the day and tariff columns.
enum class Names { Current, Old };

// A reply with one record per tariff, for the day of the request.
QByteArray replyFor(const QString &day, const QList<double> &tariffs, Names names = Names::Current)
{
    // The two forms also differ in the day's value: the older one ends in Z and the current one
    // has no zone. The mark survives into the described records, so an expected text with or
    // without Z also shows which form was read. The raw strings need the j delimiter because the
    // older tariff name contains a closing bracket followed by a quote, which would end a plain
    // raw string.
    const QString pattern = names == Names::Current
        ? QStringLiteral(
            R"j({"Settlement Date":"%1T00:00:00","Settlement Period":1,"BSUoS Tariff_GBP per MWh":%2,"Volume_MWh":1})j")
        : QStringLiteral(
            R"j({"Settlement Day":"%1T00:00:00Z","Settlement Period":1,"BSUoS Tariff (£/MWh)":%2,"Volume (MWh)":1})j");
    QByteArray records;
    for (double tariff : tariffs) {
        // An empty buffer means the first record, so commas fall only between records. An empty
        // tariff list gives an empty records array, which is still valid JSON.
        if (!records.isEmpty())
            records += ',';
        // The day has to be filled in first: arg() replaces the lowest-numbered marker left, so
        // the first call takes %1 and the second %2. Swapping the calls would put the tariff in
        // the date.
        records += pattern.arg(day).arg(tariff).toUtf8();
    }
    return R"({"success":true,"result":{"records":[)" + records + "]}}";
}

// The portal's answer to a filter on a field its resource does not have.
ScriptedReply unknownField(const QString &field)
{
    // The field name is quoted inside a JSON string, so its quotes are escaped twice: once for C++
    // and once for JSON.
    const QString body = QStringLiteral("{\"success\":false,\"error\":{\"filters\":[\"field \\\"%1\\\" not in table\"],"
                                        "\"__type\":\"Validation Error\"}}")
                             .arg(field);
    // The status is what the fallback tests turn on: a 409 to the first field name leads the BSUoS
    // call to ask again by the other, while a 500 does not.
    return ScriptedReply::json(body.toUtf8(), 409);
}

// An older resource: only "Settlement Day" is a field, and its records carry
// the older names.
ScriptedReply oldResource(const RecordedRequest &r, const QList<double> &tariffs)
{
    // Refuses any other field by name, so a service that asks by "Settlement Date" gets a 409
    // first and reaches the records only by asking a second time.
    if (fieldOf(r) != u"Settlement Day")
        return unknownField(fieldOf(r));
    return ScriptedReply::json(replyFor(dayOf(r), tariffs, Names::Old));
}

// A demand record as "date period A|F nd wind solar windCap solarCap [= total]",
// "-" for a value not given.
QString describeDemand(const DemandEmbeddedRecord &r)
{
    // A missing value becomes "-" and a present zero becomes "0", so the tests can tell the two
    // apart. Twelve significant digits keep totals such as 25300.75 whole; six would round it to
    // 25300.8.
    const auto v = [](const std::optional<double> &x) { return x ? QString::number(*x, 'g', 12) : u"-"_qs; };
    // The two single calls fill %1 and %2, and the last call fills %3 to %8 together in one pass.
    // The order of its arguments is therefore the order of the fields in the text: generation
    // first, then the two capacities.
    QString text = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                       .arg(r.settlementDate.toString(Qt::ISODate))
                       .arg(r.settlementPeriod)
                       .arg(r.forecast ? u"F"_qs : u"A"_qs, v(r.nationalDemand), v(r.embeddedWind), v(r.embeddedSolar),
                            v(r.embeddedWindCapacity), v(r.embeddedSolarCapacity));
    // The total is written only when the record gives one, so a text without " = " is itself a
    // check that no total was made. With the default record it is 24100 + 1200 + 8300 = 33600; the
    // capacities and TSD take no part.
    if (const auto total = r.demandWithEmbedded())
        text += u" = "_qs + QString::number(*total, 'g', 12);
    return text;
}

// A demand data update record in the portal's form, with `changes` applied:
// a key mapped to "" is left out, any other to its raw JSON value.
QByteArray demandJson(const QList<std::pair<QString, QString>> &changes = {})
{
    // Values are raw JSON, so text carries its own quotes: "27" without inner quotes is a number
    // and "\"27\"" is a string. That lets a row change a field's JSON type as well as its value.
    QList<std::pair<QString, QString>> fields{{u"_id"_qs, u"8"_qs},
                                              {u"SETTLEMENT_DATE"_qs, u"\"2025-06-10T00:00:00\""_qs},
                                              {u"SETTLEMENT_PERIOD"_qs, u"27"_qs},
                                              {u"ND"_qs, u"24100"_qs},
                                              {u"TSD"_qs, u"25800"_qs},
                                              {u"EMBEDDED_WIND_GENERATION"_qs, u"1200"_qs},
                                              {u"EMBEDDED_WIND_CAPACITY"_qs, u"6600"_qs},
                                              {u"EMBEDDED_SOLAR_GENERATION"_qs, u"8300"_qs},
                                              {u"EMBEDDED_SOLAR_CAPACITY"_qs, u"18400"_qs},
                                              {u"FORECAST_ACTUAL_INDICATOR"_qs, u"\"A\""_qs}};
    for (const auto &[key, value] : changes) {
        // A change to a known key replaces the value in place, so the key appears once in the
        // object and keeps its position. A key not in the defaults is added at the end.
        auto it = std::find_if(fields.begin(), fields.end(), [&](const auto &f) { return f.first == key; });
        if (it == fields.end())
            fields.append({key, value});
        else
            it->second = value;
    }
    QStringList members;
    for (const auto &[key, value] : fields) {
        // Tests the raw text, not the JSON value: a field mapped to null is still written, as
        // null, which lets rows test a null field and an absent one separately.
        if (!value.isEmpty())
            members << u"\""_qs + key + u"\":"_qs + value;
    }
    return (u"{"_qs + members.join(u',') + u"}"_qs).toUtf8();
}

// A demand reply for the day of the request: periods 1 and 2, ND 20000 and
// 21000, embedded wind 500, embedded solar 0 and 10.
QByteArray demandReplyFor(const QString &day)
{
    // The two capacities are left out on purpose of the row's text, so the described records show
    // "-" for them, yet still have a total: 20000 + 500 + 0 = 20500 for period 1 and 21000 + 500 +
    // 10 = 21510 for period 2.
    const QString row = QStringLiteral(R"j({"SETTLEMENT_DATE":"%1T00:00:00","SETTLEMENT_PERIOD":%2,"ND":%3,)j"
                                       R"j("EMBEDDED_WIND_GENERATION":500,"EMBEDDED_SOLAR_GENERATION":%4,)j"
                                       R"j("FORECAST_ACTUAL_INDICATOR":"A"})j");
    // Each chain of arg() calls fills day, period, ND and solar in marker order. Both rows start
    // from the same pattern, since arg() returns a new string and leaves row unchanged.
    return (u"{\"success\":true,\"result\":{\"records\":["_qs + row.arg(day).arg(1).arg(20000).arg(0) + u","_qs
            + row.arg(day).arg(2).arg(21000).arg(10) + u"]}}"_qs)
        .toUtf8();
}

QStringList requestedDays(const TestHttpServer &server)
{
    // Keeps the order in which the server lists its requests. Days asked at the same time may
    // arrive in either order, so the demand tests sort this list before comparing it.
    QStringList days;
    for (const RecordedRequest &request : server.requests())
        days << dayOf(request);
    return days;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data first to supply
// rows for the test of the same name. A new test needs both its declaration here and, if it has
// rows, the matching name. As the class has Q_OBJECT and lives in a source file, the moc output
// has to be included at the end of the file.
class TestNesoService : public QObject
{
    Q_OBJECT

private slots:
    void request();
    void dayList_data();
    void dayList();
    void batchesOfSevenInDayOrder();
    void failedDaysAreDropped();
    void olderResource();
    void dayFieldFallback_data();
    void dayFieldFallback();
    void dayReplies_data();
    void dayReplies();
    void dayFailureMessages_data();
    void dayFailureMessages();
    void demandRecords_data();
    void demandRecords();
    void demandRequest();
    void demandDays_data();
    void demandDays();
    void demandFailures_data();
    void demandFailures();
};

void TestNesoService::request()
{
    TestHttpServer server;
    // Echoing the day of the request back in the record ties the result to the request: a wrong
    // date in the filter would show up in the compared record.
    server.setHandler([](const RecordedRequest &r) { return ScriptedReply::json(replyFor(dayOf(r), {1.5})); });
    NesoService service(server.origin());
    const QDateTime day(QDate(2024, 6, 10), QTime(12, 0), Qt::UTC);
    // The same moment as both ends must still give one day, because the range includes its last
    // date.
    const auto outcome = awaitTask(service.getBsuos(day, day));
    QVERIFY(outcome.succeeded());
    QCOMPARE(describeAll(outcome.value->records), u"2024-06-10T00:00:00.000 1.5"_qs);
    QCOMPARE(outcome.value->daysRequested, 1);
    QCOMPARE(outcome.value->daysFailed, 0);

    // The current resource answers the current name: one request.
    QCOMPARE(server.requestCount(), 1);
    const RecordedRequest &request = server.requests().first();
    QCOMPARE(request.path, kPath);
    const auto items = request.queryItems();
    // The decoded items are checked by position, so this also fixes the order of the parameters
    // and that nothing else is sent.
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0], std::make_pair(u"resource_id"_qs, u"0eda5e28-1dc6-48da-8663-c00e12f2a1e2"_qs));
    QCOMPARE(items[1], std::make_pair(u"filters"_qs, u"{\"Settlement Date\":\"2024-06-10\"}"_qs));
    QCOMPARE(items[2], std::make_pair(u"limit"_qs, u"50"_qs));
    // The undecoded query is compared too because decoding hides how it was written: here a space
    // has to be %20, and the braces, quotes and colon are percent-encoded as well.
    QCOMPARE(request.rawQuery,
             QByteArray("resource_id=0eda5e28-1dc6-48da-8663-c00e12f2a1e2"
                        "&filters=%7B%22Settlement%20Date%22%3A%222024-06-10%22%7D&limit=50"));
    QVERIFY(!request.hasHeader("Accept"));
}

void TestNesoService::dayList_data()
{
    // The expected days are one string joined by spaces, which the test compares with the days the
    // server was asked for. An empty string means that no request is made.
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QString>("days");
    // The test runs with TZ=Europe/London.
    QTest::newRow("same date") << QDateTime(QDate(2024, 6, 10), QTime(0, 0), Qt::UTC)
                               << QDateTime(QDate(2024, 6, 10), QTime(23, 59), Qt::UTC) << "2024-06-10";
    // The ends are only 40 minutes apart but lie on two dates, so both days are expected. Counting
    // elapsed time in whole days would give one.
    QTest::newRow("calendar dates, not 24-hour spans")
        << QDateTime(QDate(2024, 6, 9), QTime(23, 30), Qt::LocalTime)
        << QDateTime(QDate(2024, 6, 10), QTime(0, 10), Qt::LocalTime) << "2024-06-09 2024-06-10";
    QTest::newRow("local dates as shown, not their UTC dates")
        << QDateTime(QDate(2024, 6, 10), QTime(0, 30), Qt::LocalTime) // 23:30 UTC on the 9th
        << QDateTime(QDate(2024, 6, 10), QTime(0, 45), Qt::LocalTime) << "2024-06-10";
    // The 27th has 25 hours in London, so stepping by 24 hours could repeat or miss a date. The
    // range ends at midnight as the 28th begins, and that day still counts in full.
    QTest::newRow("across the autumn change of clocks")
        << QDateTime(QDate(2024, 10, 26), QTime(12, 0), Qt::LocalTime)
        << QDateTime(QDate(2024, 10, 28), QTime(0, 0), Qt::LocalTime) << "2024-10-26 2024-10-27 2024-10-28";
    // A reversed range succeeds with nothing in it: no requests, no records and both counts zero.
    QTest::newRow("to before from") << QDateTime(QDate(2024, 6, 10), QTime(0, 0), Qt::UTC)
                                    << QDateTime(QDate(2024, 6, 9), QTime(23, 0), Qt::UTC) << "";
}

void TestNesoService::dayList()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QString, days);
    TestHttpServer server;
    server.setHandler([](const RecordedRequest &r) { return ScriptedReply::json(replyFor(dayOf(r), {1})); });
    NesoService service(server.origin());
    const auto outcome = awaitTask(service.getBsuos(from, to));
    QVERIFY(outcome.succeeded());
    QCOMPARE(requestedDays(server).join(u' '), days);
    // The handler gives one record per day, so records, requests and days requested have to be the
    // same number. For the reversed range that number is 0.
    QCOMPARE(outcome.value->records.size(), server.requestCount());
    QCOMPARE(outcome.value->daysRequested, server.requestCount());
    QCOMPARE(outcome.value->daysFailed, 0);
}

void TestNesoService::batchesOfSevenInDayOrder()
{
    // Earlier days answer later; each day has two records.
    TestHttpServer server;
    server.setHandler([](const RecordedRequest &r) {
        const QString day = dayOf(r);
        const int n = day.right(2).toInt();
        // Day 1 waits 110 ms and day 7 only 50 ms, so replies within the first batch tend to
        // arrive in reverse. Records gathered in order of arrival would then come out wrong. The
        // two tariffs, such as 3.25 and 3.5 for day 3, also show that a day's own records keep
        // their order.
        return ScriptedReply::json(replyFor(day, {n + 0.25, n + 0.5})).delayed(std::chrono::milliseconds(120 - 10 * n));
    });
    NesoService service(server.origin());
    // Eight days is the smallest range that needs a second batch, which then holds only the 8th.
    const auto outcome = awaitTask(service.getBsuos(QDateTime(QDate(2024, 6, 1), QTime(0, 0), Qt::UTC),
                                                    QDateTime(QDate(2024, 6, 8), QTime(0, 0), Qt::UTC)));
    QVERIFY(outcome.succeeded());
    QStringList tariffs;
    for (const BsuosRecord &r : outcome.value->records)
        tariffs << describe(r.tariff);
    QCOMPARE(tariffs.join(u' '), u"1.25 1.5 2.25 2.5 3.25 3.5 4.25 4.5 5.25 5.5 6.25 6.5 7.25 7.5 8.25 8.5"_qs);
    QCOMPARE(server.requestCount(), 8);
    for (const RecordedRequest &request : server.requests()) {
        if (dayOf(request) == u"2024-06-08")
            QCOMPARE(request.answeredBefore, 7); // the second batch starts after the first ends
        else
            QVERIFY(request.index < 7);
    }
    // More than one request open at once shows that a batch really runs concurrently; the upper
    // limit shows that the batch size is kept.
    QVERIFY(server.maxInFlight() > 1 && server.maxInFlight() <= 7);
}

void TestNesoService::failedDaysAreDropped()
{
    TestHttpServer server;
    server.setHandler([](const RecordedRequest &r) {
        const QString day = dayOf(r);
        // The three bad days fail in different ways: by status, by timeout, and by a 200 reply
        // whose tariff is text instead of a number. Each should cost only its own day.
        if (day == u"2024-06-02")
            return ScriptedReply::json("{}", 500);
        if (day == u"2024-06-03")
            return ScriptedReply::never();
        if (day == u"2024-06-04")
            return ScriptedReply::json(R"j({"result":{"records":[{"BSUoS Tariff_GBP per MWh":"3"}]}})j");
        // The last digit of the date is the tariff, so 1 and 5 in the result identify the days
        // that were kept.
        return ScriptedReply::json(replyFor(day, {day.right(1).toDouble()}));
    });
    NesoService service(server.origin());
    // Long enough for the days that are answered to arrive on a busy machine
    // (under Wine too); 2024-06-03 never is.
    service.setTimeout(2s);
    const auto outcome = awaitTask(service.getBsuos(QDateTime(QDate(2024, 6, 1), QTime(0, 0), Qt::UTC),
                                                    QDateTime(QDate(2024, 6, 5), QTime(0, 0), Qt::UTC)));
    QVERIFY(outcome.succeeded());
    QCOMPARE(describeAll(outcome.value->records), u"2024-06-01T00:00:00.000 1 | 2024-06-05T00:00:00.000 5"_qs);
    // The failed days are counted, not hidden.
    QCOMPARE(outcome.value->daysRequested, 5);
    QCOMPARE(outcome.value->daysFailed, 3);

    // Every day failing gives an empty list, not a failure.
    server.setHandler([](const RecordedRequest &) { return ScriptedReply::json("{}", 503); });
    const auto none = awaitTask(service.getBsuos(QDateTime(QDate(2024, 6, 1), QTime(0, 0), Qt::UTC),
                                                 QDateTime(QDate(2024, 6, 2), QTime(0, 0), Qt::UTC)));
    QVERIFY(none.succeeded());
    QVERIFY(none.value->records.isEmpty());
    QCOMPARE(none.value->daysRequested, 2);
    QCOMPARE(none.value->daysFailed, 2);

    // 3 of 14 days failing across two batches.
    server.setHandler([](const RecordedRequest &r) {
        const QString day = dayOf(r);
        // The 3rd and 7th fall in the first batch, the 7th in its last place, and the 12th in the
        // second. The failure count therefore has to add up over batches: 2 + 1 = 3.
        if (day == u"2024-06-03" || day == u"2024-06-07" || day == u"2024-06-12")
            return ScriptedReply::json("{}", 500);
        return ScriptedReply::json(replyFor(day, {1, 2}));
    });
    const auto fortnight = awaitTask(service.getBsuos(QDateTime(QDate(2024, 6, 1), QTime(0, 0), Qt::UTC),
                                                      QDateTime(QDate(2024, 6, 14), QTime(0, 0), Qt::UTC)));
    QVERIFY(fortnight.succeeded());
    // The 11 days that succeed give two records each, so 22 in all. A failure in a batch must not
    // lose the other days of that batch.
    QCOMPARE(fortnight.value->records.size(), 11 * 2);
    QCOMPARE(fortnight.value->daysRequested, 14);
    QCOMPARE(fortnight.value->daysFailed, 3);
}

void TestNesoService::olderResource()
{
    // An older resource knows only "Settlement Day" and names its columns the
    // older way: every day is asked again by that name, and read.
    TestHttpServer server;
    // The tariff comes from the day: 1.5 for the 1st and 2.5 for the 2nd. The Z in the expected
    // records shows that they were read from the older form.
    server.setHandler([](const RecordedRequest &r) { return oldResource(r, {dayOf(r).right(1).toDouble() + 0.5}); });
    NesoService service(server.origin());
    const auto outcome = awaitTask(service.getBsuos(QDateTime(QDate(2024, 6, 1), QTime(0, 0), Qt::UTC),
                                                    QDateTime(QDate(2024, 6, 2), QTime(0, 0), Qt::UTC)));
    QVERIFY(outcome.succeeded());
    QCOMPARE(describeAll(outcome.value->records), u"2024-06-01T00:00:00.000Z 1.5 | 2024-06-02T00:00:00.000Z 2.5"_qs);
    // The first 409 for a day does not count as a failure when the second request succeeds.
    QCOMPARE(outcome.value->daysFailed, 0);

    QStringList asked;
    for (const RecordedRequest &request : server.requests())
        asked << dayOf(request) + u' ' + fieldOf(request);
    asked.sort(); // the two days run at once
    // Exactly two requests per day: the current name and the older one. After sorting, "Date"
    // comes before "Day" because t sorts before y, so this shows which names were asked but not in
    // which order; the fallback rows below check that.
    QCOMPARE(asked,
             (QStringList{u"2024-06-01 Settlement Date"_qs, u"2024-06-01 Settlement Day"_qs,
                          u"2024-06-02 Settlement Date"_qs, u"2024-06-02 Settlement Day"_qs}));
    for (const RecordedRequest &request : server.requests()) {
        if (fieldOf(request) == u"Settlement Day")
            QCOMPARE(request.rawQuery,
                     QByteArray(
                         "resource_id=0eda5e28-1dc6-48da-8663-c00e12f2a1e2&filters=%7B%22Settlement%20Day%22%3A%22")
                         + dayOf(request).toLatin1() + "%22%7D&limit=50");
    }
}

void TestNesoService::dayFieldFallback_data()
{
    // The replies to the request by "Settlement Date" and, when asked, by
    // "Settlement Day"; the outcome and the fields asked, in order.
    QTest::addColumn<ScriptedReply>("byDate");
    QTest::addColumn<ScriptedReply>("byDay");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("fields");
    const ScriptedReply current = ScriptedReply::json(replyFor(u"2024-06-10"_qs, {4}));
    const ScriptedReply old = ScriptedReply::json(replyFor(u"2024-06-10"_qs, {4}, Names::Old));
    // The reply by "Settlement Day" would be just as readable here, so only the missing Z and the
    // single field asked show that it was not used.
    QTest::newRow("current resource") << current << old << "2024-06-10T00:00:00.000 4"
                                      << "Date";
    QTest::newRow("older resource") << unknownField(u"Settlement Date"_qs) << old << "2024-06-10T00:00:00.000Z 4"
                                    << "Date Day";
    // When both names fail, the outcome comes from the second request. The 409-then-500 row makes
    // this visible, as it reports 500 and not 409.
    QTest::newRow("409 twice") << unknownField(u"Settlement Date"_qs) << unknownField(u"Settlement Day"_qs)
                               << "NesoException: HTTP 409 for BSUoS 2024-06-10"
                               << "Date Day";
    QTest::newRow("409, then 500") << unknownField(u"Settlement Date"_qs) << ScriptedReply::json("{}", 500)
                                   << "NesoException: HTTP 500 for BSUoS 2024-06-10"
                                   << "Date Day";
    // The message names the 250 ms the test sets, so the two have to change together.
    QTest::newRow("409, then no answer") << unknownField(u"Settlement Date"_qs) << ScriptedReply::never()
                                         << "NesoException: BSUoS request failed for 2024-06-10: timed out after 250 ms"
                                         << "Date Day";
    // Only the 409 leads to a second request. The older reply is there and would succeed, so
    // asking again after a 500 would turn the expected failure into a record.
    QTest::newRow("other statuses are not asked again")
        << ScriptedReply::json("{}", 500) << old << "NesoException: HTTP 500 for BSUoS 2024-06-10"
        << "Date";
    QTest::newRow("no answer is not asked again")
        << ScriptedReply::never() << old << "NesoException: BSUoS request failed for 2024-06-10: timed out after 250 ms"
        << "Date";
}

void TestNesoService::dayFieldFallback()
{
    QFETCH(ScriptedReply, byDate);
    QFETCH(ScriptedReply, byDay);
    QFETCH(QString, expected);
    QFETCH(QString, fields);
    TestHttpServer server;
    // Captures the row's replies by reference, which holds because they are declared before the
    // server and so outlive it.
    server.setHandler([&](const RecordedRequest &r) { return fieldOf(r) == u"Settlement Date" ? byDate : byDay; });
    NesoService service(server.origin());
    service.setTimeout(250ms);
    const auto outcome = awaitTask(service.getBsuosForDay(u"2024-06-10"_qs));
    QVERIFY(outcome.finished);
    // The call for a single day hands its failure to the caller, unlike the call for a range,
    // which drops the day and counts it. One column can hold either result because failure texts
    // start with the exception's name.
    QCOMPARE(outcome.succeeded() ? describeAll(*outcome.value) : outcome.failureText(), expected);
    QStringList asked;
    for (const RecordedRequest &request : server.requests())
        asked << fieldOf(request).mid(11);
    QCOMPARE(asked.join(u' '), fields);
}

void TestNesoService::dayReplies_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    // The byte 0xA3 is the pound sign in ISO-8859-1, and on its own it is not valid UTF-8. It sits
    // in the name of the tariff field, so the tariff is found only if the body was decoded with
    // the right character set; a wrong one would give "none" or a failure instead of 4.5.
    const QByteArray latin1Body = QByteArray(
                                      R"j({"result":{"records":[{"Settlement Day":"2024-06-10","BSUoS Tariff ()j")
        + char(0xA3) + QByteArray(R"j(/MWh)":4.5}]}})j");
    // Here the pound sign is sent as UTF-8, the counterpart to the ISO-8859-1 rows.
    QTest::newRow("JSON without charset is UTF-8")
        << QByteArray("application/json") << replyFor(u"2024-06-10"_qs, {3}, Names::Old)
        << "2024-06-10T00:00:00.000Z 3";
    QTest::newRow("declared ISO-8859-1") << QByteArray("application/json; charset=ISO-8859-1") << latin1Body
                                         << "2024-06-10T00:00:00.000 4.5";
    QTest::newRow("quoted charset") << QByteArray("application/json;charset=\"iso-8859-1\"") << latin1Body
                                    << "2024-06-10T00:00:00.000 4.5";
    // The default depends on the media type: the same bytes without a charset are accepted as
    // text/plain but refused as application/json.
    QTest::newRow("text without charset is ISO-8859-1")
        << QByteArray("text/plain") << latin1Body << "2024-06-10T00:00:00.000 4.5";
    QTest::newRow("ISO-8859-1 bytes sent as UTF-8") << QByteArray("application/json") << latin1Body
                                                    << "BSUoS request failed for 2024-06-10: body is not valid utf-8";
    QTest::newRow("unknown charset") << QByteArray("application/json; charset=x-klingon")
                                     << replyFor(u"2024-06-10"_qs, {3})
                                     << "BSUoS request failed for 2024-06-10: unsupported character set \"x-klingon\"";
    // This row and the next three expect success with no records: a result or a records list that
    // is absent or null means an empty day. One that is present with the wrong type is an error
    // instead, as the later rows show.
    QTest::newRow("no result") << QByteArray("application/json") << QByteArray(R"({"success":true})") << "";
    QTest::newRow("result null") << QByteArray("application/json") << QByteArray(R"({"result":null})") << "";
    QTest::newRow("result without records")
        << QByteArray("application/json") << QByteArray(R"({"result":{"total":0}})") << "";
    QTest::newRow("records null") << QByteArray("application/json") << QByteArray(R"({"result":{"records":null}})")
                                  << "";
    // A record without a tariff is kept, with its day and no value, and is not dropped or read as
    // zero.
    QTest::newRow("tariff missing gives none")
        << QByteArray("application/json")
        << QByteArray(R"({"result":{"records":[{"Settlement Day":"2024-06-10T00:00:00Z"}]}})")
        << "2024-06-10T00:00:00.000Z none";
    QTest::newRow("current names") << QByteArray("application/json") << replyFor(u"2024-06-10"_qs, {3.25})
                                   << "2024-06-10T00:00:00.000 3.25";
    QTest::newRow("tariff null under both names")
        << QByteArray("application/json")
        << QByteArray(
               R"j({"result":{"records":[{"Settlement Date":"2024-06-10","BSUoS Tariff_GBP per MWh":null,"BSUoS Tariff (£/MWh)":null}]}})j")
        << "2024-06-10T00:00:00.000 none";
    QTest::newRow("top level an array")
        << QByteArray("application/json") << QByteArray("[]")
        << "BSUoS request failed for 2024-06-10: expected a JSON object at the top level, got an array";
    QTest::newRow("result an array") << QByteArray("application/json") << QByteArray(R"({"result":[]})")
                                     << "BSUoS request failed for 2024-06-10: result: expected an object, got an array";
    QTest::newRow("records an object")
        << QByteArray("application/json") << QByteArray(R"({"result":{"records":{}}})")
        << "BSUoS request failed for 2024-06-10: DataFormatError: result.records: expected an array, got an object";
    // The path in the message counts records from 0, so [0] is the first one.
    QTest::newRow("record not an object")
        << QByteArray("application/json") << QByteArray(R"({"result":{"records":[1]}})")
        << "BSUoS request failed for 2024-06-10: DataFormatError: result.records[0]: expected an object, got an "
           "integer";
    QTest::newRow("tariff as text") << QByteArray("application/json")
                                    << QByteArray(R"j({"result":{"records":[{"BSUoS Tariff (£/MWh)":"3"}]}})j")
                                    << "BSUoS request failed for 2024-06-10: DataFormatError: result.records[0]: "
                                       "BsuosRecord.BSUoS Tariff (£/MWh): expected an integer or a real, got a string";
    // A day that is present but unreadable fails the whole reply; the record is not skipped.
    QTest::newRow("day that does not parse")
        << QByteArray("application/json") << QByteArray(R"({"result":{"records":[{"Settlement Day":"June"}]}})")
        << "BSUoS request failed for 2024-06-10: DataFormatError: result.records[0]: BsuosRecord.Settlement Day: not "
           "an ISO 8601 date: \"June\"";
    QTest::newRow("not JSON") << QByteArray("application/json") << QByteArray("<html/>")
                              << "BSUoS request failed for 2024-06-10: invalid JSON: The JSON document has an improper "
                                 "structure: missing or superfluous commas, braces, missing keys, etc.";
}

void TestNesoService::dayReplies()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    TestHttpServer server;
    // Gives the same reply whichever field is asked by, so these rows depend only on how the body
    // is read.
    server.on(kPath, ScriptedReply::withType(body, contentType));
    NesoService service(server.origin());
    const auto outcome = awaitTask(service.getBsuosForDay(u"2024-06-10"_qs));
    QVERIFY(outcome.finished);
    if (outcome.succeeded()) {
        QCOMPARE(describeAll(*outcome.value), expected);
    } else {
        // Checks the exception's type first, then its message. The message lacks the type's name,
        // which is why these expected texts do not start with "NesoException: " as those compared
        // through failureText() do.
        const auto error = outcome.errorAs<NesoException>();
        QVERIFY2(error, qPrintable(outcome.failureText()));
        QCOMPARE(error->message(), expected);
    }
}

void TestNesoService::dayFailureMessages_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QString>("expected");
    QTest::newRow("500") << ScriptedReply::json("{}", 500) << "NesoException: HTTP 500 for BSUoS 2024-06-10";
    // A 204 is a success in HTTP terms, but without a body there are no records to read, so it is
    // reported as a failure like the 500.
    QTest::newRow("204") << ScriptedReply::statusOnly(204) << "NesoException: HTTP 204 for BSUoS 2024-06-10";
    QTest::newRow("no answer") << ScriptedReply::never()
                               << "NesoException: BSUoS request failed for 2024-06-10: timed out after 250 ms";
    // A day's records are a few KB; a reply past 1 MiB is refused unread.
    QTest::newRow("reply too large") << ScriptedReply::json("{\"result\":{\"records\":[" + QByteArray(1024 * 1024, ' ')
                                                            + "]}}")
                                     << "NesoException: BSUoS request failed for 2024-06-10: reply too large";
}

void TestNesoService::dayFailureMessages()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, expected);
    TestHttpServer server;
    server.on(kPath, reply);
    NesoService service(server.origin());
    // Keeps the row without an answer short. The expected text repeats this figure.
    service.setTimeout(250ms);
    const auto outcome = awaitTask(service.getBsuosForDay(u"2024-06-10"_qs));
    QCOMPARE(outcome.failureText(), expected);
}

void TestNesoService::demandRecords_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");
    using C = QList<std::pair<QString, QString>>;
    // The base row: later rows change one or a few fields of it, so a difference in the expected
    // text comes from those changes.
    QTest::newRow("the portal's form") << demandJson() << "2025-06-10 27 A 24100 1200 8300 6600 18400 = 33600";
    QTest::newRow("date alone, forecast")
        << demandJson(C{{u"SETTLEMENT_DATE"_qs, u"\"2025-06-11\""_qs}, {u"FORECAST_ACTUAL_INDICATOR"_qs, u"\"F\""_qs}})
        << "2025-06-11 27 F 24100 1200 8300 6600 18400 = 33600";
    // Numbers sent as text are read as numbers, and 50 is the highest period allowed. The total
    // keeps its fraction: 24100.5 + 1200 + 0.25 = 25300.75.
    QTest::newRow("numbers as text, reals") << demandJson(C{{u"SETTLEMENT_PERIOD"_qs, u"\"50\""_qs},
                                                            {u"ND"_qs, u"\"24100.5\""_qs},
                                                            {u"EMBEDDED_SOLAR_GENERATION"_qs, u"0.25"_qs}})
                                            << "2025-06-10 50 A 24100.5 1200 0.25 6600 18400 = 25300.75";
    // The total needs the missing part, so there is none; counting null as 0 would show 25300, the
    // figure that belongs to a real zero two rows below.
    QTest::newRow("null solar gives no total")
        << demandJson(C{{u"EMBEDDED_SOLAR_GENERATION"_qs, u"null"_qs}}) << "2025-06-10 27 A 24100 1200 - 6600 18400";
    // A record without an indicator counts as actual, shown as A, and a missing ND leaves both
    // that value and the total out without an error.
    QTest::newRow("missing ND, empty wind text, no indicator") << demandJson(
        C{{u"ND"_qs, u""_qs}, {u"EMBEDDED_WIND_GENERATION"_qs, u"\"\""_qs}, {u"FORECAST_ACTUAL_INDICATOR"_qs, u""_qs}})
                                                               << "2025-06-10 27 A - - 8300 6600 18400";
    QTest::newRow("zero is a value") << demandJson(C{{u"EMBEDDED_SOLAR_GENERATION"_qs, u"0"_qs}})
                                     << "2025-06-10 27 A 24100 1200 0 6600 18400 = 25300";
    // Text that is present but not a number is an error and is not taken as a value not given.
    QTest::newRow("ND not a number") << demandJson(C{{u"ND"_qs, u"\"n/a\""_qs}})
                                     << "error: DemandEmbeddedRecord.ND: not a number: \"n/a\"";
    QTest::newRow("ND a boolean") << demandJson(C{{u"ND"_qs, u"true"_qs}})
                                  << "error: DemandEmbeddedRecord.ND: expected an integer or a real, got a boolean";
    QTest::newRow("wind an object")
        << demandJson(C{{u"EMBEDDED_WIND_GENERATION"_qs, u"{}"_qs}})
        << "error: DemandEmbeddedRecord.EMBEDDED_WIND_GENERATION: expected an integer or a real, got an object";
    QTest::newRow("date in another form")
        << demandJson(C{{u"SETTLEMENT_DATE"_qs, u"\"10-JUN-2025\""_qs}})
        << "error: DemandEmbeddedRecord.SETTLEMENT_DATE: not a settlement date: \"10-JUN-2025\"";
    // The base row's midnight is accepted after the date, but another time of day is refused and
    // not cut off.
    QTest::newRow("date with a time of day")
        << demandJson(C{{u"SETTLEMENT_DATE"_qs, u"\"2025-06-10T12:00:00\""_qs}})
        << "error: DemandEmbeddedRecord.SETTLEMENT_DATE: not a settlement date: \"2025-06-10T12:00:00\"";
    QTest::newRow("date a number") << demandJson(C{{u"SETTLEMENT_DATE"_qs, u"20250610"_qs}})
                                   << "error: DemandEmbeddedRecord.SETTLEMENT_DATE: expected a string, got an integer";
    // Date and period are required, so missing or null is an error for them, where the generation
    // and demand figures just stay empty.
    QTest::newRow("date missing") << demandJson(C{{u"SETTLEMENT_DATE"_qs, u""_qs}})
                                  << "error: DemandEmbeddedRecord.SETTLEMENT_DATE: required, but missing";
    QTest::newRow("period null") << demandJson(C{{u"SETTLEMENT_PERIOD"_qs, u"null"_qs}})
                                 << "error: DemandEmbeddedRecord.SETTLEMENT_PERIOD: required, but null";
    // Periods run from 1 to 50, and both sides just outside are tested. Half-hour periods reach 50
    // on the 25-hour day when the clocks go back.
    QTest::newRow("period 0") << demandJson(C{{u"SETTLEMENT_PERIOD"_qs, u"0"_qs}})
                              << "error: DemandEmbeddedRecord.SETTLEMENT_PERIOD: outside 1 to 50: 0";
    // Text is turned into a number before the range is checked, so the message shows 51 without
    // quotes, unlike the rows where the text itself cannot be read.
    QTest::newRow("period 51 as text") << demandJson(C{{u"SETTLEMENT_PERIOD"_qs, u"\"51\""_qs}})
                                       << "error: DemandEmbeddedRecord.SETTLEMENT_PERIOD: outside 1 to 50: 51";
    // Unlike the demand figures, the period has to be whole, and 27.5 is refused and not rounded,
    // as a number and as text alike.
    QTest::newRow("period a real") << demandJson(C{{u"SETTLEMENT_PERIOD"_qs, u"27.5"_qs}})
                                   << "error: DemandEmbeddedRecord.SETTLEMENT_PERIOD: expected an integer, got a real";
    QTest::newRow("period text not whole") << demandJson(C{{u"SETTLEMENT_PERIOD"_qs, u"\"27.5\""_qs}})
                                           << "error: DemandEmbeddedRecord.SETTLEMENT_PERIOD: not an integer: \"27.5\"";
    QTest::newRow("another indicator")
        << demandJson(C{{u"FORECAST_ACTUAL_INDICATOR"_qs, u"\"P\""_qs}})
        << "error: DemandEmbeddedRecord.FORECAST_ACTUAL_INDICATOR: expected \"A\" or \"F\", got \"P\"";
}

void TestNesoService::demandRecords()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QString actual;
    try {
        // Success and failure end up in one string, so a row that should fail but parses shows the
        // parsed record in the test's output. Only a data format error is caught; another
        // exception would escape and fail the test.
        actual = describeDemand(DemandEmbeddedRecord::fromJson(json));
    } catch (const DataFormatError &e) {
        actual = u"error: "_qs + e.message();
    }
    QCOMPARE(actual, expected);
}

// One request per day, all at once, each filtered on its date by a JSON
// object; records in day order whatever order the replies come in.
void TestNesoService::demandRequest()
{
    TestHttpServer server;
    server.setHandler([](const RecordedRequest &r) {
        const ScriptedReply reply = ScriptedReply::json(demandReplyFor(dayOf(r)));
        // Holds back the 10th by 300 ms so that the 11th is answered first. The records must still
        // start with the 10th.
        return dayOf(r) == u"2025-06-10" ? reply.delayed(300ms) : reply; // the first day answers last
    });
    NesoService service(server.origin());
    const auto outcome = awaitTask(service.getDemandEmbedded(QDate(2025, 6, 10), QDate(2025, 6, 11)));
    QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
    QStringList records;
    for (const DemandEmbeddedRecord &r : *outcome.value)
        records << describeDemand(r);
    QCOMPARE(records,
             (QStringList{u"2025-06-10 1 A 20000 500 0 - - = 20500"_qs, u"2025-06-10 2 A 21000 500 10 - - = 21510"_qs,
                          u"2025-06-11 1 A 20000 500 0 - - = 20500"_qs,
                          u"2025-06-11 2 A 21000 500 10 - - = 21510"_qs}));

    QCOMPARE(server.requestCount(), 2);
    QStringList asked = requestedDays(server);
    // The two requests are sent at once and may be logged in either order.
    asked.sort();
    QCOMPARE(asked, (QStringList{u"2025-06-10"_qs, u"2025-06-11"_qs}));
    // Both were asked before either was answered.
    for (const RecordedRequest &r : server.requests())
        QCOMPARE(r.answeredBefore, 0);
    // Picks the request for the 10th, whichever place it arrived in, because the checks below
    // compare its exact filter. With two requests, if the first is not for the 10th then the last
    // has to be, which the next check confirms.
    const RecordedRequest &request = server.requests().first().index == 0
            && dayOf(server.requests().first()) == u"2025-06-10"
        ? server.requests().first()
        : server.requests().last();
    QCOMPARE(dayOf(request), u"2025-06-10"_qs);
    QCOMPARE(request.path, kPath);
    const auto items = request.queryItems();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0], std::make_pair(u"resource_id"_qs, u"177f6fa4-ae49-4182-81ea-0c6b35f26ca6"_qs));
    QCOMPARE(items[1], std::make_pair(u"filters"_qs, u"{\"SETTLEMENT_DATE\":\"2025-06-10\"}"_qs));
    QCOMPARE(items[2], std::make_pair(u"limit"_qs, u"100"_qs));
    // As with BSUoS, the undecoded form fixes the percent-encoding of the filter as well as its
    // content.
    QCOMPARE(request.rawQuery,
             QByteArray("resource_id=177f6fa4-ae49-4182-81ea-0c6b35f26ca6"
                        "&filters=%7B%22SETTLEMENT_DATE%22%3A%222025-06-10%22%7D&limit=100"));
}

void TestNesoService::demandDays_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("days");
    QTest::newRow("one day") << QDate(2025, 10, 26) << QDate(2025, 10, 26) << QStringList{u"2025-10-26"_qs};
    // The end date is included, and the dates run over the end of June without a gap.
    QTest::newRow("across a month") << QDate(2025, 6, 29) << QDate(2025, 7, 2)
                                    << QStringList{u"2025-06-29"_qs, u"2025-06-30"_qs, u"2025-07-01"_qs,
                                                   u"2025-07-02"_qs};
    // Seven days is the longest range that is served. One more, in the next row, gives nothing at
    // all and not the first seven.
    QTest::newRow("seven days") << QDate(2025, 6, 1) << QDate(2025, 6, 7)
                                << QStringList{u"2025-06-01"_qs, u"2025-06-02"_qs, u"2025-06-03"_qs, u"2025-06-04"_qs,
                                               u"2025-06-05"_qs, u"2025-06-06"_qs, u"2025-06-07"_qs};
    QTest::newRow("eight days: none") << QDate(2025, 6, 1) << QDate(2025, 6, 8) << QStringList{};
    // A reversed or invalid range is treated like one that is too long: the call succeeds with an
    // empty list and sends nothing, so a caller cannot tell these cases from days without data.
    QTest::newRow("reversed: none") << QDate(2025, 6, 2) << QDate(2025, 6, 1) << QStringList{};
    QTest::newRow("invalid: none") << QDate() << QDate(2025, 6, 1) << QStringList{};
}

void TestNesoService::demandDays()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, days);
    TestHttpServer server;
    server.setHandler([](const RecordedRequest &r) { return ScriptedReply::json(demandReplyFor(dayOf(r))); });
    NesoService service(server.origin());
    const auto outcome = awaitTask(service.getDemandEmbedded(from, to));
    QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
    // Each reply holds periods 1 and 2, so two records per day are expected. For the rows without
    // days this becomes 0 records, and the check of the requests below compares with an empty
    // list.
    QCOMPARE(outcome.value->size(), days.size() * 2);
    QStringList asked = requestedDays(server);
    asked.sort();
    QCOMPARE(asked, days);
}

void TestNesoService::demandFailures_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QString>("expected");
    // The messages name the 11th because the test gives the bad reply to that day only, the middle
    // one of three.
    QTest::newRow("500") << ScriptedReply::json("{}", 500) << "NesoException: HTTP 500 for demand data 2025-06-11";
    // The same kind of refusal that makes a BSUoS call try its other field name is final here, as
    // demand data is asked for by one name only.
    QTest::newRow("409 unknown field") << unknownField(u"SETTLEMENT_DATE"_qs)
                                       << "NesoException: HTTP 409 for demand data 2025-06-11";
    QTest::newRow("no answer") << ScriptedReply::never()
                               << "NesoException: Demand data request failed for 2025-06-11: timed out after 250 ms";
    QTest::newRow("wrong type")
        << ScriptedReply::json(R"({"result":{"records":[{"SETTLEMENT_DATE":"2025-06-11","SETTLEMENT_PERIOD":"x"}]}})")
        << "NesoException: Demand data request failed for 2025-06-11: DataFormatError: result.records[0]: "
           "DemandEmbeddedRecord.SETTLEMENT_PERIOD: not an integer: \"x\"";
    QTest::newRow("reply too large") << ScriptedReply::json("{\"result\":{\"records\":[" + QByteArray(1024 * 1024, ' ')
                                                            + "]}}")
                                     << "NesoException: Demand data request failed for 2025-06-11: reply too large";
}

// One day failing fails the whole request, with that day's failure.
void TestNesoService::demandFailures()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, expected);
    TestHttpServer server;
    server.setHandler([reply](const RecordedRequest &r) {
        // The days on both sides get good replies, so the failure can only come from the 11th, and
        // records from the 10th and 12th must not appear as a partial result.
        return dayOf(r) == u"2025-06-11" ? reply : ScriptedReply::json(demandReplyFor(dayOf(r)));
    });
    NesoService service(server.origin());
    service.setTimeout(250ms);
    const auto outcome = awaitTask(service.getDemandEmbedded(QDate(2025, 6, 10), QDate(2025, 6, 12)));
    QCOMPARE(outcome.failureText(), expected);
    // One request for each of the three days: the failure does not keep the 12th from being asked,
    // and the failed day is not tried a second time.
    QCOMPARE(server.requestCount(), 3);
}

// Runs the tests with a core application and no GUI, which gives the network code its event loop
// and needs no display.
QTEST_GUILESS_MAIN(TestNesoService)
#include "tst_neso_service.moc"
