// The Kestrane row builder and the two XML records.

#include "services/service_errors.h"
#include "services/xml_rows.h"
#include "test_describe.h"

#include <QtTest>

using namespace wattmere;
using namespace wattmere::test;

namespace {

// Rows as "key=value;key=value" (keys sorted) joined by " | ".
QString rowsText(const QList<XmlRow> &rows)
{
    // Sorting the keys makes the text independent of the order in which the row yields them, while
    // the rows stay in the order given. Two rows, the first holding B=2 and A=1 and the second
    // A=3, give "A=1;B=2 | A=3". A row without entries and a list without rows both give an empty
    // string.
    QStringList out;
    for (const XmlRow &row : rows) {
        QStringList keys = row.keys();
        keys.sort();
        QStringList pairs;
        for (const QString &key : keys)
            pairs << key + u'=' + row.value(key);
        out << pairs.join(u';');
    }
    return out.join(QStringLiteral(" | "));
}

// Builds a row by hand from key and value pairs, so the record tests need no XML.
XmlRow row(std::initializer_list<std::pair<QString, QString>> items)
{
    XmlRow r;
    for (const auto &[k, v] : items)
        r.insert(k, v);
    return r;
}

} // namespace

// Qt Test pairs each slot ending in _data with the slot of the same name and runs the latter once
// for each table row. The two slots without such a partner, sipRowWithoutDateIsNow and
// sipDatesOfADocument, run once. No state is shared between slots, so they can be run singly or
// reordered.
class TestXmlRows : public QObject
{
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void malformedDocuments_data();
    void malformedDocuments();
    void nestedRows_data();
    void nestedRows();
    void nestingBounds_data();
    void nestingBounds();
    void documentTypesRefused_data();
    void documentTypesRefused();
    void sipRecords_data();
    void sipRecords();
    void sipRowWithoutDateIsNow();
    void sipDatesOfADocument();
    void sipDateThatDoesNotMatchFails_data();
    void sipDateThatDoesNotMatchFails();
    void bmuRecords_data();
    void bmuRecords();
};

void TestXmlRows::rows_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("expected");

    QTest::newRow("flat table") << "<ROWSET><ROW><A>1</A><B>2</B></ROW><ROW><A>3</A></ROW></ROWSET>"
                                << "A=1;B=2 | A=3";
    // Rows are found under any parent, and their order is that of the document rather than of
    // their depth: the deepest one here comes second.
    QTest::newRow("rows at any depth, document order")
        << "<r><x><ROW><A>1</A></ROW></x><y><z><ROW><A>2</A></ROW></z></y><ROW><A>3</A></ROW></r>"
        << "A=1 | A=2 | A=3";
    QTest::newRow("the root itself may be a row") << "<ROW><A>1</A></ROW>"
                                                  << "A=1";
    QTest::newRow("Row and row are not rows") << "<t><Row><A>1</A></Row><row><A>2</A></row><ROW><A>3</A></ROW></t>"
                                              << "A=3";
    QTest::newRow("prefixed ROW is not a row") << "<t xmlns:k=\"urn:k\"><k:ROW><A>1</A></k:ROW><ROW><A>2</A></ROW></t>"
                                               << "A=2";
    QTest::newRow("child keys are local names")
        << "<t xmlns:k=\"urn:k\"><ROW><k:Bmu>U1</k:Bmu><Status>On</Status></ROW></t>"
        << "Bmu=U1;Status=On";
    // Unlike the case above, k is not declared here, and the document must still parse without an
    // error.
    QTest::newRow("undeclared prefixes are taken as written") << "<t><ROW><k:Bmu>U1</k:Bmu></ROW></t>"
                                                              << "Bmu=U1";
    // The C++ escapes put a real newline and tab into the document; blanks are cut at both ends of
    // the text.
    QTest::newRow("inner text is trimmed") << "<t><ROW><Bmu>  T_ABC-1 \n\t</Bmu></ROW></t>"
                                           << "Bmu=T_ABC-1";
    QTest::newRow("CDATA then text") << "<t><ROW><Bmu><![CDATA[X]]>Y</Bmu></ROW></t>"
                                     << "Bmu=XY";
    QTest::newRow("text of nested elements") << "<t><ROW><A>a<b>b<c>c</c></b>d</A></ROW></t>"
                                             << "A=abcd";
    // Trimming applies to CDATA too: the blanks just inside the section are gone from the expected
    // text.
    QTest::newRow("CDATA keeps markup characters") << "<t><ROW><A><![CDATA[ <1 & 2> ]]></A></ROW></t>"
                                                   << "A=<1 & 2>";
    QTest::newRow("entities resolved") << "<t><ROW><A>R&amp;D &lt;x&gt; &#163;</A></ROW></t>" << u"A=R&D <x> \u00A3"_qs;
    QTest::newRow("empty child gives empty text") << "<t><ROW><A/><B></B></ROW></t>"
                                                  << "A=;B=";
    QTest::newRow("a later child replaces an earlier one") << "<t><ROW><A>1</A><A>2</A></ROW></t>"
                                                           << "A=2";
    QTest::newRow("attributes and comments ignored")
        << "<t><ROW id=\"9\"><!-- c --><A x=\"1\">v</A>loose text</ROW></t>"
        << "A=v";
    // The inner ROW counts twice: as a child of the outer row, giving ROW=2 from its text, and as
    // a row of its own. The outer row comes first although its end tag comes last.
    QTest::newRow("row inside a row: both, outer first") << "<t><ROW><A>1</A><ROW><B>2</B></ROW></ROW></t>"
                                                         << "A=1;ROW=2 | B=2";
    // Here the inner ROW is not a direct child of the outer one, so the outer row gets no ROW key.
    // Its text joins that of A instead: x, then 2, then y.
    QTest::newRow("row deeper inside a row's child") << "<t><ROW><A>x<ROW><B>2</B></ROW>y</A><C>3</C></ROW></t>"
                                                     << "A=x2y;C=3 | B=2";
    QTest::newRow("empty row") << "<t><ROW/></t>"
                               << "";
    QTest::newRow("no rows") << "<?xml version=\"1.0\"?><t><DATA>1</DATA></t>"
                             << "";
}

void TestXmlRows::rows()
{
    QFETCH(QString, document);
    QFETCH(QString, expected);
    QString error;
    const QList<XmlRow> parsed = parseXmlRows(document, &error);
    // The error is checked before the rows, so a document that was refused shows its message
    // rather than a puzzling difference in rows.
    QCOMPARE(error, QString());
    QCOMPARE(rowsText(parsed), expected);
}

void TestXmlRows::malformedDocuments_data()
{
    QTest::addColumn<QString>("document");
    QTest::newRow("empty") << "";
    QTest::newRow("unclosed") << "<t><ROW><A>1</A></ROW>";
    QTest::newRow("mismatched tags") << "<t><ROW><A>1</B></ROW></t>";
    // The first root is a complete row before the second makes the document invalid;
    // malformedDocuments expects no rows even so.
    QTest::newRow("two roots") << "<ROW/><ROW/>";
    // XML itself predefines only amp, lt, gt, apos and quot, so this HTML entity is unknown
    // without a declaration.
    QTest::newRow("unknown entity") << "<t><ROW><A>&nbsp;</A></ROW></t>";
    QTest::newRow("JSON") << "{\"data\":[]}";
}

void TestXmlRows::malformedDocuments()
{
    QFETCH(QString, document);
    QString error;
    const QList<XmlRow> parsed = parseXmlRows(document, &error);
    QVERIFY(parsed.isEmpty());
    QVERIFY2(error.startsWith(u"XML error at line "), qPrintable(error));
}

// `count` rows each inside the previous one's last child, row i holding
// <A>{letter i}</A> then the next row: row i reads A=letter i and ROW=the
// letters of every row inside it.
void TestXmlRows::nestedRows_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("prefix"); // text before each row's A, inside the row
    QTest::newRow("two") << 2 << "";
    // The limit comes from the parser's own constant, so this case stays on the boundary if the
    // constant changes. The letters start at a, which leaves room for 26 rows.
    QTest::newRow("as deep as accepted") << kXmlRowsMaxNestedRows << "";
    QTest::newRow("as deep as accepted, loose text between") << kXmlRowsMaxNestedRows << "~";
}

void TestXmlRows::nestedRows()
{
    QFETCH(int, count);
    QFETCH(QString, prefix);
    const auto letter = [](int i) { return QString(QChar(u'a' + i)); };
    QString document = QStringLiteral("<t>");
    // Opens every row before closing any. With a count of 2 and no prefix the document is
    // <t><ROW><A>a</A><ROW><A>b</A></ROW></ROW></t>.
    for (int i = 0; i < count; ++i)
        document += u"<ROW>"_qs + prefix + u"<A>"_qs + letter(i) + u"</A>"_qs;
    for (int i = 0; i < count; ++i)
        document += u"</ROW>"_qs;
    document += u"</t>"_qs;

    QStringList expected;
    // Works out the rows outermost first, as the parser must return them. For a count of 3, row 0
    // reads A=a;ROW=bc, row 1 reads A=b;ROW=c and row 2 just A=c. With the prefix "~", row 0 reads
    // A=a;ROW=~b~c: its own loose text belongs to no child and is left out.
    for (int i = 0; i < count; ++i) {
        QString inner;
        for (int j = i + 1; j < count; ++j)
            inner += prefix + letter(j); // loose text in an inner row is text of the outer row's child
        // The innermost row has no row inside it, so it must have no ROW key at all, not an empty
        // one.
        expected << (i + 1 < count ? u"A="_qs + letter(i) + u";ROW="_qs + inner : u"A="_qs + letter(i));
    }
    QString error;
    const QList<XmlRow> parsed = parseXmlRows(document, &error);
    QCOMPARE(error, QString());
    QCOMPARE(rowsText(parsed), expected.join(QStringLiteral(" | ")));
}

void TestXmlRows::nestingBounds_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("error"); // empty: accepted

    // Wraps `inside` in the given number of nested elements called `name`: two levels of e around
    // x give <e><e>x</e></e>. The tags are made into a QString first because repeated() is a
    // member of QString, which a string builder expression lacks.
    const auto nested = [](const QString &name, int levels, const QString &inside = QString()) {
        return name.isEmpty() ? inside
                              : QString(u"<"_qs + name + u">"_qs).repeated(levels) + inside
                + QString(u"</"_qs + name + u">"_qs).repeated(levels);
    };
    // ROW and A are levels too, hence the 2 taken off: with a limit of 64, 62 e elements plus ROW
    // and A make exactly 64. The next case has 63 and so reaches 65.
    QTest::newRow("elements as deep as accepted")
        << nested(u"e"_qs, kXmlRowsMaxDepth - 2, u"<ROW><A>1</A></ROW>"_qs) << "";
    QTest::newRow("elements one level deeper")
        << nested(u"e"_qs, kXmlRowsMaxDepth - 1, u"<ROW><A>1</A></ROW>"_qs) << "elements nested deeper than 64 levels";
    QTest::newRow("a million levels") << nested(u"e"_qs, 1'000'000) << "elements nested deeper than 64 levels";
    // The ninth nested ROW is met long before level 64, so the limit on rows is the one reported.
    QTest::newRow("40,000 nested rows") << nested(u"ROW"_qs, 40'000) << "more than 8 ROW elements nested";
    QTest::newRow("one row too many") << u"<t>"_qs + nested(u"ROW"_qs, kXmlRowsMaxNestedRows + 1) + u"</t>"_qs
                                      << "more than 8 ROW elements nested";
    // Rows side by side are not nested, however many.
    QTest::newRow("rows side by side") << u"<t>"_qs + QStringLiteral("<ROW><A>1</A></ROW>").repeated(1000) + u"</t>"_qs
                                       << "";
}

void TestXmlRows::nestingBounds()
{
    QFETCH(QString, document);
    QFETCH(QString, error);
    QString got;
    const QList<XmlRow> parsed = parseXmlRows(document, &got);
    // An accepted document must yield rows, and the last must have been read in full. A refused
    // one must yield none, even when the limit is met after rows have begun. Only the start and
    // end of the message are compared, since the position between them varies with the document.
    if (error.isEmpty()) {
        QCOMPARE(got, QString());
        QVERIFY(!parsed.isEmpty());
        QCOMPARE(parsed.last().value(u"A"_qs), u"1"_qs);
    } else {
        QVERIFY(parsed.isEmpty());
        QVERIFY2(got.startsWith(u"XML error at line ") && got.endsWith(error), qPrintable(got));
    }
}

// A document type declaration is refused before any entity it declares is
// used: nothing is expanded, nothing fetched.
void TestXmlRows::documentTypesRefused_data()
{
    QTest::addColumn<QString>("document");
    QString laughs = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE t [\n<!ENTITY l0 \"ha\">\n");
    // Each entity is ten copies of the one before, so l1 is ten times "ha" and l9 would be 10^9
    // times "ha", two thousand million characters. Expanding it would exhaust memory or time, so a
    // quick refusal shows that it was not tried.
    for (int i = 1; i <= 9; ++i)
        laughs += QStringLiteral("<!ENTITY l%1 \"%2\">\n").arg(i).arg(QStringLiteral("&l%1;").arg(i - 1).repeated(10));
    laughs += QStringLiteral("]>\n<t><ROW><A>&l9;</A></ROW></t>");
    QTest::newRow("billion laughs") << laughs;
    QTest::newRow("external entity")
        << "<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
           "<t><ROW><A>&x;</A></ROW></t>";
    QTest::newRow("external parameter entity") << "<!DOCTYPE t [<!ENTITY % p SYSTEM \"http://127.0.0.1:1/x.dtd\"> %p;]>"
                                                  "<t><ROW><A>1</A></ROW></t>";
    QTest::newRow("external DTD") << "<!DOCTYPE t SYSTEM \"http://127.0.0.1:1/t.dtd\"><t><ROW><A>1</A></ROW></t>";
    // No entity and no outside reference here: the declaration alone is enough to be refused.
    QTest::newRow("plain DOCTYPE") << "<!DOCTYPE t><t><ROW><A>1</A></ROW></t>";
}

void TestXmlRows::documentTypesRefused()
{
    QFETCH(QString, document);
    QString error;
    const QList<XmlRow> parsed = parseXmlRows(document, &error);
    QVERIFY(parsed.isEmpty());
    QVERIFY2(error.startsWith(u"XML error at line "), qPrintable(error));
    // Checking the reason as well as the prefix matters: a document refused for some other fault,
    // such as an unknown entity, would also start with "XML error at line".
    QVERIFY2(error.endsWith(u"document type declarations are not accepted"), qPrintable(error));
}

void TestXmlRows::sipRecords_data()
{
    QTest::addColumn<XmlRow>("row");
    QTest::addColumn<QString>("expected");
    const QString date = QStringLiteral("10/06/2024 00:00:00");
    // A row complete but for the base price, which each case supplies. The expected text reads
    // period, date, base, low, high and actual, so only its third value changes from case to case;
    // the actual price is a hyphen throughout and reads none.
    const auto full = [&](const QString &base) {
        return row({{u"PRD_NUMBER_"_qs, u"7"_qs},
                    {u"STLMNT_PRD_ID_DATE"_qs, date},
                    {u"_SIP_BASE"_qs, base},
                    {u"___SIP_LOW_"_qs, u"10"_qs},
                    {u"_SIP_HIGH"_qs, u"99.75"_qs},
                    {u"SIP_ACTUAL"_qs, u"-"_qs}});
    };
    QTest::newRow("full row, local midnight") << full(u"12.5"_qs) << "7 2024-06-10T00:00:00.000 12.5 10 99.75 none";
    QTest::newRow("hyphen base") << full(u"-"_qs) << "7 2024-06-10T00:00:00.000 none 10 99.75 none";
    QTest::newRow("hyphen with blanks") << full(u"  -  "_qs) << "7 2024-06-10T00:00:00.000 none 10 99.75 none";
    QTest::newRow("empty base") << full(u""_qs) << "7 2024-06-10T00:00:00.000 none 10 99.75 none";
    QTest::newRow("letters") << full(u"abc"_qs) << "7 2024-06-10T00:00:00.000 none 10 99.75 none";
    QTest::newRow("negative price") << full(u"-12.25"_qs) << "7 2024-06-10T00:00:00.000 -12.25 10 99.75 none";
    QTest::newRow("NaN is not a price") << full(u"NaN"_qs) << "7 2024-06-10T00:00:00.000 none 10 99.75 none";
    // Too large for a double, so it must not come through as infinity.
    QTest::newRow("overflow is not a price") << full(u"1e999"_qs) << "7 2024-06-10T00:00:00.000 none 10 99.75 none";
    // A missing period becomes 0 but missing prices become none, so an absent price can't be
    // mistaken for a price of zero.
    QTest::newRow("missing elements") << row({{u"STLMNT_PRD_ID_DATE"_qs, u"31/12/2024 23:30:00"_qs}})
                                      << "0 2024-12-31T23:30:00.000 none none none none";
    // The period must be written as an integer: "7.0" is not rounded to 7 but gives 0, as a
    // missing one does.
    QTest::newRow("period not an integer") << row({{u"PRD_NUMBER_"_qs, u"7.0"_qs}, {u"STLMNT_PRD_ID_DATE"_qs, date}})
                                           << "0 2024-06-10T00:00:00.000 none none none none";
    // Each name differs slightly from the real one, by case or by a leading underscore, and its
    // value must be ignored: the result equals that of a row holding only the date.
    QTest::newRow("names are exact") << row({{u"prd_number_"_qs, u"7"_qs},
                                             {u"SIP_BASE"_qs, u"1"_qs},
                                             {u"__SIP_LOW_"_qs, u"1"_qs},
                                             {u"STLMNT_PRD_ID_DATE"_qs, date}})
                                     << "0 2024-06-10T00:00:00.000 none none none none";
}

void TestXmlRows::sipRecords()
{
    // The fetched `row` hides the row() helper for the rest of this function.
    QFETCH(XmlRow, row);
    QFETCH(QString, expected);
    QCOMPARE(describe(SipModelRecord::fromXml(row)), expected);
}

void TestXmlRows::sipRowWithoutDateIsNow()
{
    // The record's time can't be known in advance, so it is bracketed by the clock read before and
    // after. Only a missing element falls back to now; one that is present but empty fails, as
    // sipDateThatDoesNotMatchFails shows.
    const QDateTime before = QDateTime::currentDateTime();
    const SipModelRecord record = SipModelRecord::fromXml(row({{u"PRD_NUMBER_"_qs, u"3"_qs}}));
    QVERIFY(record.settlementDate >= before && record.settlementDate <= QDateTime::currentDateTime());
    QCOMPARE(record.settlementDate.timeSpec(), Qt::LocalTime);
}

// The rows of one reply, many to a day and across the October clock change
// (London): each gets its own day and offset, repeated or not.
void TestXmlRows::sipDatesOfADocument()
{
    // In 2024 the London clocks went back at 01:00 UTC on 27 October, so midnight that day is
    // still an hour ahead of UTC and the 28th is the first at offset 0. The expected offsets need
    // London as the local time zone. Going back to the 26th after the 28th would expose an offset
    // carried over from the previous row.
    const QStringList texts{u"26/10/2024 00:00:00"_qs, u"26/10/2024 00:00:00"_qs, u"27/10/2024 00:00:00"_qs,
                            u"27/10/2024 0:0:0"_qs,    u"28/10/2024 00:00:00"_qs, u"26/10/2024 00:00:00"_qs,
                            u"28/10/2024 00:00:00"_qs};
    QStringList got;
    for (const QString &text : texts) {
        const QDateTime date = SipModelRecord::fromXml(row({{u"STLMNT_PRD_ID_DATE"_qs, text}})).settlementDate;
        // ISO text of a local time carries no offset, so it is added after a slash, in seconds.
        got << date.toString(Qt::ISODate) + u'/' + QString::number(date.offsetFromUtc());
    }
    QCOMPARE(got.join(u' '),
             u"2024-10-26T00:00:00/3600 2024-10-26T00:00:00/3600 2024-10-27T00:00:00/3600 "
             "2024-10-27T00:00:00/3600 2024-10-28T00:00:00/0 2024-10-26T00:00:00/3600 "
             "2024-10-28T00:00:00/0"_qs);
}

void TestXmlRows::sipDateThatDoesNotMatchFails_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ISO date") << "2024-06-10";
    QTest::newRow("no time") << "10/06/2024";
    // Right in form but not in the calendar: June has 30 days.
    QTest::newRow("31 June") << "31/06/2024 00:00:00";
    QTest::newRow("hour 24") << "10/06/2024 24:00:00";
    QTest::newRow("empty") << "";
}

void TestXmlRows::sipDateThatDoesNotMatchFails()
{
    QFETCH(QString, text);
    try {
        SipModelRecord::fromXml(row({{u"STLMNT_PRD_ID_DATE"_qs, text}}));
        // Reached only if no exception was thrown. Just DataFormatError is caught below, so
        // another type of exception isn't taken for the expected refusal.
        QFAIL("accepted");
    } catch (const DataFormatError &e) {
        // The message must name the record and the field and quote the text as received; for the
        // empty case it ends in got "".
        QCOMPARE(
            e.message(),
            QStringLiteral("SipModelRecord.STLMNT_PRD_ID_DATE: expected dd/MM/yyyy HH:mm:ss, got \"%1\"").arg(text));
    }
}

void TestXmlRows::bmuRecords_data()
{
    QTest::addColumn<XmlRow>("row");
    QTest::addColumn<QString>("expected");
    // The expected text shows status, fuel type and unit in quotes, then the three sums and the
    // period. Sp_Date is supplied but has no place in it.
    QTest::newRow("full row") << row({{u"Status"_qs, u"Generating Expected"_qs},
                                      {u"Fuel_Type"_qs, u"CCGT"_qs},
                                      {u"Bmu"_qs, u"T_ABC-1"_qs},
                                      {u"Sum_Fpn"_qs, u"350.5"_qs},
                                      {u"Sum_Mel"_qs, u"400"_qs},
                                      {u"Sum_Forecast_Usable_Output"_qs, u"-12"_qs},
                                      {u"Period"_qs, u"14"_qs},
                                      {u"Sp_Date"_qs, u"10/06/2024"_qs}})
                              << "'Generating Expected' 'CCGT' 'T_ABC-1' 350.5 400 -12 14";
    // A missing fuel type reads as a hyphen, while the other two texts stay empty.
    QTest::newRow("all missing") << XmlRow() << "'' '-' '' 0 0 0 0";
    // Unlike the SIP prices, a number that can't be read becomes 0 here, and so does "inf", which
    // some parsers would take for infinity.
    QTest::newRow("numbers that do not parse") << row({{u"Sum_Fpn"_qs, u"n/a"_qs},
                                                       {u"Sum_Mel"_qs, u""_qs},
                                                       {u"Sum_Forecast_Usable_Output"_qs, u"inf"_qs},
                                                       {u"Period"_qs, u"x"_qs}})
                                               << "'' '-' '' 0 0 0 0";
    // The word aggregate is added only for total lines. This case and the next must be marked; the
    // two after them resemble totals but must count as ordinary units.
    QTest::newRow("Total Generation is aggregate")
        << row({{u"Bmu"_qs, u"Total Generation"_qs}}) << "'' '-' 'Total Generation' 0 0 0 0 aggregate";
    QTest::newRow("Totals is aggregate") << row({{u"Bmu"_qs, u"Totals"_qs}}) << "'' '-' 'Totals' 0 0 0 0 aggregate";
    QTest::newRow("T_TOTAL is not") << row({{u"Bmu"_qs, u"T_TOTAL"_qs}}) << "'' '-' 'T_TOTAL' 0 0 0 0";
    QTest::newRow("total is not (case)") << row({{u"Bmu"_qs, u"total"_qs}}) << "'' '-' 'total' 0 0 0 0";
}

void TestXmlRows::bmuRecords()
{
    QFETCH(XmlRow, row);
    QFETCH(QString, expected);
    QCOMPARE(describe(BmuStatusRecord::fromXml(row)), expected);
}

// Runs under a QCoreApplication, so no display or platform plugin is needed.
QTEST_GUILESS_MAIN(TestXmlRows)
#include "tst_xml_rows.moc"
