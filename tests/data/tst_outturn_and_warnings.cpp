// The solar and wind outturn estimates and the system warnings: the latest
// revision of each value, the periods made of them, the warnings' order, and
// the client's requests against a scripted loopback server: windows of more
// than a week split, a settlement day's window, and each request failing on
// its own.

#include "services/bmrs_service.h"

#include "coro_wait.h"
#include "test_describe.h"
#include "test_http_server.h"

#include <QFile>
#include <QTimeZone>
#include <QtTest>

using namespace wattmere;
using namespace wattmere::test;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(wattmere::test::ScriptedReply)

namespace {

const QString kOutturnPath = QStringLiteral("/bmrs/api/v1/datasets/AGWS");
const QString kWarningsPath = QStringLiteral("/bmrs/api/v1/system/warnings");
const QString kFuelInstPath = QStringLiteral("/bmrs/api/v1/datasets/FUELINST");

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// A row of "type date period start quantity revision publish", the period's
// start time following from its number on a UTC day.
WindSolarOutturnRecord row(const char *type, const char *date, int period, double mw, int revision = 1,
                           const char *publish = "2025-06-10T18:00:00Z")
{
    const QDateTime start = QDateTime(QDate::fromString(QLatin1String(date), Qt::ISODate), QTime(0, 0), Qt::UTC)
                                .addSecs(qint64{period - 1} * 1800);
    return WindSolarOutturnRecord{.psrType = QLatin1String(type),
                                  .settlementDate = QLatin1String(date),
                                  .settlementPeriod = period,
                                  .startTime = start,
                                  .quantity = mw,
                                  .revision = revision,
                                  .publishTime = QDateTime::fromString(QLatin1String(publish), Qt::ISODate)};
}

using Rows = QList<WindSolarOutturnRecord>;

// A reply row of /datasets/AGWS in the live shape.
QByteArray outturnJson(const char *type, const char *date, int period, const char *quantity, int revision,
                       const char *publish)
{
    const QDateTime start = QDateTime(QDate::fromString(QLatin1String(date), Qt::ISODate), QTime(0, 0), Qt::UTC)
                                .addSecs(qint64{period - 1} * 1800);
    return QStringLiteral(R"({"dataset":"AGWS","documentId":"NGET-EMFIP-AGWS-1","documentRevisionNumber":%1,)"
                          R"("publishTime":"%2","businessType":"x","psrType":"%3","quantity":%4,)"
                          R"("startTime":"%5","settlementDate":"%6","settlementPeriod":%7})")
        .arg(revision)
        .arg(QLatin1String(publish), QLatin1String(type), QLatin1String(quantity), start.toString(Qt::ISODate),
             QLatin1String(date))
        .arg(period)
        .toUtf8();
}

QByteArray dataOf(const QList<QByteArray> &rows)
{
    QByteArray body = "{\"data\":[";
    for (qsizetype i = 0; i < rows.size(); ++i)
        body += (i ? "," : "") + rows[i];
    return body + "]}";
}

const QByteArray kWarningsBody =
    R"({"data":[{"publishTime":"2025-06-10T14:12:30Z","warningType":"ELECTRICITY MARGIN NOTICE","warningText":"EMN"}],)"
    R"("metadata":{"datasets":["SYSWARN"]}})";
const QByteArray kFuelInstBody =
    R"({"data":[{"publishTime":"2025-06-10T12:05:00Z","startTime":"2025-06-10T12:00:00Z","fuelType":"CCGT",)"
    R"("generation":9000,"settlementPeriod":26}]})";

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(WATTMERE_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

QString queryOf(const RecordedRequest &request)
{
    QStringList items;
    for (const auto &[k, v] : request.queryItems())
        items << k + u'=' + v;
    return items.join(u'&');
}

} // namespace

class TestOutturnAndWarnings : public QObject
{
    Q_OBJECT

private slots:
    void latestRevisionOfEachValue_data();
    void latestRevisionOfEachValue();
    void periodsOfTheOutturn_data();
    void periodsOfTheOutturn();
    void warningsNewestFirst_data();
    void warningsNewestFirst();
    void outturnWindowsOfAWeekAtMost_data();
    void outturnWindowsOfAWeekAtMost();
    void aLaterRequestsRevisionWins();
    void outturnOfASettlementDay_data();
    void outturnOfASettlementDay();
    void aFailedWindowStopsTheRest();
    void warningsAsTheServiceListsThem();
    void eachRequestFailsAlone_data();
    void eachRequestFailsAlone();
};

void TestOutturnAndWarnings::latestRevisionOfEachValue_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("expected"); // "type period quantity r<revision>", in the order given back

    QTest::newRow("the highest revision, whatever the order")
        << Rows{row("Solar", "2025-06-10", 26, 9012, 2), row("Solar", "2025-06-10", 26, 9389, 1),
                row("Solar", "2025-06-10", 26, 9100, 3, "2025-06-10T14:00:00Z")}
        << "Solar 26 9100 r3";
    QTest::newRow("no revision loses to revision 1")
        << Rows{row("Solar", "2025-06-10", 26, 10, 1), row("Solar", "2025-06-10", 26, 20, 0, "2025-06-11T00:00:00Z")}
        << "Solar 26 10 r1";
    QTest::newRow("same revision: the later publish time")
        << Rows{row("Wind Onshore", "2025-06-10", 3, 700, 1, "2025-06-10T05:00:00Z"),
                row("Wind Onshore", "2025-06-10", 3, 600, 1, "2025-06-10T04:00:00Z")}
        << "Wind Onshore 3 700 r1";
    QTest::newRow("same revision and publish time: the later row")
        << Rows{row("Wind Onshore", "2025-06-10", 3, 700), row("Wind Onshore", "2025-06-10", 3, 650)}
        << "Wind Onshore 3 650 r1";
    QTest::newRow("each type on its own")
        << Rows{row("Wind Offshore", "2025-06-10", 3, 4000, 1), row("Solar", "2025-06-10", 3, 0, 1),
                row("Wind Onshore", "2025-06-10", 3, 1200, 2), row("Wind Offshore", "2025-06-10", 3, 4100, 2)}
        << "Solar 3 0 r1 | Wind Offshore 3 4100 r2 | Wind Onshore 3 1200 r2";
    // A period is named by its date and number: period 3 of two days.
    QTest::newRow("the same period number on another date")
        << Rows{row("Solar", "2025-06-11", 3, 5, 1), row("Solar", "2025-06-10", 3, 7, 2)}
        << "Solar 3 7 r2 | Solar 3 5 r1";
    QTest::newRow("in order of start time")
        << Rows{row("Solar", "2025-06-10", 30, 3), row("Solar", "2025-06-10", 2, 1), row("Solar", "2025-06-10", 16, 2)}
        << "Solar 2 1 r1 | Solar 16 2 r1 | Solar 30 3 r1";
    QTest::newRow("nothing") << Rows{} << "";
}

void TestOutturnAndWarnings::latestRevisionOfEachValue()
{
    QFETCH(Rows, rows);
    QFETCH(QString, expected);
    QStringList got;
    for (const WindSolarOutturnRecord &r : latestRevisions(rows))
        got << QStringLiteral("%1 %2 %3 r%4")
                   .arg(r.psrType)
                   .arg(r.settlementPeriod)
                   .arg(describe(r.quantity))
                   .arg(r.revision);
    QCOMPARE(got.join(u" | "), expected);
}

void TestOutturnAndWarnings::periodsOfTheOutturn_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("periods");
    QTest::addColumn<QString>("latestSolar"); // the period's number, or "none"
    QTest::addColumn<QString>("wind");        // onshore + offshore of each period

    QTest::newRow("a day's morning, revised")
        << Rows{row("Solar", "2025-06-10", 12, 89),         row("Wind Onshore", "2025-06-10", 12, 640.25),
                row("Wind Offshore", "2025-06-10", 12, 77), row("Solar", "2025-06-10", 11, 0),
                row("Wind Onshore", "2025-06-10", 11, 600), row("Wind Offshore", "2025-06-10", 11, 90),
                row("Solar", "2025-06-10", 12, 95, 2)}
        << "2025-06-10 11 2025-06-10T05:00:00.000Z solar 0 onshore 600 offshore 90 | "
           "2025-06-10 12 2025-06-10T05:30:00.000Z solar 95 onshore 640.25 offshore 77"
        << "12"
        << "690 717.25";
    // A zero is a value: the night's solar is a period with solar.
    QTest::newRow("night: zero solar is solar")
        << Rows{row("Solar", "2025-06-10", 2, 0), row("Solar", "2025-06-10", 1, 0)}
        << "2025-06-10 1 2025-06-10T00:00:00.000Z solar 0 onshore none offshore none | "
           "2025-06-10 2 2025-06-10T00:30:00.000Z solar 0 onshore none offshore none"
        << "2"
        << "none none";
    QTest::newRow("the latest period with solar, not the latest period")
        << Rows{row("Solar", "2025-06-10", 20, 5000), row("Wind Onshore", "2025-06-10", 21, 800),
                row("Wind Offshore", "2025-06-10", 21, 3000)}
        << "2025-06-10 20 2025-06-10T09:30:00.000Z solar 5000 onshore none offshore none | "
           "2025-06-10 21 2025-06-10T10:00:00.000Z solar none onshore 800 offshore 3000"
        << "20"
        << "none 3800";
    QTest::newRow("other types passed over")
        << Rows{row("Biomass", "2025-06-10", 20, 5000), row("Wind Onshore", "2025-06-10", 20, 800)}
        << "2025-06-10 20 2025-06-10T09:30:00.000Z solar none onshore 800 offshore none"
        << "none"
        << "none";
    QTest::newRow("nothing") << Rows{} << ""
                             << "none"
                             << "";
}

void TestOutturnAndWarnings::periodsOfTheOutturn()
{
    QFETCH(Rows, rows);
    QFETCH(QString, periods);
    QFETCH(QString, latestSolar);
    QFETCH(QString, wind);
    const QList<WindSolarPeriod> made = outturnByPeriod(rows);
    QCOMPARE(describeAll(made), periods);
    const std::optional<WindSolarPeriod> latest = latestWithSolar(made);
    QCOMPARE(latest ? QString::number(latest->settlementPeriod) : u"none"_qs, latestSolar);
    QStringList winds;
    for (const WindSolarPeriod &p : made)
        winds << describe(p.wind());
    QCOMPARE(winds.join(u' '), wind);
}

void TestOutturnAndWarnings::warningsNewestFirst_data()
{
    using Warnings = QList<SystemWarningRecord>;
    QTest::addColumn<Warnings>("rows");
    QTest::addColumn<QString>("expected");

    const SystemWarningRecord early(utc(2025, 6, 9, 8, 41), u"IT SYSTEMS OUTAGE"_qs, u"outage"_qs);
    const SystemWarningRecord late(utc(2025, 6, 10, 14, 12, 30), u"ELECTRICITY MARGIN NOTICE"_qs, u"EMN"_qs);
    const SystemWarningRecord timeless(QDateTime(), QString(), u"undated"_qs);
    QTest::newRow("oldest first becomes newest first")
        << Warnings{early, late}
        << "2025-06-10T14:12:30.000Z 'ELECTRICITY MARGIN NOTICE' 'EMN' | 2025-06-09T08:41:00.000Z 'IT SYSTEMS OUTAGE' "
           "'outage'";
    QTest::newRow("a warning listed twice counts once")
        << Warnings{late, early, late}
        << "2025-06-10T14:12:30.000Z 'ELECTRICITY MARGIN NOTICE' 'EMN' | 2025-06-09T08:41:00.000Z 'IT SYSTEMS OUTAGE' "
           "'outage'";
    QTest::newRow("the same time with another text is another warning")
        << Warnings{late, SystemWarningRecord(late.publishTime, late.warningType, u"EMN cancelled"_qs)}
        << "2025-06-10T14:12:30.000Z 'ELECTRICITY MARGIN NOTICE' 'EMN' | "
           "2025-06-10T14:12:30.000Z 'ELECTRICITY MARGIN NOTICE' 'EMN cancelled'";
    QTest::newRow("without a publish time: last")
        << Warnings{timeless, early} << "2025-06-09T08:41:00.000Z 'IT SYSTEMS OUTAGE' 'outage' | none '' 'undated'";
}

void TestOutturnAndWarnings::warningsNewestFirst()
{
    using Warnings = QList<SystemWarningRecord>;
    QFETCH(Warnings, rows);
    QFETCH(QString, expected);
    QCOMPARE(describeAll(newestWarningsFirst(rows)), expected);
}

void TestOutturnAndWarnings::outturnWindowsOfAWeekAtMost_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QStringList>("windows"); // the query of each request, in order

    const auto window = [](const char *from, const char *to) {
        return QStringLiteral("publishDateTimeFrom=%1&publishDateTimeTo=%2")
            .arg(QLatin1String(from), QLatin1String(to));
    };
    QTest::newRow("a day") << utc(2025, 6, 10) << utc(2025, 6, 11)
                           << QStringList{window("2025-06-10T00:00:00Z", "2025-06-11T00:00:00Z")};
    QTest::newRow("exactly a week, one request") << utc(2025, 6, 1, 6) << utc(2025, 6, 8, 6)
                                                 << QStringList{window("2025-06-01T06:00:00Z", "2025-06-08T06:00:00Z")};
    QTest::newRow("a week and a second, two") << utc(2025, 6, 1, 6) << utc(2025, 6, 8, 6, 0, 1)
                                              << QStringList{window("2025-06-01T06:00:00Z", "2025-06-08T06:00:00Z"),
                                                             window("2025-06-08T06:00:00Z", "2025-06-08T06:00:01Z")};
    QTest::newRow("sixteen days, three") << utc(2025, 6, 1) << utc(2025, 6, 17)
                                         << QStringList{window("2025-06-01T00:00:00Z", "2025-06-08T00:00:00Z"),
                                                        window("2025-06-08T00:00:00Z", "2025-06-15T00:00:00Z"),
                                                        window("2025-06-15T00:00:00Z", "2025-06-17T00:00:00Z")};
    // Sent as UTC, whatever zone the instants are in.
    QTest::newRow("an instant in another zone")
        << QDateTime(QDate(2025, 6, 10), QTime(1, 0), QTimeZone(3600)) << utc(2025, 6, 10, 6)
        << QStringList{window("2025-06-10T00:00:00Z", "2025-06-10T06:00:00Z")};
    QTest::newRow("an empty window asks nothing") << utc(2025, 6, 10) << utc(2025, 6, 10) << QStringList{};
    QTest::newRow("a window backwards asks nothing") << utc(2025, 6, 10) << utc(2025, 6, 9) << QStringList{};
}

void TestOutturnAndWarnings::outturnWindowsOfAWeekAtMost()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QStringList, windows);
    TestHttpServer server;
    server.on(kOutturnPath, ScriptedReply::json(R"({"data":[]})"));
    BmrsService service(server.origin());
    const auto outcome = awaitTask(service.getWindSolarOutturn(from, to));
    QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
    QVERIFY(outcome.value->isEmpty());
    QStringList sent;
    for (const RecordedRequest &request : server.requests()) {
        QCOMPARE(request.path, kOutturnPath);
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        sent << queryOf(request);
    }
    QCOMPARE(sent, windows);
    // One after the other, never two at once.
    QVERIFY(server.maxInFlight() <= 1);
}

void TestOutturnAndWarnings::aLaterRequestsRevisionWins()
{
    // Period 26 of 2025-06-01 is published in the first week and revised in
    // the third; period 27 only in the first; a null quantity is no row.
    TestHttpServer server;
    server.setHandler([](const RecordedRequest &request) {
        const QString from = request.queryValue(u"publishDateTimeFrom"_qs);
        if (from.startsWith(u"2025-06-01"))
            return ScriptedReply::json(
                dataOf({outturnJson("Solar", "2025-06-01", 26, "9389", 1, "2025-06-01T15:28:21Z"),
                        outturnJson("Solar", "2025-06-01", 27, "9200", 1, "2025-06-01T15:58:21Z"),
                        outturnJson("Solar", "2025-06-01", 28, "null", 1, "2025-06-01T16:28:21Z")}));
        if (from.startsWith(u"2025-06-15"))
            return ScriptedReply::json(
                dataOf({outturnJson("Solar", "2025-06-01", 26, "9012.5", 2, "2025-06-16T10:00:00Z")}));
        return ScriptedReply::json(R"({"data":[]})");
    });
    BmrsService service(server.origin());
    const auto outcome = awaitTask(service.getWindSolarOutturn(utc(2025, 6, 1), utc(2025, 6, 17)));
    QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
    QCOMPARE(server.requestCount(), 3);
    QCOMPARE(describeAll(*outcome.value),
             u"Solar 2025-06-01 26 2025-06-01T12:30:00.000Z 9012.5 r2 2025-06-16T10:00:00.000Z 'x' | "
             "Solar 2025-06-01 27 2025-06-01T13:00:00.000Z 9200 r1 2025-06-01T15:58:21.000Z 'x'"_qs);
}

void TestOutturnAndWarnings::outturnOfASettlementDay_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("query");

    // From the London day's start to 24 hours after its end.
    QTest::newRow("a winter day") << "2025-01-15"
                                  << "publishDateTimeFrom=2025-01-15T00:00:00Z&publishDateTimeTo=2025-01-17T00:00:00Z";
    QTest::newRow("a summer day begins 23:00 UTC the day before")
        << "2025-06-10"
        << "publishDateTimeFrom=2025-06-09T23:00:00Z&publishDateTimeTo=2025-06-11T23:00:00Z";
    QTest::newRow("the autumn clock change: 25 hours")
        << "2025-10-26"
        << "publishDateTimeFrom=2025-10-25T23:00:00Z&publishDateTimeTo=2025-10-28T00:00:00Z";
}

void TestOutturnAndWarnings::outturnOfASettlementDay()
{
    QFETCH(QString, date);
    QFETCH(QString, query);
    // The reply holds rows of the day before and after too, and a revision.
    TestHttpServer server;
    QByteArray body = fixture("bmrs_agws_shape.json");
    body.replace("2025-06-10", date.toUtf8());
    body.replace("\"data\": [",
                 "\"data\": [" + outturnJson("Solar", "2025-06-09", 48, "0", 1, "2025-06-11T01:00:00Z") + ","
                     + outturnJson("Solar", "2027-01-01", 1, "0", 1, "2025-06-11T01:00:00Z") + ",");
    server.on(kOutturnPath, ScriptedReply::json(body));
    BmrsService service(server.origin());
    const auto outcome = awaitTask(service.getWindSolarOutturnOfDay(date));
    QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
    QCOMPARE(server.requestCount(), 1);
    QCOMPARE(queryOf(server.requests().first()), query);

    const QList<WindSolarPeriod> periods = outturnByPeriod(*outcome.value);
    QCOMPARE(periods.size(), 2);
    QCOMPARE(outcome.value->size(), 6); // three types in two periods, the revision replacing its first value
    QCOMPARE(periods.at(0).settlementPeriod, 4);
    QCOMPARE(describe(periods.at(0).solar), u"0"_qs);
    QVERIFY(periods.at(0).wind());
    QCOMPARE(*periods.at(0).wind(), 1312.507 + 3987.216);
    const std::optional<WindSolarPeriod> latest = latestWithSolar(periods);
    QVERIFY(latest);
    QCOMPARE(latest->settlementPeriod, 26);
    QCOMPARE(describe(latest->solar), u"9012"_qs); // revision 2
    for (const WindSolarOutturnRecord &r : *outcome.value)
        QCOMPARE(r.settlementDate, date);
}

void TestOutturnAndWarnings::aFailedWindowStopsTheRest()
{
    // The second of three windows fails: that failure, and the third is not asked.
    TestHttpServer server;
    server.setHandler([](const RecordedRequest &request) {
        if (request.queryValue(u"publishDateTimeFrom"_qs).startsWith(u"2025-06-08"))
            return ScriptedReply::json(R"({"type":"about:blank","status":503})", 503);
        return ScriptedReply::json(dataOf({outturnJson("Solar", "2025-06-01", 26, "9389", 1, "2025-06-01T15:28:21Z")}));
    });
    BmrsService service(server.origin());
    const auto outcome = awaitTask(service.getWindSolarOutturn(utc(2025, 6, 1), utc(2025, 6, 17)));
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.failureText(), u"BmrsException: HTTP 503 for /datasets/AGWS"_qs);
    QCOMPARE(server.requestCount(), 2);
}

void TestOutturnAndWarnings::warningsAsTheServiceListsThem()
{
    // Oldest first in the reply, one listed twice; asked by publish time.
    QByteArray body = fixture("bmrs_system_warnings_shape.json");
    body.replace("\"data\": [",
                 "\"data\": [{\"publishTime\":\"2025-06-09T08:41:00Z\",\"warningType\":\"IT SYSTEMS "
                 "OUTAGE\",\"warningText\":\"NESO NOTIFICATION of an IT systems outage affecting BMRS "
                 "publication.\\nSome datasets may be published late between 09:00 and 11:00 on "
                 "09/06/2025.\"},{\"publishTime\":null,\"warningType\":null,\"warningText\":null},");
    TestHttpServer server;
    server.on(kWarningsPath, ScriptedReply::json(body));
    BmrsService service(server.origin());
    const auto outcome = awaitTask(service.getSystemWarnings(utc(2025, 6, 9), utc(2025, 6, 11, 12)));
    QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
    QCOMPARE(server.requestCount(), 1);
    QCOMPARE(server.requests().first().path, kWarningsPath);
    QCOMPARE(queryOf(server.requests().first()),
             u"publishDateTimeFrom=2025-06-09T00:00:00Z&publishDateTimeTo=2025-06-11T12:00:00Z"_qs);
    QCOMPARE(outcome.value->size(), 2);
    QCOMPARE(describe(outcome.value->at(0)),
             u"2025-06-10T14:12:30.000Z 'ELECTRICITY MARGIN NOTICE' 'NESO NOTIFICATION of an ELECTRICITY MARGIN NOTICE "
             "for the period 17:00 to 19:30 on 10/06/2025.\\nThe anticipated shortfall against the required operating "
             "margin is 540 MW.'"_qs);
    QCOMPARE(outcome.value->at(1).warningType, u"IT SYSTEMS OUTAGE"_qs);
}

void TestOutturnAndWarnings::eachRequestFailsAlone_data()
{
    QTest::addColumn<QString>("failing"); // the path that fails
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QString>("expected");

    for (const QString &path : {kOutturnPath, kWarningsPath}) {
        const QString name = path == kOutturnPath ? u"outturn"_qs : u"warnings"_qs;
        const QString dataset = path.mid(QStringLiteral("/bmrs/api/v1").size());
        QTest::addRow("%s: no answer in time", qPrintable(name))
            << path << ScriptedReply::never() << "BmrsException: Request failed: timed out after 300 ms";
        QTest::addRow("%s: HTTP 500", qPrintable(name))
            << path << ScriptedReply::json(R"({"status":500})", 500) << "BmrsException: HTTP 500 for " + dataset;
        QTest::addRow("%s: not JSON", qPrintable(name))
            << path << ScriptedReply::withType("<html>busy</html>", "text/html")
            << "BmrsException: Request failed: invalid JSON: The JSON document has an improper structure: missing or "
               "superfluous commas, braces, missing keys, etc.";
    }
    QTest::newRow("outturn: a quantity of the wrong type")
        << kOutturnPath
        << ScriptedReply::json(dataOf({outturnJson("Solar", "2025-06-10", 26, "\"9389\"", 1, "2025-06-10T13:58:21Z")}))
        << "DataFormatError: data[0]: WindSolarOutturnRecord.quantity: expected an integer or a real, got a string";
    QTest::newRow("warnings: a text of the wrong type")
        << kWarningsPath << ScriptedReply::json(R"({"data":[{"publishTime":"2025-06-10T14:12:30Z","warningText":7}]})")
        << "DataFormatError: data[0]: SystemWarningRecord.warningText: expected a string, got an integer";
}

void TestOutturnAndWarnings::eachRequestFailsAlone()
{
    QFETCH(QString, failing);
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, expected);

    // The three requests at once on one service (each answer held back a
    // little, so that all three are out together); only the failing path fails.
    TestHttpServer server;
    server.on(kOutturnPath,
              ScriptedReply::json(dataOf({outturnJson("Solar", "2025-06-10", 26, "9389", 1, "2025-06-10T13:58:21Z")}))
                  .delayed(150ms));
    server.on(kWarningsPath, ScriptedReply::json(kWarningsBody).delayed(150ms));
    server.on(kFuelInstPath, ScriptedReply::json(kFuelInstBody).delayed(150ms));
    server.on(failing, reply.delayed(150ms));
    BmrsService service(server.origin());
    service.setTimeouts(300ms, 300ms);
    auto outturn = service.getWindSolarOutturn(utc(2025, 6, 10), utc(2025, 6, 11));
    auto warnings = service.getSystemWarnings(utc(2025, 6, 10), utc(2025, 6, 11));
    auto inst = service.getFuelInst(utc(2025, 6, 10, 12, 10));
    const auto outturnOutcome = awaitTask(std::move(outturn));
    const auto warningsOutcome = awaitTask(std::move(warnings));
    const auto instOutcome = awaitTask(std::move(inst));
    QCOMPARE(server.maxInFlight(), 3);

    QVERIFY(outturnOutcome.finished && warningsOutcome.finished && instOutcome.finished);
    QCOMPARE(failing == kOutturnPath ? outturnOutcome.failureText() : warningsOutcome.failureText(), expected);
    if (failing != kOutturnPath) {
        QVERIFY2(outturnOutcome.succeeded(), qPrintable(outturnOutcome.failureText()));
        QCOMPARE(describeAll(*outturnOutcome.value),
                 u"Solar 2025-06-10 26 2025-06-10T12:30:00.000Z 9389 r1 2025-06-10T13:58:21.000Z 'x'"_qs);
    }
    if (failing != kWarningsPath) {
        QVERIFY2(warningsOutcome.succeeded(), qPrintable(warningsOutcome.failureText()));
        QCOMPARE(describeAll(*warningsOutcome.value), u"2025-06-10T14:12:30.000Z 'ELECTRICITY MARGIN NOTICE' 'EMN'"_qs);
    }
    QVERIFY2(instOutcome.succeeded(), qPrintable(instOutcome.failureText()));
    QCOMPARE(describeAll(*instOutcome.value), u"26 CCGT 9000"_qs);
}

QTEST_GUILESS_MAIN(TestOutturnAndWarnings)
#include "tst_outturn_and_warnings.moc"
