// KestraneService against a scripted loopback HTTP server.

#include "services/kestrane_service.h"

#include "coro_wait.h"
#include "test_describe.h"
#include "test_http_server.h"

#include <QtTest>

using namespace wattmere;
using namespace wattmere::test;
using namespace std::chrono_literals;

// Runs KestraneService against a loopback server and checks both sides of the exchange: the
// request that was sent and the records or error that came back. Each test scripts a reply for a
// path, builds the service on the server's origin, waits for the returned task through awaitTask
// and inspects its outcome. Replies must be scripted before the call that fetches them.
// Table-driven tests cover body decoding and failures, and a last test checks that calls overlap.
Q_DECLARE_METATYPE(wattmere::test::ScriptedReply)

// Qt 6.4 has no QString + u"...".
inline QString operator+(const QString &a, const char16_t *b)
{
    return a + QString::fromUtf16(b);
}

namespace {

// The second row covers missing numbers: a bare dash, a dash padded with spaces, and elements left
// out altogether. All of them are expected as "none", not zero. Dates are day first, so 05/06/2024
// is 5 June.
const QByteArray kSipDocument = R"(<?xml version="1.0"?>
<RESULT><ROWSET>
  <ROW><PRD_NUMBER_>1</PRD_NUMBER_><STLMNT_PRD_ID_DATE>05/06/2024 00:00:00</STLMNT_PRD_ID_DATE>
       <_SIP_BASE>55.1</_SIP_BASE><___SIP_LOW_>40</___SIP_LOW_><_SIP_HIGH>70</_SIP_HIGH><SIP_ACTUAL>61.25</SIP_ACTUAL></ROW>
  <ROW><PRD_NUMBER_>2</PRD_NUMBER_><STLMNT_PRD_ID_DATE>05/06/2024 00:30:00</STLMNT_PRD_ID_DATE>
       <_SIP_BASE>-</_SIP_BASE><SIP_ACTUAL> - </SIP_ACTUAL></ROW>
</ROWSET></RESULT>)";

// Each row bends the format differently. The first pads the name with spaces that must be trimmed;
// the second splits the name between CDATA and plain text, which must join to T_CCGT-2, and has a
// non-numeric Sum_Fpn. The third has no Status and is the total line, expected to be flagged as an
// aggregate. Unlike in the SIP records, missing or unreadable numbers here become 0.
const QByteArray kBmuDocument = R"(<DATA>
<ROW><Status>Generating</Status><Fuel_Type>WIND</Fuel_Type><Bmu> T_WIND-1 </Bmu><Sum_Fpn>120.5</Sum_Fpn><Sum_Mel>200</Sum_Mel><Sum_Forecast_Usable_Output>110</Sum_Forecast_Usable_Output><Period>14</Period><Sp_Date>05/06/2024</Sp_Date></ROW>
<ROW><Status>Offline Expected</Status><Bmu><![CDATA[T_]]>CCGT-2</Bmu><Sum_Fpn>n/a</Sum_Fpn></ROW>
<ROW><Bmu>Total Generation</Bmu><Sum_Fpn>120.5</Sum_Fpn></ROW>
</DATA>)";

} // namespace

// Qt Test runs the private slots as tests in declaration order. A slot ending in _data is not a
// test itself: it fills the table for the slot of the same name, which then runs once per row.
// Renaming one of a pair without the other breaks that link.
class TestKestraneService : public QObject
{
    Q_OBJECT

private slots:
    void sipModelRequestAndRecords();
    void sipModelWithEndDate();
    void bmuStatusRequestAndRecords();
    void charsetOfTheBody_data();
    void charsetOfTheBody();
    void failures_data();
    void failures();
    void badSipDateFailsTheWholeCall();
    void callsRunTogether();
};

void TestKestraneService::sipModelRequestAndRecords()
{
    TestHttpServer server;
    server.on(u"/sip-model"_qs, ScriptedReply::withType(kSipDocument, "application/xml"));
    KestraneService service(server.origin());
    const auto outcome = awaitTask(service.getSipModel(u"05-Jun-2024"_qs));
    // QVERIFY returns from the test on failure, so the dereference of the value below is reached
    // only when there is one.
    QVERIFY(outcome.succeeded());
    QCOMPARE(describeAll(*outcome.value),
             u"1 2024-06-05T00:00:00.000 55.1 40 70 61.25 | 2 2024-06-05T00:30:00.000 none none none none"_qs);
    const RecordedRequest &request = server.requests().first();
    QCOMPARE(request.path, u"/sip-model"_qs);
    // With no end date given, the start date is sent for both parameters, which asks for a single
    // day.
    QCOMPARE(request.rawQuery, QByteArray("startDate=05-Jun-2024&endDate=05-Jun-2024"));
    QVERIFY(!request.hasHeader("Accept"));
}

void TestKestraneService::sipModelWithEndDate()
{
    TestHttpServer server;
    server.on(u"/sip-model"_qs, ScriptedReply::withType("<ROWSET/>", "text/xml"));
    KestraneService service(server.origin());
    // The space, slash and ampersand need escaping. A raw & would end the endDate value early and
    // add a third query item, so the comparison of decoded items below would fail.
    const auto outcome = awaitTask(service.getSipModel(u"01-Jun-2024"_qs, u"07 Jun/2024&x"_qs));
    QVERIFY(outcome.succeeded());
    QVERIFY(outcome.value->isEmpty()); // no ROW: an empty list, not an error
    QCOMPARE(server.requests().first().queryItems(),
             (QList<std::pair<QString, QString>>{{u"startDate"_qs, u"01-Jun-2024"_qs},
                                                 {u"endDate"_qs, u"07 Jun/2024&x"_qs}}));
}

void TestKestraneService::bmuStatusRequestAndRecords()
{
    TestHttpServer server;
    server.on(u"/bmu-status"_qs, ScriptedReply::withType(kBmuDocument, "text/xml"));
    KestraneService service(server.origin());
    const auto outcome = awaitTask(service.getBmuStatus());
    QVERIFY(outcome.succeeded());
    QCOMPARE(describeAll(*outcome.value),
             u"'Generating' 'WIND' 'T_WIND-1' 120.5 200 110 14 | 'Offline Expected' '-' 'T_CCGT-2' 0 0 0 0 | "
             u"'' '-' 'Total Generation' 120.5 0 0 0 aggregate"_qs);
    const RecordedRequest &request = server.requests().first();
    QCOMPARE(request.path, u"/bmu-status"_qs);
    // Not even an empty query is allowed, so a trailing "?" should not appear in the request.
    QVERIFY(!request.hasQuery);
    QVERIFY(!request.hasHeader("Accept"));
}

void TestKestraneService::charsetOfTheBody_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // All ten characters exist in Latin-1, so toLatin1 loses nothing. The three non-ASCII letters
    // take two bytes each in UTF-8, giving 13 bytes against 10, so decoding with the wrong charset
    // cannot yield the same name.
    const QString town = u"\u00c6r\u00f8sk\u00f8bing"_qs;
    const QByteArray utf8Town = town.toUtf8();
    const QByteArray latin1Town = town.toLatin1();
    const auto document = [](const QByteArray &declaration, const QByteArray &name) {
        return declaration + "<D><ROW><Bmu>" + name + "</Bmu></ROW></D>";
    };
    const QByteArray utf8Declared = document(R"(<?xml version="1.0" encoding="UTF-8"?>)", utf8Town);
    const QByteArray latin1Declared = document(R"(<?xml version="1.0" encoding="ISO-8859-1"?>)", latin1Town);

    // No charset in the header: the document's own declaration decides.
    QTest::newRow("UTF-8 declared, no header charset") << QByteArray("application/xml") << utf8Declared << town;
    QTest::newRow("ISO-8859-1 declared, no header charset") << QByteArray("application/xml") << latin1Declared << town;
    QTest::newRow("declaration in single quotes, lower case")
        << QByteArray("text/xml")
        << document("<?xml version='1.0' encoding = 'iso-8859-1' standalone='yes'?>", latin1Town) << town;
    QTest::newRow("no content type: the declaration") << QByteArray() << latin1Declared << town;
    // Without a declared encoding, XML is UTF-8.
    QTest::newRow("declaration without encoding: UTF-8")
        << QByteArray("text/xml") << document(R"(<?xml version="1.0"?>)", utf8Town) << town;
    QTest::newRow("no declaration: UTF-8") << QByteArray("text/xml") << document("", utf8Town) << town;
    QTest::newRow("byte order mark: UTF-8")
        << QByteArray("text/xml") << "\xEF\xBB\xBF" + document("", utf8Town) << town;
    // A charset in the header wins over the declaration.
    QTest::newRow("header UTF-8") << QByteArray("application/xml; charset=utf-8") << utf8Declared << town;
    // The header forces the 13 UTF-8 bytes to be read as 13 Latin-1 characters. The garbled name
    // is the expected result, since it proves that the declaration was overruled.
    QTest::newRow("header ISO-8859-1 over a UTF-8 declaration")
        << QByteArray("text/xml; charset=ISO-8859-1") << utf8Declared << QString::fromLatin1(utf8Town);
    // The body really is UTF-8 although it declares ISO-8859-1, so only obeying the header gives
    // the right name. The quotes around the header value must be stripped too.
    QTest::newRow("header UTF-8 over an ISO-8859-1 declaration")
        << QByteArray("text/xml; charset=\"UTF-8\"")
        << document(R"(<?xml version="1.0" encoding="ISO-8859-1"?>)", utf8Town) << town;
}

void TestKestraneService::charsetOfTheBody()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    TestHttpServer server;
    server.on(u"/bmu-status"_qs, ScriptedReply::withType(body, contentType));
    KestraneService service(server.origin());
    const auto outcome = awaitTask(service.getBmuStatus());
    // The failure text is printed so that a row that breaks shows why the call failed.
    QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
    QCOMPARE(outcome.value->first().bmuName, expected);
}

void TestKestraneService::failures_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QString>("expected");
    // Status failures carry just the code, without the "Request failed:" prefix that the
    // transport, decoding and parsing errors below have.
    QTest::newRow("404") << ScriptedReply::withType("<error/>", "text/xml", 404) << "KestraneException: HTTP 404";
    QTest::newRow("502") << ScriptedReply::withType("", "text/html", 502) << "KestraneException: HTTP 502";
    QTest::newRow("204 although a success code") << ScriptedReply::statusOnly(204) << "KestraneException: HTTP 204";
    // Column 12 is the end of the mismatched closing tag: 3 characters for the first tag, 5 for
    // the second and 4 for the third.
    QTest::newRow("malformed XML")
        << ScriptedReply::withType("<D><ROW></D>", "text/xml")
        << "KestraneException: Request failed: XML error at line 1, column 12: Opening and ending tag mismatch.";
    QTest::newRow("empty body")
        << ScriptedReply::withType("", "text/xml")
        << "KestraneException: Request failed: XML error at line 1, column 0: Premature end of document.";
    QTest::newRow("unsupported charset") << ScriptedReply::withType("<D/>", "text/xml; charset=ebcdic")
                                         << "KestraneException: Request failed: unsupported character set \"ebcdic\"";
    // The name is declared in upper case but reported in lower case, so the message shows the
    // normalised form.
    QTest::newRow("unsupported declared encoding")
        << ScriptedReply::withType("<?xml version=\"1.0\" encoding=\"EBCDIC\"?><D/>", "text/xml")
        << "KestraneException: Request failed: unsupported character set \"ebcdic\"";
    // In UTF-8, 0xE9 must be followed by continuation bytes, but here "<" comes next. The call has
    // to fail instead of returning a name with a replacement character.
    QTest::newRow("no declaration, not UTF-8")
        << ScriptedReply::withType("<D><ROW><Bmu>Caf\xe9</Bmu></ROW></D>", "text/xml")
        << "KestraneException: Request failed: body is not valid utf-8";
    QTest::newRow("no answer") << ScriptedReply::never() << "KestraneException: Request failed: timed out after 250 ms";
    // The fleet table is tens of KB; a reply past 4 MiB is refused unread.
    QTest::newRow("reply too large") << ScriptedReply::withType("<D>" + QByteArray(4 * 1024 * 1024, ' ') + "</D>",
                                                                "text/xml")
                                     << "KestraneException: Request failed: reply too large";
    // Data keeps arriving here, so a timeout that restarted with each piece would not fire. The
    // expected error requires the limit to cover the whole reply.
    ScriptedReply trickle = ScriptedReply::withType("<D>" + QByteArray(200, ' ') + "</D>", "text/xml");
    trickle.trickle = 10ms;
    QTest::newRow("answer trickling in") << trickle << "KestraneException: Request failed: timed out after 250 ms";
}

void TestKestraneService::failures()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, expected);
    TestHttpServer server;
    server.on(u"/bmu-status"_qs, reply);
    KestraneService service(server.origin());
    // Set before the call so that it applies to it. The timeout rows expect this exact figure in
    // their message, so change both together.
    service.setTimeout(250ms);
    const auto outcome = awaitTask(service.getBmuStatus());
    // Tells a task that ended with an error from one that never ended.
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.failureText(), expected);
}

// The first row is valid, yet one bad date in the second must leave no value at all, not a
// shortened list. The error keeps its own type and names the record, field and offending text,
// whereas malformed XML is reported as a KestraneException.
void TestKestraneService::badSipDateFailsTheWholeCall()
{
    TestHttpServer server;
    server.on(
        u"/sip-model"_qs,
        ScriptedReply::withType(
            "<R><ROW><PRD_NUMBER_>1</PRD_NUMBER_><STLMNT_PRD_ID_DATE>10/06/2024 00:00:00</STLMNT_PRD_ID_DATE></ROW>"
            "<ROW><PRD_NUMBER_>2</PRD_NUMBER_><STLMNT_PRD_ID_DATE>2024-06-10</STLMNT_PRD_ID_DATE></ROW></R>",
            "text/xml"));
    KestraneService service(server.origin());
    const auto outcome = awaitTask(service.getSipModel(u"10-Jun-2024"_qs));
    QVERIFY(!outcome.value);
    QVERIFY(!outcome.errorAs<KestraneException>()); // not wrapped
    QCOMPARE(
        outcome.failureText(),
        u"DataFormatError: SipModelRecord.STLMNT_PRD_ID_DATE: expected dd/MM/yyyy HH:mm:ss, got \"2024-06-10\""_qs);
}

void TestKestraneService::callsRunTogether()
{
    // The Kestrane screen starts two SIP-model calls and a BMU-status call at once.
    TestHttpServer server;
    // The delay holds each reply open long enough for the other requests to arrive. Without it, an
    // early call could finish before the last one started and the peak count would fall short.
    server.on(u"/sip-model"_qs, ScriptedReply::withType(kSipDocument, "text/xml").delayed(150ms));
    server.on(u"/bmu-status"_qs, ScriptedReply::withType(kBmuDocument, "text/xml").delayed(150ms));
    KestraneService service(server.origin());
    // All three tasks are created before any is awaited, so each call must send its request
    // without waiting to be awaited. Awaiting each one straight away would run them in turn.
    auto first = service.getSipModel(u"01-Jun-2024"_qs, u"07-Jun-2024"_qs);
    auto second = service.getSipModel(u"05-Jun-2024"_qs);
    auto fleet = service.getBmuStatus();
    QCOMPARE(awaitTask(std::move(first)).value->size(), 2);
    QCOMPARE(awaitTask(std::move(second)).value->size(), 2);
    QCOMPARE(awaitTask(std::move(fleet)).value->size(), 3);
    // The record counts above would also be right for calls made one after another; only this peak
    // proves that they overlapped.
    QCOMPARE(server.maxInFlight(), 3);
}

// Supplies main with a QCoreApplication, enough for the event loop that networking needs, so no
// display is required.
QTEST_GUILESS_MAIN(TestKestraneService)
#include "tst_kestrane_service.moc"
