// The simulator on its own: believable, consistent data in the shapes the
// clients read, faults that do what the admin API says, and clear refusals of
// bad flags and admin requests.

#include "simulator_process.h"

#include <sodium.h>

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <map>

using wattmere::SimulatorFault;
using wattmere::SimulatorProcess;

namespace {

// Holds what one finished request leaves behind, copied out of the reply so that the QNetworkReply
// can be released before a test looks at the result.
struct HttpResult
{
    // Stays 0 when no HTTP response arrived, because the reply then has no status attribute and an
    // empty variant converts to 0.
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // -1 means the reply carried no Content-Length header, which keeps that case apart from an
    // announced length of zero.
    qint64 contentLength = -1;
    QByteArray contentEncoding;
};

// acceptEncoding: sent as is (Qt then leaves the body compressed).
HttpResult httpGet(QNetworkAccessManager &nam, const QUrl &url, const QByteArray &acceptEncoding = {})
{
    // Runs one GET to its end by spinning a local event loop, so tests read like synchronous code.
    // The caller gets a result even on failure: a network error is stored in the result and
    // nothing is reported here.
    QNetworkRequest request(url);
    // A reply that stalls for 60 seconds is aborted, and an aborted reply also emits finished.
    // Without this limit a server that never answers would keep the loop below running for good.
    request.setTransferTimeout(60000);
    if (!acceptEncoding.isEmpty())
        request.setRawHeader("Accept-Encoding", acceptEncoding);
    QNetworkReply *reply = nam.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    HttpResult r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    r.error = reply->error();
    if (reply->hasRawHeader("Content-Length"))
        r.contentLength = reply->rawHeader("Content-Length").toLongLong();
    r.contentEncoding = reply->rawHeader("Content-Encoding");
    // Everything the result needs has been copied by now. Deletion waits for the event loop, since
    // a reply should not be deleted directly while its own finished signal may still be in
    // delivery.
    reply->deleteLater();
    return r;
}

// Accepts both shapes of a data reply, a bare array or an object with the rows under "data". A
// body that does not parse, or has no such key, also gives an empty array, so a caller that must
// tell these cases apart has to check the status or the document itself.
QJsonArray dataOf(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isArray() ? doc.array() : doc.object().value(QStringLiteral("data")).toArray();
}

// Builds the path and query of a request below the common API prefix. With no query items the path
// stays bare: "/datasets/FUELINST" becomes "/bmrs/api/v1/datasets/FUELINST", the same text the
// fault tests use as a route.
QString bmrs(const QString &path, const QList<QPair<QString, QString>> &query = {})
{
    QUrlQuery q;
    // QUrlQuery takes its items as text that may already be percent-encoded, so each value is
    // encoded first. A literal percent sign in a raw value would otherwise be read as the start of
    // an escape.
    for (const auto &[k, v] : query)
        q.addQueryItem(k, QString::fromUtf8(QUrl::toPercentEncoding(v)));
    const QString text = q.toString(QUrl::FullyEncoded);
    return QStringLiteral("/bmrs/api/v1") + path + (text.isEmpty() ? QString() : QLatin1Char('?') + text);
}

// Looks up the public key in the preset named "demo", so that the test checks signatures against
// the key that preset configures. The result is empty if the file cannot be opened, the preset is
// absent or the variable is not set; manifestAndSignedInstaller tests for that before using it.
QByteArray demoPublicKey()
{
    // WATTMERE_SOURCE_DIR has to be defined by the build as a quoted string, because it is joined
    // to the file name as adjacent literals.
    QFile file(QStringLiteral(WATTMERE_SOURCE_DIR "/CMakePresets.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonArray presets = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("configurePresets")).toArray();
    for (const QJsonValue &p : presets) {
        if (p[QStringLiteral("name")].toString() == QStringLiteral("demo"))
            return p[QStringLiteral("cacheVariables")][QStringLiteral("WATTMERE_SIGNING_PUBLIC_KEY")].toString().toLatin1();
    }
    return {};
}

// Checks a detached signature over the exact bytes of data. It relies on sodium_init having run,
// which initTestCase sees to.
bool verifySignature(const QByteArray &data, const QByteArray &signatureBase64, const QByteArray &publicKeyBase64)
{
    const QByteArray sig = QByteArray::fromBase64(signatureBase64);
    const QByteArray pk = QByteArray::fromBase64(publicKeyBase64);
    // libsodium takes the signature and the key as bare pointers and reads a fixed number of bytes
    // from each. Decoded text of another length must be turned away here, or the call below would
    // read past the end of the buffer.
    if (sig.size() != crypto_sign_BYTES || pk.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    // The library returns 0 for a valid signature and -1 otherwise, hence the comparison with 0 to
    // get a bool.
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(sig.constData()),
                                       reinterpret_cast<const unsigned char *>(data.constData()),
                                       static_cast<unsigned long long>(data.size()),
                                       reinterpret_cast<const unsigned char *>(pk.constData()))
        == 0;
}

} // namespace

// One simulator process is started for the whole run and shared by the tests, with a reset before
// each one. A typical test sets up state through the admin calls of m_sim, fetches through get()
// and checks the decoded reply. Tests about start-up flags, seeds or a port in use launch further
// processes, so the shared one keeps running undisturbed. QVERIFY and QCOMPARE return from the
// current function on failure, so later lines in a test may depend on the earlier checks.
class TestSimulator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // sodium_init returns 0 the first time, 1 if the library was already set up and -1 on
        // failure, so both 0 and 1 are accepted.
        QVERIFY(sodium_init() >= 0);
        m_sim = std::make_unique<SimulatorProcess>();
        // A failure here makes Qt Test skip the test functions, so they may use m_sim without
        // checking it again.
        QVERIFY2(m_sim->isRunning(), qPrintable(m_sim->errorString()));
    }
    // Qt Test calls this before each test function and again before each data row, so a fault or
    // request count set by one row is not carried into the next.
    void init() { QVERIFY2(m_sim->reset(), qPrintable(m_sim->errorString())); }
    // This is the reset of the unique_ptr, which destroys the process object. The arrow form used
    // elsewhere, m_sim->reset(), asks the running simulator to clear its state instead.
    void cleanupTestCase() { m_sim.reset(); }

    void pastDayIsCompleteAndConsistent_data();
    void pastDayIsCompleteAndConsistent();
    void todayStopsAtThePresent();
    void sameSeedGivesSameData();
    void kestraneDocuments();
    void nesoTariffs();
    void manifestAndSignedInstaller();
    void replyEncodings_data();
    void replyEncodings();
    void keptRepliesAsBuilt();
    void faultModes_data();
    void faultModes();
    void hangIsReleasedByReset();
    void adminRejectsBadRequests_data();
    void adminRejectsBadRequests();
    void badFlagsExitWithCode2_data();
    void badFlagsExitWithCode2();
    void portInUseIsRefused();

private:
    // Sends no Accept-Encoding of its own, so Qt negotiates compression and the body arrives
    // already decoded.
    HttpResult get(const QString &pathAndQuery) { return httpGet(m_nam, m_sim->url(pathAndQuery)); }

    std::unique_ptr<SimulatorProcess> m_sim;
    QNetworkAccessManager m_nam;
};

void TestSimulator::pastDayIsCompleteAndConsistent_data()
{
    QTest::addColumn<QString>("day");
    QTest::newRow("winter") << QStringLiteral("2025-01-15");
    // The day the clocks go forward is held to the same 48 periods and 5760 frequency samples as
    // the other two days.
    QTest::newRow("clock change") << QStringLiteral("2025-03-30");
    QTest::newRow("summer") << QStringLiteral("2025-06-10");
}

void TestSimulator::pastDayIsCompleteAndConsistent()
{
    QFETCH(QString, day);
    const QDate date = QDate::fromString(day, Qt::ISODate);
    // The window opens at 22:00 on the day before, so the reply must also hold rows of that
    // earlier day. They are counted and then left out of the checks.
    const QString previous = date.addDays(-1).toString(Qt::ISODate);

    // FUELHH over the publish-time window a client asks for.
    const HttpResult hh = get(bmrs(QStringLiteral("/datasets/FUELHH"),
                                   {{QStringLiteral("publishDateTimeFrom"), previous + QStringLiteral("T22:00:00Z")},
                                    {QStringLiteral("publishDateTimeTo"), day + QStringLiteral("T23:59:59Z")}}));
    QCOMPARE(hh.status, 200);
    // Keyed by period and then by fuel, so a repeated row overwrites the earlier one and size()
    // counts distinct periods. The same table is the reference for the wind and demand forecasts
    // further down.
    std::map<int, std::map<QString, double>> byPeriod;
    int otherDayRows = 0;
    for (const QJsonValue &v : dataOf(hh.body)) {
        if (v[QStringLiteral("settlementDate")].toString() != day) {
            ++otherDayRows;
            continue;
        }
        QVERIFY(v[QStringLiteral("generation")].isDouble());
        QVERIFY(!QDateTime::fromString(v[QStringLiteral("startTime")].toString(), Qt::ISODate).isNull());
        byPeriod[v[QStringLiteral("settlementPeriod")].toInt()][v[QStringLiteral("fuelType")].toString()] =
            v[QStringLiteral("generation")].toDouble();
    }
    QVERIFY2(otherDayRows > 0, "the window reaches into the previous day, as the real service's does");
    // Together these three checks prove there are no gaps: 48 distinct whole numbers of which the
    // smallest is 1 and the largest 48 can only be 1 to 48.
    QCOMPARE(byPeriod.size(), std::size_t(48));
    QCOMPARE(byPeriod.begin()->first, 1);
    QCOMPARE(byPeriod.rbegin()->first, 48);
    // These start at 0 and only move towards the extreme they look for, so a day without pumping,
    // evening output or exports leaves its value at 0 and fails the checks after the loop.
    double nightPumping = 0, eveningPumped = 0, exports = 0;
    for (const auto &[period, fuels] : byPeriod) {
        QVERIFY2(fuels.size() >= 20, qPrintable(QStringLiteral("period %1 has %2 fuel types").arg(period).arg(fuels.size())));
        double total = 0;
        // Negative values, such as exports and pumping, are summed with their sign. The total is
        // therefore net of them, and the NDF check below compares against the same sum.
        for (const auto &[fuel, mw] : fuels) {
            total += mw;
            if (fuel.startsWith(QStringLiteral("INT")) && mw < 0)
                exports += mw;
        }
        QVERIFY2(total >= 20000 && total <= 45000, qPrintable(QStringLiteral("period %1 sums to %2 MW").arg(period).arg(total)));
        QVERIFY(fuels.at(QStringLiteral("NUCLEAR")) > 3500 && fuels.at(QStringLiteral("NUCLEAR")) < 5000);
        QVERIFY(fuels.at(QStringLiteral("CCGT")) > 0);
        QVERIFY(fuels.at(QStringLiteral("WIND")) >= 0);
        // Period p starts (p - 1) half hours into the day, so 3 to 10 cover 01:00 to 05:00, and 34
        // to 38 below cover 16:30 to 19:00.
        if (period >= 3 && period <= 10)
            nightPumping = qMin(nightPumping, fuels.at(QStringLiteral("PS")));
        if (period >= 34 && period <= 38)
            eveningPumped = qMax(eveningPumped, fuels.at(QStringLiteral("PS")));
    }
    // Only the strongest period in each range has to pass these limits, not every period.
    QVERIFY(nightPumping < -300);
    QVERIFY(eveningPumped > 800);
    QVERIFY(exports < 0);

    // WINDFOR follows the WIND actuals.
    const HttpResult wf = get(bmrs(QStringLiteral("/datasets/WINDFOR"), {{QStringLiteral("settlementDate"), day}}));
    QCOMPARE(wf.status, 200);
    const QJsonArray forecast = dataOf(wf.body);
    QCOMPARE(forecast.size(), 48);
    double absError = 0, windSum = 0;
    for (const QJsonValue &v : forecast) {
        const int period = v[QStringLiteral("settlementPeriod")].toInt();
        // at() throws for a period that FUELHH did not have, so a forecast row with a stray period
        // number ends the test instead of adding a silent zero.
        const double actual = byPeriod.at(period).at(QStringLiteral("WIND"));
        absError += qAbs(v[QStringLiteral("generation")].toDouble() - actual);
        windSum += actual;
    }
    // The error is judged over the whole day, not per period, so a calm half hour with almost no
    // wind cannot spoil the ratio. With 240000 MW summed over the periods, the absolute errors may
    // add up to just under 36000.
    QVERIFY2(absError < 0.15 * windSum, "forecast within 15 % of the actual wind");

    // NDF: several versions per period; the newest is near the demand that FUELHH adds up to.
    const HttpResult ndf = get(bmrs(QStringLiteral("/datasets/NDF"), {{QStringLiteral("settlementDate"), day}}));
    QCOMPARE(ndf.status, 200);
    // Keeps for each period the publish time and demand of its latest version, whatever order the
    // rows come in.
    std::map<int, std::pair<QString, double>> newest;
    QSet<QString> publishTimes;
    for (const QJsonValue &v : dataOf(ndf.body)) {
        const int period = v[QStringLiteral("settlementPeriod")].toInt();
        const QString published = v[QStringLiteral("publishTime")].toString();
        publishTimes.insert(published);
        // Publish times are compared as text, which gives the right order as long as they share
        // one fixed-width ISO format.
        if (!newest.count(period) || newest[period].first < published)
            newest[period] = {published, v[QStringLiteral("demand")].toDouble()};
    }
    QCOMPARE(newest.size(), std::size_t(48));
    // Counts distinct publish times over the whole reply, not the versions of each single period.
    QVERIFY(publishTimes.size() >= 4);
    for (const auto &[period, entry] : newest) {
        // Rebuilds the net total of the period from the FUELHH rows. For a total of 30000 MW the
        // newest forecast must lie less than 3000 away.
        double actual = 0;
        for (const auto &[fuel, mw] : byPeriod.at(period))
            actual += mw;
        QVERIFY2(qAbs(entry.second - actual) < 0.1 * actual, qPrintable(QStringLiteral("NDF period %1").arg(period)));
    }

    // System prices: every period, mostly a single price, with an imbalance that moves.
    const HttpResult sp = get(bmrs(QStringLiteral("/balancing/settlement/system-prices/") + day));
    QCOMPARE(sp.status, 200);
    const QJsonArray prices = dataOf(sp.body);
    QCOMPARE(prices.size(), 48);
    int single = 0;
    // The two imbalance limits start far outside any plausible value, so the first row replaces
    // both.
    double nivMin = 1e9, nivMax = -1e9, priceSum = 0;
    for (const QJsonValue &v : prices) {
        const double buy = v[QStringLiteral("systemBuyPrice")].toDouble();
        const double sell = v[QStringLiteral("systemSellPrice")].toDouble();
        QVERIFY(buy >= sell);
        // The comparison adds 1 when both prices are equal and 0 otherwise. More than 30 of the 48
        // periods must match, which leaves room for some with a spread.
        single += buy == sell;
        // Adds up the midpoint of both prices, to be averaged and compared with the market index
        // below.
        priceSum += (buy + sell) / 2;
        const QJsonValue code = v[QStringLiteral("priceDerivationCode")];
        // A null code is valid, but the key must be there: a missing one reads as undefined, which
        // is neither a string nor null.
        QVERIFY(code.isString() || code.isNull());
        nivMin = qMin(nivMin, v[QStringLiteral("netImbalanceVolume")].toDouble());
        nivMax = qMax(nivMax, v[QStringLiteral("netImbalanceVolume")].toDouble());
    }
    QVERIFY(single > 30);
    QVERIFY(nivMax - nivMin > 100);

    // Market index: two providers a period, one of them all zeros, the other near the system price.
    const HttpResult mi = get(bmrs(QStringLiteral("/balancing/pricing/market-index"),
                                   {{QStringLiteral("from"), day + QStringLiteral("T00:00:00Z")},
                                    {QStringLiteral("to"), date.addDays(1).toString(Qt::ISODate) + QStringLiteral("T00:00:00Z")}}));
    QCOMPARE(mi.status, 200);
    const QJsonArray index = dataOf(mi.body);
    // 48 periods times two providers. The window ends at midnight of the next day, so the period
    // that starts at that instant must not be included, or the count would be higher.
    QCOMPARE(index.size(), 96);
    double apxSum = 0;
    for (const QJsonValue &v : index) {
        QVERIFY(v[QStringLiteral("volume")].isDouble());
        if (v[QStringLiteral("dataProvider")].toString() == QStringLiteral("N2EXMIDP")) {
            QCOMPARE(v[QStringLiteral("price")].toDouble(), 0.0);
        } else {
            QCOMPARE(v[QStringLiteral("dataProvider")].toString(), QStringLiteral("APXMIDP"));
            apxSum += v[QStringLiteral("price")].toDouble();
        }
    }
    // Compares daily averages, so single periods may differ by more than 15 as long as the day as
    // a whole agrees.
    QVERIFY(qAbs(apxSum / 48 - priceSum / 48) < 15);

    // Frequency: a full day of 15-second samples around 50 Hz, last one last.
    const HttpResult fq = get(bmrs(QStringLiteral("/datasets/FREQ"), {{QStringLiteral("settlementDate"), day}}));
    const QJsonArray freq = dataOf(fq.body);
    // Four samples a minute over 24 hours make 4 * 60 * 24 = 5760, and the last one falls 15
    // seconds before midnight.
    QCOMPARE(freq.size(), 5760);
    for (const QJsonValue &v : freq)
        QVERIFY(qAbs(v[QStringLiteral("systemFrequency")].toDouble() - 50.0) < 0.5);
    QCOMPARE(freq.last()[QStringLiteral("measurementTime")].toString(), day + QStringLiteral("T23:59:45Z"));
}

void TestSimulator::todayStopsAtThePresent()
{
    // The clock is read before the request to build the window and again after it to set the
    // limit. The simulator answers at some moment in between, so a row that became due during the
    // request is still accepted.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QString today = before.date().toString(Qt::ISODate);
    const HttpResult hh = get(bmrs(QStringLiteral("/datasets/FUELHH"),
                                   {{QStringLiteral("publishDateTimeFrom"), before.date().addDays(-1).toString(Qt::ISODate) + QStringLiteral("T22:00:00Z")},
                                    {QStringLiteral("publishDateTimeTo"), today + QStringLiteral("T23:59:59Z")}}));
    QCOMPARE(hh.status, 200);
    const QDateTime after = QDateTime::currentDateTimeUtc();
    for (const QJsonValue &v : dataOf(hh.body)) {
        QVERIFY(QDateTime::fromString(v[QStringLiteral("startTime")].toString(), Qt::ISODate) <= after);
        QVERIFY(QDateTime::fromString(v[QStringLiteral("publishTime")].toString(), Qt::ISODate) <= after);
    }
    // Turns the UTC time into a period number. At 10:47 the day is 647 minutes old, 647 / 30 gives
    // 21 in whole numbers, and adding 1 makes period 22.
    const int currentPeriod = (after.time().hour() * 60 + after.time().minute()) / 30 + 1;
    const HttpResult sp = get(bmrs(QStringLiteral("/balancing/settlement/system-prices/") + today));
    if (sp.status == 200) {
        for (const QJsonValue &v : dataOf(sp.body))
            QVERIFY(v[QStringLiteral("settlementPeriod")].toInt() <= currentPeriod);
    } else {
        QCOMPARE(sp.status, 403); // the first minutes of the day have no prices yet
    }
    const HttpResult tomorrow = get(bmrs(QStringLiteral("/balancing/settlement/system-prices/") + after.date().addDays(1).toString(Qt::ISODate)));
    // A day that has not begun is refused outright, not answered with an empty list.
    QCOMPARE(tomorrow.status, 403);

    // The latest instantaneous readings: one per fuel type, no later than now.
    const QJsonArray inst = dataOf(get(bmrs(QStringLiteral("/datasets/FUELINST"))).body);
    // This size check has to come before first() below, which needs a non-empty array.
    QVERIFY(inst.size() >= 20);
    QVERIFY(QDateTime::fromString(inst.first()[QStringLiteral("publishTime")].toString(), Qt::ISODate) <= QDateTime::currentDateTimeUtc());
}

void TestSimulator::sameSeedGivesSameData()
{
    // Started without arguments, like the shared simulator, so the two must agree byte for byte.
    // The third process differs in its seed alone.
    SimulatorProcess same;
    SimulatorProcess other({QStringLiteral("--seed"), QStringLiteral("2")});
    QVERIFY2(same.isRunning() && other.isRunning(), qPrintable(same.errorString() + other.errorString()));
    // A day long past is used so that the passing of time between the requests cannot change the
    // data.
    const QString path = bmrs(QStringLiteral("/balancing/settlement/system-prices/2025-06-10"));
    const QByteArray mine = get(path).body;
    // Without this check two failed requests with empty bodies would count as equal.
    QVERIFY(!mine.isEmpty());
    QCOMPARE(httpGet(m_nam, same.url(path)).body, mine);
    QVERIFY(httpGet(m_nam, other.url(path)).body != mine);
}

void TestSimulator::kestraneDocuments()
{
    // The request spells the date as 10-Jun-2025 while the rows carry it as 10/06/2025 with a
    // time, day first, so the test pins both formats.
    const HttpResult sip = get(QStringLiteral("/sip-model?startDate=10-Jun-2025&endDate=10-Jun-2025"));
    QCOMPARE(sip.status, 200);
    QXmlStreamReader xml(sip.body);
    QList<QMap<QString, QString>> rows;
    // Only CDATA met by the loop itself sets this flag. Text inside a row's child elements is
    // consumed by readElementText and does not pass through this check.
    bool sawCData = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCDATA())
            sawCData = true;
        if (xml.isStartElement() && xml.qualifiedName() == QStringLiteral("ROW")) {
            rows.append(QMap<QString, QString>());
        } else if (xml.isStartElement() && !rows.isEmpty()) { // a child of the current row
            const QString name = xml.name().toString();
            // By default readElementText raises an error on nested elements. Including them
            // flattens any markup inside a field to its text. The call leaves the reader at the
            // end of the child, so the loop continues with the next one.
            rows.last()[name] = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        }
    }
    // atEnd() is also true after a parse error, so the loop alone does not show that the document
    // was well formed.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(sawCData);
    QCOMPARE(rows.size(), 48);
    for (int i = 0; i < rows.size(); ++i) {
        const auto &row = rows[i];
        // The rows must come in period order, since the first is expected to be period 1, the
        // second period 2 and so on.
        QCOMPARE(row.value(QStringLiteral("PRD_NUMBER_")), QString::number(i + 1));
        QCOMPARE(row.value(QStringLiteral("STLMNT_PRD_ID_DATE")), QStringLiteral("10/06/2025 00:00:00"));
        const double low = row.value(QStringLiteral("___SIP_LOW_")).toDouble();
        const double base = row.value(QStringLiteral("_SIP_BASE")).toDouble();
        const double high = row.value(QStringLiteral("_SIP_HIGH")).toDouble();
        QVERIFY(low < base && base < high);
        // The flag tells a real price of 0 from a missing or empty field, which would convert to 0
        // as well.
        bool ok = false;
        row.value(QStringLiteral("SIP_ACTUAL")).toDouble(&ok);
        QVERIFY2(ok, "a past day has every actual price");
    }

    const HttpResult bmu = get(QStringLiteral("/bmu-status"));
    QCOMPARE(bmu.status, 200);
    QXmlStreamReader fleet(bmu.body);
    QSet<QString> statuses;
    QStringList names;
    // Set at the first ROW and left set, so that elements with the same names ahead of the rows
    // are not collected.
    bool inRow = false;
    while (!fleet.atEnd()) {
        fleet.readNext();
        if (fleet.isStartElement() && fleet.qualifiedName() == QStringLiteral("ROW"))
            inRow = true;
        else if (inRow && fleet.isStartElement() && fleet.name() == QStringLiteral("Status"))
            statuses.insert(fleet.readElementText());
        else if (inRow && fleet.isStartElement() && fleet.name() == QStringLiteral("Bmu"))
            names.append(fleet.readElementText());
    }
    QVERIFY2(!fleet.hasError(), qPrintable(fleet.errorString()));
    QVERIFY(names.size() >= 140);
    QVERIFY(names.contains(QStringLiteral("Total Generation")));
    for (const char *status : {"Generating", "Margin", "Demand"})
        QVERIFY2(statuses.contains(QLatin1String(status)), status);
    // This status is matched by its beginning because more text may follow the word, while the
    // three above must match in full.
    QVERIFY(std::any_of(statuses.begin(), statuses.end(), [](const QString &s) { return s.startsWith(QStringLiteral("Offline")); }));
}

void TestSimulator::nesoTariffs()
{
    // Sends a datastore search with the filter passed as JSON text. The filter is percent-encoded
    // because it holds quotes, braces and spaces; callers also pass broken JSON on purpose.
    auto search = [this](const QString &resource, const QString &filters) {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("resource_id"), resource);
        q.addQueryItem(QStringLiteral("filters"), QString::fromUtf8(QUrl::toPercentEncoding(filters)));
        q.addQueryItem(QStringLiteral("limit"), QStringLiteral("50"));
        return get(QStringLiteral("/api/3/action/datastore_search?") + q.toString(QUrl::FullyEncoded));
    };
    const QString resource = QStringLiteral("0eda5e28-1dc6-48da-8663-c00e12f2a1e2");
    const HttpResult ok = search(resource, QStringLiteral("{\"Settlement Day\":\"2025-06-10\"}"));
    QCOMPARE(ok.status, 200);
    const QJsonArray records = QJsonDocument::fromJson(ok.body)[QStringLiteral("result")][QStringLiteral("records")].toArray();
    QCOMPARE(records.size(), 48);
    for (int i = 0; i < records.size(); ++i) {
        QCOMPARE(records[i][QStringLiteral("Settlement Period")].toInt(), i + 1);
        QVERIFY(records[i][QStringLiteral("Settlement Day")].toString().startsWith(QStringLiteral("2025-06-10")));
        // The default of -1 makes a missing column or a tariff given as text fail the range check
        // below. The column name contains a pound sign, so it is decoded as UTF-8.
        const double tariff = records[i][QString::fromUtf8("BSUoS Tariff (\u00A3/MWh)")].toDouble(-1);
        QVERIFY2(tariff > 0.5 && tariff < 15, qPrintable(QString::number(tariff)));
    }
    // Broken filter JSON and an unknown resource have to give different refusals, 409 and 404.
    QCOMPARE(search(resource, QStringLiteral("{\"Settlement Day\":")).status, 409);
    QCOMPARE(search(QStringLiteral("not-a-resource"), QStringLiteral("{}")).status, 404);
}

void TestSimulator::manifestAndSignedInstaller()
{
    const QByteArray publicKey = demoPublicKey();
    QVERIFY2(!publicKey.isEmpty(), "the demo preset names the signing key");
    const QString manifestUrl = SimulatorProcess::manifestPath() + QStringLiteral("?alt=media");

    // The starting build number is read first, so that the change to 42 below is known to come
    // from setManifest.
    QCOMPARE(QJsonDocument::fromJson(get(manifestUrl).body)[QStringLiteral("windowsBuildNumber")].toInt(), 1);
    QVERIFY(m_sim->setManifest(42, 40));
    const QJsonObject manifest = QJsonDocument::fromJson(get(manifestUrl).body).object();
    QCOMPARE(manifest[QStringLiteral("windowsBuildNumber")].toInt(), 42);
    QCOMPARE(manifest[QStringLiteral("minWindowsBuild")].toInt(), 40);
    const QString installerUrl = manifest[QStringLiteral("windowsInstallerUrl")].toString();
    // The address must lead back to this running simulator, whose port is only known at run time.
    QVERIFY2(installerUrl.startsWith(m_sim->origin() + QStringLiteral("/downloads/")), qPrintable(installerUrl));

    const HttpResult installer = httpGet(m_nam, QUrl(installerUrl));
    QCOMPARE(installer.status, 200);
    QCOMPARE(installer.contentLength, installer.body.size());
    // The bytes received must match both the announced length and the size in the manifest before
    // the signature is checked.
    QCOMPARE(installer.body.size(), manifest[QStringLiteral("windowsInstallerSize")].toInteger());
    const QByteArray signature = manifest[QStringLiteral("windowsInstallerSignature")].toString().toLatin1();
    QVERIFY(verifySignature(installer.body, signature, publicKey));

    // Bytes changed on the way no longer verify.
    QVERIFY(m_sim->setFaultMode(QStringLiteral("/downloads"), QStringLiteral("wrongtype")));
    const HttpResult tampered = httpGet(m_nam, QUrl(installerUrl));
    // The fault keeps the length and changes the content, so a size comparison alone would not
    // notice it; the signature check has to.
    QCOMPARE(tampered.body.size(), installer.body.size());
    QVERIFY(!verifySignature(tampered.body, signature, publicKey));

    QVERIFY(m_sim->setManifest(43, 43, false));
    // A key that is missing reads as an empty string too, so this accepts a manifest with no
    // installer address in either form.
    QCOMPARE(QJsonDocument::fromJson(get(manifestUrl).body)[QStringLiteral("windowsInstallerUrl")].toString(), QString());
    // The object name keeps its slashes as %2F, so it remains one path segment. Only the bucket is
    // wrong here.
    QCOMPARE(get(QStringLiteral("/v0/b/another-bucket/o/releases%2Fwattmere%2Fversion.json?alt=media")).status, 404);
}

// Replies are compressed with gzip when the client takes it, never with Brotli
// (far too slow at the HTTP library's setting for replies of this size).
void TestSimulator::replyEncodings_data()
{
    QTest::addColumn<QByteArray>("accepted");
    // An empty value means the reply must have no Content-Encoding header. In the "br first" row
    // the client ranks Brotli above gzip and must still get gzip.
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("gzip, deflate, br") << QByteArray("gzip, deflate, br") << QByteArray("gzip");
    QTest::newRow("br first") << QByteArray("br;q=1.0, gzip;q=0.8") << QByteArray("gzip");
    QTest::newRow("br only") << QByteArray("br") << QByteArray();
    QTest::newRow("identity") << QByteArray("identity") << QByteArray();
}

void TestSimulator::replyEncodings()
{
    QFETCH(QByteArray, accepted);
    QFETCH(QByteArray, expected);
    QNetworkAccessManager nam;
    const HttpResult r = httpGet(nam, m_sim->url(bmrs(QStringLiteral("/datasets/FUELINST"))), accepted);
    QCOMPARE(r.status, 200);
    QCOMPARE(r.contentEncoding, expected);
    // With a hand-set Accept-Encoding a gzip body arrives still compressed and would not parse as
    // JSON, so only the uncompressed replies are read.
    if (expected.isEmpty())
        QVERIFY(!dataOf(r.body).isEmpty());
}

// A past day of FUELHH never changes, so the simulator keeps it, compressed
// once; a kept reply decodes to the bytes first built, and faults still apply.
void TestSimulator::keptRepliesAsBuilt()
{
    QVERIFY(m_sim->reset());
    const QString path = bmrs(QStringLiteral("/datasets/FUELHH"),
                              {{QStringLiteral("publishDateTimeFrom"), QStringLiteral("2025-01-14T22:00:00Z")},
                               {QStringLiteral("publishDateTimeTo"), QStringLiteral("2025-01-15T23:59:59Z")}});
    QNetworkAccessManager nam;
    // Asks for the uncompressed form to get reference bytes that involve no decoding on either
    // side.
    const HttpResult plain = httpGet(nam, m_sim->url(path), "identity");
    QCOMPARE(plain.status, 200);
    QVERIFY(!dataOf(plain.body).isEmpty());
    // The request is made twice so that a reply served from the kept copy is compared with the
    // reference as well, not just the first compressed one.
    for (int round = 0; round < 2; ++round) {
        const HttpResult packed = httpGet(nam, m_sim->url(path)); // the client asks for gzip and decodes it
        QCOMPARE(packed.status, 200);
        QCOMPARE(packed.contentEncoding, QByteArray("gzip"));
        QCOMPARE(packed.body, plain.body);
    }
    // Set after the reply has been kept, so this shows that a fault takes precedence over the
    // stored copy.
    QVERIFY(m_sim->setFaultMode(QStringLiteral("/bmrs/api/v1/datasets/FUELHH"), QStringLiteral("empty")));
    const HttpResult faulty = httpGet(nam, m_sim->url(path));
    QCOMPARE(faulty.status, 200);
    QVERIFY(dataOf(faulty.body).isEmpty());
    QVERIFY(m_sim->reset());
}

void TestSimulator::faultModes_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("path");
    // A status of 0 stands for no status fault in the rows that name a mode, and an empty mode for
    // the rows that force a status. The text in "expect" selects the branch in faultModes.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expect");

    const QString fuelInst = QStringLiteral("/bmrs/api/v1/datasets/FUELINST");
    QTest::newRow("status") << fuelInst << fuelInst << 500 << QString() << QStringLiteral("status 500");
    // The fault is set on "/bmrs" and the request goes to a path below it, so a route has to cover
    // everything under it.
    QTest::newRow("status on a parent route") << QStringLiteral("/bmrs") << fuelInst << 502 << QString() << QStringLiteral("status 502");
    // Here the route and the requested path differ in the date. The request must pass untouched,
    // which shows that a fault on one day does not spread to its neighbour.
    QTest::newRow("status on one date only") << QStringLiteral("/bmrs/api/v1/balancing/settlement/system-prices/2025-06-10")
                                             << QStringLiteral("/bmrs/api/v1/balancing/settlement/system-prices/2025-06-09") << 403
                                             << QString() << QStringLiteral("status 200");
    QTest::newRow("empty") << fuelInst << fuelInst << 0 << QStringLiteral("empty") << QStringLiteral("empty data");
    QTest::newRow("bare") << fuelInst << fuelInst << 0 << QStringLiteral("bare") << QStringLiteral("bare array");
    QTest::newRow("wrongtype") << fuelInst << fuelInst << 0 << QStringLiteral("wrongtype") << QStringLiteral("string generation");
    QTest::newRow("garbage") << fuelInst << fuelInst << 0 << QStringLiteral("garbage") << QStringLiteral("not json");
    QTest::newRow("truncate") << fuelInst << fuelInst << 0 << QStringLiteral("truncate") << QStringLiteral("cut short");
    QTest::newRow("kestrane status") << QStringLiteral("/bmu-status") << QStringLiteral("/bmu-status") << 502 << QString()
                                     << QStringLiteral("status 502");
    QTest::newRow("kestrane garbage") << QStringLiteral("/bmu-status") << QStringLiteral("/bmu-status") << 0
                                      << QStringLiteral("garbage") << QStringLiteral("not xml");
}

void TestSimulator::faultModes()
{
    QFETCH(QString, route);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, mode);
    QFETCH(QString, expect);

    SimulatorFault fault;
    fault.status = status;
    fault.mode = mode;
    // Limits the fault to a single request, which the last two checks of this test depend on.
    fault.times = 1;
    QVERIFY2(m_sim->setFault(route, fault), qPrintable(m_sim->errorString()));
    const HttpResult r = get(path);
    if (expect.startsWith(QStringLiteral("status "))) {
        // Skips the seven characters of "status " and reads the rest as a number, so "status 502"
        // gives 502.
        QCOMPARE(r.status, expect.mid(7).toInt());
    } else if (expect == QStringLiteral("empty data")) {
        QCOMPARE(r.status, 200);
        // dataOf() also returns an empty array for a missing key or a broken body, so the presence
        // of the "data" array is checked on its own. The bare case below tests the document for
        // the same reason, as dataOf() hides which shape arrived.
        QVERIFY(QJsonDocument::fromJson(r.body).object().value(QStringLiteral("data")).isArray());
        QVERIFY(dataOf(r.body).isEmpty());
    } else if (expect == QStringLiteral("bare array")) {
        QVERIFY(QJsonDocument::fromJson(r.body).isArray());
        QVERIFY(!dataOf(r.body).isEmpty());
    } else if (expect == QStringLiteral("string generation")) {
        QVERIFY(dataOf(r.body).first()[QStringLiteral("generation")].isString());
    } else if (expect == QStringLiteral("not json")) {
        QCOMPARE(r.status, 200);
        QJsonParseError error;
        QJsonDocument::fromJson(r.body, &error);
        QVERIFY(error.error != QJsonParseError::NoError);
    } else if (expect == QStringLiteral("cut short")) {
        // A body that ends before its announced length shows up as a network error from Qt, so the
        // status code is not looked at here.
        QVERIFY(r.error != QNetworkReply::NoError);
    } else if (expect == QStringLiteral("not xml")) {
        QCOMPARE(r.status, 200);
        QXmlStreamReader xml(r.body);
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY(xml.hasError());
    } else {
        // Makes a misspelt expectation in the table fail instead of passing without a check.
        QFAIL("unknown expectation");
    }
    // A fault limited to one request is used up.
    QCOMPARE(get(path).status, 200);
    // Both requests count, the one that met the fault and the one after it. The exact number
    // relies on init() having cleared the counters.
    QCOMPARE(m_sim->requestCount(path), 2);
}

void TestSimulator::hangIsReleasedByReset()
{
    const QString route = QStringLiteral("/bmrs/api/v1/datasets/FREQ");
    QVERIFY(m_sim->setFaultMode(route, QStringLiteral("hang")));
    // Issued directly and not through httpGet(), which would wait for the reply and so never get
    // to the reset that releases it.
    QNetworkReply *reply = m_nam.get(QNetworkRequest(m_sim->url(route + QStringLiteral("?settlementDate=2025-06-10"))));
    // Waits until the simulator has counted the request. Resetting earlier could come before the
    // request arrived, and there would be nothing to release. The macro also runs the event loop
    // that sends the request.
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->requestCount(route), 1, 30000);
    QVERIFY(!reply->isFinished());
    QVERIFY(m_sim->reset());
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 30000);
    // A held request is answered with 503 when it is released; it is not simply dropped.
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
    QVERIFY(m_sim->lastRequest(route).isEmpty()); // counters were reset too
    reply->deleteLater();
}

void TestSimulator::adminRejectsBadRequests_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("query"); // key, value, key, value...
    QTest::addColumn<int>("status");

    QTest::newRow("route not a path") << "fault" << QStringList{"route", "datasets", "status", "500"} << 400;
    QTest::newRow("route in admin") << "fault" << QStringList{"route", "/__admin/reset", "status", "500"} << 400;
    QTest::newRow("no route") << "fault" << QStringList{"status", "500"} << 400;
    QTest::newRow("status too small") << "fault" << QStringList{"route", "/sip-model", "status", "42"} << 400;
    QTest::newRow("status not a number") << "fault" << QStringList{"route", "/sip-model", "status", "five"} << 400;
    QTest::newRow("negative delay") << "fault" << QStringList{"route", "/sip-model", "delay_ms", "-1"} << 400;
    QTest::newRow("unknown mode") << "fault" << QStringList{"route", "/sip-model", "mode", "explode"} << 400;
    QTest::newRow("nothing to inject") << "fault" << QStringList{"route", "/sip-model"} << 400;
    QTest::newRow("unknown parameter") << "fault" << QStringList{"route", "/sip-model", "status", "500", "colour", "red"} << 400;
    QTest::newRow("latency missing") << "latency" << QStringList{} << 400;
    QTest::newRow("latency text") << "latency" << QStringList{"ms", "fast"} << 400;
    QTest::newRow("manifest build") << "manifest" << QStringList{"build", "1.5"} << 400;
    QTest::newRow("manifest installer") << "manifest" << QStringList{"installer", "maybe"} << 400;
    QTest::newRow("unknown action") << "explode" << QStringList{} << 404;
    // The one valid request in the table, showing that the refusals above are not given to
    // everything. It asks for two faulty replies, so the follow-up request in the test still meets
    // one.
    QTest::newRow("good fault") << "fault" << QStringList{"route", "/sip-model", "status", "500", "times", "2"} << 200;
}

// Uses the expected status twice: for the admin reply and for what an ordinary request sees
// afterwards. After a refusal the route must still answer 200, and after the accepted fault it
// must answer 500.
void TestSimulator::adminRejectsBadRequests()
{
    QFETCH(QString, action);
    QFETCH(QStringList, query);
    QFETCH(int, status);
    QList<QPair<QString, QString>> pairs;
    // Reads the flat list two at a time. The bound i + 1 stops before a last key without a value,
    // and an empty list yields no pairs.
    for (qsizetype i = 0; i + 1 < query.size(); i += 2)
        pairs.append({query[i], query[i + 1]});
    const auto reply = m_sim->admin(action, pairs);
    QCOMPARE(reply.status, status);
    const QJsonObject body = QJsonDocument::fromJson(reply.body).object();
    // A refusal must explain itself with a non-empty "error" text in a JSON object, not by its
    // status alone.
    if (status != 200)
        QVERIFY2(!body.value(QStringLiteral("error")).toString().isEmpty(), reply.body.constData());
    // A refused request changes nothing.
    QCOMPARE(get(QStringLiteral("/sip-model?startDate=10-Jun-2025&endDate=10-Jun-2025")).status, status == 200 ? 500 : 200);
}

void TestSimulator::badFlagsExitWithCode2_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("port text") << QStringList{"--port", "http"};
    // One above 65535, the highest port number there is.
    QTest::newRow("port too large") << QStringList{"--port", "65536"};
    // Written with an equals sign so that the -1 stays part of this option's value and is not
    // taken for an option of its own.
    QTest::newRow("negative port") << QStringList{"--port=-1"};
    QTest::newRow("missing value") << QStringList{"--seed"};
    QTest::newRow("seed not a number") << QStringList{"--seed", "0x10"};
    QTest::newRow("latency too large") << QStringList{"--latency-ms", "999999999"};
    QTest::newRow("bucket with a slash") << QStringList{"--bucket", "a/b"};
    QTest::newRow("unknown option") << QStringList{"--host", "0.0.0.0"};
}

void TestSimulator::badFlagsExitWithCode2()
{
    QFETCH(QStringList, arguments);
    QProcess process;
    // Runs the executable directly, because the test needs its exit code and both output streams.
    process.start(SimulatorProcess::executablePath(), arguments);
    // A simulator that accepted the bad flag would go on serving, so it fails here after 30
    // seconds.
    QVERIFY(process.waitForFinished(30000));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    // The complaint belongs on standard error alone; nothing may appear on standard output.
    QVERIFY(process.readAllStandardOutput().isEmpty());
    QVERIFY(process.readAllStandardError().startsWith("wattmere-simulator: "));
}

void TestSimulator::portInUseIsRefused()
{
    // A second simulator must not share the port with the first.
    QProcess process;
    // Takes the port the shared simulator is listening on at this moment, so the clash is certain.
    process.start(SimulatorProcess::executablePath(), {QStringLiteral("--port"), QString::number(m_sim->port())});
    QVERIFY(process.waitForFinished(30000));
    // Exit code 1 marks a failure to start with valid flags, as opposed to the 2 used for bad
    // flags.
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(process.readAllStandardError().contains("cannot listen on 127.0.0.1:" + QByteArray::number(m_sim->port())));
}

// Provides a main() with a QCoreApplication, so the tests need no display but still have the event
// handling that networking and timers depend on. The generated moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
