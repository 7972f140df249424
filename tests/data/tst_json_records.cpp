// The JSON rules of the records: types, nulls and missing keys, the order in
// which problems are found, date-time texts, the real replies captured from the
// BMRS service, and the one-pass FUELHH reader against the general decoder.

#include "models/json_document.h"
#include "test_describe.h"

#include <QFile>
#include <QtTest>

#include <bit>

using namespace wattmere;
using namespace wattmere::test;

namespace {

using Fields = QList<std::pair<QByteArray, QByteArray>>;

// Stands in for a raw JSON value and means "leave this member out". The text is not valid JSON, so
// it cannot be mistaken for a value that a test wants to send; jsonOf() compares it by content.
const QByteArray kMissing = "<missing>";

Fields baseFields(const QString &kind)
{
    // Both kinds share one base, dataset name included. The FuelInst rows are expected to be
    // accepted with "FUELHH" in that member, so the name is not matched against the record type.
    if (kind == u"FuelHh" || kind == u"FuelInst")
        return {{"dataset", "\"FUELHH\""},
                {"settlementDate", "\"2025-03-30\""},
                {"settlementPeriod", "5"},
                {"fuelType", "\"CCGT\""},
                {"generation", "250"},
                {"publishTime", "\"2025-03-30T02:05:00Z\""},
                {"startTime", "\"2025-03-30T02:00:00Z\""}};
    // These prices and volumes are exact binary fractions (70.125 is 70 + 1/8), so they print back
    // unchanged in the expected texts. A base value cannot change without the expected texts that
    // repeat it.
    if (kind == u"SystemPrices")
        return {{"settlementDate", "\"2025-03-30\""},
                {"settlementPeriod", "5"},
                {"startTime", "\"2025-03-30T02:00:00Z\""},
                {"systemSellPrice", "61.5"},
                {"systemBuyPrice", "62"},
                {"netImbalanceVolume", "-120.25"},
                {"replacementPrice", "70.125"},
                {"priceDerivationCode", "\"N\""}};
    // The volume does not appear in the described text of a MarketIndex record;
    // plainConstructorsKeepFieldOrder() checks 1000.5 directly, so a change here has to be made
    // there too.
    if (kind == u"MarketIndex")
        return {{"settlementDate", "\"2025-03-30\""},
                {"settlementPeriod", "5"},
                {"dataProvider", "\"APXMIDP\""},
                {"price", "80"},
                {"volume", "1000.5"},
                {"startTime", "\"2025-03-30T02:00:00Z\""}};
    // The publish time lies on the day before the start time, so a mix-up of the two members shows
    // in the expected text.
    if (kind == u"Ndf")
        return {{"settlementDate", "\"2025-03-30\""},
                {"settlementPeriod", "5"},
                {"demand", "22700"},
                {"publishTime", "\"2025-03-29T10:49:00Z\""},
                {"startTime", "\"2025-03-30T02:00:00Z\""}};
    if (kind == u"WindForecast")
        return {{"startTime", "\"2025-03-30T02:00:00Z\""},
                {"generation", "9876.5"},
                {"publishTime", "\"2025-03-29T10:49:00Z\""}};
    // The settlement period agrees with the start time: 11:30 UTC in June is 12:30 in London, and
    // 25 half hours have passed by then, which makes it period 26.
    if (kind == u"WindSolar")
        return {{"dataset", "\"AGWS\""},
                {"documentId", "\"NGET-EMFIP-AGWS-20912345\""},
                {"documentRevisionNumber", "2"},
                {"publishTime", "\"2025-06-10T13:58:21Z\""},
                {"businessType", "\"Solar generation\""},
                {"psrType", "\"Solar\""},
                {"quantity", "9389"},
                {"startTime", "\"2025-06-10T11:30:00Z\""},
                {"settlementDate", "\"2025-06-10\""},
                {"settlementPeriod", "26"}};
    // The doubled backslash puts the JSON escape \n into the text, not a raw line break, which
    // JSON forbids inside a string. The decoder turns it into a real line break.
    if (kind == u"SystemWarning")
        return {{"publishTime", "\"2025-06-10T14:12:30Z\""},
                {"warningType", "\"ELECTRICITY MARGIN NOTICE\""},
                {"warningText", "\"Margin notice.\\nShortfall 540 MW.\""}};
    // The pound sign in the key has to reach the JSON as UTF-8, so this file depends on UTF-8 as
    // the encoding of narrow literals. Rows that change the tariff must spell the key byte for
    // byte the same.
    if (kind == u"Bsuos")
        return {{"Settlement Day", "\"2024-06-10T00:00:00Z\""},
                {"Settlement Period", "3"},
                {"BSUoS Tariff (\u00A3/MWh)", "12.5"}};
    // An unknown kind has no members, so jsonOf() then gives an object made of the changes alone.
    return {};
}

// The base object of a kind with some members replaced (kMissing removes them;
// a key not in the base is added at the end).
QByteArray jsonOf(const QString &kind, const Fields &changes)
{
    // Works on a copy of the base and applies the changes in turn. A key can appear once at most
    // in the result, because a second change to it finds and replaces the first; tests that need a
    // repeated key write the JSON by hand or rename a member afterwards.
    Fields fields = baseFields(kind);
    for (const auto &[key, raw] : changes) {
        // The lambda captures key, a structured binding, which needs C++20.
        const auto it = std::find_if(fields.begin(), fields.end(), [&](const auto &f) { return f.first == key; });
        // The marker is tested before anything else so that it does not end up in the JSON as a
        // value. Removing a key that the object does not have changes nothing.
        if (raw == kMissing) {
            if (it != fields.end())
                fields.erase(it);
        } else if (it != fields.end()) {
            // Replacing in place keeps the member's position, so a row with a changed value still
            // sends its keys in the base order.
            it->second = raw;
        } else {
            // A key the record does not know lands after the known ones; the rows about ignored
            // members rely on this.
            fields.append({key, raw});
        }
    }
    // The opening brace counts as one byte, so a size above 1 means that a member has been written
    // and a comma is due. With no fields the result is "{}".
    QByteArray json = "{";
    for (const auto &[key, raw] : fields) {
        if (json.size() > 1)
            json += ',';
        json += '"' + key + "\":" + raw;
    }
    return json + '}';
}

// Turns both outcomes, a record or a refusal, into one text, so a table row needs a single
// expected column. The "error: " prefix keeps a refusal apart from a described record. Exceptions
// of other types are not caught here and fail the test.
template<typename Record>
QString buildOne(QByteArrayView json)
{
    try {
        return describe(Record::fromJson(json));
    } catch (const DataFormatError &e) {
        return QStringLiteral("error: ") + e.message();
    }
}

// The record type is a template argument, fixed at compile time, while the table carries the kind
// as text; this chain joins the two. The names must match those in baseFields(), and a new record
// needs an entry in both.
QString build(const QString &kind, QByteArrayView json)
{
    if (kind == u"FuelHh")
        return buildOne<FuelHhRecord>(json);
    if (kind == u"FuelInst")
        return buildOne<FuelInstRecord>(json);
    if (kind == u"SystemPrices")
        return buildOne<SystemPricesRecord>(json);
    if (kind == u"MarketIndex")
        return buildOne<MarketIndexRecord>(json);
    if (kind == u"Ndf")
        return buildOne<NdfRecord>(json);
    if (kind == u"WindForecast")
        return buildOne<WindForecastRecord>(json);
    if (kind == u"WindSolar")
        return buildOne<WindSolarOutturnRecord>(json);
    if (kind == u"SystemWarning")
        return buildOne<SystemWarningRecord>(json);
    if (kind == u"Bsuos")
        return buildOne<BsuosRecord>(json);
    // No expected text equals this, so a misspelt kind in the table fails its row instead of
    // passing unnoticed.
    return QStringLiteral("unknown kind");
}

// WATTMERE_FIXTURES must expand to a string literal, because it is joined to "/" at compile time.
// The file is opened without text mode, so the bytes reach the decoder with their line endings
// unchanged.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(WATTMERE_FIXTURES "/") + QLatin1String(name));
    // qFatal() ends the whole program, so a missing fixture stops the run at once instead of
    // giving an empty reply that would fail later with an unrelated JSON error.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// The FUELHH rows of the reader's table: the base row with some members changed.
QByteArray hhRow(const Fields &changes = {})
{
    // Without changes the row describes as kHhBase.
    return jsonOf(QStringLiteral("FuelHh"), changes);
}

// Joins the rows as they are, without looking at them. Tests use that to build bad replies: a row
// with "," added gives a trailing comma, and "[]" gives an element that is not an object. An empty
// list gives {"data":[]}.
QByteArray hhData(const QList<QByteArray> &rows)
{
    QByteArray body = "{\"data\":[";
    for (qsizetype i = 0; i < rows.size(); ++i)
        body += (i ? "," : "") + rows[i];
    return body + "]}";
}

// What describe() is expected to give for hhRow(): settlement date, period, fuel type, generation,
// publish time, start time. It must follow the FuelHh base fields.
const char *const kHhBase = "2025-03-30 5 CCGT 250 2025-03-30T02:05:00.000Z 2025-03-30T02:00:00.000Z";

// The first difference between two record lists, field by field (the sign of a
// zero and the Qt::TimeSpec included), or an empty text.
QString firstDifference(const QList<FuelHhRecord> &a, const QList<FuelHhRecord> &b)
{
    // Comparing the sizes first keeps b[i] in range in the loop below.
    if (a.size() != b.size())
        return QStringLiteral("%1 records against %2").arg(a.size()).arg(b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        const FuelHhRecord &x = a[i];
        const FuelHhRecord &y = b[i];
        // Plain == is too weak for two of the fields. It calls 0.0 and -0.0 equal, so the
        // generation is compared by its bits; and it compares QDateTime values as instants, so a
        // local time and a UTC time for the same moment would pass without the timeSpec() checks.
        const bool same = x.settlementDate == y.settlementDate && x.settlementPeriod == y.settlementPeriod
            && x.fuelType == y.fuelType && std::bit_cast<quint64>(x.generation) == std::bit_cast<quint64>(y.generation)
            && x.publishTime == y.publishTime && x.publishTime.timeSpec() == y.publishTime.timeSpec()
            && x.startTime == y.startTime && x.startTime.timeSpec() == y.startTime.timeSpec();
        // The two described texts in the message can look the same: 0.0 and -0.0 both print as
        // "0", and then the difference is in the sign bit.
        if (!same)
            return QStringLiteral("record %1: %2 against %3").arg(i).arg(describe(x), describe(y));
    }
    return QString();
}

// Takes a callable instead of a list because the read has to run inside the try block. If the
// caller passed the result, the exception would be thrown while the argument was evaluated, before
// this function started.
template<typename Read>
QString outcomeOf(Read &&read)
{
    try {
        return describeAll(read());
    } catch (const DataFormatError &e) {
        return QStringLiteral("error: ") + e.message();
    }
}

// A copy of text with spare capacity: the reader uses it in place.
QByteArray withSpareCapacity(const QByteArray &text)
{
    // reserve() comes before append() so that the text is written into the larger buffer. For a
    // text of 1000 bytes the buffer holds at least 1256, which leaves 256 or more free behind the
    // text.
    QByteArray copy;
    copy.reserve(text.size() + 256);
    copy.append(text);
    return copy;
}

// A copy of text after free space that capacity() counts too: not enough room
// after it to be read in place.
QByteArray withRoomBefore(const QByteArray &text)
{
    // The 256 blanks and the text together fill what was reserved; taking the blanks off the front
    // then leaves their space before the text. A 1000-byte text still reports 256 spare bytes by
    // capacity() - size(), but they lie on the wrong side for a reader that needs room after the
    // end.
    QByteArray copy;
    copy.reserve(text.size() + 256);
    copy.append(QByteArray(256, ' ')).append(text).remove(0, 256);
    return copy;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data fills the table for
// the slot of the same name, so such a pair must be renamed together. The class has no data
// members: the tests share no state and do not depend on their order.
class TestJsonRecords : public QObject
{
    Q_OBJECT

private slots:
    void recordRules_data();
    void recordRules();
    void keysAreCheckedInTableOrder();
    void localTimesBecomeUtcInstants();
    void bsuosDayWithoutTextIsNow();
    void plainConstructorsKeepFieldOrder();
    void listExtraction_data();
    void listExtraction();
    void nullValuesLeaveTheirRowOut();
    void realReplies();
    void fuelHhReaderMatchesTheDecoder_data();
    void fuelHhReaderMatchesTheDecoder();
    void fuelHhReaderOnAFullDay();
};

// Each row is a kind, an object and the described record or error. The values must be streamed in
// the order of the columns. Qt Test turns a plain C string into a QString, which suits the
// expected column; the json column needs a real QByteArray, hence the explicit QByteArray(...) in
// the rows that do not use jsonOf().
void TestJsonRecords::recordRules_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");

    const QString hh = QStringLiteral("FuelHh");
    // The same text as kHhBase. The times print with milliseconds and Z, and a whole generation
    // prints without a decimal point.
    const char *hhBase = "2025-03-30 5 CCGT 250 2025-03-30T02:05:00.000Z 2025-03-30T02:00:00.000Z";
    QTest::newRow("fuelhh: valid, integer generation as real") << hh << jsonOf(hh, {}) << hhBase;
    QTest::newRow("fuelhh: negative real generation")
        << hh << jsonOf(hh, {{"generation", "-83.5"}})
        << "2025-03-30 5 CCGT -83.5 2025-03-30T02:05:00.000Z 2025-03-30T02:00:00.000Z";
    // The period is not checked against a range or against the date. A day of 25 hours, when the
    // clocks go back, has 50 half hours, so a limit of 48 would refuse valid rows.
    QTest::newRow("fuelhh: period above 48 kept")
        << hh << jsonOf(hh, {{"settlementPeriod", "50"}})
        << "2025-03-30 50 CCGT 250 2025-03-30T02:05:00.000Z 2025-03-30T02:00:00.000Z";
    // The spelling decides, not the value: a decimal point or an exponent makes the number a real,
    // even when it is whole.
    QTest::newRow("fuelhh: 5.0 is not an integer")
        << hh << jsonOf(hh, {{"settlementPeriod", "5.0"}})
        << "error: FuelHhRecord.settlementPeriod: expected an integer, got a real";
    QTest::newRow("fuelhh: 5e0 is not an integer")
        << hh << jsonOf(hh, {{"settlementPeriod", "5e0"}})
        << "error: FuelHhRecord.settlementPeriod: expected an integer, got a real";
    QTest::newRow("fuelhh: period as text")
        << hh << jsonOf(hh, {{"settlementPeriod", "\"5\""}})
        << "error: FuelHhRecord.settlementPeriod: expected an integer, got a string";
    // Null and missing are both refused, but with different words, so a message tells whether the
    // service sent the key.
    QTest::newRow("fuelhh: null period") << hh << jsonOf(hh, {{"settlementPeriod", "null"}})
                                         << "error: FuelHhRecord.settlementPeriod: required, but null";
    QTest::newRow("fuelhh: missing period") << hh << jsonOf(hh, {{"settlementPeriod", kMissing}})
                                            << "error: FuelHhRecord.settlementPeriod: required, but missing";
    // This is 2^63, one above the largest signed 64-bit value. It would still fit in an unsigned
    // integer, so the message names the range instead of calling the value a real.
    QTest::newRow("fuelhh: period beyond 64 bits")
        << hh << jsonOf(hh, {{"settlementPeriod", "9223372036854775808"}})
        << "error: FuelHhRecord.settlementPeriod: expected an integer, got an integer beyond the 64-bit signed range";
    // 2^63 - 1 must come back digit for digit. A detour through a double would round it to
    // 9223372036854775808.
    QTest::newRow("fuelhh: largest 64-bit period")
        << hh << jsonOf(hh, {{"settlementPeriod", "9223372036854775807"}})
        << "2025-03-30 9223372036854775807 CCGT 250 2025-03-30T02:05:00.000Z 2025-03-30T02:00:00.000Z";
    // The settlement date has to be a string, but it is kept as text and not parsed as a date: the
    // reader's table further down accepts 2025/03/30.
    QTest::newRow("fuelhh: settlement date as number")
        << hh << jsonOf(hh, {{"settlementDate", "20250330"}})
        << "error: FuelHhRecord.settlementDate: expected a string, got an integer";
    QTest::newRow("fuelhh: fuel type null")
        << hh << jsonOf(hh, {{"fuelType", "null"}}) << "error: FuelHhRecord.fuelType: required, but null";
    QTest::newRow("fuelhh: generation as text")
        << hh << jsonOf(hh, {{"generation", "\"250\""}})
        << "error: FuelHhRecord.generation: expected an integer or a real, got a string";
    // A boolean is not converted to 0 or 1.
    QTest::newRow("fuelhh: generation boolean")
        << hh << jsonOf(hh, {{"generation", "true"}})
        << "error: FuelHhRecord.generation: expected an integer or a real, got a boolean";
    QTest::newRow("fuelhh: month 13")
        << hh << jsonOf(hh, {{"publishTime", "\"2025-13-01T00:00:00Z\""}})
        << "error: FuelHhRecord.publishTime: not an ISO 8601 date-time: \"2025-13-01T00:00:00Z\"";
    // The text has the right shape, but the calendar has no such day; it is refused, not rolled
    // over into March. The message quotes the text as it was received.
    QTest::newRow("fuelhh: 30 February")
        << hh << jsonOf(hh, {{"startTime", "\"2025-02-30T00:00:00Z\""}})
        << "error: FuelHhRecord.startTime: not an ISO 8601 date-time: \"2025-02-30T00:00:00Z\"";
    // The whole text has to be a date-time; a valid beginning is not enough.
    QTest::newRow("fuelhh: trailing garbage")
        << hh << jsonOf(hh, {{"startTime", "\"2025-03-30T02:00:00Zx\""}})
        << "error: FuelHhRecord.startTime: not an ISO 8601 date-time: \"2025-03-30T02:00:00Zx\"";
    // Seconds since 1970 are not taken as a time. The message asks for "a date-time string" here,
    // where plain text keys say "a string".
    QTest::newRow("fuelhh: start time as number")
        << hh << jsonOf(hh, {{"startTime", "1743300000"}})
        << "error: FuelHhRecord.startTime: expected a date-time string, got an integer";
    // 03:00 at +01:00 is 02:00 UTC, and 01:35 at -0030 is 02:05 UTC, so the base text comes out
    // again. The offset is accepted with and without its colon.
    QTest::newRow("fuelhh: offset converted to UTC")
        << hh
        << jsonOf(hh, {{"startTime", "\"2025-03-30T03:00:00+01:00\""}, {"publishTime", "\"2025-03-30T01:35:00-0030\""}})
        << "2025-03-30 5 CCGT 250 2025-03-30T02:05:00.000Z 2025-03-30T02:00:00.000Z";
    // The fraction is cut to milliseconds, not rounded: .2509 gives .250, where rounding would
    // give .251.
    QTest::newRow("fuelhh: fractions, blank separator, lower-case z")
        << hh << jsonOf(hh, {{"startTime", "\"2025-03-30 02:00:00.2509z\""}})
        << "2025-03-30 5 CCGT 250 2025-03-30T02:05:00.000Z 2025-03-30T02:00:00.250Z";
    // Midnight is taken in the local zone and then converted. In winter London equals UTC, so the
    // hour stays 00:00; for a day in June the same rule gives 23:00 UTC on the day before.
    QTest::newRow("fuelhh: date only is local midnight (GMT in January)")
        << hh << jsonOf(hh, {{"startTime", "\"2025-01-15\""}})
        << "2025-03-30 5 CCGT 250 2025-03-30T02:05:00.000Z 2025-01-15T00:00:00.000Z";
    // Written by hand because jsonOf() cannot repeat a key. The first period, 5.5, would be
    // refused by itself; it does no harm because the later 6 replaces it before the type is
    // checked.
    QTest::newRow("fuelhh: repeated key, the last counts")
        << hh
        << QByteArray(
               R"({"settlementDate":"2025-03-30","settlementPeriod":5.5,"settlementPeriod":6,"fuelType":"WIND","generation":1,"publishTime":"2025-03-30T02:05:00Z","startTime":"2025-03-30T02:00:00Z"})")
        << "2025-03-30 6 WIND 1 2025-03-30T02:05:00.000Z 2025-03-30T02:00:00.000Z";

    // The described text of this record holds the period, fuel type and generation. The rules for
    // the other keys therefore show through errors here, and their stored values are checked in
    // plainConstructorsKeepFieldOrder().
    const QString inst = QStringLiteral("FuelInst");
    QTest::newRow("fuelinst: valid") << inst << jsonOf(inst, {}) << "5 CCGT 250";
    // The period is optional for this record, unlike FuelHh, and 0 marks its absence, since real
    // periods count from 1.
    QTest::newRow("fuelinst: null period gives 0")
        << inst << jsonOf(inst, {{"settlementPeriod", "null"}}) << "0 CCGT 250";
    QTest::newRow("fuelinst: missing period gives 0")
        << inst << jsonOf(inst, {{"settlementPeriod", kMissing}}) << "0 CCGT 250";
    // Optional does not mean unchecked: a value that is present must still have the right type.
    QTest::newRow("fuelinst: real period refused")
        << inst << jsonOf(inst, {{"settlementPeriod", "36.0"}})
        << "error: FuelInstRecord.settlementPeriod: expected an integer, got a real";
    QTest::newRow("fuelinst: null settlement date accepted")
        << inst << jsonOf(inst, {{"settlementDate", "null"}}) << "5 CCGT 250";
    QTest::newRow("fuelinst: settlement date must be text")
        << inst << jsonOf(inst, {{"settlementDate", "5"}})
        << "error: FuelInstRecord.settlementDate: expected a string, got an integer";
    QTest::newRow("fuelinst: missing publish time") << inst << jsonOf(inst, {{"publishTime", kMissing}})
                                                    << "error: FuelInstRecord.publishTime: required, but missing";
    // The start time is not part of the described text, but a bad one still refuses the record.
    QTest::newRow("fuelinst: start time must parse")
        << inst << jsonOf(inst, {{"startTime", "\"yesterday\""}})
        << "error: FuelInstRecord.startTime: not an ISO 8601 date-time: \"yesterday\"";
    QTest::newRow("fuelinst: missing fuel type")
        << inst << jsonOf(inst, {{"fuelType", kMissing}}) << "error: FuelInstRecord.fuelType: required, but missing";

    // The described text gives the period, sell price, buy price, net imbalance volume and
    // replacement price, with "none" for a value that is absent.
    const QString sp = QStringLiteral("SystemPrices");
    QTest::newRow("prices: valid, integer buy price as real") << sp << jsonOf(sp, {}) << "5 61.5 62 -120.25 70.125";
    QTest::newRow("prices: replacement price missing is no price")
        << sp << jsonOf(sp, {{"replacementPrice", kMissing}}) << "5 61.5 62 -120.25 none";
    QTest::newRow("prices: replacement price null is no price")
        << sp << jsonOf(sp, {{"replacementPrice", "null"}}) << "5 61.5 62 -120.25 none";
    // Zero and absent must stay apart: 0 prints as "0", a null or missing key as "none". Code that
    // tested the number itself for truth would mix them up.
    QTest::newRow("prices: replacement price zero is a price")
        << sp << jsonOf(sp, {{"replacementPrice", "0"}}) << "5 61.5 62 -120.25 0";
    // A null is no value, never 0 (a zero price is still a price).
    QTest::newRow("prices: other numbers null or missing")
        << sp << jsonOf(sp, {{"systemSellPrice", "null"}, {"systemBuyPrice", kMissing}, {"netImbalanceVolume", "null"}})
        << "5 none none none 70.125";
    QTest::newRow("prices: zero sell price and NIV are values")
        << sp << jsonOf(sp, {{"systemSellPrice", "0"}, {"netImbalanceVolume", "0"}}) << "5 0 62 0 70.125";
    QTest::newRow("prices: price as text")
        << sp << jsonOf(sp, {{"systemBuyPrice", "\"62\""}})
        << "error: SystemPricesRecord.systemBuyPrice: expected an integer or a real, got a string";
    // The derivation code does not show in the described text. Null and missing are accepted in
    // the rows below, but a value of the wrong type is still an error.
    QTest::newRow("prices: derivation code a number")
        << sp << jsonOf(sp, {{"priceDerivationCode", "7"}})
        << "error: SystemPricesRecord.priceDerivationCode: expected a string, got an integer";
    QTest::newRow("prices: derivation code null")
        << sp << jsonOf(sp, {{"priceDerivationCode", "null"}}) << "5 61.5 62 -120.25 70.125";
    QTest::newRow("prices: derivation code missing")
        << sp << jsonOf(sp, {{"priceDerivationCode", kMissing}}) << "5 61.5 62 -120.25 70.125";
    // The prices may be absent, but the settlement date and start time may not, because they say
    // which half hour the prices belong to.
    QTest::newRow("prices: settlement date required")
        << sp << jsonOf(sp, {{"settlementDate", kMissing}})
        << "error: SystemPricesRecord.settlementDate: required, but missing";
    QTest::newRow("prices: start time required")
        << sp << jsonOf(sp, {{"startTime", "null"}}) << "error: SystemPricesRecord.startTime: required, but null";
    QTest::newRow("prices: period 5.0")
        << sp << jsonOf(sp, {{"settlementPeriod", "5.0"}})
        << "error: SystemPricesRecord.settlementPeriod: expected an integer, got a real";

    // The described text gives period, provider and price; the volume appears only through its
    // errors in these rows.
    const QString mi = QStringLiteral("MarketIndex");
    QTest::newRow("index: valid") << mi << jsonOf(mi, {}) << "5 APXMIDP 80";
    QTest::newRow("index: zero price kept") << mi << jsonOf(mi, {{"price", "0"}, {"volume", "0"}}) << "5 APXMIDP 0";
    // The volume is required even though its value is not shown, so these two rows are what guards
    // its rule in this table.
    QTest::newRow("index: volume missing")
        << mi << jsonOf(mi, {{"volume", kMissing}}) << "error: MarketIndexRecord.volume: required, but missing";
    QTest::newRow("index: volume as text")
        << mi << jsonOf(mi, {{"volume", "\"1\""}})
        << "error: MarketIndexRecord.volume: expected an integer or a real, got a string";
    QTest::newRow("index: provider null")
        << mi << jsonOf(mi, {{"dataProvider", "null"}}) << "error: MarketIndexRecord.dataProvider: required, but null";
    // An empty text is not a date-time and is refused. The settlement day of a Bsuos record
    // differs: there an empty text is accepted, as bsuosDayWithoutTextIsNow() shows.
    QTest::newRow("index: start time must parse")
        << mi << jsonOf(mi, {{"startTime", "\"\""}})
        << "error: MarketIndexRecord.startTime: not an ISO 8601 date-time: \"\"";

    // The quotes around the date make an empty date visible as '' in the rows that follow.
    const QString ndf = QStringLiteral("Ndf");
    QTest::newRow("ndf: valid") << ndf << jsonOf(ndf, {})
                                << "'2025-03-30' 5 22700 2025-03-29T10:49:00.000Z 2025-03-30T02:00:00.000Z";
    // Date and period fall back to an empty text and 0 together, while the demand and both times
    // stay required.
    QTest::newRow("ndf: null date and period")
        << ndf << jsonOf(ndf, {{"settlementDate", "null"}, {"settlementPeriod", "null"}})
        << "'' 0 22700 2025-03-29T10:49:00.000Z 2025-03-30T02:00:00.000Z";
    QTest::newRow("ndf: missing date and period")
        << ndf << jsonOf(ndf, {{"settlementDate", kMissing}, {"settlementPeriod", kMissing}})
        << "'' 0 22700 2025-03-29T10:49:00.000Z 2025-03-30T02:00:00.000Z";
    QTest::newRow("ndf: date must be text") << ndf << jsonOf(ndf, {{"settlementDate", "[]"}})
                                            << "error: NdfRecord.settlementDate: expected a string, got an array";
    QTest::newRow("ndf: demand required")
        << ndf << jsonOf(ndf, {{"demand", kMissing}}) << "error: NdfRecord.demand: required, but missing";
    QTest::newRow("ndf: publish time required")
        << ndf << jsonOf(ndf, {{"publishTime", "null"}}) << "error: NdfRecord.publishTime: required, but null";

    // The described text gives the start time and the generation. The publish time is checked as
    // well, which the row with hour 25 proves.
    const QString wind = QStringLiteral("WindForecast");
    QTest::newRow("wind: valid") << wind << jsonOf(wind, {}) << "2025-03-30T02:00:00.000Z 9876.5";
    QTest::newRow("wind: integer generation")
        << wind << jsonOf(wind, {{"generation", "250"}}) << "2025-03-30T02:00:00.000Z 250";
    QTest::newRow("wind: publish time validated")
        << wind << jsonOf(wind, {{"publishTime", "\"2025-03-29T25:00:00Z\""}})
        << "error: WindForecastRecord.publishTime: not an ISO 8601 date-time: \"2025-03-29T25:00:00Z\"";
    QTest::newRow("wind: generation object")
        << wind << jsonOf(wind, {{"generation", "{}"}})
        << "error: WindForecastRecord.generation: expected an integer or a real, got an object";

    // The day keeps the kind of time it was sent with. With Z it prints with Z, without a zone it
    // prints without one; the times of the other records are turned into UTC.
    const QString bsuos = QStringLiteral("Bsuos");
    // Must equal the key in baseFields() byte for byte. Otherwise jsonOf() would add a second
    // tariff member instead of changing or removing the first, and the rows below would test
    // something else.
    const QByteArray tariffKey = "BSUoS Tariff (\u00A3/MWh)";
    QTest::newRow("bsuos: valid, UTC day") << bsuos << jsonOf(bsuos, {}) << "2024-06-10T00:00:00.000Z 12.5";
    QTest::newRow("bsuos: zone-less day stays local")
        << bsuos << jsonOf(bsuos, {{"Settlement Day", "\"2024-06-10T00:00:00\""}}) << "2024-06-10T00:00:00.000 12.5";
    QTest::newRow("bsuos: date only") << bsuos << jsonOf(bsuos, {{"Settlement Day", "\"2024-06-10\""}})
                                      << "2024-06-10T00:00:00.000 12.5";
    QTest::newRow("bsuos: integer tariff")
        << bsuos << jsonOf(bsuos, {{tariffKey, "3"}}) << "2024-06-10T00:00:00.000Z 3";
    // No tariff is no value, not 0.
    QTest::newRow("bsuos: tariff missing")
        << bsuos << jsonOf(bsuos, {{tariffKey, kMissing}}) << "2024-06-10T00:00:00.000Z none";
    QTest::newRow("bsuos: tariff null") << bsuos << jsonOf(bsuos, {{tariffKey, "null"}})
                                        << "2024-06-10T00:00:00.000Z none";
    // The base tariff is removed and a similar name added in its place. The new name counts as an
    // unknown member, so the result is no tariff and not 9.
    QTest::newRow("bsuos: tariff key compared exactly")
        << bsuos << jsonOf(bsuos, {{tariffKey, kMissing}, {"BSUoS Tariff (GBP/MWh)", "9"}})
        << "2024-06-10T00:00:00.000Z none";
    // The portal's current column names, read before the older ones.
    const QByteArray currentTariffKey = "BSUoS Tariff_GBP per MWh";
    // The older names are removed, so the values can come from the current names alone. The day
    // has no zone and stays local.
    QTest::newRow("bsuos: current names") << bsuos
                                          << jsonOf(bsuos,
                                                    {{"Settlement Day", kMissing},
                                                     {tariffKey, kMissing},
                                                     {"Settlement Date", "\"2026-10-08T00:00:00\""},
                                                     {currentTariffKey, "14.87"}})
                                          << "2026-10-08T00:00:00.000 14.87";
    // The base members with 2024-06-10 and 12.5 are still in the object, so 2026-10-08 and 7 show
    // which names win when both are sent.
    QTest::newRow("bsuos: current names first")
        << bsuos << jsonOf(bsuos, {{"Settlement Date", "\"2026-10-08\""}, {currentTariffKey, "7"}})
        << "2026-10-08T00:00:00.000 7";
    // Null counts as absent when the names are tried: the search goes on to the older name instead
    // of ending without a value.
    QTest::newRow("bsuos: current names null give way to old ones")
        << bsuos << jsonOf(bsuos, {{"Settlement Date", "null"}, {currentTariffKey, "null"}})
        << "2024-06-10T00:00:00.000Z 12.5";
    // Falling back is for null or missing values. A current name with a value of the wrong type is
    // an error, even though the valid older tariff of 12.5 is still in the object; the next row
    // shows the same for the day.
    QTest::newRow("bsuos: current tariff as text")
        << bsuos << jsonOf(bsuos, {{currentTariffKey, "\"3\""}})
        << "error: BsuosRecord.BSUoS Tariff_GBP per MWh: expected an integer or a real, got a string";
    QTest::newRow("bsuos: current day that does not parse")
        << bsuos << jsonOf(bsuos, {{"Settlement Date", "\"08/10/2026\""}})
        << "error: BsuosRecord.Settlement Date: not an ISO 8601 date: \"08/10/2026\"";
    QTest::newRow("bsuos: tariff as text")
        << bsuos << jsonOf(bsuos, {{tariffKey, "\"3\""}})
        << "error: BsuosRecord.BSUoS Tariff (\u00A3/MWh): expected an integer or a real, got a string";
    // The message asks for "a date string", where the date-time keys of the other records ask for
    // "a date-time string".
    QTest::newRow("bsuos: day as number")
        << bsuos << jsonOf(bsuos, {{"Settlement Day", "20240610"}})
        << "error: BsuosRecord.Settlement Day: expected a date string, got an integer";
    QTest::newRow("bsuos: day that does not parse")
        << bsuos << jsonOf(bsuos, {{"Settlement Day", "\"10/06/2024\""}})
        << "error: BsuosRecord.Settlement Day: not an ISO 8601 date: \"10/06/2024\"";

    // The described text gives type, date, period, start time, quantity, revision after an r,
    // publish time and the quoted business type.
    const QString ws = QStringLiteral("WindSolar");
    const char *wsBase = "Solar 2025-06-10 26 2025-06-10T11:30:00.000Z 9389 r2 2025-06-10T13:58:21.000Z "
                         "'Solar generation'";
    QTest::newRow("outturn: valid, integer quantity as real") << ws << jsonOf(ws, {}) << wsBase;
    QTest::newRow("outturn: wind with three decimals")
        << ws
        << jsonOf(ws,
                  {{"psrType", "\"Wind Offshore\""}, {"quantity", "4153.834"}, {"businessType", "\"Wind generation\""}})
        << "Wind Offshore 2025-06-10 26 2025-06-10T11:30:00.000Z 4153.834 r2 2025-06-10T13:58:21.000Z "
           "'Wind generation'";
    // A zero quantity is ordinary data, as solar output is zero at night, and must not be taken
    // for an absent value.
    QTest::newRow("outturn: zero solar is a value")
        << ws << jsonOf(ws, {{"quantity", "0"}})
        << "Solar 2025-06-10 26 2025-06-10T11:30:00.000Z 0 r2 2025-06-10T13:58:21.000Z 'Solar generation'";
    // The start-time endpoint's rows carry no revision, nor business type
    // where the service leaves it out.
    QTest::newRow("outturn: no revision, no business type")
        << ws << jsonOf(ws, {{"documentRevisionNumber", kMissing}, {"businessType", kMissing}})
        << "Solar 2025-06-10 26 2025-06-10T11:30:00.000Z 9389 r0 2025-06-10T13:58:21.000Z ''";
    // A missing or null revision reads as 0 and a business type as an empty text; the rows below
    // show that a present value still has its type checked.
    QTest::newRow("outturn: null revision and business type")
        << ws << jsonOf(ws, {{"documentRevisionNumber", "null"}, {"businessType", "null"}})
        << "Solar 2025-06-10 26 2025-06-10T11:30:00.000Z 9389 r0 2025-06-10T13:58:21.000Z ''";
    QTest::newRow("outturn: revision 2.0 is not an integer")
        << ws << jsonOf(ws, {{"documentRevisionNumber", "2.0"}})
        << "error: WindSolarOutturnRecord.documentRevisionNumber: expected an integer, got a real";
    QTest::newRow("outturn: revision as text")
        << ws << jsonOf(ws, {{"documentRevisionNumber", "\"2\""}})
        << "error: WindSolarOutturnRecord.documentRevisionNumber: expected an integer, got a string";
    QTest::newRow("outturn: quantity as text")
        << ws << jsonOf(ws, {{"quantity", "\"9389\""}})
        << "error: WindSolarOutturnRecord.quantity: expected an integer or a real, got a string";
    // A single record with a null quantity is an error. The list functions treat it differently:
    // nullValuesLeaveTheirRowOut() expects such a row to be dropped and the others kept.
    QTest::newRow("outturn: quantity null")
        << ws << jsonOf(ws, {{"quantity", "null"}}) << "error: WindSolarOutturnRecord.quantity: required, but null";
    QTest::newRow("outturn: quantity missing") << ws << jsonOf(ws, {{"quantity", kMissing}})
                                               << "error: WindSolarOutturnRecord.quantity: required, but missing";
    QTest::newRow("outturn: type missing")
        << ws << jsonOf(ws, {{"psrType", kMissing}}) << "error: WindSolarOutturnRecord.psrType: required, but missing";
    QTest::newRow("outturn: type null") << ws << jsonOf(ws, {{"psrType", "null"}})
                                        << "error: WindSolarOutturnRecord.psrType: required, but null";
    QTest::newRow("outturn: type a number")
        << ws << jsonOf(ws, {{"psrType", "16"}})
        << "error: WindSolarOutturnRecord.psrType: expected a string, got an integer";
    QTest::newRow("outturn: settlement date required")
        << ws << jsonOf(ws, {{"settlementDate", "null"}})
        << "error: WindSolarOutturnRecord.settlementDate: required, but null";
    QTest::newRow("outturn: period as text")
        << ws << jsonOf(ws, {{"settlementPeriod", "\"26\""}})
        << "error: WindSolarOutturnRecord.settlementPeriod: expected an integer, got a string";
    QTest::newRow("outturn: start time required") << ws << jsonOf(ws, {{"startTime", kMissing}})
                                                  << "error: WindSolarOutturnRecord.startTime: required, but missing";
    // Hour 24 is refused, not read as midnight of the next day.
    QTest::newRow("outturn: publish time must parse")
        << ws << jsonOf(ws, {{"publishTime", "\"2025-06-10T24:00:00Z\""}})
        << "error: WindSolarOutturnRecord.publishTime: not an ISO 8601 date-time: \"2025-06-10T24:00:00Z\"";
    QTest::newRow("outturn: business type a boolean")
        << ws << jsonOf(ws, {{"businessType", "true"}})
        << "error: WindSolarOutturnRecord.businessType: expected a string, got a boolean";
    // 12:30 at +01:00 is 11:30 UTC. Seven fractional digits are accepted as well, and as they are
    // zero here the publish time still ends in .000, so the base text comes out again.
    QTest::newRow("outturn: offset times become UTC")
        << ws
        << jsonOf(ws,
                  {{"startTime", "\"2025-06-10T12:30:00+01:00\""},
                   {"publishTime", "\"2025-06-10T13:58:21.0000000+00:00\""}})
        << wsBase;

    const QString warn = QStringLiteral("SystemWarning");
    QTest::newRow("warning: valid, line break kept")
        << warn << jsonOf(warn, {})
        << "2025-06-10T14:12:30.000Z 'ELECTRICITY MARGIN NOTICE' 'Margin notice.\\nShortfall 540 MW.'";
    // Plain text: nothing in it is read as markup or trimmed.
    QTest::newRow("warning: text kept as sent")
        << warn << jsonOf(warn, {{"warningText", R"("  <b>5 &amp; 6</b> \u00A3 ")"}})
        << QStringLiteral("2025-06-10T14:12:30.000Z 'ELECTRICITY MARGIN NOTICE' '  <b>5 &amp; 6</b> \u00A3 '");
    // The type is optional and becomes an empty text; the warning is still kept.
    QTest::newRow("warning: type null or missing is none")
        << warn << jsonOf(warn, {{"warningType", "null"}})
        << "2025-06-10T14:12:30.000Z '' 'Margin notice.\\nShortfall 540 MW.'";
    // An absent publish time is "none". It is not replaced by the current time, as the day of a
    // Bsuos record is.
    QTest::newRow("warning: no publish time")
        << warn << jsonOf(warn, {{"publishTime", kMissing}, {"warningType", kMissing}})
        << "none '' 'Margin notice.\\nShortfall 540 MW.'";
    QTest::newRow("warning: null publish time")
        << warn << jsonOf(warn, {{"publishTime", "null"}})
        << "none 'ELECTRICITY MARGIN NOTICE' 'Margin notice.\\nShortfall 540 MW.'";
    // Absence is accepted, but a time that is present and cannot be read still refuses the record.
    QTest::newRow("warning: publish time must parse")
        << warn << jsonOf(warn, {{"publishTime", "\"20/09/2022 12:00\""}})
        << "error: SystemWarningRecord.publishTime: not an ISO 8601 date-time: \"20/09/2022 12:00\"";
    QTest::newRow("warning: publish time a number")
        << warn << jsonOf(warn, {{"publishTime", "1663675200"}})
        << "error: SystemWarningRecord.publishTime: expected a date-time string, got an integer";
    // The text is the one required key of this record; its type and publish time may both be
    // missing.
    QTest::newRow("warning: text missing") << warn << jsonOf(warn, {{"warningText", kMissing}})
                                           << "error: SystemWarningRecord.warningText: required, but missing";
    QTest::newRow("warning: text null") << warn << jsonOf(warn, {{"warningText", "null"}})
                                        << "error: SystemWarningRecord.warningText: required, but null";
    QTest::newRow("warning: text a number")
        << warn << jsonOf(warn, {{"warningText", "7"}})
        << "error: SystemWarningRecord.warningText: expected a string, got an integer";
    QTest::newRow("warning: type an array")
        << warn << jsonOf(warn, {{"warningType", "[]"}})
        << "error: SystemWarningRecord.warningType: expected a string, got an array";

    // A single record has to be an object; the array form belongs to recordsFromJsonText().
    QTest::newRow("not an object") << hh << QByteArray("[1]") << "error: expected a JSON object, got an array";
    // The expected text pins the full reason after the prefix, so a change in the parser's wording
    // fails this row although the behaviour is the same.
    QTest::newRow("not JSON")
        << hh << QByteArray("{\"a\":")
        << "error: invalid JSON: "
           "The JSON document has an improper structure: missing or superfluous commas, braces, missing keys, etc.";
}

// The names and types fetched here must match the columns added in recordRules_data().
void TestJsonRecords::recordRules()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QCOMPARE(build(kind, json), expected);
}

void TestJsonRecords::keysAreCheckedInTableOrder()
{
    // Both settlementPeriod and fuelType are wrong; the key earlier in the
    // record's table is reported, whatever the order in the object.
    const QByteArray json = R"({"fuelType":1,"startTime":"x","settlementPeriod":5.0,"settlementDate":"2025-03-30"})";
    // The object has more faults than the two named above: the start time "x" is no date-time, and
    // generation and publishTime are missing. A single problem is reported, so a message does not
    // mean that the rest of the row is right.
    QCOMPARE(build(QStringLiteral("FuelHh"), json),
             QStringLiteral("error: FuelHhRecord.settlementPeriod: expected an integer, got a real"));
    // Validated-but-not-stored keys take their place in the order too.
    const QByteArray prices =
        R"({"priceDerivationCode":1,"startTime":"bad","settlementPeriod":1,"settlementDate":"d"})";
    // The derivation code comes first in the object and has the wrong type, but the start time is
    // earlier in the table and is reported.
    QCOMPARE(build(QStringLiteral("SystemPrices"), prices),
             QStringLiteral("error: SystemPricesRecord.startTime: not an ISO 8601 date-time: \"bad\""));
}

void TestJsonRecords::localTimesBecomeUtcInstants()
{
    // The test runs with TZ=Europe/London (British Summer Time in June).
    const QByteArray json = jsonOf(QStringLiteral("FuelHh"),
                                   {{"startTime", "\"2025-06-30T01:30:00\""},
                                    {"publishTime", "\"2025-01-30T01:30:00\""}});
    const FuelHhRecord record = FuelHhRecord::fromJson(json);
    // QDateTime compares instants, so the comparison below would also accept a local 01:30; the
    // time spec has to be checked by itself.
    QCOMPARE(record.startTime.timeSpec(), Qt::UTC);
    // 01:30 in London on 30 June is one hour ahead of UTC, so the instant is 00:30 UTC.
    QCOMPARE(record.startTime, QDateTime(QDate(2025, 6, 30), QTime(0, 30), Qt::UTC));
    // In January London has no offset, so the same clock time stays 01:30. The two rows together
    // show that the offset is taken for the date in question and not for the day the test runs.
    QCOMPARE(record.publishTime, QDateTime(QDate(2025, 1, 30), QTime(1, 30), Qt::UTC));
    // The day of a Bsuos record becomes UTC when the text has an offset. Midnight at +02:00 is
    // 22:00 UTC, so the calendar date moves from 10 to 9 June; code that needs the day as sent
    // cannot simply take the date of this value.
    const BsuosRecord bsuos = BsuosRecord::fromJson(
        jsonOf(QStringLiteral("Bsuos"), {{"Settlement Day", "\"2024-06-10T00:00:00+02:00\""}}));
    QCOMPARE(bsuos.day.timeSpec(), Qt::UTC);
    QCOMPARE(bsuos.day, QDateTime(QDate(2024, 6, 9), QTime(22, 0), Qt::UTC));
}

// The value depends on the clock, so it cannot be compared with a fixed one. The test reads the
// clock before and after and requires the day to lie between the two.
void TestJsonRecords::bsuosDayWithoutTextIsNow()
{
    // The first entry is a JSON string with nothing in it, two quote characters; the others are a
    // null and a key left out. All three must give the same result.
    for (const QByteArray &raw : {QByteArray("\"\""), QByteArray("null"), kMissing}) {
        const QDateTime before = QDateTime::currentDateTime();
        const BsuosRecord record = BsuosRecord::fromJson(jsonOf(QStringLiteral("Bsuos"), {{"Settlement Day", raw}}));
        const QDateTime after = QDateTime::currentDateTime();
        // The raw value is the failure message, which tells which of the three forms went wrong.
        QVERIFY2(record.day >= before && record.day <= after, raw.constData());
        // The tariff is optional. The fallback of -1 differs from 12.5, so an absent tariff fails
        // the comparison instead of being read from an empty optional.
        QCOMPARE(record.tariff.value_or(-1), 12.5);
    }
}

void TestJsonRecords::plainConstructorsKeepFieldOrder()
{
    const QDateTime t(QDate(2025, 3, 30), QTime(0, 30), Qt::UTC);
    // Compares the plain constructor with the decoder on equal values, which ties the order of the
    // constructor's arguments to the JSON names.
    QCOMPARE(
        FuelHhRecord(u"2025-03-30"_qs, 5, u"CCGT"_qs, 250, t, t),
        FuelHhRecord::fromJson(QByteArray(
            R"({"settlementDate":"2025-03-30","settlementPeriod":5,"fuelType":"CCGT","generation":250,"publishTime":"2025-03-30T00:30:00Z","startTime":"2025-03-30T00:30:00Z"})")));
    // The four prices are plain doubles, so the compiler accepts them in any order. Four different
    // values make a swapped pair visible.
    const SystemPricesRecord prices(5, 1.0, 2.0, 3.0, 4.0);
    QCOMPARE(prices.systemSellPrice, 1.0);
    QCOMPARE(prices.systemBuyPrice, 2.0);
    QCOMPARE(prices.netImbalanceVolume, 3.0);
    QCOMPARE(prices.replacementPrice.value_or(-1), 4.0);
    // The time and date members are left at their defaults by this constructor call; the described
    // text does not show them.
    const FuelInstRecord inst(7, u"WIND"_qs, 12.0);
    QCOMPARE(describe(inst), u"7 WIND 12"_qs);
    // The traded volume and publish times are kept: readers tell trades and
    // readings apart by them.
    const MarketIndexRecord index = MarketIndexRecord::fromJson(jsonOf(QStringLiteral("MarketIndex"), {}));
    QCOMPARE(index.volume, 1000.5);
    // The parentheses around the record keep the macro from splitting it at its commas. Designated
    // initialisers must follow the order in which the struct declares its members, so moving a
    // member there means changing this list.
    QCOMPARE(index,
             (MarketIndexRecord{.settlementPeriod = 5,
                                .dataProvider = u"APXMIDP"_qs,
                                .price = 80,
                                .volume = 1000.5,
                                .settlementDate = u"2025-03-30"_qs}));
    // The settlement date is kept: a period is named by its date and number.
    QCOMPARE(index.settlementDate, u"2025-03-30"_qs);
    // The described text of FuelInst leaves out the publish time, so it is checked here on the
    // member itself.
    QCOMPARE(FuelInstRecord::fromJson(jsonOf(QStringLiteral("FuelInst"), {})).publishTime,
             QDateTime(QDate(2025, 3, 30), QTime(2, 5), Qt::UTC));
    // So is the settlement date, for the exported mix; "" where none is sent.
    QCOMPARE(FuelInstRecord::fromJson(jsonOf(QStringLiteral("FuelInst"), {})).settlementDate, u"2025-03-30"_qs);
    // QString() compares equal to an empty text, so this holds for a null and for an empty string
    // alike.
    QCOMPARE(FuelInstRecord::fromJson(jsonOf(QStringLiteral("FuelInst"), {{"settlementDate", "null"}})).settlementDate,
             QString());
    QCOMPARE(
        FuelInstRecord::fromJson(jsonOf(QStringLiteral("FuelInst"), {{"settlementDate", kMissing}})).settlementDate,
        QString());
    // The wind forecast's publish time is not described either; this guards that it is stored and
    // not merely validated.
    QCOMPARE(WindForecastRecord::fromJson(jsonOf(QStringLiteral("WindForecast"), {})).publishTime,
             QDateTime(QDate(2025, 3, 29), QTime(10, 49), Qt::UTC));
}

// The expected text is the described records joined by " | ", or "error: " with a message. An
// empty expected text means an empty list, which is a valid result and not an error.
void TestJsonRecords::listExtraction_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // A complete WindForecast row; the cases below join it into different envelopes.
    const QByteArray one =
        R"({"startTime":"2025-03-30T02:00:00Z","generation":1,"publishTime":"2025-03-30T01:00:00Z"})";
    QTest::newRow("object with data") << "{\"data\":[" + one + "," + one + "]}"
                                      << "2025-03-30T02:00:00.000Z 1 | 2025-03-30T02:00:00.000Z 1";
    QTest::newRow("bare array") << "[" + one + "]"
                                << "2025-03-30T02:00:00.000Z 1";
    // An object without data, or with data set to null, counts as a reply without rows. Data of
    // another type is an error.
    QTest::newRow("object without data") << QByteArray(R"({"metadata":{}})") << "";
    QTest::newRow("data null") << QByteArray(R"({"data":null})") << "";
    QTest::newRow("empty array") << QByteArray("[]") << "";
    QTest::newRow("data not an array") << QByteArray(R"({"data":{"a":1}})")
                                       << "error: data: expected an array, got an object";
    // The message names "data" even where the bare value stands at the top, because both forms
    // share one rule.
    QTest::newRow("bare number") << QByteArray("5") << "error: data: expected an array, got an integer";
    // Indices in messages count from 0, so data[1] is the second element. One bad element refuses
    // the whole list; the good row before it is not returned.
    QTest::newRow("element not an object") << "{\"data\":[" + one + ",3]}"
                                           << "error: data[1]: expected an object, got an integer";
    QTest::newRow("element breaking a rule") << "[" + one + R"(,{"startTime":"2025-03-30T02:00:00Z"}])"
                                             << "error: data[1]: WindForecastRecord.generation: required, but missing";
    // Has all its keys, but the plotted value is null.
    const QByteArray blank =
        R"({"startTime":"2025-03-30T03:00:00Z","generation":null,"publishTime":"2025-03-30T01:00:00Z"})";
    QTest::newRow("a row whose value is null is left out") << "{\"data\":[" + blank + "," + one + "," + blank + "]}"
                                                           << "2025-03-30T02:00:00.000Z 1";
    // The left-out row still counts as element 0, so the bad row is reported as data[1]. Numbering
    // the kept rows instead would point at the wrong place in the reply.
    QTest::newRow("rows after a left-out row keep their index in errors")
        << "[" + blank + R"(,{"startTime":"2025-03-30T02:00:00Z","generation":"1"}])"
        << "error: data[1]: WindForecastRecord.generation: expected an integer or a real, got a string";
    // The rule for leaving rows out covers the plotted value alone; a null in another required key
    // is a fault.
    QTest::newRow("a null start time still fails")
        << QByteArray(R"([{"startTime":null,"generation":1,"publishTime":"2025-03-30T01:00:00Z"}])")
        << "error: data[0]: WindForecastRecord.startTime: required, but null";
    // The object inside the array is taken as a row, so it fails for its missing start time
    // instead of being opened as an envelope.
    QTest::newRow("array named data inside an array is not unwrapped")
        << QByteArray(R"([{"data":[]}])") << "error: data[0]: WindForecastRecord.startTime: required, but missing";
}

// The body holds no record type, so the template argument picks the rules; the table is written
// for WindForecast rows.
void TestJsonRecords::listExtraction()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QString actual;
    try {
        actual = describeAll(recordsFromJsonText<WindForecastRecord>(body));
    } catch (const DataFormatError &e) {
        actual = QStringLiteral("error: ") + e.message();
    }
    QCOMPARE(actual, expected);
}

void TestJsonRecords::nullValuesLeaveTheirRowOut()
{
    // Each dataset's plotted value may be null in the services' replies; the
    // row is left out, the others kept. A market index row without a price
    // records no trade and is left out too. System prices have no such value:
    // their nulls have their own rule; a null key the rows need still fails.
    const auto rowsOf = [](const QString &kind, const QByteArray &key) {
        // The row with the null comes first and a complete one second. A result of 1 then means
        // that the null row was dropped and that reading went on after it.
        return "[" + jsonOf(kind, {{key, "null"}}) + "," + jsonOf(kind, {}) + "]";
    };
    // The kind given as text and the template argument must name the same record, and the key must
    // be the one whose null drops a row. A mismatch would throw or give another size.
    QCOMPARE(recordsFromJsonText<FuelHhRecord>(rowsOf(u"FuelHh"_qs, "generation")).size(), 1);
    QCOMPARE(recordsFromJsonText<FuelInstRecord>(rowsOf(u"FuelInst"_qs, "generation")).size(), 1);
    QCOMPARE(recordsFromJsonText<NdfRecord>(rowsOf(u"Ndf"_qs, "demand")).size(), 1);
    QCOMPARE(recordsFromJsonText<WindForecastRecord>(rowsOf(u"WindForecast"_qs, "generation")).size(), 1);
    QCOMPARE(recordsFromJsonText<MarketIndexRecord>(rowsOf(u"MarketIndex"_qs, "price")).size(), 1);
    QCOMPARE(recordsFromJsonText<WindSolarOutturnRecord>(rowsOf(u"WindSolar"_qs, "quantity")).size(), 1);
    QCOMPARE(recordsFromJsonText<SystemWarningRecord>(rowsOf(u"SystemWarning"_qs, "warningText")).size(), 1);
    // In an outturn row the quantity may be null, but the type may not: without it nobody could
    // tell what the quantity measures.
    QVERIFY_THROWS_EXCEPTION(DataFormatError,
                             recordsFromJsonText<WindSolarOutturnRecord>(rowsOf(u"WindSolar"_qs, "psrType")));
    // For the market index a null price drops the row while a null volume refuses the list, so the
    // two keys have different rules in the same record.
    QVERIFY_THROWS_EXCEPTION(DataFormatError,
                             recordsFromJsonText<MarketIndexRecord>(rowsOf(u"MarketIndex"_qs, "volume")));
    QVERIFY_THROWS_EXCEPTION(DataFormatError, recordsFromJsonText<FuelHhRecord>(rowsOf(u"FuelHh"_qs, "fuelType")));
}

// The counts and values belong to the stored fixture files, so replacing a fixture means updating
// them. Besides the first row, later ones are checked, which catches rows that are lost or moved.
void TestJsonRecords::realReplies()
{
    const auto inst = recordsFromJsonText<FuelInstRecord>(fixture("bmrs_fuelinst_stream_reutils.json"));
    QCOMPARE(inst.size(), 19);
    QCOMPARE(describe(inst.first()), u"36 BIOMASS 2249"_qs);
    // A negative generation must keep its sign.
    QCOMPARE(describe(inst.at(4)), u"36 INTEW -83"_qs);
    QCOMPARE(describe(inst.last()), u"36 WIND 12829"_qs);

    const auto ndf = recordsFromJsonText<NdfRecord>(fixture("bmrs_ndf_gridskew_excerpt.json"));
    QCOMPARE(ndf.size(), 6);
    // Period 1 of 20 August starts at 23:00 UTC on the 19th, because London is an hour ahead in
    // summer. The settlement date and the UTC date of the start time can differ, so neither may be
    // derived from the other by taking the date part.
    QCOMPARE(describe(ndf.at(2)), u"'2026-08-20' 1 21930 2026-08-19T10:49:00.000Z 2026-08-19T23:00:00.000Z"_qs);

    const auto prices = recordsFromJsonText<SystemPricesRecord>(fixture("bmrs_system_prices_gridskew.json"));
    QCOMPARE(prices.size(), 1);
    QCOMPARE(prices.first().settlementPeriod, 5);
    QCOMPARE(prices.first().systemSellPrice, 160.0);
    QCOMPARE(prices.first().systemBuyPrice, 160.0);
    // The literal has more digits than a double can hold. Compiler and decoder both have to round
    // it to the same double for this to pass.
    QCOMPARE(prices.first().netImbalanceVolume, 344.249492314814801830);
    QVERIFY(!prices.first().replacementPrice); // null in the reply

    // Replies written in the live service's shapes (see fixtures/README.md):
    // every row read, revisions kept as rows of their own.
    const auto outturn = recordsFromJsonText<WindSolarOutturnRecord>(fixture("bmrs_agws_shape.json"));
    QCOMPARE(outturn.size(), 7);
    // A night row: its zero has to survive as a value. 00:30 UTC is 01:30 in London, the start of
    // period 4.
    QCOMPARE(describe(outturn.at(2)),
             u"Solar 2025-06-10 4 2025-06-10T00:30:00.000Z 0 r1 2025-06-10T02:58:21.000Z 'Solar generation'"_qs);
    QCOMPARE(describe(outturn.at(1)),
             u"Wind Offshore 2025-06-10 4 2025-06-10T00:30:00.000Z 3987.216 r1 "
             "2025-06-10T02:58:21.000Z 'Wind generation'"_qs);
    // Published later than the rows above for its own half hour, with a higher revision; the list
    // keeps it as a separate row and leaves the choice between revisions to the caller.
    QCOMPARE(describe(outturn.last()),
             u"Solar 2025-06-10 26 2025-06-10T11:30:00.000Z 9012 r2 2025-06-10T17:28:40.000Z 'Solar generation'"_qs);

    const auto warnings = recordsFromJsonText<SystemWarningRecord>(fixture("bmrs_system_warnings_shape.json"));
    QCOMPARE(warnings.size(), 2);
    QCOMPARE(warnings.at(1).warningType, u"ELECTRICITY MARGIN NOTICE"_qs);
    // The escape in the reply must have become a real line break, since the text searched for
    // holds one.
    QVERIFY(warnings.at(1).warningText.contains(u"10/06/2025.\nThe anticipated"_qs));
}

// The rows fall into three groups: replies both readers take, replies the one-pass reader hands
// back although they are valid, and replies that are refused. With oneRead false the one-pass
// reader must give no list at all, even where the expected column shows records.
void TestJsonRecords::fuelHhReaderMatchesTheDecoder_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected"); // the records, or "error: " and the message
    QTest::addColumn<bool>("oneRead");     // whether the one-pass reader gives them

    const QString base = QString::fromLatin1(kHhBase);
    const QByteArray row = hhRow();
    // Differs from the base in three members, so the order of the rows shows in the result.
    const QByteArray wind = hhRow({{"fuelType", "\"WIND\""}, {"settlementPeriod", "6"}, {"generation", "12.5"}});
    const QString windText = u"2025-03-30 6 WIND 12.5 2025-03-30T02:05:00.000Z 2025-03-30T02:00:00.000Z"_qs;

    // Accepted by the decoder.
    QTest::newRow("rows in reply order") << hhData({row, wind}) << base + " | " + windText << true;
    // The keys are found by name, not by position.
    QTest::newRow("keys in another order") << QByteArray(
        R"({"data":[{"generation":250,"startTime":"2025-03-30T02:00:00Z","fuelType":"CCGT","settlementPeriod":5,"publishTime":"2025-03-30T02:05:00Z","settlementDate":"2025-03-30"}]})")
                                           << base << true;
    // The first generation is a string and the first period a real. The reader must not stop at
    // the first wrong type, because a later value for the same key can still put it right.
    QTest::newRow("repeated keys, the last counts (also over a wrong type)") << QByteArray(
        R"({"data":[{"settlementDate":"2025-03-30","settlementPeriod":5.5,"fuelType":"OIL","generation":"x","publishTime":"2025-03-30T02:05:00Z","startTime":"2025-03-30T02:00:00Z","settlementPeriod":5,"fuelType":"CCGT","generation":250}]})")
                                                                             << base << true;
    // The rows of the first array have to be thrown away and not added to; the result is the base
    // row without the WIND row.
    QTest::newRow("repeated data, the last counts")
        << "{\"data\":[" + wind + "],\"data\":[" + row + "]}" << base << true;
    // A later null also replaces the array, so rows already read are dropped and the list is
    // empty.
    QTest::newRow("data null after an array") << "{\"data\":[" + row + "],\"data\":null}"
                                              << "" << true;
    // Unknown members have to be skipped correctly whatever they hold. The two big numbers are the
    // extremes still accepted in JSON here: 2^64 - 1 and -2^63.
    QTest::newRow("members of every type around the keys")
        << "{\"metadata\":{\"datasets\":[\"FUELHH\"],\"n\":[]},\"data\":["
            + hhRow({{"nested", R"({"a":[1,-2.5,3e2,true,false,null,"s",{"b":{}},[]],"c":{}})"},
                     {"big", "18446744073709551615"},
                     {"neg", "-9223372036854775808"},
                     {"zero", "-0.0"},
                     {"t", "true"},
                     {"f", "false"},
                     {"n", "null"},
                     {"s", "\"text\""},
                     {"e", "\"\""}})
            + "],\"links\":[{\"rel\":\"self\"}],\"count\":1.0}"
        << base << true;
    // Covers the four blanks that JSON allows: space, tab, line feed and carriage return, before,
    // between and after the tokens.
    QTest::newRow("blanks between all tokens")
        << QByteArray(" \r\n{ \"data\" :\t[ { \"settlementDate\" : \"2025-03-30\" ,\n\"settlementPeriod\" : 5 , "
                      "\"fuelType\" : \"CCGT\"\t, "
                      "\"generation\" : 250 , \"publishTime\" : \"2025-03-30T02:05:00Z\" , \"startTime\" : "
                      "\"2025-03-30T02:00:00Z\" \n} ] } \n")
        << base << true;
    // The bytes are valid UTF-8 of two and three bytes, written without an escape, so the one-pass
    // reader can take the string as it stands.
    QTest::newRow("UTF-8 text as it is")
        << hhData({hhRow({{"fuelType", "\"W\xC3\xAFnd \xE2\x98\x80\""}})})
        << u"2025-03-30 5 W\u00EFnd \u2600 250 2025-03-30T02:05:00.000Z 2025-03-30T02:00:00.000Z"_qs << true;
    // Six rows that differ in the generation. 18446744073709551615 has no exact double; it rounds
    // to 2^64 and prints as 18446744073709552000. Both zeros print as "0", and firstDifference()
    // then compares their signs. The replacement wraps each short number in the rest of the
    // described row.
    QTest::newRow("generation: integer, unsigned, real, exponent, zeros")
        << hhData({hhRow({{"generation", "-7"}}), hhRow({{"generation", "18446744073709551615"}}),
                   hhRow({{"generation", "0.1"}}), hhRow({{"generation", "1E3"}}), hhRow({{"generation", "-0"}}),
                   hhRow({{"generation", "-0.0"}})})
        << QStringList({u"-7"_qs, u"18446744073709552000"_qs, u"0.1"_qs, u"1000"_qs, u"0"_qs, u"0"_qs})
               .replaceInStrings(QRegularExpression(u"^(.*)$"_qs),
                                 u"2025-03-30 5 CCGT \\1 2025-03-30T02:05:00.000Z 2025-03-30T02:00:00.000Z"_qs)
               .join(u" | ")
        << true;
    // The full signed range is accepted, and both ends must come back exactly, so the period
    // cannot pass through a double.
    QTest::newRow("largest and smallest 64-bit periods")
        << hhData({hhRow({{"settlementPeriod", "9223372036854775807"}}),
                   hhRow({{"settlementPeriod", "-9223372036854775808"}})})
        << u"2025-03-30 9223372036854775807 CCGT 250 2025-03-30T02:05:00.000Z 2025-03-30T02:00:00.000Z | "
           "2025-03-30 -9223372036854775808 CCGT 250 2025-03-30T02:05:00.000Z 2025-03-30T02:00:00.000Z"_qs
        << true;
    // The first row gives a summer time without a zone: 01:30 in London is 00:30 UTC. The second
    // has a blank instead of the T and no seconds; in January it stays 01:30.
    QTest::newRow("local and offset times become UTC")
        << hhData({hhRow({{"startTime", "\"2025-06-30T01:30:00\""}, {"publishTime", "\"2025-03-30T03:05:00+01:00\""}}),
                   hhRow({{"startTime", "\"2025-01-30 01:30\""}})})
        << u"2025-03-30 5 CCGT 250 2025-03-30T02:05:00.000Z 2025-06-30T00:30:00.000Z | "
           "2025-03-30 5 CCGT 250 2025-03-30T02:05:00.000Z 2025-01-30T01:30:00.000Z"_qs
        << true;
    QTest::newRow("bare array") << "[" + row + "," + wind + "]" << base + " | " + windText << true;
    QTest::newRow("empty bare array") << QByteArray("[]") << "" << true;
    QTest::newRow("empty data") << QByteArray(R"({"data":[]})") << "" << true;
    QTest::newRow("data null") << QByteArray(R"({"data":null})") << "" << true;
    QTest::newRow("no data") << QByteArray(R"({"metadata":{}})") << "" << true;
    QTest::newRow("empty object") << QByteArray("{}") << "" << true;
    // The reader gives this reply back instead of leaving the row out itself, so the rule for null
    // values stays in one place, the decoder.
    QTest::newRow("a row with no generation is left out, by the decoder")
        << hhData({hhRow({{"generation", "null"}}), row}) << base << false;
    // With the outer object, the data array and the row, this makes 63 levels. The one-pass reader
    // has a limit of its own: it takes this row and hands back the one with 100 brackets, which
    // the decoder still accepts.
    QTest::newRow("nesting of 60 in an ignored member")
        << hhData({hhRow({{"deep", QByteArray(60, '[') + QByteArray(60, ']')}})}) << base << true;
    // Accepted, but left to the decoder.
    QTest::newRow("escaped strings") << hhData(
        {hhRow({{"fuelType", R"("C\u0043GT")"}, {"settlementDate", R"("2025\/03\/30")"}})})
                                     << u"2025/03/30 5 CCGT 250 2025-03-30T02:05:00.000Z 2025-03-30T02:00:00.000Z"_qs
                                     << false;
    QTest::newRow("escaped name spelling a key")
        << hhData({hhRow({{"fuelType", kMissing}, {"fuel\\u0054ype", "\"CCGT\""}})}) << base << false;
    // An escape is enough to hand the reply back, even in a member whose value nobody needs.
    QTest::newRow("escape in an ignored member") << hhData({hhRow({{"note", R"("a\"b\n")"}})}) << base << false;
    // The decoder looks at the last data alone, so the bad row does no harm there. The one-pass
    // reader meets it first, before it can know that a second data follows, and gives up.
    QTest::newRow("a broken row in an earlier data")
        << "{\"data\":[{\"x\":1}],\"data\":[" + row + "]}" << base << false;
    QTest::newRow("data not an array, then an array") << "{\"data\":5,\"data\":[" + row + "]}" << base << false;
    QTest::newRow("nesting of 100 in an ignored member")
        << hhData({hhRow({{"deep", QByteArray(100, '[') + QByteArray(100, ']')}})}) << base << false;
    // A top-level null counts as a reply without rows, as data set to null does.
    QTest::newRow("top-level null") << QByteArray("null") << "" << false;

    // Refused by the decoder: not JSON.
    const auto invalid = [](const char *message) {
        // Adds the prefix that separates text that is not JSON from JSON that breaks a rule of the
        // records; the latter messages name a place such as data[1].
        return QStringLiteral("error: invalid JSON: ") + QLatin1String(message);
    };
    const char *structure =
        "The JSON document has an improper structure: missing or superfluous commas, braces, missing keys, etc.";
    // An empty body is an error and not an empty list, so a reply cut to nothing cannot pass for a
    // day without data.
    QTest::newRow("empty text") << QByteArray() << invalid("Empty: no JSON found") << false;
    // From here on most faults sit in members that no record uses. The one-pass reader must still
    // notice them: if it skipped over them loosely, it would accept replies that the decoder
    // refuses.
    QTest::newRow("misspelt atom in an ignored member")
        << hhData({hhRow({{"x", "tru"}})}) << invalid("Problem while parsing an atom starting with the letter 't'")
        << false;
    QTest::newRow("atom run on in an ignored member")
        << hhData({hhRow({{"x", "nullx"}})}) << invalid("Problem while parsing an atom starting with the letter 'n'")
        << false;
    QTest::newRow("leading zero in an ignored member")
        << hhData({hhRow({{"x", "01"}})}) << invalid("Problem while parsing a number") << false;
    QTest::newRow("bare minus in an ignored member")
        << hhData({hhRow({{"x", "-"}})}) << invalid("Problem while parsing a number") << false;
    // 2^64, one more than the largest integer accepted in the row with members of every type.
    QTest::newRow("integer beyond 64 bits in an ignored member")
        << hhData({hhRow({{"x", "18446744073709551616"}})}) << invalid("Problem while parsing a number") << false;
    // Doubles end near 1.8e308, so 1e400 cannot be held. It is refused and not turned into
    // infinity.
    QTest::newRow("real beyond range in an ignored member")
        << "{\"n\":1e400,\"data\":[" + row + "]}" << invalid("Problem while parsing a number") << false;
    QTest::newRow("bad escape in an ignored member")
        << hhData({hhRow({{"x", R"("\q")"}})}) << invalid("Problem while parsing a string") << false;
    // The \t is resolved by the compiler, so the string holds a raw tab byte, which JSON does not
    // allow inside strings.
    QTest::newRow("control character in an ignored string")
        << hhData({hhRow({{"x", "\"a\tb\""}})})
        << invalid("Within strings, some characters must be escaped, we found unescaped characters") << false;
    QTest::newRow("control character in a key's text")
        << hhData({hhRow({{"fuelType", "\"CC\x01GT\""}})})
        << invalid("Within strings, some characters must be escaped, we found unescaped characters") << false;
    // 0xC3 announces a character of two bytes, but 0x28 cannot be its second byte.
    QTest::newRow("invalid UTF-8 in an ignored member")
        << hhData({hhRow({{"x", "\"\xC3\x28\""}})}) << invalid("The input is not valid UTF-8") << false;
    QTest::newRow("missing comma in an ignored member")
        << hhData({hhRow({{"x", "[1 2]"}})}) << invalid(structure) << false;
    QTest::newRow("missing colon") << QByteArray(R"({"data" [] })") << invalid(structure) << false;
    // The data array before it is complete and valid; the text after the rows has to be checked to
    // the end as well.
    QTest::newRow("number as a key") << QByteArray(R"({"data":[],1:2})") << invalid(structure) << false;
    QTest::newRow("trailing comma") << hhData({row + ","}) << invalid(structure) << false;
    // The rows are complete when the fault comes. A reader that returned at the end of the array
    // would miss this and the next rows of the table.
    QTest::newRow("garbage after the reply") << hhData({row}) + " x" << invalid(structure) << false;
    QTest::newRow("second value after the reply") << hhData({row}) + "{}" << invalid(structure) << false;
    QTest::newRow("extra closing brace") << hhData({row}) + "}" << invalid(structure) << false;
    QTest::newRow("unclosed reply") << "{\"data\":[" + row + "]" << invalid(structure) << false;
    QTest::newRow("unclosed bare array") << "[" + row << invalid(structure) << false;
    // The mark is not skipped; a reply that starts with one is refused.
    QTest::newRow("byte-order mark before the reply") << "\xEF\xBB\xBF" + hhData({row}) << invalid(structure) << false;
    QTest::newRow("unclosed string") << QByteArray(R"({"data":[],"x":"abc})")
                                     << invalid("A string is opened, but never closed.") << false;
    // Beyond the decoder's own limit too, so here nesting is an error, where 100 levels were
    // merely left to the decoder.
    QTest::newRow("nesting beyond the decoder's limit")
        << hhData({hhRow({{"deep", QByteArray(1100, '[') + QByteArray(1100, ']')}})})
        << invalid("The JSON document was too deep (too many nested objects and arrays)") << false;

    // Refused by the decoder: JSON, but not FUELHH rows.
    QTest::newRow("5.0 period") << hhData({row, hhRow({{"settlementPeriod", "5.0"}})})
                                << "error: data[1]: FuelHhRecord.settlementPeriod: expected an integer, got a real"
                                << false;
    // Too large for the signed period, though it is valid JSON; the one-pass reader gives the
    // reply back and the decoder words the message.
    QTest::newRow("period beyond 64 bits") << hhData({hhRow({{"settlementPeriod", "9223372036854775808"}})})
                                           << "error: data[0]: FuelHhRecord.settlementPeriod: expected an integer, got "
                                              "an integer beyond the 64-bit signed range"
                                           << false;
    // jsonOf() cannot repeat a key, so a placeholder x is added and then renamed. The last value
    // is the string "5", and it counts even though the first one was a valid integer.
    QTest::newRow("repeated key, the last is wrong")
        << hhData({hhRow({{"settlementPeriod", "5"}, {"x", "0"}}).replace("\"x\":0", "\"settlementPeriod\":\"5\"")})
        << "error: data[0]: FuelHhRecord.settlementPeriod: expected an integer, got a string" << false;
    QTest::newRow("missing key") << hhData({hhRow({{"startTime", kMissing}})})
                                 << "error: data[0]: FuelHhRecord.startTime: required, but missing" << false;
    QTest::newRow("null key") << hhData({hhRow({{"publishTime", "null"}})})
                              << "error: data[0]: FuelHhRecord.publishTime: required, but null" << false;
    QTest::newRow("date a number") << hhData({hhRow({{"settlementDate", "20250330"}})})
                                   << "error: data[0]: FuelHhRecord.settlementDate: expected a string, got an integer"
                                   << false;
    // The array holds the right text, but it is not unwrapped.
    QTest::newRow("fuel type an array") << hhData({hhRow({{"fuelType", "[\"CCGT\"]"}})})
                                        << "error: data[0]: FuelHhRecord.fuelType: expected a string, got an array"
                                        << false;
    QTest::newRow("generation a string")
        << hhData({hhRow({{"generation", "\"250\""}})})
        << "error: data[0]: FuelHhRecord.generation: expected an integer or a real, got a string" << false;
    QTest::newRow("publish time a boolean")
        << hhData({hhRow({{"publishTime", "false"}})})
        << "error: data[0]: FuelHhRecord.publishTime: expected a date-time string, got a boolean" << false;
    QTest::newRow("start time an object")
        << hhData({hhRow({{"startTime", "{}"}})})
        << "error: data[0]: FuelHhRecord.startTime: expected a date-time string, got an object" << false;
    // Two good rows come first, so the index in the message has to be 2. They are not returned
    // either.
    QTest::newRow("time that does not parse")
        << hhData({row, row, hhRow({{"publishTime", "\"2025-13-30T02:05:00Z\""}})})
        << "error: data[2]: FuelHhRecord.publishTime: not an ISO 8601 date-time: \"2025-13-30T02:05:00Z\"" << false;
    // The dangerous form of an escaped name: the row already has a valid fuelType, and the escaped
    // member after it replaces that with 5. A reader that ignored the name would return CCGT where
    // the decoder refuses the reply.
    QTest::newRow("escaped name overriding a key")
        << hhData({hhRow({{"fuel\\u0054ype", "5"}})})
        << "error: data[0]: FuelHhRecord.fuelType: expected a string, got an integer" << false;
    QTest::newRow("element not an object")
        << hhData({row, "[]"}) << "error: data[1]: expected an object, got an array" << false;
    QTest::newRow("data not an array") << QByteArray(R"({"data":{}})")
                                       << "error: data: expected an array, got an object" << false;
    // The last data decides here too: rows already read must not be returned once a string takes
    // their place.
    QTest::newRow("data an array, then a string") << "{\"data\":[" + row + "],\"data\":\"x\"}"
                                                  << "error: data: expected an array, got a string" << false;
    QTest::newRow("top-level number") << QByteArray("5") << "error: data: expected an array, got an integer" << false;
}

// Each body is checked in several ways: by the general decoder against the fixed text, by the
// one-pass reader against the decoder, and through the function that combines them. The first
// check shows that the decoder itself is right, so it can serve as the measure for the others.
void TestJsonRecords::fuelHhReaderMatchesTheDecoder()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QFETCH(bool, oneRead);

    QCOMPARE(outcomeOf([&] { return recordsFromJsonText<FuelHhRecord>(body); }), expected);
    // Must stay alive and unchanged while it is read, as it is used for two calls below.
    const QByteArray inPlace = withSpareCapacity(body);
    // A view carries no capacity, so this call cannot count on free space behind the text; the
    // next one passes the QByteArray itself, which has some. Both ways have to give the same
    // answer.
    const std::optional<QList<FuelHhRecord>> copied = FuelHhRecord::tryListFromJsonText(QByteArrayView(body));
    const std::optional<QList<FuelHhRecord>> read = FuelHhRecord::tryListFromJsonText(inPlace);
    // Checked in both directions: the reader must not refuse what the table says it takes, nor
    // take what it should leave. This also makes it correct to use the optionals when oneRead is
    // true.
    QCOMPARE(copied.has_value(), oneRead);
    QCOMPARE(read.has_value(), oneRead);
    if (oneRead) {
        const QList<FuelHhRecord> decoded = recordsFromJsonText<FuelHhRecord>(body);
        // Compared field by field and not by the described text, which hides the sign of a zero.
        // The second call merely builds the failure message.
        QVERIFY2(firstDifference(*copied, decoded).isEmpty(), qPrintable(firstDifference(*copied, decoded)));
        QVERIFY2(firstDifference(*read, decoded).isEmpty(), qPrintable(firstDifference(*read, decoded)));
    }
    // What the client calls: the same records, or the same error.
    QCOMPARE(outcomeOf([&] { return FuelHhRecord::listFromJsonText(QByteArrayView(body)); }), expected);
    QCOMPARE(outcomeOf([&] { return FuelHhRecord::listFromJsonText(inPlace); }), expected);
    // The buffer has free bytes in front of the text. The next check makes sure that capacity()
    // really counts them; without it the last comparison could pass without testing this case.
    const QByteArray shifted = withRoomBefore(body);
    QVERIFY(shifted.capacity() - shifted.size() >= 256);
    QCOMPARE(outcomeOf([&] { return FuelHhRecord::listFromJsonText(shifted); }), expected);
}

// The tables use short replies; this one has more than a thousand rows and repeats its texts,
// which is what the sharing checks at the end need.
void TestJsonRecords::fuelHhReaderOnAFullDay()
{
    // A day as the service sends it, 48 periods of 21 fuel types (names of 2 to
    // 8 bytes and longer), and the next day's first periods.
    const char *const fuels[] = {"BIOMASS", "CCGT",   "COAL",   "INTELEC", "INTEW",  "INTFR",      "INTIFA2",
                                 "INTIRL",  "INTNED", "INTNEM", "INTNSL",  "INTVKL", "NPSHYD",     "NUCLEAR",
                                 "OCGT",    "OIL",    "OTHER",  "PS",      "WIND",   "INTGRNLINK", "INTERCONNECTOR2"};
    QList<QByteArray> rows;
    // The first round gives 48 periods and the second 3, so the settlement date changes within the
    // reply.
    for (int day = 0; day < 2; ++day) {
        const QDate date = QDate(2025, 3, 29).addDays(day);
        for (int period = 1; period <= (day ? 3 : 48); ++period) {
            // Period 1 starts at midnight UTC, and each period adds 1800 seconds; period 48 starts
            // at 23:30. On 29 March London is still on GMT, so this matches the local day.
            const QDateTime start = QDateTime(date, QTime(0, 0), Qt::UTC).addSecs((period - 1) * 1800);
            // 21 is the length of fuels; a name added or removed there means changing this bound
            // and the expected count below.
            for (int f = 0; f < 21; ++f) {
                // Mixes number forms: with f = 1 and period 5 the generation is the integer 992,
                // with f = 3 it is 98.75, and f = 0 gives "5.00", a whole number written as a
                // real. Publish times alternate between 5 and 6 minutes after the start, so
                // neighbouring rows differ there.
                rows << hhRow(
                    {{"settlementDate", '"' + date.toString(Qt::ISODate).toUtf8() + '"'},
                     {"settlementPeriod", QByteArray::number(period)},
                     {"fuelType", QByteArray("\"") + fuels[f] + '"'},
                     {"generation",
                      f % 3 ? QByteArray::number(f * 997 - period) : QByteArray::number(f * 31.25 + period, 'f', 2)},
                     {"publishTime", '"' + start.addSecs(300 + 60 * (f % 2)).toString(Qt::ISODate).toUtf8() + '"'},
                     {"startTime", '"' + start.toString(Qt::ISODate).toUtf8() + '"'}});
            }
        }
    }
    const QByteArray body = hhData(rows);
    const QList<FuelHhRecord> decoded = recordsFromJsonText<FuelHhRecord>(body);
    // 48 + 3 periods of 21 rows each, 1071 in all. This makes sure that the decoder read the whole
    // reply before it is used as the measure.
    QCOMPARE(decoded.size(), 51 * 21);
    const std::optional<QList<FuelHhRecord>> read = FuelHhRecord::tryListFromJsonText(QByteArrayView(body));
    // Leaves the test when there is no list, so that the lines below do not read an empty
    // optional.
    QVERIFY(read);
    QVERIFY2(firstDifference(*read, decoded).isEmpty(), qPrintable(firstDifference(*read, decoded)));
    // Repeated texts share one QString, as the decoder's records do.
    QCOMPARE(read->at(21).fuelType.constData(), read->at(0).fuelType.constData());
    // Rows 0 to 1007 belong to the first day (48 × 21), so row 1000 still has the date of row 0
    // and must share its buffer across the whole day.
    QCOMPARE(read->at(1000).settlementDate.constData(), read->at(0).settlementDate.constData());
}

// Runs the tests with a core application, without a GUI. The .moc file has to be included after it
// because the class with Q_OBJECT is declared in a source file, and its name follows that of the
// source file.
QTEST_GUILESS_MAIN(TestJsonRecords)
#include "tst_json_records.moc"
