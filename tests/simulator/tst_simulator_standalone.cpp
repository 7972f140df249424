// The simulator on its own: believable, consistent data in the shapes the
// clients read, faults that do what the admin API says, and clear refusals of
// bad flags and admin requests.

#include "simulator_test_case.h"

#include <sodium.h>

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

using wattmere::SimulatorFault;
using wattmere::SimulatorProcess;

namespace {

// Holds what one finished request gave, copied out of the network reply so that a test can look at
// it after the reply object is gone. httpGet() fills it; the defaults describe a request that got
// no answer.
struct HttpResult
{
    // Stays 0 when no HTTP status arrived, as with a refused connection, because toInt() on an
    // empty attribute gives 0. A check against 200 therefore fails for transport errors too.
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // -1 means the reply had no Content-Length header, which keeps that case apart from a body
    // announced as 0 bytes long.
    qint64 contentLength = -1;
    QByteArray contentEncoding;
    QByteArray contentType;
};

// acceptEncoding: sent as is (Qt then leaves the body compressed).
HttpResult httpGet(QNetworkAccessManager &nam, const QUrl &url, const QByteArray &acceptEncoding = {})
{
    // Turns Qt's asynchronous request into a blocking call by running a local event loop until the
    // reply finishes. Errors are returned in the result and not asserted here, because some tests
    // expect them.
    QNetworkRequest request(url);
    // Aborts the request when no data moves for 60 seconds. An abort also emits finished(), so the
    // loop below ends; without the limit a request that the simulator holds open would block the
    // test run.
    request.setTransferTimeout(60000);
    // Left empty, Qt asks for compression itself and hands over the body already unpacked, while
    // the Content-Encoding header can still be read. Setting the header by hand switches that
    // unpacking off.
    if (!acceptEncoding.isEmpty())
        request.setRawHeader("Accept-Encoding", acceptEncoding);
    QNetworkReply *reply = nam.get(request);
    // The reply delivers its signals through the event loop, so connecting after get() misses
    // nothing as long as no loop runs in between.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    HttpResult r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    r.error = reply->error();
    // The presence check is needed because a header that isn't there reads as an empty byte array,
    // and toLongLong() would turn that into 0.
    if (reply->hasRawHeader("Content-Length"))
        r.contentLength = reply->rawHeader("Content-Length").toLongLong();
    r.contentEncoding = reply->rawHeader("Content-Encoding");
    r.contentType = reply->rawHeader("Content-Type");
    // Everything needed is in r by now. readAll() drains the reply, so its body can't be read a
    // second time from here on.
    reply->deleteLater();
    return r;
}

// Accepts both reply shapes, a bare array or an object with a "data" array. A body that isn't
// JSON, an object without "data" and a truly empty list all give an empty array, so a test that
// expects no rows has to check the status or the shape as well.
QJsonArray dataOf(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isArray() ? doc.array() : doc.object().value(QStringLiteral("data")).toArray();
}

// Builds a path below the API prefix: bmrs("/datasets/FREQ") gives "/bmrs/api/v1/datasets/FREQ".
// Values are percent-encoded before they go into the query, since QUrlQuery leaves a character
// such as '+' as it is and a server may read that as a space.
QString bmrs(const QString &path, const QList<QPair<QString, QString>> &query = {})
{
    QUrlQuery q;
    for (const auto &[k, v] : query)
        q.addQueryItem(k, QString::fromUtf8(QUrl::toPercentEncoding(v)));
    const QString text = q.toString(QUrl::FullyEncoded);
    // The '?' is added just when there is a query, so a path without parameters is also the plain
    // route.
    return QStringLiteral("/bmrs/api/v1") + path + (text.isEmpty() ? QString() : QLatin1Char('?') + text);
}

// Reads the base64 public key from the "demo" preset in the source tree, so the signature test
// follows the key configured there and needs no copy of its own. An unreadable file, a lacking
// preset or a lacking variable gives an empty array, which the caller must check.
QByteArray demoPublicKey()
{
    QFile file(QStringLiteral(WATTMERE_SOURCE_DIR "/CMakePresets.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonArray presets =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("configurePresets")).toArray();
    // Indexing a QJsonValue with a key it doesn't have gives an undefined value, and that converts
    // to an empty string. The nested lookups therefore need no checks of their own.
    for (const QJsonValue &p : presets) {
        if (p[QStringLiteral("name")].toString() == QStringLiteral("demo"))
            return p[QStringLiteral("cacheVariables")][QStringLiteral("WATTMERE_SIGNING_PUBLIC_KEY")]
                .toString()
                .toLatin1();
    }
    return {};
}

// An installer's signature: Ed25519 over "wattmere-installer\n{platform}\n{build}\n"
// followed by the SHA-512 of the file (64 raw bytes).
bool verifySignature(const QByteArray &data, const char *platform, qint64 build, const QByteArray &signatureBase64,
                     const QByteArray &publicKeyBase64)
{
    // The signature and the key both arrive as base64 text, the first from the manifest and the
    // second from the preset.
    const QByteArray sig = QByteArray::fromBase64(signatureBase64);
    const QByteArray pk = QByteArray::fromBase64(publicKeyBase64);
    // libsodium gets bare pointers and reads fixed lengths from them, 64 bytes of signature and 32
    // of key. The sizes must be checked first, or a short value would be read past its end. The
    // check also turns an empty or malformed signature into a plain false.
    if (sig.size() != crypto_sign_BYTES || pk.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    unsigned char digest[crypto_hash_sha512_BYTES];
    crypto_hash_sha512(digest, reinterpret_cast<const unsigned char *>(data.constData()),
                       static_cast<unsigned long long>(data.size()));
    // Rebuilds the signed message byte for byte. Platform and build are part of it, so a signature
    // made for "windows" and 42 doesn't fit 43 or "linux" even with the same file. The digest is
    // added with its explicit size because raw hash bytes may include zeros, at which a C string
    // would stop.
    const QByteArray message = QByteArray("wattmere-installer\n") + platform + '\n' + QByteArray::number(build) + '\n'
        + QByteArray(reinterpret_cast<const char *>(digest), sizeof digest);
    // The libsodium call returns 0 for a valid signature and -1 otherwise, hence the comparison
    // with 0.
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(sig.constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()),
                                       static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char *>(pk.constData()))
        == 0;
}

// Text that isn't an ISO time, or a value that isn't a string, gives an invalid QDateTime and no
// error. Times ending in Z are read as UTC.
QDateTime instant(const QJsonValue &v)
{
    return QDateTime::fromString(v.toString(), Qt::ISODate);
}

// Writes whole seconds and drops the milliseconds, so reading the text back can give a time up to
// 999 ms earlier than the one passed in. Because the time is converted to UTC first, the text ends
// in 'Z'.
QString isoZ(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODate);
}

// The Europe/London settlement date and period of a period's start, worked
// out with the system's time zone data rather than the simulator's rule.
std::pair<QString, int> londonPeriod(const QDateTime &start)
{
    // The date is the one London clocks show, and the period counts real half hours since that
    // day's London midnight, so clock changes need no special case. For 2025-10-26T01:30:00Z,
    // midnight was 2025-10-25T23:00:00Z; 9000 s have passed, 9000 / 1800 = 5, so it is period 6.
    static const QTimeZone london("Europe/London");
    const QDate date = start.toTimeZone(london).date();
    const QDateTime midnight(date, QTime(0, 0), london);
    return {date.toString(Qt::ISODate), static_cast<int>(midnight.secsTo(start) / 1800) + 1};
}

// A set makes the comparison independent of field order, and comparing whole sets catches an extra
// field as well as one that is absent. A value that isn't an object gives the empty set.
QSet<QString> keysOf(const QJsonValue &row)
{
    const QStringList keys = row.toObject().keys();
    return QSet<QString>(keys.begin(), keys.end());
}

// The filters argument is JSON text, whose quotes, braces and spaces must be percent-encoded to
// travel in a URL. The limit of 60 rows lies above the 50 periods of the longest settlement day,
// so no day is cut off by it.
QString datastoreSearch(const QString &filters)
{
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("resource_id"), QStringLiteral("0eda5e28-1dc6-48da-8663-c00e12f2a1e2"));
    q.addQueryItem(QStringLiteral("filters"), QString::fromUtf8(QUrl::toPercentEncoding(filters)));
    q.addQueryItem(QStringLiteral("limit"), QStringLiteral("60"));
    return QStringLiteral("/api/3/action/datastore_search?") + q.toString(QUrl::FullyEncoded);
}

} // namespace

// m_sim answers in profile `spec`, m_live in profile `live`.
class TestSimulatorStandalone : public wattmere::test::SimulatorTestCase
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // libsodium has to be initialised before the signature checks use it. sodium_init()
        // returns 0 the first time, 1 if it had been done before and -1 on failure, so anything
        // from 0 up is fine.
        QVERIFY(sodium_init() >= 0);
        // This slot hides the base class's slot of the same name, which therefore runs just
        // through this call. It has to come before the first use of m_sim on the next line.
        SimulatorTestCase::initTestCase();
        QCOMPARE(m_sim->profile(), wattmere::SimulatorProfile::Spec);
        m_live = SimulatorProcess::live();
        // Checked at once, so that a simulator that can't start is reported here with its own
        // error text and not as a series of failed requests later.
        QVERIFY2(m_live->isRunning(), qPrintable(m_live->errorString()));
        QCOMPARE(m_live->profile(), wattmere::SimulatorProfile::Live);
    }
    // Qt Test calls this before every test function and every data row. Both simulators live for
    // the whole run, so faults and request counters left by one row must be cleared before the
    // next; m_live belongs to this class and is reset here.
    void init()
    {
        SimulatorTestCase::init();
        QVERIFY2(m_live->reset(), qPrintable(m_live->errorString()));
    }
    void cleanupTestCase()
    {
        SimulatorTestCase::cleanupTestCase();
        // This is reset() of the unique_ptr, which destroys the process object. The call with an
        // arrow in init(), m_live->reset(), is a different one that clears the running simulator's
        // state.
        m_live.reset();
    }

    // Qt Test finds these slots by name. One that ends in _data isn't a test itself but fills the
    // rows with which the slot of the same name is then run, so the two names must stay in step.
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
    void manyHeldRequestsLeaveTheAdminApiAnswering();
    void adminRejectsBadRequests_data();
    void adminRejectsBadRequests();
    void badFlagsExitWithCode2_data();
    void badFlagsExitWithCode2();
    void portInUseIsRefused();
    void harnessProfile_data();
    void harnessProfile();

    // The live profile: the shapes the real services answer in.
    void liveFrequency_data();
    void liveFrequency();
    void liveFuelHhWindows_data();
    void liveFuelHhWindows();
    void liveFuelHhNeverHasTheCurrentPeriod();
    void liveFuelInst();
    void liveSettlementDays_data();
    void liveSettlementDays();
    void liveNdfIssues();
    void liveWindForecastIssues();
    void nesoFieldNames_data();
    void nesoFieldNames();
    void kestraneEncoding_data();
    void kestraneEncoding();
    void specAnswersTheNewRequests();
    void outturnWindows_data();
    void outturnWindows();
    void liveOutturnRows();
    void liveSystemWarnings();

private:
    // The two helpers differ just in the simulator they ask, so a test shows by get() or getLive()
    // which profile's shapes it expects.
    HttpResult get(const QString &pathAndQuery) { return httpGet(m_nam, m_sim->url(pathAndQuery)); }
    HttpResult getLive(const QString &pathAndQuery) { return httpGet(m_nam, m_live->url(pathAndQuery)); }

    // Null until initTestCase() has run and again after cleanupTestCase(). The tests in between
    // share this one process.
    std::unique_ptr<SimulatorProcess> m_live;
    // Shared by most requests. The tests on reply encodings create a manager of their own.
    QNetworkAccessManager m_nam;
};

void TestSimulatorStandalone::pastDayIsCompleteAndConsistent_data()
{
    QTest::addColumn<QString>("day");
    QTest::newRow("winter") << QStringLiteral("2025-01-15");
    // In London this day has 46 half hours. The test still expects 48, since the spec profile
    // counts its periods on UTC days, which clock changes leave alone.
    QTest::newRow("clock change") << QStringLiteral("2025-03-30");
    QTest::newRow("summer") << QStringLiteral("2025-06-10");
}

// Compares the datasets of one past day with each other in the spec profile. The FUELHH rows are
// collected first and serve as the reference for the wind and demand forecasts; the system prices
// then serve as the reference for the market index. The order of the sections therefore matters.
void TestSimulatorStandalone::pastDayIsCompleteAndConsistent()
{
    QFETCH(QString, day);
    const QDate date = QDate::fromString(day, Qt::ISODate);
    // The request window opens at 22:00 on the evening before, so the reply has to include rows of
    // that day. They are counted and left out of the sums.
    const QString previous = date.addDays(-1).toString(Qt::ISODate);

    // FUELHH over the publish-time window a client asks for.
    const HttpResult hh = get(bmrs(QStringLiteral("/datasets/FUELHH"),
                                   {{QStringLiteral("publishDateTimeFrom"), previous + QStringLiteral("T22:00:00Z")},
                                    {QStringLiteral("publishDateTimeTo"), day + QStringLiteral("T23:59:59Z")}}));
    QCOMPARE(hh.status, 200);
    // Maps period to fuel type to MW. The ordered map makes begin() the lowest and rbegin() the
    // highest period.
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
    // Size 48 with lowest key 1 and highest key 48 together prove that every period is there: 48
    // different whole numbers between 1 and 48 leave no gap.
    QCOMPARE(byPeriod.size(), std::size_t(48));
    QCOMPARE(byPeriod.begin()->first, 1);
    QCOMPARE(byPeriod.rbegin()->first, 48);
    // These start at 0 and can move just one way: the first and third downwards, the second
    // upwards. A day without the expected swing leaves them near 0 and fails the limits after the
    // loop.
    double nightPumping = 0, eveningPumped = 0, exports = 0;
    for (const auto &[period, fuels] : byPeriod) {
        QVERIFY2(fuels.size() >= 20,
                 qPrintable(QStringLiteral("period %1 has %2 fuel types").arg(period).arg(fuels.size())));
        double total = 0;
        for (const auto &[fuel, mw] : fuels) {
            // Values are added with their sign, so negative ones lower the total. The same sum is
            // built again further down as the figure that NDF has to come close to.
            total += mw;
            if (fuel.startsWith(QStringLiteral("INT")) && mw < 0)
                exports += mw;
        }
        QVERIFY2(total >= 20000 && total <= 45000,
                 qPrintable(QStringLiteral("period %1 sums to %2 MW").arg(period).arg(total)));
        QVERIFY(fuels.at(QStringLiteral("NUCLEAR")) > 3500 && fuels.at(QStringLiteral("NUCLEAR")) < 5000);
        QVERIFY(fuels.at(QStringLiteral("CCGT")) > 0);
        QVERIFY(fuels.at(QStringLiteral("WIND")) >= 0);
        // On UTC days period 3 starts at 01:00 and period 10 ends at 05:00. Periods 34 to 38 below
        // cover 16:30 to 19:00.
        if (period >= 3 && period <= 10)
            nightPumping = qMin(nightPumping, fuels.at(QStringLiteral("PS")));
        if (period >= 34 && period <= 38)
            eveningPumped = qMax(eveningPumped, fuels.at(QStringLiteral("PS")));
    }
    // These are the extremes over the time ranges above, so one half hour beyond the limit is
    // enough; the other periods may be milder.
    QVERIFY(nightPumping < -300);
    QVERIFY(eveningPumped > 800);
    QVERIFY(exports < 0);

    // WINDFOR follows the WIND actuals.
    const HttpResult wf = get(bmrs(QStringLiteral("/datasets/WINDFOR"), {{QStringLiteral("settlementDate"), day}}));
    QCOMPARE(wf.status, 200);
    const QJsonArray forecast = dataOf(wf.body);
    QCOMPARE(forecast.size(), 48);
    // Errors are summed over the day and weighed against the day's wind, so a half hour with
    // little wind can't fail the test by itself. With 400000 MW summed over the periods, the
    // errors together must stay below 60000.
    double absError = 0, windSum = 0;
    for (const QJsonValue &v : forecast) {
        const int period = v[QStringLiteral("settlementPeriod")].toInt();
        // The lookups with at() rely on the checks above, which established periods 1 to 48. Any
        // other period number here would throw.
        const double actual = byPeriod.at(period).at(QStringLiteral("WIND"));
        absError += qAbs(v[QStringLiteral("generation")].toDouble() - actual);
        windSum += actual;
    }
    QVERIFY2(absError < 0.15 * windSum, "forecast within 15 % of the actual wind");

    // NDF: several versions per period; the newest is near the demand that FUELHH adds up to.
    const HttpResult ndf = get(bmrs(QStringLiteral("/datasets/NDF"), {{QStringLiteral("settlementDate"), day}}));
    QCOMPARE(ndf.status, 200);
    std::map<int, std::pair<QString, double>> newest;
    QSet<QString> publishTimes;
    for (const QJsonValue &v : dataOf(ndf.body)) {
        const int period = v[QStringLiteral("settlementPeriod")].toInt();
        const QString published = v[QStringLiteral("publishTime")].toString();
        publishTimes.insert(published);
        // Publish times are compared as text, which works because ISO times of one format sort in
        // time order. The count() test comes first so that an empty entry isn't created and then
        // compared.
        if (!newest.count(period) || newest[period].first < published)
            newest[period] = {published, v[QStringLiteral("demand")].toDouble()};
    }
    QCOMPARE(newest.size(), std::size_t(48));
    // With a single publish time, picking the newest version would prove nothing, so at least four
    // different ones are required.
    QVERIFY(publishTimes.size() >= 4);
    for (const auto &[period, entry] : newest) {
        double actual = 0;
        for (const auto &[fuel, mw] : byPeriod.at(period))
            actual += mw;
        // For a period that sums to 30000 MW, the newest forecast has to lie between 27000 and
        // 33000 MW.
        QVERIFY2(qAbs(entry.second - actual) < 0.1 * actual, qPrintable(QStringLiteral("NDF period %1").arg(period)));
    }

    // System prices: every period, mostly a single price, with an imbalance that moves.
    const HttpResult sp = get(bmrs(QStringLiteral("/balancing/settlement/system-prices/") + day));
    QCOMPARE(sp.status, 200);
    const QJsonArray prices = dataOf(sp.body);
    QCOMPARE(prices.size(), 48);
    int single = 0;
    // The minimum and maximum start far outside any expected volume, so the first row replaces
    // both.
    double nivMin = 1e9, nivMax = -1e9, priceSum = 0;
    for (const QJsonValue &v : prices) {
        const double buy = v[QStringLiteral("systemBuyPrice")].toDouble();
        const double sell = v[QStringLiteral("systemSellPrice")].toDouble();
        QVERIFY(buy >= sell);
        // Adds 1 when the two prices are equal. Comparing the doubles exactly works here since
        // both were parsed from text, and equal numbers in the text give equal doubles.
        single += buy == sell;
        priceSum += (buy + sell) / 2;
        const QJsonValue code = v[QStringLiteral("priceDerivationCode")];
        // A null code is accepted, but a row without the field isn't: the lookup then gives an
        // undefined value, for which isNull() is false.
        QVERIFY(code.isString() || code.isNull());
        nivMin = qMin(nivMin, v[QStringLiteral("netImbalanceVolume")].toDouble());
        nivMax = qMax(nivMax, v[QStringLiteral("netImbalanceVolume")].toDouble());
    }
    QVERIFY(single > 30);
    QVERIFY(nivMax - nivMin > 100);

    // Market index: two providers a period, one of them all zeros, the other near the system price.
    const HttpResult mi = get(
        bmrs(QStringLiteral("/balancing/pricing/market-index"),
             {{QStringLiteral("from"), day + QStringLiteral("T00:00:00Z")},
              {QStringLiteral("to"), date.addDays(1).toString(Qt::ISODate) + QStringLiteral("T00:00:00Z")}}));
    QCOMPARE(mi.status, 200);
    const QJsonArray index = dataOf(mi.body);
    // Two providers times 48 periods. The window runs up to the next midnight, so 96 rows also
    // show that the period starting at that moment is left out here. The live profile does include
    // its end, as liveSettlementDays() checks.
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
    // The rows of the other provider weren't added, so both sums hold one price per period and can
    // be divided by the same 48. The daily averages are compared, which lets single periods lie
    // further apart.
    QVERIFY(qAbs(apxSum / 48 - priceSum / 48) < 15);

    // Frequency: a full day of 15-second samples around 50 Hz, last one last.
    const HttpResult fq = get(bmrs(QStringLiteral("/datasets/FREQ"), {{QStringLiteral("settlementDate"), day}}));
    const QJsonArray freq = dataOf(fq.body);
    // A day of 86400 s holds 5760 samples at 15 s each. The sample at the next midnight belongs to
    // the next day, so the last one is at 23:59:45.
    QCOMPARE(freq.size(), 5760);
    for (const QJsonValue &v : freq)
        QVERIFY(qAbs(v[QStringLiteral("systemFrequency")].toDouble() - 50.0) < 0.5);
    QCOMPARE(freq.last()[QStringLiteral("measurementTime")].toString(), day + QStringLiteral("T23:59:45Z"));
}

void TestSimulatorStandalone::todayStopsAtThePresent()
{
    // The clock is read before and after the request. The first reading builds the query; the
    // second is the upper bound for the rows, since a half hour may begin while the request is
    // running.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QString today = before.date().toString(Qt::ISODate);
    const HttpResult hh = get(bmrs(QStringLiteral("/datasets/FUELHH"),
                                   {{QStringLiteral("publishDateTimeFrom"),
                                     before.date().addDays(-1).toString(Qt::ISODate) + QStringLiteral("T22:00:00Z")},
                                    {QStringLiteral("publishDateTimeTo"), today + QStringLiteral("T23:59:59Z")}}));
    QCOMPARE(hh.status, 200);
    const QDateTime after = QDateTime::currentDateTimeUtc();
    for (const QJsonValue &v : dataOf(hh.body)) {
        QVERIFY(QDateTime::fromString(v[QStringLiteral("startTime")].toString(), Qt::ISODate) <= after);
        QVERIFY(QDateTime::fromString(v[QStringLiteral("publishTime")].toString(), Qt::ISODate) <= after);
    }
    // The UTC half hour that is running now, counted from 1. At 14:47 it is 887 minutes / 30 = 29,
    // plus 1, so period 30.
    const int currentPeriod = (after.time().hour() * 60 + after.time().minute()) / 30 + 1;
    const HttpResult sp = get(bmrs(QStringLiteral("/balancing/settlement/system-prices/") + today));
    if (sp.status == 200) {
        for (const QJsonValue &v : dataOf(sp.body))
            QVERIFY(v[QStringLiteral("settlementPeriod")].toInt() <= currentPeriod);
    } else {
        QCOMPARE(sp.status, 403); // the first minutes of the day have no prices yet
    }
    const HttpResult tomorrow = get(
        bmrs(QStringLiteral("/balancing/settlement/system-prices/") + after.date().addDays(1).toString(Qt::ISODate)));
    // A day that hasn't begun is refused with 403 and not answered with an empty list, the same
    // status as for a day that has no prices yet.
    QCOMPARE(tomorrow.status, 403);

    // The latest instantaneous readings: one per fuel type, no later than now.
    const QJsonArray inst = dataOf(get(bmrs(QStringLiteral("/datasets/FUELINST"))).body);
    QVERIFY(inst.size() >= 20);
    QVERIFY(QDateTime::fromString(inst.first()[QStringLiteral("publishTime")].toString(), Qt::ISODate)
            <= QDateTime::currentDateTimeUtc());
}

// Compares three processes: the shared one and a second one without a seed argument must agree
// byte for byte, while a third with seed 2 must differ. The day asked for lies in the past, so the
// passing of time during the test doesn't change the answer.
void TestSimulatorStandalone::sameSeedGivesSameData()
{
    SimulatorProcess same;
    SimulatorProcess other({QStringLiteral("--seed"), QStringLiteral("2")});
    QVERIFY2(same.isRunning() && other.isRunning(), qPrintable(same.errorString() + other.errorString()));
    const QString path = bmrs(QStringLiteral("/balancing/settlement/system-prices/2025-06-10"));
    const QByteArray mine = get(path).body;
    // Without this check, two requests that both failed with an empty body would count as equal.
    QVERIFY(!mine.isEmpty());
    QCOMPARE(httpGet(m_nam, same.url(path)).body, mine);
    QVERIFY(httpGet(m_nam, other.url(path)).body != mine);
}

// Reads both XML documents of the spec profile with a streaming reader: first the price rows of
// one day, which are checked field by field, then the list of units, of which names and statuses
// are collected.
void TestSimulatorStandalone::kestraneDocuments()
{
    const HttpResult sip = get(QStringLiteral("/sip-model?startDate=10-Jun-2025&endDate=10-Jun-2025"));
    QCOMPARE(sip.status, 200);
    QXmlStreamReader xml(sip.body);
    QList<QMap<QString, QString>> rows;
    bool sawCData = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // The flag is set when the outer loop itself meets a CDATA section. Text consumed by
        // readElementText() below doesn't come past this check.
        if (xml.isCDATA())
            sawCData = true;
        if (xml.isStartElement() && xml.qualifiedName() == QStringLiteral("ROW")) {
            // Each ROW opens a new map, and the elements after it go into the last one. Elements
            // before the first ROW are skipped, because rows is still empty then.
            rows.append(QMap<QString, QString>());
        } else if (xml.isStartElement() && !rows.isEmpty()) { // a child of the current row
            // The name has to be copied first, since readElementText() moves the reader on to the
            // closing tag.
            const QString name = xml.name().toString();
            // IncludeChildElements collects the text of nested elements too. In its default mode
            // the reader would treat a nested element as an error.
            rows.last()[name] = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(sawCData);
    QCOMPARE(rows.size(), 48);
    // The rows must come in period order, so row i has to carry period i + 1. That also rules out
    // gaps and repeats.
    for (int i = 0; i < rows.size(); ++i) {
        const auto &row = rows[i];
        QCOMPARE(row.value(QStringLiteral("PRD_NUMBER_")), QString::number(i + 1));
        QCOMPARE(row.value(QStringLiteral("STLMNT_PRD_ID_DATE")), QStringLiteral("10/06/2025 00:00:00"));
        const double low = row.value(QStringLiteral("___SIP_LOW_")).toDouble();
        const double base = row.value(QStringLiteral("_SIP_BASE")).toDouble();
        const double high = row.value(QStringLiteral("_SIP_HIGH")).toDouble();
        QVERIFY(low < base && base < high);
        bool ok = false;
        // The flag matters more than the number here: an empty or non-numeric text would convert
        // to 0.0 without any other sign.
        row.value(QStringLiteral("SIP_ACTUAL")).toDouble(&ok);
        QVERIFY2(ok, "a past day has every actual price");
    }

    const HttpResult bmu = get(QStringLiteral("/bmu-status"));
    QCOMPARE(bmu.status, 200);
    QXmlStreamReader fleet(bmu.body);
    QSet<QString> statuses;
    QStringList names;
    // Set at the first ROW and not cleared again. It is there to skip elements with the same names
    // that may stand in the document before the first row.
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
    // Compared by its beginning, so a status that carries more text after "Offline" counts as
    // well.
    QVERIFY(std::any_of(statuses.begin(), statuses.end(),
                        [](const QString &s) { return s.startsWith(QStringLiteral("Offline")); }));
}

void TestSimulatorStandalone::nesoTariffs()
{
    // Takes the resource id as a parameter, unlike datastoreSearch(), because the last check of
    // this test asks for a resource that doesn't exist.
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
    const QJsonArray records =
        QJsonDocument::fromJson(ok.body)[QStringLiteral("result")][QStringLiteral("records")].toArray();
    QCOMPARE(records.size(), 48);
    for (int i = 0; i < records.size(); ++i) {
        QCOMPARE(records[i][QStringLiteral("Settlement Period")].toInt(), i + 1);
        QVERIFY(records[i][QStringLiteral("Settlement Day")].toString().startsWith(QStringLiteral("2025-06-10")));
        // The field name contains a pound sign, so it is built from UTF-8. The default of -1 makes
        // a missing or non-numeric tariff fail the lower limit; the usual default of 0 would fail
        // it too but look like a real value in the message.
        const double tariff = records[i][QString::fromUtf8("BSUoS Tariff (\u00A3/MWh)")].toDouble(-1);
        QVERIFY2(tariff > 0.5 && tariff < 15, qPrintable(QString::number(tariff)));
    }
    // A filter that is broken JSON gives 409, an unknown resource 404, so the two mistakes can be
    // told apart.
    QCOMPARE(search(resource, QStringLiteral("{\"Settlement Day\":")).status, 409);
    QCOMPARE(search(QStringLiteral("not-a-resource"), QStringLiteral("{}")).status, 404);
}

// Follows the path of an update: read the manifest, fetch the file it links to, check size and
// signature. Then the same signature is tried against another build, another platform and altered
// bytes, each of which must be refused.
void TestSimulatorStandalone::manifestAndSignedInstaller()
{
    const QByteArray publicKey = demoPublicKey();
    QVERIFY2(!publicKey.isEmpty(), "the demo preset names the signing key");
    const QString manifestUrl = SimulatorProcess::manifestPath() + QStringLiteral("?alt=media");

    QCOMPARE(QJsonDocument::fromJson(get(manifestUrl).body)[QStringLiteral("windowsBuildNumber")].toInt(), 1);
    // Announces build 42 and a minimum of 40. The two numbers differ so that a mix-up of the
    // fields would show.
    QVERIFY(m_sim->setManifest(42, 40));
    const QJsonObject manifest = QJsonDocument::fromJson(get(manifestUrl).body).object();
    QCOMPARE(manifest[QStringLiteral("windowsBuildNumber")].toInt(), 42);
    QCOMPARE(manifest[QStringLiteral("minWindowsBuild")].toInt(), 40);
    const QString installerUrl = manifest[QStringLiteral("windowsInstallerUrl")].toString();
    // The link has to point back at this simulator, whose port is known just at run time, so it is
    // compared with the simulator's own origin.
    QVERIFY2(installerUrl.startsWith(m_sim->origin() + QStringLiteral("/downloads/")), qPrintable(installerUrl));

    const HttpResult installer = httpGet(m_nam, QUrl(installerUrl));
    QCOMPARE(installer.status, 200);
    // A reply without the header would give -1 and fail. So would a compressed one, since the
    // header would count packed bytes and the body holds unpacked ones.
    QCOMPARE(installer.contentLength, installer.body.size());
    // The size in the manifest must match too, so header, body and manifest all agree on one
    // number.
    QCOMPARE(installer.body.size(), manifest[QStringLiteral("windowsInstallerSize")].toInteger());
    const QByteArray signature = manifest[QStringLiteral("windowsInstallerSignature")].toString().toLatin1();
    // The build number passed in is the one from the manifest, because it is part of the signed
    // message.
    QVERIFY(verifySignature(installer.body, "windows", 42, signature, publicKey));
    // Bound to its platform and build: not valid as another build or for Linux.
    QVERIFY(!verifySignature(installer.body, "windows", 43, signature, publicKey));
    QVERIFY(!verifySignature(installer.body, "linux", 42, signature, publicKey));

    // The Linux package, signed the same way for its own platform.
    QCOMPARE(manifest[QStringLiteral("linuxBuildNumber")].toInt(), 42);
    const HttpResult package = httpGet(m_nam, QUrl(manifest[QStringLiteral("linuxPackageUrl")].toString()));
    QCOMPARE(package.status, 200);
    QVERIFY(verifySignature(package.body, "linux", 42,
                            manifest[QStringLiteral("linuxPackageSignature")].toString().toLatin1(), publicKey));

    // Bytes changed on the way no longer verify.
    QVERIFY(m_sim->setFaultMode(QStringLiteral("/downloads"), QStringLiteral("wrongtype")));
    // In the downloads route this fault changes the content but keeps the length, as the next line
    // checks. A comparison of sizes alone wouldn't notice it; the signature read before the fault
    // does.
    const HttpResult tampered = httpGet(m_nam, QUrl(installerUrl));
    QCOMPARE(tampered.body.size(), installer.body.size());
    QVERIFY(!verifySignature(tampered.body, "windows", 42, signature, publicKey));

    // With false as the third argument the manifest announces the build without a Windows
    // installer link. An empty and an absent field both read as an empty string, so either form
    // passes.
    QVERIFY(m_sim->setManifest(43, 43, false));
    QCOMPARE(QJsonDocument::fromJson(get(manifestUrl).body)[QStringLiteral("windowsInstallerUrl")].toString(),
             QString());
    // Just the configured bucket has a manifest; the same object path in another one gives 404.
    QCOMPARE(get(QStringLiteral("/v0/b/another-bucket/o/releases%2Fwattmere%2Fversion.json?alt=media")).status, 404);
}

// Replies are compressed with gzip when the client takes it, never with Brotli
// (far too slow at the HTTP library's setting for replies of this size).
void TestSimulatorStandalone::replyEncodings_data()
{
    QTest::addColumn<QByteArray>("accepted");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("gzip, deflate, br") << QByteArray("gzip, deflate, br") << QByteArray("gzip");
    // The client rates Brotli above gzip here, and gzip is still expected.
    QTest::newRow("br first") << QByteArray("br;q=1.0, gzip;q=0.8") << QByteArray("gzip");
    // An empty expected value means that the reply carries no Content-Encoding header at all.
    QTest::newRow("br only") << QByteArray("br") << QByteArray();
    QTest::newRow("identity") << QByteArray("identity") << QByteArray();
}

void TestSimulatorStandalone::replyEncodings()
{
    QFETCH(QByteArray, accepted);
    QFETCH(QByteArray, expected);
    // A manager for this row alone, so that no connection opened by another test is reused.
    QNetworkAccessManager nam;
    const HttpResult r = httpGet(nam, m_sim->url(bmrs(QStringLiteral("/datasets/FUELINST"))), accepted);
    QCOMPARE(r.status, 200);
    QCOMPARE(r.contentEncoding, expected);
    // The body is parsed just for uncompressed replies. httpGet() was given an explicit
    // Accept-Encoding, so gzip data arrives still packed and wouldn't parse as JSON.
    if (expected.isEmpty())
        QVERIFY(!dataOf(r.body).isEmpty());
}

// A past day of FUELHH never changes, so the simulator keeps it, compressed
// once; a kept reply decodes to the bytes first built, and faults still apply.
void TestSimulatorStandalone::keptRepliesAsBuilt()
{
    QVERIFY(m_sim->reset());
    const QString path = bmrs(QStringLiteral("/datasets/FUELHH"),
                              {{QStringLiteral("publishDateTimeFrom"), QStringLiteral("2025-01-14T22:00:00Z")},
                               {QStringLiteral("publishDateTimeTo"), QStringLiteral("2025-01-15T23:59:59Z")}});
    QNetworkAccessManager nam;
    // The uncompressed reply is the reference for the rounds below.
    const HttpResult plain = httpGet(nam, m_sim->url(path), "identity");
    QCOMPARE(plain.status, 200);
    QVERIFY(!dataOf(plain.body).isEmpty());
    // Two rounds, so that the second asks for something that has already been sent compressed.
    // Both must unpack to exactly the bytes of the uncompressed reply.
    for (int round = 0; round < 2; ++round) {
        const HttpResult packed = httpGet(nam, m_sim->url(path)); // the client asks for gzip and decodes it
        QCOMPARE(packed.status, 200);
        QCOMPARE(packed.contentEncoding, QByteArray("gzip"));
        QCOMPARE(packed.body, plain.body);
    }
    QVERIFY(m_sim->setFaultMode(QStringLiteral("/bmrs/api/v1/datasets/FUELHH"), QStringLiteral("empty")));
    // This path has been answered several times by now, so an empty list shows that a fault takes
    // effect on a kept reply as well.
    const HttpResult faulty = httpGet(nam, m_sim->url(path));
    QCOMPARE(faulty.status, 200);
    QVERIFY(dataOf(faulty.body).isEmpty());
    QVERIFY(m_sim->reset());
}

// Each row names the route that gets the fault, the path then asked for, the fault itself as a
// status or a mode, and a short phrase for the expected result. A status of 0 goes with the rows
// that use a mode. The phrases are matched as text in faultModes(), so both places must use the
// same wording.
void TestSimulatorStandalone::faultModes_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expect");

    // Most rows use the same address as route and as path; the rows where they differ test how far
    // a fault reaches.
    const QString fuelInst = QStringLiteral("/bmrs/api/v1/datasets/FUELINST");
    QTest::newRow("status") << fuelInst << fuelInst << 500 << QString() << QStringLiteral("status 500");
    // A fault set on "/bmrs" must also hit the longer path below it.
    QTest::newRow("status on a parent route")
        << QStringLiteral("/bmrs") << fuelInst << 502 << QString() << QStringLiteral("status 502");
    // The fault names one date and the request another, so the answer must be the ordinary 200.
    QTest::newRow("status on one date only")
        << QStringLiteral("/bmrs/api/v1/balancing/settlement/system-prices/2025-06-10")
        << QStringLiteral("/bmrs/api/v1/balancing/settlement/system-prices/2025-06-09") << 403 << QString()
        << QStringLiteral("status 200");
    QTest::newRow("empty") << fuelInst << fuelInst << 0 << QStringLiteral("empty") << QStringLiteral("empty data");
    QTest::newRow("bare") << fuelInst << fuelInst << 0 << QStringLiteral("bare") << QStringLiteral("bare array");
    QTest::newRow("wrongtype") << fuelInst << fuelInst << 0 << QStringLiteral("wrongtype")
                               << QStringLiteral("string generation");
    QTest::newRow("garbage") << fuelInst << fuelInst << 0 << QStringLiteral("garbage") << QStringLiteral("not json");
    QTest::newRow("truncate") << fuelInst << fuelInst << 0 << QStringLiteral("truncate") << QStringLiteral("cut short");
    QTest::newRow("kestrane status") << QStringLiteral("/bmu-status") << QStringLiteral("/bmu-status") << 502
                                     << QString() << QStringLiteral("status 502");
    QTest::newRow("kestrane garbage") << QStringLiteral("/bmu-status") << QStringLiteral("/bmu-status") << 0
                                      << QStringLiteral("garbage") << QStringLiteral("not xml");
}

void TestSimulatorStandalone::faultModes()
{
    QFETCH(QString, route);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, mode);
    QFETCH(QString, expect);

    // Sets one fault for a single request, makes that request, judges it by the phrase in the row,
    // and then asks again to see that the fault is gone.
    SimulatorFault fault;
    fault.status = status;
    fault.mode = mode;
    fault.times = 1;
    QVERIFY2(m_sim->setFault(route, fault), qPrintable(m_sim->errorString()));
    const HttpResult r = get(path);
    if (expect.startsWith(QStringLiteral("status "))) {
        // The prefix "status " is 7 characters long, so "status 502" leaves 502.
        QCOMPARE(r.status, expect.mid(7).toInt());
    } else if (expect == QStringLiteral("empty data")) {
        QCOMPARE(r.status, 200);
        // The shape has to be checked on its own, because dataOf() would also give an empty array
        // if "data" were absent.
        QVERIFY(QJsonDocument::fromJson(r.body).object().value(QStringLiteral("data")).isArray());
        QVERIFY(dataOf(r.body).isEmpty());
    } else if (expect == QStringLiteral("bare array")) {
        // The top level must be an array and still have rows. dataOf() reads both shapes, so it
        // couldn't tell the difference by itself.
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
        // A reply that is cut off may still have delivered its status line, so the evidence is the
        // network error and not the status.
        QVERIFY(r.error != QNetworkReply::NoError);
    } else if (expect == QStringLiteral("not xml")) {
        QCOMPARE(r.status, 200);
        QXmlStreamReader xml(r.body);
        // atEnd() also becomes true once the reader hits an error, so the loop ends with broken
        // input as well.
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY(xml.hasError());
    } else {
        // Catches a misspelt phrase in the data table, which would otherwise pass without checking
        // anything.
        QFAIL("unknown expectation");
    }
    // A fault limited to one request is used up.
    QCOMPARE(get(path).status, 200);
    // Both requests are counted, the one with the fault and the one after it, so faulty requests
    // show up in the counters too.
    QCOMPARE(m_sim->requestCount(path), 2);
}

void TestSimulatorStandalone::hangIsReleasedByReset()
{
    // The plain path without the query is used for the fault and for the counter, although the
    // request below carries a date.
    const QString route = QStringLiteral("/bmrs/api/v1/datasets/FREQ");
    QVERIFY(m_sim->setFaultMode(route, QStringLiteral("hang")));
    // Sent directly and not through get(), which would wait for the answer that this fault
    // withholds.
    QNetworkReply *reply = m_nam.get(QNetworkRequest(m_sim->url(route + QStringLiteral("?settlementDate=2025-06-10"))));
    // Waits until the simulator has counted the request. If reset() came earlier, it would remove
    // the fault before the request arrived, and the reply would be an ordinary one, not a held one
    // let go.
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->requestCount(route), 1, 30000);
    QVERIFY(!reply->isFinished());
    QVERIFY(m_sim->reset());
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 30000);
    // A held request is let go with 503, so the client gets a proper answer and not a dropped
    // connection.
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
    QVERIFY(m_sim->lastRequest(route).isEmpty()); // counters were reset too
    reply->deleteLater();
}

// Held requests each keep a connection open; more of them than the server's
// resident workers must neither starve the admin API nor stay held after a reset.
void TestSimulatorStandalone::manyHeldRequestsLeaveTheAdminApiAnswering()
{
    // Has to stay above the number of worker threads the server keeps, or the test would pass
    // without needing any extra ones.
    constexpr int held = 64;
    const QString route = QStringLiteral("/bmrs/api/v1/datasets/FREQ");
    QVERIFY(m_sim->setFaultMode(route, QStringLiteral("hang")));
    // Plain sockets are used because QNetworkAccessManager opens just a few connections to one
    // host at a time and would queue the rest. The pointers are needed since a QTcpSocket can't be
    // copied or moved.
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < held; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), m_sim->port());
        QVERIFY2(socket->waitForConnected(10000), qPrintable(socket->errorString()));
        // A minimal HTTP/1.1 request: the Host line is required by that version, and the blank
        // line ends the header. The number in the query makes each request different while the
        // route stays the same.
        socket->write(QStringLiteral("GET %1?n=%2 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").arg(route).arg(i).toLatin1());
        // No event loop runs here, so the data has to be pushed out explicitly before the next
        // socket is opened.
        QVERIFY(socket->waitForBytesWritten(10000));
        sockets.push_back(std::move(socket));
    }
    // Every request reached a handler and is held there, and the admin API answers beside them.
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->requestCount(route), qint64(held), 30000);
    // The value is of no interest; the call succeeds just if the admin API answers while all 64
    // requests are held.
    QVERIFY2(m_sim->setLatency(0), qPrintable(m_sim->errorString()));
    QCOMPARE(m_sim->requestCount(route), qint64(held));
    // No answer may have come yet on any connection, which shows that the requests are held and
    // not merely counted.
    for (const auto &socket : sockets)
        QCOMPARE(socket->bytesAvailable(), qint64(0));

    QVERIFY2(m_sim->reset(), qPrintable(m_sim->errorString()));
    for (const auto &socket : sockets) {
        QByteArray head;
        // The status line may arrive in pieces, so reading goes on until the first line break. A
        // timeout or a closed connection also ends the loop, and the check below then fails on
        // what there is.
        while (!head.contains("\r\n") && socket->waitForReadyRead(30000))
            head += socket->readAll();
        QVERIFY2(head.startsWith("HTTP/1.1 503"), head.constData());
    }
    // The extra threads are free again: ordinary requests are answered.
    QCOMPARE(get(QStringLiteral("/sip-model?startDate=10-Jun-2025&endDate=10-Jun-2025")).status, 200);
}

void TestSimulatorStandalone::adminRejectsBadRequests_data()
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
    // A route alone isn't a fault: there must be a status, a delay or a mode to go with it.
    QTest::newRow("nothing to inject") << "fault" << QStringList{"route", "/sip-model"} << 400;
    // The rest of this request is valid, so the row shows that an unknown name is refused and not
    // ignored.
    QTest::newRow("unknown parameter") << "fault"
                                       << QStringList{"route", "/sip-model", "status", "500", "colour", "red"} << 400;
    QTest::newRow("latency missing") << "latency" << QStringList{} << 400;
    QTest::newRow("latency text") << "latency" << QStringList{"ms", "fast"} << 400;
    QTest::newRow("manifest build") << "manifest" << QStringList{"build", "1.5"} << 400;
    QTest::newRow("manifest installer") << "manifest" << QStringList{"installer", "maybe"} << 400;
    // An unknown action gives 404, while bad parameters of a known action give 400.
    QTest::newRow("unknown action") << "explode" << QStringList{} << 404;
    // The counterpart to the refused rows. It shows that the check at the end of the test would
    // notice a fault that was accepted.
    QTest::newRow("good fault") << "fault" << QStringList{"route", "/sip-model", "status", "500", "times", "2"} << 200;
}

// Sends the row's admin request and then asks for /sip-model, the route used in most rows. After a
// refusal it must answer 200. After the one valid fault it answers 500, which uses up the first of
// its two times; init() clears the other before the next row.
void TestSimulatorStandalone::adminRejectsBadRequests()
{
    QFETCH(QString, action);
    QFETCH(QStringList, query);
    QFETCH(int, status);
    QList<QPair<QString, QString>> pairs;
    // Joins the flat list into pairs: route, /sip-model, status, 500 becomes two parameters. The
    // condition i + 1 < size keeps the last step inside the list, also when it is empty.
    for (qsizetype i = 0; i + 1 < query.size(); i += 2)
        pairs.append({query[i], query[i + 1]});
    const auto reply = m_sim->admin(action, pairs);
    QCOMPARE(reply.status, status);
    const QJsonObject body = QJsonDocument::fromJson(reply.body).object();
    // A refusal must explain itself in an "error" text, not just by its status.
    if (status != 200)
        QVERIFY2(!body.value(QStringLiteral("error")).toString().isEmpty(), reply.body.constData());
    // A refused request changes nothing.
    QCOMPARE(get(QStringLiteral("/sip-model?startDate=10-Jun-2025&endDate=10-Jun-2025")).status,
             status == 200 ? 500 : 200);
}

void TestSimulatorStandalone::badFlagsExitWithCode2_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("port text") << QStringList{"--port", "http"};
    // One above the highest possible port number.
    QTest::newRow("port too large") << QStringList{"--port", "65536"};
    // Written with '=' so that the value, which starts with a dash, can't be taken for another
    // option.
    QTest::newRow("negative port") << QStringList{"--port=-1"};
    QTest::newRow("missing value") << QStringList{"--seed"};
    // The seed is read as a decimal number; hexadecimal notation is refused and not converted.
    QTest::newRow("seed not a number") << QStringList{"--seed", "0x10"};
    QTest::newRow("latency too large") << QStringList{"--latency-ms", "999999999"};
    QTest::newRow("bucket with a slash") << QStringList{"--bucket", "a/b"};
    QTest::newRow("unknown option") << QStringList{"--host", "0.0.0.0"};
    QTest::newRow("unknown profile") << QStringList{"--profile", "real"};
    QTest::newRow("profile without value") << QStringList{"--profile"};
}

// Starts the program directly and not through SimulatorProcess, because here it is expected to end
// by itself and its exit code and output are what counts.
void TestSimulatorStandalone::badFlagsExitWithCode2()
{
    QFETCH(QStringList, arguments);
    QProcess process;
    process.start(SimulatorProcess::executablePath(), arguments);
    // Also false when the program is still running after 30 seconds, which is what would happen if
    // a bad flag were accepted and the server started.
    QVERIFY(process.waitForFinished(30000));
    // Checked before the exit code, since that number has no meaning after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    // The complaint goes to the error stream with the program's name in front, and standard output
    // stays empty.
    QVERIFY(process.readAllStandardOutput().isEmpty());
    QVERIFY(process.readAllStandardError().startsWith("wattmere-simulator: "));
}

// A port that is taken gives exit code 1, which a caller can tell from the 2 for bad flags. The
// message names address and port.
void TestSimulatorStandalone::portInUseIsRefused()
{
    // A second simulator must not share the port with the first.
    QProcess process;
    process.start(SimulatorProcess::executablePath(), {QStringLiteral("--port"), QString::number(m_sim->port())});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(process.readAllStandardError().contains("cannot listen on 127.0.0.1:" + QByteArray::number(m_sim->port())));
}

// The harness runs profile `spec` unless asked for `live`, by argument or helper.
void TestSimulatorStandalone::harnessProfile_data()
{
    // Either a word for one of the ways to start the harness or the literal flags to pass;
    // harnessProfile() tells them apart.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("live");
    QTest::newRow("default") << QStringLiteral("default") << false;
    QTest::newRow("--profile live") << QStringLiteral("--profile live") << true;
    QTest::newRow("--profile=live") << QStringLiteral("--profile=live") << true;
    QTest::newRow("--profile spec") << QStringLiteral("--profile spec") << false;
    QTest::newRow("Live argument") << QStringLiteral("enum") << true;
    QTest::newRow("live() helper") << QStringLiteral("helper") << true;
}

void TestSimulatorStandalone::harnessProfile()
{
    QFETCH(QString, how);
    QFETCH(bool, live);
    std::unique_ptr<SimulatorProcess> sim;
    // Three values are handled by name and everything else is taken as flags, split at the space:
    // "--profile live" becomes two arguments, "--profile=live" stays one.
    if (how == QStringLiteral("helper"))
        sim = SimulatorProcess::live();
    else if (how == QStringLiteral("enum"))
        sim = std::make_unique<SimulatorProcess>(wattmere::SimulatorProfile::Live);
    else if (how == QStringLiteral("default"))
        sim = std::make_unique<SimulatorProcess>();
    else
        sim = std::make_unique<SimulatorProcess>(how.split(QLatin1Char(' ')));
    QVERIFY2(sim->isRunning(), qPrintable(sim->errorString()));
    // profile() is what the harness believes. The request below asks the process itself, so the
    // two can't drift apart unnoticed.
    QCOMPARE(sim->profile() == wattmere::SimulatorProfile::Live, live);
    // Only the live service answers FREQ without a date (the latest samples).
    const HttpResult r = httpGet(m_nam, sim->url(bmrs(QStringLiteral("/datasets/FREQ"))));
    // Without a date the live profile gives its latest samples, whereas the spec profile refuses
    // the request.
    QCOMPARE(r.status, live ? 200 : 400);
}

void TestSimulatorStandalone::liveFrequency_data()
{
    QTest::addColumn<QString>("from"); // "" leaves it out; "-600" is now minus 600 s
    QTest::addColumn<QString>("to");   // "" leaves it out; "0" is now
    QTest::addColumn<QString>("settlementDate");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("rows"); // -1: a window ending now (one row more or less)

    // 600 s at 15 s a sample are 40 steps, and with both ends included that makes 41 samples.
    QTest::newRow("last ten minutes") << QStringLiteral("-600") << QStringLiteral("0") << QString() << 200 << 41;
    QTest::newRow("a past window") << QStringLiteral("2025-06-10T12:00:00Z") << QStringLiteral("2025-06-10T12:10:00Z")
                                   << QString() << 200 << 41;
    // The bounds fall between samples, so just 12:00:15 and 12:00:30 lie inside.
    QTest::newRow("a window between samples")
        << QStringLiteral("2025-06-10T12:00:01Z") << QStringLiteral("2025-06-10T12:00:44Z") << QString() << 200 << 2;
    // 86400 / 15 + 1 = 5761: both midnights are included, one sample more than the spec profile
    // gives for a settlement date.
    QTest::newRow("a whole day") << QStringLiteral("2025-06-10T00:00:00Z") << QStringLiteral("2025-06-11T00:00:00Z")
                                 << QString() << 200 << 5761;
    // Nothing after the present is sent, so of this window the last 60 s remain: 60 / 15 + 1 = 5.
    QTest::newRow("future part cut") << QStringLiteral("-60") << QStringLiteral("3600") << QString() << 200 << 5;
    // Two minutes are 120 / 15 = 8 samples.
    QTest::newRow("no query: latest two minutes") << QString() << QString() << QString() << 200 << 8;
    QTest::newRow("settlementDate ignored") << QString() << QString() << QStringLiteral("2025-06-10") << 200 << 8;
    // 24 hours is the longest window allowed, and this one is 15 s longer.
    QTest::newRow("more than a day") << QStringLiteral("2025-06-10T00:00:00Z") << QStringLiteral("2025-06-11T00:00:15Z")
                                     << QString() << 400 << 0;
    QTest::newRow("to before from") << QStringLiteral("2025-06-10T12:00:00Z") << QStringLiteral("2025-06-10T11:00:00Z")
                                    << QString() << 400 << 0;
    QTest::newRow("from alone") << QStringLiteral("2025-06-10T12:00:00Z") << QString() << QString() << 400 << 0;
    QTest::newRow("not a time") << QStringLiteral("yesterday") << QStringLiteral("0") << QString() << 400 << 0;
}

// FREQ rows are dataset/measurementTime/frequency, newest first, every 15 s,
// inside the window and never in the future.
void TestSimulatorStandalone::liveFrequency()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, settlementDate);
    QFETCH(int, status);
    QFETCH(int, rows);

    const QDateTime before = QDateTime::currentDateTimeUtc();
    // Text that is a whole number is an offset in seconds from now, anything else is sent as it
    // stands, including the invalid "yesterday". Offsets count from the one reading of the clock
    // above, so resolving the same text again further down gives the same time.
    auto resolve = [&before](const QString &text) {
        bool relative = false;
        const int offset = text.toInt(&relative);
        return relative ? isoZ(before.addSecs(offset)) : text;
    };
    QList<QPair<QString, QString>> query;
    // An empty value leaves the parameter out altogether, which is a different request from one
    // with an empty parameter.
    if (!from.isEmpty())
        query.append({QStringLiteral("measurementDateTimeFrom"), resolve(from)});
    if (!to.isEmpty())
        query.append({QStringLiteral("measurementDateTimeTo"), resolve(to)});
    if (!settlementDate.isEmpty())
        query.append({QStringLiteral("settlementDate"), settlementDate});
    const HttpResult r = getLive(bmrs(QStringLiteral("/datasets/FREQ"), query));
    const QDateTime after = QDateTime::currentDateTimeUtc();
    QCOMPARE(r.status, status);
    if (status != 200) {
        QVERIFY(QJsonDocument::fromJson(r.body)[QStringLiteral("errors")].isObject());
        return;
    }
    const QJsonArray data = dataOf(r.body);
    // Fixed times contain a 'T' and offsets don't. A window counts as ending now when its end is
    // open or given as an offset, which includes the one that reaches an hour into the future.
    const bool endsNow = to.isEmpty() || !to.contains(QLatin1Char('T'));
    if (endsNow) // the clock may pass a sample's time while the request runs
        QVERIFY2(qAbs(data.size() - rows) <= 1, qPrintable(QString::number(data.size())));
    else
        QCOMPARE(data.size(), rows);
    const QSet<QString> keys{QStringLiteral("dataset"), QStringLiteral("measurementTime"), QStringLiteral("frequency")};
    // Without a start, the eighth sample is 7 * 15 = 105 s older than the newest, which may itself
    // be up to 15 s old. That makes 120 s at most, and 135 leaves one more step.
    const QDateTime lowest = from.isEmpty() ? before.addSecs(-135) : QDateTime::fromString(resolve(from), Qt::ISODate);
    QDateTime previous;
    for (const QJsonValue &v : data) {
        QCOMPARE(keysOf(v), keys);
        QCOMPARE(v[QStringLiteral("dataset")].toString(), QStringLiteral("FREQ"));
        // The present sample, newest in a reply that reaches the present, is
        // not measured yet: null. Every other sample has a value.
        if (endsNow && previous.isNull() && v[QStringLiteral("frequency")].isNull()) {
            // Allowed for the first row alone, since previous is null just there. Its time is
            // still stored, so the next row is checked for the 15 s step as usual.
            previous = instant(v[QStringLiteral("measurementTime")]);
            QVERIFY(previous.isValid());
            continue;
        }
        // A null frequency in any later row converts to 0 here and so fails the range check.
        const double hz = v[QStringLiteral("frequency")].toDouble();
        QVERIFY2(hz > 49.5 && hz < 50.5, qPrintable(QString::number(hz)));
        const QDateTime t = instant(v[QStringLiteral("measurementTime")]);
        QVERIFY(t.isValid());
        QCOMPARE(t.time().second() % 15, 0);
        QVERIFY2(t <= after, "no sample from the future");
        QVERIFY(t >= lowest);
        if (!to.isEmpty() && !endsNow)
            QVERIFY(t <= QDateTime::fromString(resolve(to), Qt::ISODate));
        // The previous row is the newer one, so the distance from t to it is positive.
        if (previous.isValid())
            QCOMPARE(t.secsTo(previous), 15); // newest first, no gaps
        previous = t;
    }
    // The newest sample must be no more than one step older than the moment before the request, so
    // a reply that lags behind fails.
    if (endsNow)
        QVERIFY2(instant(data.first()[QStringLiteral("measurementTime")]) >= before.addSecs(-15),
                 "the newest sample is the latest");
}

void TestSimulatorStandalone::liveFuelHhWindows_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("periods"); // "date/period@startTime", in reply order

    // The last half hour starts at 23:30 and is published at 00:00, exactly the end of the window,
    // so the end is included. The row still belongs to the day that has just ended.
    QTest::newRow("SP48 of a winter day is published at midnight")
        << QStringLiteral("2025-01-15T23:59:00Z") << QStringLiteral("2025-01-16T00:00:00Z")
        << QStringList{QStringLiteral("2025-01-15/48@2025-01-15T23:30:00Z")};
    // The window holds a single publish time, 12:30, for the half hour that started at 12:00. That
    // is period 12 * 2 + 1 = 25.
    QTest::newRow("a half hour is published when it ends")
        << QStringLiteral("2025-01-15T12:01:00Z") << QStringLiteral("2025-01-15T12:59:00Z")
        << QStringList{QStringLiteral("2025-01-15/25@2025-01-15T12:00:00Z")};
    // London is an hour ahead of UTC in June, so its midnight is 23:00 UTC. The three publish
    // times 23:00, 23:30 and 00:00 thus span two settlement dates.
    QTest::newRow("a summer day starts at 23:00 UTC")
        << QStringLiteral("2025-06-09T23:00:00Z") << QStringLiteral("2025-06-10T00:00:00Z")
        << QStringList{QStringLiteral("2025-06-09/48@2025-06-09T22:30:00Z"),
                       QStringLiteral("2025-06-10/1@2025-06-09T23:00:00Z"),
                       QStringLiteral("2025-06-10/2@2025-06-09T23:30:00Z")};
    // The day began at 23:00 UTC on the 25th, so 00:00 UTC is two half hours in, period 3. The
    // numbers run on through the repeated hour without a repeat.
    QTest::newRow("the autumn hour that comes twice")
        << QStringLiteral("2025-10-26T00:30:00Z") << QStringLiteral("2025-10-26T02:00:00Z")
        << QStringList{QStringLiteral("2025-10-26/3@2025-10-26T00:00:00Z"),
                       QStringLiteral("2025-10-26/4@2025-10-26T00:30:00Z"),
                       QStringLiteral("2025-10-26/5@2025-10-26T01:00:00Z"),
                       QStringLiteral("2025-10-26/6@2025-10-26T01:30:00Z")};
    // The day began at 00:00 UTC. At 01:00 UTC the clocks jump to 02:00, but the period is simply
    // the next one, 3.
    QTest::newRow("the spring hour that never comes")
        << QStringLiteral("2025-03-30T00:30:00Z") << QStringLiteral("2025-03-30T02:00:00Z")
        << QStringList{QStringLiteral("2025-03-30/1@2025-03-30T00:00:00Z"),
                       QStringLiteral("2025-03-30/2@2025-03-30T00:30:00Z"),
                       QStringLiteral("2025-03-30/3@2025-03-30T01:00:00Z"),
                       QStringLiteral("2025-03-30/4@2025-03-30T01:30:00Z")};
}

// FUELHH: a half hour is published 30 minutes after it starts, and its
// settlement date and period are Europe/London ones.
void TestSimulatorStandalone::liveFuelHhWindows()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, periods);
    const HttpResult r = getLive(
        bmrs(QStringLiteral("/datasets/FUELHH"),
             {{QStringLiteral("publishDateTimeFrom"), from}, {QStringLiteral("publishDateTimeTo"), to}}));
    QCOMPARE(r.status, 200);
    QStringList seen;
    QMap<QString, int> fuels;
    for (const QJsonValue &v : dataOf(r.body)) {
        const QDateTime start = instant(v[QStringLiteral("startTime")]);
        QCOMPARE(instant(v[QStringLiteral("publishTime")]), start.addSecs(1800));
        const QString key = v[QStringLiteral("settlementDate")].toString() + QLatin1Char('/')
            + QString::number(v[QStringLiteral("settlementPeriod")].toInt()) + QLatin1Char('@') + isoZ(start);
        // Recomputed from the start time alone, so the date and period in the reply are checked by
        // a second method and not just against the table.
        const auto [londonDate, londonSp] = londonPeriod(start);
        QCOMPARE(v[QStringLiteral("settlementDate")].toString(), londonDate);
        QCOMPARE(v[QStringLiteral("settlementPeriod")].toInt(), londonSp);
        // Rows of one half hour follow each other and are noted once. If a half hour came back
        // after another one, it would be noted again and the comparison below would fail, so the
        // order is tested too.
        if (seen.isEmpty() || seen.last() != key)
            seen.append(key);
        ++fuels[key];
    }
    QCOMPARE(seen, periods);
    // One row for each of the 20 fuel types in every half hour.
    for (auto it = fuels.cbegin(); it != fuels.cend(); ++it)
        QCOMPARE(it.value(), 20);
}

void TestSimulatorStandalone::liveFuelHhNeverHasTheCurrentPeriod()
{
    // The window a client asks for today: 22:00 the evening before up to now.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QDateTime from(before.date().addDays(-1), QTime(22, 0), QTimeZone::utc());
    const HttpResult r = getLive(bmrs(QStringLiteral("/datasets/FUELHH"),
                                      {{QStringLiteral("publishDateTimeFrom"), isoZ(from)},
                                       {QStringLiteral("publishDateTimeTo"), isoZ(before)}}));
    const QDateTime after = QDateTime::currentDateTimeUtc();
    QCOMPARE(r.status, 200);
    const QJsonArray data = dataOf(r.body);
    // Holds even just after midnight, because the window reaches back to 22:00 the evening before.
    QVERIFY(!data.isEmpty());
    QDateTime latest;
    for (const QJsonValue &v : data) {
        const QDateTime start = instant(v[QStringLiteral("startTime")]);
        QVERIFY2(start.addSecs(1800) <= after, "a half hour is only there once it has ended");
        QVERIFY(instant(v[QStringLiteral("publishTime")]) >= from);
        latest = qMax(latest, start);
    }
    // The latest ended half hour is there.
    const qint64 secs = before.toSecsSinceEpoch();
    // Rounds down to the running half hour and goes back one more. At 14:47 that is 14:30 and then
    // 14:00, the start of the last half hour that has ended. The row may be newer if another half
    // hour ended during the request.
    QVERIFY(latest >= QDateTime::fromSecsSinceEpoch(secs - secs % 1800 - 1800, QTimeZone::utc()));
}

// FUELINST: the latest reading without a window; every reading of a window,
// newest first, 20 fuel types each, five minutes apart.
void TestSimulatorStandalone::liveFuelInst()
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const HttpResult latest = getLive(bmrs(QStringLiteral("/datasets/FUELINST")));
    QCOMPARE(latest.status, 200);
    const QJsonArray one = dataOf(latest.body);
    QCOMPARE(one.size(), 20);
    // All rows must share one publish time, so the reply is a single reading and not a mixture.
    for (const QJsonValue &v : one)
        QCOMPARE(v[QStringLiteral("publishTime")].toString(), one.first()[QStringLiteral("publishTime")].toString());

    // The request carries whole seconds, so the bound used in the checks must be cut in the same
    // way. With the milliseconds left in, a reading at exactly that second would seem to come
    // before the window.
    const QDateTime from = QDateTime::fromString(isoZ(before.addSecs(-1800)), Qt::ISODate); // whole seconds
    const HttpResult window = getLive(bmrs(QStringLiteral("/datasets/FUELINST"),
                                           {{QStringLiteral("publishDateTimeFrom"), isoZ(from)},
                                            {QStringLiteral("publishDateTimeTo"), isoZ(before)}}));
    const QDateTime after = QDateTime::currentDateTimeUtc();
    QCOMPARE(window.status, 200);
    QList<QDateTime> readings;
    QMap<QDateTime, QSet<QString>> fuels;
    for (const QJsonValue &v : dataOf(window.body)) {
        const QDateTime published = instant(v[QStringLiteral("publishTime")]);
        const QDateTime start = instant(v[QStringLiteral("startTime")]);
        QCOMPARE(start.secsTo(published), 300);
        QVERIFY(published >= from && published <= after);
        // A reading can start anywhere in a half hour, so its start is moved back to the half hour
        // first: minute 47 % 30 = 17, so 12:47 becomes 12:30.
        const auto [date, period] = londonPeriod(start.addSecs(-(start.time().minute() % 30) * 60));
        QCOMPARE(v[QStringLiteral("settlementDate")].toString(), date);
        QCOMPARE(v[QStringLiteral("settlementPeriod")].toInt(), period);
        if (readings.isEmpty() || readings.last() != published)
            readings.append(published);
        fuels[published].insert(v[QStringLiteral("fuelType")].toString());
    }
    // 1800 s at 300 s each hold six readings, or seven when both ends fall on a reading.
    QVERIFY2(readings.size() == 6 || readings.size() == 7, qPrintable(QString::number(readings.size())));
    // Row i is the older of the two, so the distance to the one before it is positive.
    for (qsizetype i = 1; i < readings.size(); ++i)
        QCOMPARE(readings[i].secsTo(readings[i - 1]), 300); // newest first
    // The types are kept in a set, so 20 here means 20 different ones.
    for (const QSet<QString> &types : fuels)
        QCOMPARE(types.size(), 20);
}

void TestSimulatorStandalone::liveSettlementDays_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("periods");
    QTest::addColumn<QString>("firstStart"); // period 1, UTC

    // The day has 23 hours, hence 46 half hours. It begins before the clocks change, when London
    // is still on UTC.
    QTest::newRow("spring 2025") << QStringLiteral("2025-03-30") << 46 << QStringLiteral("2025-03-30T00:00:00Z");
    // The day has 25 hours, hence 50 half hours. At its midnight summer time still holds, so it
    // begins at 23:00 UTC the evening before.
    QTest::newRow("autumn 2025") << QStringLiteral("2025-10-26") << 50 << QStringLiteral("2025-10-25T23:00:00Z");
    QTest::newRow("spring 2026") << QStringLiteral("2026-03-29") << 46 << QStringLiteral("2026-03-29T00:00:00Z");
    QTest::newRow("autumn 2026") << QStringLiteral("2026-10-25") << 50 << QStringLiteral("2026-10-24T23:00:00Z");
    QTest::newRow("summer") << QStringLiteral("2025-06-10") << 48 << QStringLiteral("2025-06-09T23:00:00Z");
    QTest::newRow("winter") << QStringLiteral("2025-01-15") << 48 << QStringLiteral("2025-01-15T00:00:00Z");
}

// Every dataset with settlement periods counts them on Europe/London days.
void TestSimulatorStandalone::liveSettlementDays()
{
    QFETCH(QString, day);
    QFETCH(int, periods);
    QFETCH(QString, firstStart);
    const QDate date = QDate::fromString(day, Qt::ISODate);
    // Lets a row run from two days after its date onwards, so that the whole day and the window
    // reaching past it lie in the past. Until then the row is skipped, not failed.
    if (date.addDays(2) > QDate::currentDate())
        QSKIP("the day is not over yet");
    const QDateTime start = QDateTime::fromString(firstStart, Qt::ISODate);
    // The length follows from the number of periods: 46 * 1800 s are 23 hours, 50 are 25.
    const QDateTime end = start.addSecs(periods * 1800);
    // Demands exactly 1 to periods in ascending order, so a gap, a repeat or a wrong order fails.
    // A failed check leaves just this lambda: the failure is recorded and the test goes on with
    // the next dataset.
    auto checkSequence = [&](const QList<int> &seen, const QString &what) {
        QList<int> expected;
        for (int p = 1; p <= periods; ++p)
            expected.append(p);
        QVERIFY2(seen == expected, qPrintable(QStringLiteral("%1: %2 periods").arg(what).arg(seen.size())));
    };

    // FUELHH, by the publish window a client asks for.
    const HttpResult hh = getLive(bmrs(
        QStringLiteral("/datasets/FUELHH"),
        {{QStringLiteral("publishDateTimeFrom"), date.addDays(-1).toString(Qt::ISODate) + QStringLiteral("T22:00:00Z")},
         {QStringLiteral("publishDateTimeTo"), date.addDays(1).toString(Qt::ISODate) + QStringLiteral("T00:30:00Z")}}));
    QCOMPARE(hh.status, 200);
    QList<int> hhPeriods;
    for (const QJsonValue &v : dataOf(hh.body)) {
        // The publish window is wider than the day on both sides so that it fits summer and winter
        // days alike; rows of the neighbouring days are skipped.
        if (v[QStringLiteral("settlementDate")].toString() != day)
            continue;
        const int sp = v[QStringLiteral("settlementPeriod")].toInt();
        if (hhPeriods.isEmpty() || hhPeriods.last() != sp)
            hhPeriods.append(sp);
        // Counts real seconds from the first period, so the start times stay correct across a
        // clock change, where local times would jump.
        QCOMPARE(instant(v[QStringLiteral("startTime")]), start.addSecs((sp - 1) * 1800));
    }
    checkSequence(hhPeriods, QStringLiteral("FUELHH"));

    // System prices by the date in the path.
    const HttpResult sp = getLive(bmrs(QStringLiteral("/balancing/settlement/system-prices/") + day));
    QCOMPARE(sp.status, 200);
    QList<int> spPeriods;
    for (const QJsonValue &v : dataOf(sp.body)) {
        QCOMPARE(v[QStringLiteral("settlementDate")].toString(), day);
        spPeriods.append(v[QStringLiteral("settlementPeriod")].toInt());
        QCOMPARE(instant(v[QStringLiteral("startTime")]), start.addSecs((spPeriods.last() - 1) * 1800));
    }
    checkSequence(spPeriods, QStringLiteral("system prices"));

    // Market index by settlement date (period bounds given): newest first,
    // all of the day and nothing else.
    const HttpResult mi = getLive(bmrs(QStringLiteral("/balancing/pricing/market-index"),
                                       {{QStringLiteral("from"), day + QStringLiteral("T00:00:00Z")},
                                        {QStringLiteral("to"), day + QStringLiteral("T00:00:00Z")},
                                        {QStringLiteral("settlementPeriodFrom"), QStringLiteral("1")},
                                        {QStringLiteral("settlementPeriodTo"), QStringLiteral("50")}}));
    // With period bounds given, the two times act as a date, so from and to can be the same. The
    // bound of 50 is the longest day's last period and does no harm on shorter days.
    QCOMPARE(mi.status, 200);
    QList<int> miPeriods;
    for (const QJsonValue &v : dataOf(mi.body)) {
        QCOMPARE(v[QStringLiteral("settlementDate")].toString(), day);
        // The reply runs from new to old, so putting each period in front gives the ascending
        // order that checkSequence() wants. Just one provider is followed, or every period would
        // turn up twice.
        if (v[QStringLiteral("dataProvider")].toString() == QStringLiteral("APXMIDP")
            && (miPeriods.isEmpty() || miPeriods.first() != v[QStringLiteral("settlementPeriod")].toInt()))
            miPeriods.prepend(v[QStringLiteral("settlementPeriod")].toInt());
    }
    checkSequence(miPeriods, QStringLiteral("market index"));
    // By start times the service takes both ends: from the day's start to the
    // next day's, the next day's first period comes too.
    const HttpResult byStart = getLive(
        bmrs(QStringLiteral("/balancing/pricing/market-index"),
             {{QStringLiteral("from"), isoZ(start)}, {QStringLiteral("to"), isoZ(end)}}));
    QCOMPARE(byStart.status, 200);
    const QJsonArray startRows = dataOf(byStart.body);
    QVERIFY(!startRows.isEmpty());
    // Newest first: the first row is the next day's period 1, which starts exactly at the end
    // asked for, and the last row is this day's period 1.
    QCOMPARE(startRows.first()[QStringLiteral("settlementDate")].toString(), date.addDays(1).toString(Qt::ISODate));
    QCOMPARE(startRows.first()[QStringLiteral("settlementPeriod")].toInt(), 1);
    QCOMPARE(startRows.last()[QStringLiteral("settlementDate")].toString(), day);
    QCOMPARE(startRows.last()[QStringLiteral("settlementPeriod")].toInt(), 1);

    // BSUoS tariffs of the day.
    const HttpResult neso = getLive(datastoreSearch(QStringLiteral("{\"Settlement Date\":\"%1\"}").arg(day)));
    QCOMPARE(neso.status, 200);
    QList<int> nesoPeriods;
    // The records already come in ascending order, so they are appended as they are.
    for (const QJsonValue &v :
         QJsonDocument::fromJson(neso.body)[QStringLiteral("result")][QStringLiteral("records")].toArray())
        nesoPeriods.append(v[QStringLiteral("Settlement Period")].toInt());
    checkSequence(nesoPeriods, QStringLiteral("BSUoS"));

    // The SIP model's rows of the day.
    const HttpResult sip = getLive(QStringLiteral("/sip-model?startDate=%1&endDate=%1")
                                       .arg(QLocale(QLocale::English).toString(date, QStringLiteral("dd-MMM-yyyy"))));
    QCOMPARE(sip.status, 200);
    QXmlStreamReader xml(sip.body);
    QList<int> sipPeriods;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QStringLiteral("PRD_NUMBER_"))
            sipPeriods.append(xml.readElementText().toInt());
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    checkSequence(sipPeriods, QStringLiteral("SIP model"));
}

// NDF ignores the date asked for: every issue of the last day, newest first,
// each from the period after its publish time to the end of the next London day.
void TestSimulatorStandalone::liveNdfIssues()
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const HttpResult r = getLive(
        bmrs(QStringLiteral("/datasets/NDF"), {{QStringLiteral("settlementDate"), QStringLiteral("2025-06-10")}}));
    const QDateTime after = QDateTime::currentDateTimeUtc();
    QCOMPARE(r.status, 200);
    const QJsonArray data = dataOf(r.body);
    QVERIFY(!data.isEmpty());
    static const QTimeZone london("Europe/London");

    // Collects the rows of one publish time. The starts include the rows whose demand is null,
    // while the demand map leaves them out, so the sequence can be checked in full and the figures
    // compared without gaps being taken for 0.
    struct Issue
    {
        QDateTime published;
        QList<QDateTime> starts;
        QMap<QDateTime, double> demand;
        int nulls = 0;
    };
    QList<Issue> issues;
    QSet<QString> dates;
    for (const QJsonValue &v : data) {
        const QDateTime published = instant(v[QStringLiteral("publishTime")]);
        const QDateTime start = instant(v[QStringLiteral("startTime")]);
        if (issues.isEmpty() || issues.last().published != published) {
            // A new issue must be older than the one before. An issue that came back later in the
            // reply would break this rule, so the rows of each are known to stand together.
            QVERIFY2(issues.isEmpty() || published < issues.last().published,
                     "newest issue first, each issue in one run");
            issues.append({published, {}, {}, 0});
        }
        Issue &issue = issues.last();
        // Half hours follow each other in real time, so clock changes leave the step of 1800 s as
        // it is.
        QVERIFY(issue.starts.isEmpty() || issue.starts.last().secsTo(start) == 1800);
        issue.starts.append(start);
        if (v[QStringLiteral("demand")].isNull())
            ++issue.nulls;
        else
            issue.demand[start] = v[QStringLiteral("demand")].toDouble();
        const auto [date, period] = londonPeriod(start);
        QCOMPARE(v[QStringLiteral("settlementDate")].toString(), date);
        QCOMPARE(v[QStringLiteral("settlementPeriod")].toInt(), period);
        dates.insert(date);
    }
    QVERIFY2(!dates.contains(QStringLiteral("2025-06-10")), "settlementDate is not a filter");
    // Each issue runs to the end of the next London day, so at least two dates must appear.
    QVERIFY(dates.size() >= 2);
    QVERIFY2(issues.size() >= 4, qPrintable(QString::number(issues.size())));
    int nulls = 0;
    for (const Issue &issue : issues) {
        // The upper bound uses the clock after the request and the lower one the clock before it,
        // so the time the request takes can't cause a failure at either end.
        QVERIFY(issue.published <= after && issue.published > before.addSecs(-86400));
        const qint64 p = issue.published.toSecsSinceEpoch();
        // Rounds down to the half hour and adds one: an issue published at 14:05 starts with
        // 14:30, and so does one published at exactly 14:00.
        QCOMPARE(issue.starts.first().toSecsSinceEpoch(), p - p % 1800 + 1800);
        const QDate nextDay = issue.published.toTimeZone(london).date().addDays(1);
        // The last half hour must end at the London midnight that closes the next day, worked out
        // with the time zone data and then compared in UTC.
        QCOMPARE(issue.starts.last().addSecs(1800), QDateTime(nextDay.addDays(1), QTime(0, 0), london).toUTC());
        nulls += issue.nulls;
    }
    // Exactly one value in the whole reply is null, and it isn't in the newest issue.
    QCOMPARE(nulls, 1);
    QCOMPARE(issues.first().nulls, 0);
    // Later issues revise the earlier ones a little.
    int compared = 0, changed = 0;
    // Each issue is compared with the next older one, over the half hours that both have a figure
    // for.
    for (qsizetype i = 1; i < issues.size(); ++i) {
        for (auto it = issues[i - 1].demand.cbegin(); it != issues[i - 1].demand.cend(); ++it) {
            if (!issues[i].demand.contains(it.key()))
                continue;
            const double diff = qAbs(it.value() - issues[i].demand.value(it.key()));
            QVERIFY2(diff < 400, qPrintable(QString::number(diff)));
            ++compared;
            changed += diff > 0;
        }
    }
    // Makes sure that the loop above really compared something; the line after it demands that
    // more than half of the figures were revised.
    QVERIFY(compared > 100);
    QVERIFY(changed > compared / 2);
}

// WINDFOR: the two latest issues, hourly, newest first; the two disagree by a
// few hundred MW for the same hour.
void TestSimulatorStandalone::liveWindForecastIssues()
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const HttpResult r = getLive(
        bmrs(QStringLiteral("/datasets/WINDFOR"), {{QStringLiteral("settlementDate"), QStringLiteral("2025-06-10")}}));
    QCOMPARE(r.status, 200);
    const QSet<QString> keys{QStringLiteral("dataset"), QStringLiteral("publishTime"), QStringLiteral("startTime"),
                             QStringLiteral("generation")};
    QList<QDateTime> issues;
    // QMap keeps its keys sorted, so first() and last() below are the earliest and latest hour,
    // whatever the order in the reply.
    QMap<QDateTime, QMap<QDateTime, QJsonValue>> byIssue; // issue -> start -> generation
    for (const QJsonValue &v : dataOf(r.body)) {
        QCOMPARE(keysOf(v), keys);
        const QDateTime published = instant(v[QStringLiteral("publishTime")]);
        const QDateTime start = instant(v[QStringLiteral("startTime")]);
        QCOMPARE(start.time().minute(), 0);
        QCOMPARE(start.time().second(), 0);
        if (issues.isEmpty() || issues.last() != published)
            issues.append(published);
        byIssue[published][start] = v[QStringLiteral("generation")];
    }
    QCOMPARE(issues.size(), 2);
    // The reply lists the newer issue first, so index 0 is the newer one in all that follows.
    QVERIFY(issues[0] > issues[1]);
    QVERIFY(issues[0] <= QDateTime::currentDateTimeUtc() && issues[1] > before.addDays(-1));
    for (const QDateTime &issue : issues) {
        const QList<QDateTime> starts = byIssue[issue].keys();
        // The forecast begins with the full hour in which it was published: one from 14:30 starts
        // at 14:00.
        QCOMPARE(starts.first(), QDateTime(issue.date(), QTime(issue.time().hour(), 0), QTimeZone::utc()));
        QVERIFY2(starts.first().secsTo(starts.last()) >= 46 * 3600, "about two days ahead");
        // The count must match the span: 46 hours between first and last need 47 entries. Any gap
        // would make it smaller.
        QCOMPARE(starts.size(), starts.first().secsTo(starts.last()) / 3600 + 1);
    }
    // The newer issue has a figure for each hour. The comparison below relies on that, since a
    // null would turn into 0 there.
    QVERIFY(std::none_of(byIssue[issues[0]].cbegin(), byIssue[issues[0]].cend(),
                         [](const QJsonValue &g) { return g.isNull(); }));
    int nulls = 0, shared = 0;
    for (auto it = byIssue[issues[1]].cbegin(); it != byIssue[issues[1]].cend(); ++it) {
        if (it.value().isNull()) {
            ++nulls;
            continue;
        }
        QVERIFY(it.value().isDouble());
        // The older issue starts earlier, so some of its hours may not be in the newer one; these
        // are skipped.
        if (!byIssue[issues[0]].contains(it.key()))
            continue;
        ++shared;
        const double diff = qAbs(it.value().toDouble() - byIssue[issues[0]][it.key()].toDouble());
        // Both limits count. Two issues that agreed would fail as surely as two that lay too far
        // apart.
        QVERIFY2(diff >= 150 && diff <= 1500, qPrintable(QStringLiteral("%1 at %2").arg(diff).arg(isoZ(it.key()))));
    }
    QCOMPARE(nulls, 1);
    QVERIFY(shared >= 40);
}

void TestSimulatorStandalone::nesoFieldNames_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<QString>("filterKey");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("dayKey");
    QTest::addColumn<QString>("tariffKey");

    const QString oldTariff = QString::fromUtf8("BSUoS Tariff (\u00A3/MWh)");
    const QString newTariff = QStringLiteral("BSUoS Tariff_GBP per MWh");
    QTest::newRow("live, current name") << true << QStringLiteral("Settlement Date") << 200
                                        << QStringLiteral("Settlement Date") << newTariff;
    // The rows that expect 409 leave the last two columns empty, since the test returns before it
    // uses them.
    QTest::newRow("live, former name") << true << QStringLiteral("Settlement Day") << 409 << QString() << QString();
    QTest::newRow("spec, former name") << false << QStringLiteral("Settlement Day") << 200
                                       << QStringLiteral("Settlement Day") << oldTariff;
    QTest::newRow("spec, current name") << false << QStringLiteral("Settlement Date") << 409 << QString() << QString();
}

// The portal renamed the day and tariff fields; a filter on a name the table
// no longer has is CKAN's validation error.
void TestSimulatorStandalone::nesoFieldNames()
{
    QFETCH(bool, live);
    QFETCH(QString, filterKey);
    QFETCH(int, status);
    QFETCH(QString, dayKey);
    QFETCH(QString, tariffKey);
    // One body serves both profiles: the row picks the simulator and the field names that belong
    // to it.
    SimulatorProcess &sim = live ? *m_live : *m_sim;
    const HttpResult r = httpGet(m_nam,
                                 sim.url(datastoreSearch(QStringLiteral("{\"%1\":\"2025-06-10\"}").arg(filterKey))));
    QCOMPARE(r.status, status);
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    if (status != 200) {
        // The default of true makes a reply without a "success" field fail; the usual default of
        // false would let it pass.
        QCOMPARE(body[QStringLiteral("success")].toBool(true), false);
        QCOMPARE(body[QStringLiteral("error")][QStringLiteral("__type")].toString(),
                 QStringLiteral("Validation Error"));
        // The error has to name the field that was refused.
        QVERIFY(r.body.contains(filterKey.toUtf8()));
        return;
    }
    const QJsonArray records = body[QStringLiteral("result")][QStringLiteral("records")].toArray();
    QCOMPARE(records.size(), 48);
    // The other profile's name for the day must not appear, so records that carried both names
    // side by side would fail.
    const QString otherDayKey = dayKey == QStringLiteral("Settlement Day") ? QStringLiteral("Settlement Date")
                                                                           : QStringLiteral("Settlement Day");
    for (const QJsonValue &v : records) {
        QVERIFY(v[dayKey].toString().startsWith(QStringLiteral("2025-06-10")));
        QVERIFY(!v.toObject().contains(otherDayKey));
        const double tariff = v[tariffKey].toDouble(-1);
        QVERIFY2(tariff > 0.5 && tariff < 15, qPrintable(QString::number(tariff)));
    }
    QStringList fields;
    // The description of the columns must use the same names as the records themselves.
    for (const QJsonValue &f : body[QStringLiteral("result")][QStringLiteral("fields")].toArray())
        fields.append(f[QStringLiteral("id")].toString());
    QVERIFY(fields.contains(dayKey) && fields.contains(tariffKey));
}

void TestSimulatorStandalone::kestraneEncoding_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("nonAscii");

    const QString sip = QStringLiteral("/sip-model?startDate=10-Jun-2025&endDate=10-Jun-2025");
    // The last column says whether bytes outside ASCII are expected, which is the case for the
    // live list of units alone.
    QTest::newRow("live fleet") << true << QStringLiteral("/bmu-status") << QByteArray("application/xml") << true;
    QTest::newRow("live SIP model") << true << sip << QByteArray("application/xml") << false;
    QTest::newRow("spec fleet") << false << QStringLiteral("/bmu-status")
                                << QByteArray("application/xml; charset=UTF-8") << false;
    QTest::newRow("spec SIP model") << false << sip << QByteArray("application/xml; charset=UTF-8") << false;
}

// The live proxy names no charset; its documents declare UTF-8 and a unit's
// name has letters outside ASCII, which a Latin-1 reader would garble.
void TestSimulatorStandalone::kestraneEncoding()
{
    QFETCH(bool, live);
    QFETCH(QString, path);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, nonAscii);
    const HttpResult r = httpGet(m_nam, (live ? m_live : m_sim)->url(path));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.contentType, contentType);
    // The declaration must be the very first bytes, so a byte order mark in front of it would
    // fail.
    QVERIFY(r.body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const QString name = QString::fromUtf8("E_\u00C6r\u00F8sk\u00F8bing");
    QCOMPARE(r.body.contains(name.toUtf8()), nonAscii);
    // Looks at the raw bytes, so that any character outside ASCII is found and not just the name
    // above. The cast is needed because char may be signed, and such a value is never 0x80 or
    // more.
    QCOMPARE(std::any_of(r.body.begin(), r.body.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }),
             nonAscii);
    QXmlStreamReader xml(r.body);
    QStringList units;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QStringLiteral("Bmu"))
            units.append(xml.readElementText());
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    if (nonAscii) {
        // The XML reader got the raw bytes and worked out the encoding from the declaration, so
        // the name must come out right.
        QVERIFY(units.contains(name));
        QVERIFY(!QString::fromLatin1(r.body).contains(name)); // what a Latin-1 reader would see
    }
}

// Profile `spec` keeps its shapes and answers the requests the application
// now sends: windows for FREQ and FUELINST (oldest first) and FUELHH's longer window.
void TestSimulatorStandalone::specAnswersTheNewRequests()
{
    const HttpResult freq = get(
        bmrs(QStringLiteral("/datasets/FREQ"),
             {{QStringLiteral("measurementDateTimeFrom"), QStringLiteral("2025-06-10T12:00:00Z")},
              {QStringLiteral("measurementDateTimeTo"), QStringLiteral("2025-06-10T12:10:00Z")}}));
    QCOMPARE(freq.status, 200);
    const QJsonArray samples = dataOf(freq.body);
    // Ten minutes at 15 s with both ends included: 600 / 15 + 1 = 41.
    QCOMPARE(samples.size(), 41);
    QCOMPARE(samples.first()[QStringLiteral("measurementTime")].toString(), QStringLiteral("2025-06-10T12:00:00Z"));
    QCOMPARE(samples.last()[QStringLiteral("measurementTime")].toString(), QStringLiteral("2025-06-10T12:10:00Z"));
    for (const QJsonValue &v : samples) {
        // The field is called systemFrequency here and frequency in the live profile, and the two
        // must not be mixed.
        QVERIFY(v[QStringLiteral("systemFrequency")].isDouble());
        QVERIFY(!v.toObject().contains(QStringLiteral("frequency")));
    }
    // The same samples as the live profile's, in the other order.
    const QJsonArray liveSamples = dataOf(
        getLive(bmrs(QStringLiteral("/datasets/FREQ"),
                     {{QStringLiteral("measurementDateTimeFrom"), QStringLiteral("2025-06-10T12:00:00Z")},
                      {QStringLiteral("measurementDateTimeTo"), QStringLiteral("2025-06-10T12:10:00Z")}}))
            .body);
    QCOMPARE(liveSamples.size(), samples.size());
    // The live reply runs the other way, so sample 0 here belongs to number 40 there. Equal values
    // show that both profiles draw on the same data.
    for (qsizetype i = 0; i < samples.size(); ++i)
        QCOMPARE(liveSamples[liveSamples.size() - 1 - i][QStringLiteral("frequency")].toDouble(),
                 samples[i][QStringLiteral("systemFrequency")].toDouble());

    const HttpResult inst = get(bmrs(QStringLiteral("/datasets/FUELINST"),
                                     {{QStringLiteral("publishDateTimeFrom"), QStringLiteral("2025-06-10T12:00:00Z")},
                                      {QStringLiteral("publishDateTimeTo"), QStringLiteral("2025-06-10T12:30:00Z")}}));
    QCOMPARE(inst.status, 200);
    const QJsonArray readings = dataOf(inst.body);
    // From 12:00 to 12:30 every five minutes with both ends gives seven readings of 20 fuel types.
    QCOMPARE(readings.size(), 7 * 20);
    QCOMPARE(readings.first()[QStringLiteral("publishTime")].toString(), QStringLiteral("2025-06-10T12:00:00Z"));
    QCOMPARE(readings.last()[QStringLiteral("publishTime")].toString(), QStringLiteral("2025-06-10T12:30:00Z"));
    // The reading published at 12:00 started at 11:55, which is in the 24th half hour of the UTC
    // day. Counted on London time it would be period 26.
    QCOMPARE(readings.first()[QStringLiteral("settlementPeriod")].toInt(), 24); // UTC periods

    // FUELHH over 26.5 hours around a clock change: UTC days of 48 periods, published 5 minutes in.
    const HttpResult hh = get(bmrs(QStringLiteral("/datasets/FUELHH"),
                                   {{QStringLiteral("publishDateTimeFrom"), QStringLiteral("2025-10-25T22:00:00Z")},
                                    {QStringLiteral("publishDateTimeTo"), QStringLiteral("2025-10-27T00:30:00Z")}}));
    QCOMPARE(hh.status, 200);
    QSet<int> periods;
    for (const QJsonValue &v : dataOf(hh.body)) {
        // Published 300 s after the start, whereas the live profile waits the full 1800 s until
        // the half hour has ended.
        QCOMPARE(instant(v[QStringLiteral("startTime")]).secsTo(instant(v[QStringLiteral("publishTime")])), 300);
        if (v[QStringLiteral("settlementDate")].toString() == QStringLiteral("2025-10-26"))
            periods.insert(v[QStringLiteral("settlementPeriod")].toInt());
    }
    // On London days this date has 50 periods; 48 shows that the spec profile keeps to UTC days.
    QCOMPARE(periods.size(), 48);
    QCOMPARE(dataOf(get(bmrs(QStringLiteral("/balancing/settlement/system-prices/2025-10-26"))).body).size(), 48);

    // NDF and WINDFOR still answer per settlement date, and want one.
    QCOMPARE(get(bmrs(QStringLiteral("/datasets/NDF"))).status, 400);
    const QJsonArray wind = dataOf(get(bmrs(QStringLiteral("/datasets/WINDFOR"),
                                            {{QStringLiteral("settlementDate"), QStringLiteral("2025-06-10")}}))
                                       .body);
    QCOMPARE(wind.size(), 48);
    for (const QJsonValue &v : wind)
        QCOMPARE(v[QStringLiteral("settlementDate")].toString(), QStringLiteral("2025-06-10"));
}

void TestSimulatorStandalone::outturnWindows_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("status");
    QTest::newRow("a day") << "2025-06-10T00:00:00Z"
                           << "2025-06-11T00:00:00Z" << 200;
    QTest::newRow("exactly 7 days") << "2025-06-01T00:00:00Z"
                                    << "2025-06-08T00:00:00Z" << 200;
    // The limit of 7 days is itself allowed, as the row above shows; one second more is refused.
    QTest::newRow("7 days and a second") << "2025-06-01T00:00:00Z"
                                         << "2025-06-08T00:00:01Z" << 400;
    QTest::newRow("backwards") << "2025-06-10T00:00:00Z"
                               << "2025-06-09T00:00:00Z" << 400;
    QTest::newRow("no end") << "2025-06-10T00:00:00Z" << QString() << 400;
}

void TestSimulatorStandalone::outturnWindows()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, status);
    QList<QPair<QString, QString>> query{{QStringLiteral("publishDateTimeFrom"), from}};
    // An empty end leaves the parameter out, so the row tests a request with a start alone.
    if (!to.isEmpty())
        query.append({QStringLiteral("publishDateTimeTo"), to});
    const QString target = bmrs(QStringLiteral("/datasets/AGWS"), query);
    // Both profiles check the window as the service does; only live has rows.
    const HttpResult spec = get(target);
    const HttpResult live = getLive(target);
    QCOMPARE(spec.status, status);
    QCOMPARE(live.status, status);
    if (status == 200) {
        // The spec profile answers a valid window with 200 and no rows, so a client sees an empty
        // list and not an error.
        QCOMPARE(dataOf(spec.body).size(), 0);
        QVERIFY(dataOf(live.body).size() > 0);
    } else {
        QVERIFY2(live.body.contains("\"errors\""), live.body.constData());
    }
}

void TestSimulatorStandalone::liveOutturnRows()
{
    // A summer day and the hours after it, as /datasets/AGWS answers it.
    const HttpResult r = getLive(bmrs(QStringLiteral("/datasets/AGWS"),
                                      {{QStringLiteral("publishDateTimeFrom"), QStringLiteral("2025-06-09T23:00:00Z")},
                                       {QStringLiteral("publishDateTimeTo"), QStringLiteral("2025-06-11T23:00:00Z")}}));
    QCOMPARE(r.status, 200);
    const QJsonArray rows = dataOf(r.body);
    // Three types times 48 half hours are 144 rows for a single day, and this window covers two.
    QVERIFY(rows.size() > 3 * 48);
    const QSet<QString> keys{
        QStringLiteral("dataset"),         QStringLiteral("documentId"),   QStringLiteral("documentRevisionNumber"),
        QStringLiteral("publishTime"),     QStringLiteral("businessType"), QStringLiteral("psrType"),
        QStringLiteral("quantity"),        QStringLiteral("startTime"),    QStringLiteral("settlementDate"),
        QStringLiteral("settlementPeriod")};
    // (type, start) -> the revisions listed, in reply order
    std::map<std::pair<QString, QString>, QList<int>> revisions;
    QDateTime previousPublish;
    for (const QJsonValue &row : rows) {
        QCOMPARE(keysOf(row), keys);
        const QString type = row[QStringLiteral("psrType")].toString();
        const QDateTime start = instant(row[QStringLiteral("startTime")]);
        const QDateTime publish = instant(row[QStringLiteral("publishTime")]);
        QVERIFY(row[QStringLiteral("publishTime")].toString().endsWith(u'Z'));
        // Equal times are allowed, since several rows share one publish time.
        QVERIFY(!previousPublish.isValid() || publish >= previousPublish); // in publish order
        previousPublish = publish;
        const int revision = row[QStringLiteral("documentRevisionNumber")].toInt();
        // A first issue follows 2:28:21 after the start of its half hour, a revision 5:58:21 after
        // it. The revision number alone decides which delay applies.
        QCOMPARE(start.secsTo(publish), revision == 1 ? 2 * 3600 + 28 * 60 + 21 : 5 * 3600 + 58 * 60 + 21);
        const auto [date, period] = londonPeriod(start);
        QCOMPARE(row[QStringLiteral("settlementDate")].toString(), date);
        QCOMPARE(row[QStringLiteral("settlementPeriod")].toInt(), period);
        // Just the periods 5, 11, 17 and so on may carry a revision 2, since these leave 5 when
        // divided by 6.
        QVERIFY(revision == 1 || (revision == 2 && period % 6 == 5));
        QCOMPARE(row[QStringLiteral("businessType")].toString(),
                 type == QStringLiteral("Solar") ? QStringLiteral("Solar generation")
                                                 : QStringLiteral("Wind generation"));
        revisions[{type, start.toString(Qt::ISODate)}].append(revision);
    }
    QSet<QString> types;
    for (const auto &[key, listed] : revisions)
        types.insert(key.first);
    QCOMPARE(types,
             (QSet<QString>{QStringLiteral("Solar"), QStringLiteral("Wind Onshore"), QStringLiteral("Wind Offshore")}));
    // One period in six revised once, the revision listed after the first
    // issue (or alone, for a period whose first issue came before the window).
    QCOMPARE((revisions[{QStringLiteral("Solar"), QStringLiteral("2025-06-10T01:00:00Z")}]), (QList<int>{1, 2}));
    // 01:30 UTC in June is 02:30 in London, period 6, which isn't revised; the half hour before it
    // is period 5 and is. A key that isn't in the map gives an empty list here and so fails. The
    // extra brackets keep the commas from splitting the macro's arguments.
    QCOMPARE((revisions[{QStringLiteral("Solar"), QStringLiteral("2025-06-10T01:30:00Z")}]), (QList<int>{1}));
    // Number forms: solar a whole number, wind with decimals.
    static const QRegularExpression solar(QStringLiteral(R"("psrType":"Solar","quantity":(-?\d+)(\.\d+)?,)"));
    // The patterns run over the raw text, because after parsing a number 5 and a number 5.0 are
    // the same double. They rely on quantity following psrType directly and without spaces.
    static const QRegularExpression wind(QStringLiteral(R"("psrType":"Wind O(n|ff)shore","quantity":-?\d+\.\d{1,3},)"));
    int solarRows = 0, windRows = 0;
    for (auto it = solar.globalMatch(QString::fromUtf8(r.body)); it.hasNext();) {
        // Group 2 is the decimal part, which a solar figure must not have.
        QVERIFY(!it.next().hasCaptured(2));
        ++solarRows;
    }
    for (auto it = wind.globalMatch(QString::fromUtf8(r.body)); it.hasNext(); it.next())
        ++windRows;
    // Every row must match one of the two patterns, so a number in any other form shows up as a
    // shortfall here. The next line then expects two wind types for each solar row.
    QCOMPARE(solarRows + windRows, rows.size());
    QCOMPARE(windRows, 2 * solarRows);
}

void TestSimulatorStandalone::liveSystemWarnings()
{
    const QList<QPair<QString, QString>> fortnight{{QStringLiteral("publishDateTimeFrom"),
                                                    QStringLiteral("2025-06-01T00:00:00Z")},
                                                   {QStringLiteral("publishDateTimeTo"),
                                                    QStringLiteral("2025-06-15T00:00:00Z")}};
    const HttpResult typed = getLive(bmrs(QStringLiteral("/system/warnings"), fortnight));
    QCOMPARE(typed.status, 200);
    const QJsonArray warnings = dataOf(typed.body);
    QVERIFY(warnings.size() >= 2);
    QCOMPARE(QJsonDocument::fromJson(typed.body)[QStringLiteral("metadata")][QStringLiteral("datasets")][0].toString(),
             QStringLiteral("SYSWARN"));
    const QSet<QString> keys{QStringLiteral("publishTime"), QStringLiteral("warningType"),
                             QStringLiteral("warningText")};
    for (const QJsonValue &w : warnings)
        QCOMPARE(keysOf(w), keys);

    // The dataset path: the same warnings without their type.
    const QJsonArray rows = dataOf(getLive(bmrs(QStringLiteral("/datasets/SYSWARN"), fortnight)).body);
    // Both paths must give the same warnings in the same order, as the rows are compared by
    // position below.
    QCOMPARE(rows.size(), warnings.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(keysOf(rows[i]),
                 (QSet<QString>{QStringLiteral("dataset"), QStringLiteral("publishTime"),
                                QStringLiteral("warningText")}));
        QCOMPARE(rows[i][QStringLiteral("warningText")], warnings[i][QStringLiteral("warningText")]);
    }

    // A type asked for: only that type. No window: the latest warning alone.
    const QString type = warnings[0][QStringLiteral("warningType")].toString();
    QList<QPair<QString, QString>> ofType = fortnight;
    ofType.append({QStringLiteral("warningType"), type});
    const QJsonArray typedOnly = dataOf(getLive(bmrs(QStringLiteral("/system/warnings"), ofType)).body);
    QVERIFY(!typedOnly.isEmpty() && typedOnly.size() <= warnings.size());
    for (const QJsonValue &w : typedOnly)
        QCOMPARE(w[QStringLiteral("warningType")].toString(), type);
    const QJsonArray latest = dataOf(getLive(bmrs(QStringLiteral("/system/warnings"))).body);
    // Without a window the reply isn't the full list but the one latest warning, which must not
    // lie in the future.
    QCOMPARE(latest.size(), 1);
    QVERIFY(instant(latest[0][QStringLiteral("publishTime")]) <= QDateTime::currentDateTimeUtc());

    // The idealised picture publishes none.
    const HttpResult spec = get(bmrs(QStringLiteral("/system/warnings"), fortnight));
    // The request is valid for the spec profile too; it answers 200 with an empty list.
    QCOMPARE(spec.status, 200);
    QCOMPARE(dataOf(spec.body).size(), 0);
}

// Provides main() with a QCoreApplication, so the tests have an event loop but need no display.
// The moc file below has to be included because the class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestSimulatorStandalone)
#include "tst_simulator_standalone.moc"
