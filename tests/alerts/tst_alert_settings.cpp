// The alert choices kept between runs and the alerts panel's state: what is
// read back, that nothing is written at start, at quit or for a choice that
// changes nothing, that --no-alerts starts with every alert off without
// writing that, the setters' checks and the panel's texts. Every store is an
// INI file in a temporary directory (and the standard paths are in test
// mode): the user's own settings are never touched. Runs with
// TZ=Europe/London.

#include "alerts/alert_settings.h"
#include "alerts/alerts_state.h"
#include "screens/common/clock.h"

#include "model_rows.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <limits>
#include <memory>

using namespace wattmere;
using namespace wattmere::alerts;

namespace {

// UTC here and London time in the expected texts, so the panel's conversion is checked as well:
// 12:35 in June must read 13:35.
QDateTime utc(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc());
}

// The time that the application's clock returns during these tests. initTestCase() installs a
// function that reads this variable at each call, so a new value takes effect at once; init() sets
// it back before each test.
QDateTime g_now;

// A file that is missing or cannot be opened gives the same empty result as an empty one. Where
// that difference matters, nothingKeptNoFile() asks QFile::exists() instead.
QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole file. It is closed, and so fully written, when the helper returns, which must
// happen before a settings object reads the same path.
void writeFile(const QString &file, const QByteArray &text)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// The ids come in the order of the kinds table, not in the order in which the alerts were switched
// on. Expected lists must be written in that order.
QStringList enabledIds(const AlertChoices &choices)
{
    QStringList ids;
    for (const KindInfo &info : kinds()) {
        if (choices[std::size_t(info.kind)].enabled)
            ids.append(info.id);
    }
    return ids;
}

// One of the panel's actions: "on ID", "off ID" or "set ID INDEX VALUE".
bool apply(AlertsState &state, const QString &action)
{
    // The parts are used without a check of their number, so an action must be complete. The text
    // "nan" turns into a real NaN here, which is how a row can hand the setter a value that is not
    // a number.
    const QStringList parts = action.split(QLatin1Char(' '));
    if (parts[0] == u"on" || parts[0] == u"off")
        return state.setEnabled(parts[1], parts[0] == u"on");
    return state.setThreshold(parts[1], parts[2].toInt(), parts[3].toDouble());
}

// QSettings drops comment lines when it writes an INI file, so even a write that stores the same
// values would change these bytes, and the tests can detect it by comparing contents. The
// backslash is how the INI format spells the slash in the key alerts/system-short/enabled. 700
// differs from the default of 500, so finding it proves that the file was read.
const QByteArray kSeed = "; chosen by hand\n[alerts]\nsystem-short\\enabled=true\nsystem-short\\threshold=700\n";

} // namespace

Q_DECLARE_METATYPE(AlertKind)

class TestAlertSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts the files handed out. Qt Test calls init() before each data row as well as before
    // each test, so no row sees a file, or settings cached for a path, from the row before it.
    int m_files = 0;
    QString m_file;

private Q_SLOTS:
    void initTestCase()
    {
        // Comes first, so that anything that looks up a standard path later gets the test location
        // and not the user's own.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Wattmere Tests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_alert_settings"));
        // Without a usable temporary directory the file paths below would be worthless. A failure
        // in initTestCase() keeps the tests from running.
        QVERIFY(m_dir.isValid());
        clock::setNowForTesting([] { return g_now; });
    }
    void init()
    {
        m_file = m_dir.filePath(QStringLiteral("alerts-%1.ini").arg(++m_files));
        // 13:35 in London, the time that lastRaised() expects in its text.
        g_now = utc(2024, 6, 3, 12, 35);
    }

    void roundTrip()
    {
        {
            // The inner scope destroys this object before anything is read back, so the checks
            // below see what reached the file and not what the writer still held in memory.
            AlertSettings settings(m_file);
            settings.writeEnabled(AlertKind::FrequencyOutside, true);
            settings.writeThreshold(AlertKind::FrequencyOutside, 1, 50.3);
            settings.writeThreshold(AlertKind::MarketIndexBelow, 0, -25.5);
            settings.writeEnabled(AlertKind::SystemWarning, true);
            // Switching on and then off again must leave the key in the file with the value false,
            // as checked below, rather than remove it.
            settings.writeEnabled(AlertKind::SystemWarning, false);
        }
        AlertChoices expected = defaultChoices();
        // Only the high edge was written; the low edge of 49.8 is the default that read() fills
        // in.
        expected[std::size_t(AlertKind::FrequencyOutside)] = {true, {49.8, 50.3}};
        expected[std::size_t(AlertKind::MarketIndexBelow)].thresholds[0] = -25.5;
        QVERIFY(AlertSettings(m_file).read() == expected);
        // The keys a later version reads the choices by.
        QSettings raw(m_file, QSettings::IniFormat);
        QCOMPARE(raw.value(u"alerts/frequency-outside/enabled"_qs).toString(), u"true"_qs);
        QCOMPARE(raw.value(u"alerts/frequency-outside/high"_qs).toDouble(), 50.3);
        QCOMPARE(raw.value(u"alerts/market-index-below/threshold"_qs).toDouble(), -25.5);
        QCOMPARE(raw.value(u"alerts/system-warning/enabled"_qs).toString(), u"false"_qs);
        // Four keys for five writes, as the warning's second write replaced its first. Nothing is
        // stored for a value that was not set, such as the band's low edge, so that one goes on
        // following the default.
        QCOMPARE(raw.allKeys().size(), 4);
    }

    void storedValuesRead_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<AlertKind>("kind");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QList<double>>("thresholds");

        // With empty text the test writes no file at all, so this row covers the very first start.
        QTest::newRow("nothing kept: off at the defaults")
            << QByteArray() << AlertKind::FrequencyOutside << false << QList<double>{49.8, 50.2};
        QTest::newRow("on, with its threshold")
            << QByteArray("[alerts]\ncarbon-intensity-below\\enabled=true\ncarbon-intensity-below\\threshold=85\n")
            << AlertKind::CarbonIntensityBelow << true << QList<double>{85};
        // The switch is read strictly: any text other than true, even a plausible yes, leaves the
        // alert off. The threshold is not in the file and so is the default of 500.
        QTest::newRow("only true is on") << QByteArray("[alerts]\nsystem-long\\enabled=yes\n") << AlertKind::SystemLong
                                         << false << QList<double>{500};
        // Each key is judged by itself. 49.95 is too near 50 Hz for a low edge and abc is no
        // number, so both edges fall back to their defaults, yet the alert stays on.
        QTest::newRow("a band edge out of its range, and one not a number: the defaults")
            << QByteArray("[alerts]\nfrequency-outside\\enabled=true\nfrequency-outside\\low=49.95\n"
                          "frequency-outside\\high=abc\n")
            << AlertKind::FrequencyOutside << true << QList<double>{49.8, 50.2};
        // A bad edge does not take the good one with it: 49.5 is kept, while 52 is replaced by the
        // default of 50.2.
        QTest::newRow("one band edge kept, the other out of range")
            << QByteArray("[alerts]\nfrequency-outside\\low=49.5\nfrequency-outside\\high=52\n")
            << AlertKind::FrequencyOutside << false << QList<double>{49.5, 50.2};
        QTest::newRow("a price beyond any market, and not finite")
            << QByteArray("[alerts]\nmarket-index-above\\threshold=1e9\nmarket-index-below\\threshold=nan\n")
            << AlertKind::MarketIndexAbove << false << QList<double>{150};
    }
    void storedValuesRead()
    {
        QFETCH(QByteArray, ini);
        QFETCH(AlertKind, kind);
        QFETCH(bool, enabled);
        QFETCH(QList<double>, thresholds);
        if (!ini.isEmpty())
            writeFile(m_file, ini);
        // A new settings object reads the file as a new start of the application would, with
        // nothing carried over from an earlier one.
        const AlertChoices choices = AlertSettings(m_file).read();
        const AlertChoice &choice = choices[std::size_t(kind)];
        QCOMPARE(choice.enabled, enabled);
        for (int i = 0; i < thresholds.size(); ++i)
            QCOMPARE(choice.thresholds[std::size_t(i)], thresholds[i]);
        // The other alerts are off.
        QCOMPARE(enabledIds(choices).size(), int(enabled));
    }

    // Each row starts from the seed file, applies the user's actions, and states whether the file
    // changed, how many signals came and which alerts a later normal start has on.
    void writtenOnlyWhenTheUserChangesAChoice_data()
    {
        QTest::addColumn<bool>("noAlerts");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("written");
        QTest::addColumn<int>("changes");         // choicesChanged signals
        QTest::addColumn<QStringList>("startOn"); // the alerts the next start has on

        const QStringList kept{u"system-short"_qs};
        QTest::newRow("start and quit") << false << QStringList{} << false << 0 << kept;
        // These actions are valid but ask for what already holds: the seed has the alert on at
        // 700, and system-long is off by default. They must cause neither a write nor a signal.
        QTest::newRow("the choice already made")
            << false << QStringList{u"on system-short"_qs, u"set system-short 0 700"_qs, u"off system-long"_qs} << false
            << 0 << kept;
        // One refusal for each reason: an edge out of its range, a value that is not a number, an
        // alert without thresholds, and an unknown id in both setters.
        QTest::newRow("refused values") << false
                                        << QStringList{u"set frequency-outside 0 49.95"_qs,
                                                       u"set system-short 0 nan"_qs, u"set system-warning 0 1"_qs,
                                                       u"set no-such-alert 0 1"_qs, u"on no-such-alert"_qs}
                                        << false << 0 << kept;
        QTest::newRow("switched on") << false << QStringList{u"on carbon-intensity-below"_qs} << true << 1
                                     << QStringList{u"system-short"_qs, u"carbon-intensity-below"_qs};
        QTest::newRow("switched off") << false << QStringList{u"off system-short"_qs} << true << 1 << QStringList{};
        // A threshold can be changed while its alert is off. It is stored without switching the
        // alert on, so the list of alerts that are on stays as it was; the end of the test checks
        // that 50.25 was kept.
        QTest::newRow("a threshold") << false << QStringList{u"set frequency-outside 1 50.25"_qs} << true << 1 << kept;
        QTest::newRow("--no-alerts: all off, nothing written") << true << QStringList{} << false << 0 << kept;
        // The file says that this alert is on, but under --no-alerts it is already off in memory,
        // so switching it off changes nothing. The stored choice survives and the next normal
        // start has the alert on.
        QTest::newRow("--no-alerts, one switched off that already is")
            << true << QStringList{u"off system-short"_qs} << false << 0 << kept;
        // Writing the one changed choice, and not the whole set held in memory, is what keeps the
        // stored system-short on. Otherwise the off state that --no-alerts imposes would be saved
        // over it.
        QTest::newRow("--no-alerts, then one switched on: only that one written")
            << true << QStringList{u"on frequency-outside"_qs} << true << 1
            << QStringList{u"system-short"_qs, u"frequency-outside"_qs};
    }
    void writtenOnlyWhenTheUserChangesAChoice()
    {
        QFETCH(bool, noAlerts);
        QFETCH(QStringList, actions);
        QFETCH(bool, written);
        QFETCH(int, changes);
        QFETCH(QStringList, startOn);
        writeFile(m_file, kSeed);
        {
            // The state takes ownership of the settings object, and both go at the end of this
            // scope, which plays the part of quitting.
            AlertsState state(std::make_unique<AlertSettings>(m_file), noAlerts);
            QCOMPARE(enabledIds(state.choices()), noAlerts ? QStringList{} : QStringList{u"system-short"_qs});
            // --no-alerts affects the switches alone: the stored threshold of 700 is read in
            // either case, so the panel shows the user's own figure.
            QCOMPARE(state.choices()[std::size_t(AlertKind::SystemShort)].thresholds[0], 700.0);
            // The spy is attached after construction, so it counts the signals that come from the
            // actions and not from loading.
            QSignalSpy changed(&state, &AlertsState::choicesChanged);
            for (const QString &action : std::as_const(actions))
                apply(state, action);
            QCOMPARE(changed.count(), changes);
            QCOMPARE(state.alerts()->count(), kKindCount);
            QCOMPARE(contents(m_file) != kSeed, written); // written at once, not at quit
        }
        // The same check once the state is destroyed: quitting must not write anything that the
        // actions had not.
        QCOMPARE(contents(m_file) != kSeed, written);
        // The next start is made without the flag, as noAlerts is left at its default, so this
        // reads what a normal run would find.
        const AlertChoices next = AlertsState(std::make_unique<AlertSettings>(m_file)).choices();
        QCOMPARE(enabledIds(next), startOn);
        if (actions.contains(u"set frequency-outside 1 50.25"_qs))
            QCOMPARE(next[std::size_t(AlertKind::FrequencyOutside)].thresholds[1], 50.25);
    }

    // A store that holds nothing stays without a file.
    void nothingKeptNoFile()
    {
        {
            AlertsState state(std::make_unique<AlertSettings>(m_file));
            QVERIFY(!state.anyEnabled());
            // Asking for the state that already holds is accepted, so the result is true, but it
            // is no change and must not create the file.
            QVERIFY(state.setEnabled(u"system-long"_qs, false));
            QVERIFY(!state.setThreshold(u"system-long"_qs, 0, 10)); // below 50 MWh
        }
        QVERIFY(!QFile::exists(m_file));
    }

    void setterChecks_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("accepted");

        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("a price") << u"market-index-below"_qs << 0 << -40.0 << true;
        // The limits themselves are allowed: -1000 is accepted and -1000.5, just past it, is
        // refused.
        QTest::newRow("the lowest price") << u"imbalance-price-below"_qs << 0 << -1000.0 << true;
        QTest::newRow("below the lowest") << u"imbalance-price-below"_qs << 0 << -1000.5 << false;
        QTest::newRow("infinite") << u"market-index-above"_qs << 0 << inf << false;
        QTest::newRow("not a number") << u"market-index-above"_qs << 0 << std::numeric_limits<double>::quiet_NaN()
                                      << false;
        QTest::newRow("a size of imbalance") << u"system-short"_qs << 0 << 50.0 << true;
        QTest::newRow("too small an imbalance") << u"system-long"_qs << 0 << 49.0 << false;
        QTest::newRow("a band's low edge") << u"frequency-outside"_qs << 0 << 49.9 << true;
        QTest::newRow("a low edge too near 50 Hz") << u"frequency-outside"_qs << 0 << 49.95 << false;
        QTest::newRow("a high edge too near 50 Hz") << u"frequency-outside"_qs << 1 << 50.05 << false;
        // The band has indices 0 and 1. 50.0 is an ordinary frequency, so the index alone has to
        // cause the refusal.
        QTest::newRow("a band has no third edge") << u"frequency-outside"_qs << 2 << 50.0 << false;
        QTest::newRow("no negative intensity") << u"carbon-intensity-below"_qs << 0 << -1.0 << false;
        QTest::newRow("the warning has no threshold") << u"system-warning"_qs << 0 << 1.0 << false;
        // This is the beginning of two real ids, market-index-below and market-index-above. An id
        // must match as a whole.
        QTest::newRow("an unknown alert") << u"market-index"_qs << 0 << 1.0 << false;
    }
    void setterChecks()
    {
        QFETCH(QString, id);
        QFETCH(int, index);
        QFETCH(double, value);
        QFETCH(bool, accepted);
        // Without a settings object the state starts from the defaults and keeps changes in
        // memory, so these checks involve no file.
        AlertsState state(nullptr);
        // A refused value must leave the whole set of choices as it was, not just the threshold
        // that was asked for, so all of it is compared afterwards.
        const AlertChoices before = state.choices();
        QCOMPARE(state.setThreshold(id, index, value), accepted);
        if (accepted)
            QCOMPARE(state.choices()[std::size_t(*kindOf(id))].thresholds[std::size_t(index)], value);
        else
            QVERIFY(state.choices() == before);
    }

    void panelTexts()
    {
        AlertsState state(nullptr);
        QVERIFY(state.setEnabled(u"frequency-outside"_qs, true));
        QVERIFY(state.setThreshold(u"frequency-outside"_qs, 0, 49.75));
        const QList<AlertRow> &alerts = state.alerts()->rows();
        QCOMPARE(alerts.size(), kKindCount);
        QStringList ids;
        for (const AlertRow &alert : alerts)
            ids.append(alert.alertId);
        // The order matters beyond how the panel looks: the checks below find a row by using the
        // AlertKind value as its index, so the rows must follow the order of that enum.
        QCOMPARE(ids,
                 (QStringList{u"market-index-below"_qs, u"market-index-above"_qs, u"imbalance-price-below"_qs,
                              u"imbalance-price-above"_qs, u"system-short"_qs, u"system-long"_qs,
                              u"frequency-outside"_qs, u"carbon-intensity-below"_qs, u"system-warning"_qs}));

        // What the panel's delegates read: the rows' roles.
        const QVariantMap index = test::rowRoles(*state.alerts(), 0);
        QCOMPARE(index.value(u"title"_qs).toString(), u"Market index price below"_qs);
        QCOMPARE(index.value(u"summary"_qs).toString(), u"Market index price below £0.00/MWh"_qs);
        QCOMPARE(index.value(u"unit"_qs).toString(), u"£/MWh"_qs);
        QCOMPARE(index.value(u"enabled"_qs).toBool(), false);
        // The thresholds of a row are a model of their own, passed to the delegate as a pointer
        // inside a variant. The pointer is checked before use, as value() gives null if the
        // variant holds another type.
        auto *indexThresholds = index.value(u"thresholds"_qs).value<RowModel *>();
        QVERIFY(indexThresholds);
        QCOMPARE(indexThresholds->rowCount(), 1);
        const QVariantMap below = test::rowRoles(*indexThresholds, 0);
        QCOMPARE(below.value(u"label"_qs).toString(), u"Below"_qs);
        QCOMPARE(below.value(u"text"_qs).toString(), u"£0.00/MWh"_qs);
        QCOMPARE(below.value(u"accessibleName"_qs).toString(), u"Market index price below: Below, £/MWh"_qs);
        // The editor works in whole numbers, the value times this scale. For prices 100 makes one
        // count a penny, so the range of -100000 to 600000 is £-1000 to £6000, and a step of 100
        // is one pound.
        QCOMPARE(below.value(u"scale"_qs).toInt(), 100);
        QCOMPARE(below.value(u"scaledMinimum"_qs).toInt(), -100000);
        QCOMPARE(below.value(u"scaledMaximum"_qs).toInt(), 600000);
        QCOMPARE(below.value(u"scaledStep"_qs).toInt(), 100);

        const AlertRow &band = alerts.at(int(AlertKind::FrequencyOutside));
        QCOMPARE(band.enabled, true);
        QCOMPARE(band.summary, u"Frequency outside 49.75–50.20 Hz"_qs);
        const QList<QVariantMap> edges = test::modelRows(*band.thresholds);
        QCOMPARE(edges.size(), 2);
        QCOMPARE(edges.at(0).value(u"text"_qs).toString(), u"49.75 Hz"_qs);
        // 49.75 × 100 = 4975. For the frequency one step is one count, 0.01 Hz, and the high edge
        // cannot go below 5010, which is 50.10 Hz.
        QCOMPARE(edges.at(0).value(u"scaledValue"_qs).toInt(), 4975);
        QCOMPARE(edges.at(1).value(u"label"_qs).toString(), u"High"_qs);
        QCOMPARE(edges.at(1).value(u"scaledStep"_qs).toInt(), 1);
        QCOMPARE(edges.at(1).value(u"scaledMinimum"_qs).toInt(), 5010);

        const AlertRow &shortSystem = alerts.at(int(AlertKind::SystemShort));
        QCOMPARE(shortSystem.summary, u"System short beyond 500 MWh"_qs);
        // An imbalance is counted in whole MWh, so this step of 50 is 50 MWh.
        QCOMPARE(test::rowRoles(*shortSystem.thresholds, 0).value(u"scaledStep"_qs).toInt(), 50);
        QCOMPARE(alerts.at(int(AlertKind::CarbonIntensityBelow)).summary, u"Carbon intensity below 100 gCO₂/kWh"_qs);
        const AlertRow &warning = alerts.at(int(AlertKind::SystemWarning));
        QCOMPARE(warning.summary, u"New system warning"_qs);
        // An alert without thresholds has an empty model and not a null pointer, so a reader of
        // the row can ask for its row count without a special case.
        QCOMPARE(warning.thresholds->rowCount(), 0);
        QVERIFY(warning.unit.isEmpty());
    }

    // A change shows in place: the changed alert's row (and its editor's)
    // is reported changed, no row is rebuilt, and the others stay as they were.
    void panelRowsChangeInPlace_data()
    {
        QTest::addColumn<QString>("action");
        // The row of the alert that must be reported as changed, or -1 when the action changes
        // nothing.
        QTest::addColumn<int>("changedAlert");
        QTest::addColumn<int>("changedEditors");
        QTest::addColumn<bool>("anyEnabledChanges");
        QTest::newRow("switched on") << u"on system-long"_qs << int(AlertKind::SystemLong) << 0 << true;
        QTest::newRow("threshold") << u"set frequency-outside 1 50.25"_qs << int(AlertKind::FrequencyOutside) << 1
                                   << false;
        QTest::newRow("the same threshold") << u"set system-long 0 500"_qs << -1 << 0 << false;
    }
    void panelRowsChangeInPlace()
    {
        QFETCH(QString, action);
        QFETCH(int, changedAlert);
        QFETCH(int, changedEditors);
        QFETCH(bool, anyEnabledChanges);
        AlertsState state(nullptr);
        // Taken before the action and used again after it, which works because the rows are
        // changed in place and not rebuilt. With -1 there is no such alert, so the first row's
        // editors stand in; they must stay unchanged in that case too.
        RowModel *editors = state.alerts()->rows().at(std::max(changedAlert, 0)).thresholds;
        QSignalSpy resets(state.alerts(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(state.alerts(), &QAbstractItemModel::dataChanged);
        QSignalSpy editorChanges(editors, &QAbstractItemModel::dataChanged);
        QSignalSpy anyEnabled(&state, &AlertsState::anyEnabledChanged);
        apply(state, action);
        // A reset would make the view build its delegates anew, and the user would lose the focus
        // in the field being edited. A change must therefore arrive as dataChanged on one row.
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changes.count(), changedAlert < 0 ? 0 : 1);
        // The first argument of dataChanged is the top-left index, whose row is that of the
        // changed alert.
        if (changedAlert >= 0)
            QCOMPARE(changes.at(0).at(0).value<QModelIndex>().row(), changedAlert);
        QCOMPARE(editorChanges.count(), changedEditors);
        // Only switching on the first alert changes whether any is on. A new threshold for an
        // alert that is off must not send this signal.
        QCOMPARE(anyEnabled.count(), anyEnabledChanges ? 1 : 0);
        if (changedEditors > 0)
            QCOMPARE(test::rowRoles(*editors, 1).value(u"text"_qs).toString(), u"50.25 Hz"_qs);
    }

    // The editor counts in steps of the last decimal shown; what it shows
    // and reads back, and what its counts set.
    void thresholdEditor_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("scaled");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("read");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        QTest::newRow("a negative price")
            << u"market-index-below"_qs << 0 << -1240 << u"-12.40"_qs << u"£-12.40/MWh"_qs << -1240 << true << -12.4;
        // The typed text is separate from the scaled value in the row. Spaces around it and the
        // thousands comma are ignored, so 1,250.5 is read as 1250.50, or 125050 counts.
        QTest::newRow("a price typed plainly")
            << u"imbalance-price-above"_qs << 0 << 30000 << u"300.00"_qs << u" 1,250.5 "_qs << 125050 << true << 300.0;
        QTest::newRow("the band's low edge")
            << u"frequency-outside"_qs << 0 << 4980 << u"49.80"_qs << u"49.8 Hz"_qs << 4980 << true << 49.8;
        // Showing and reading text do not check the range, so 52 gives 5200. The setter is what
        // refuses it, and the edge stays at its default of 50.2.
        QTest::newRow("beyond the band's range")
            << u"frequency-outside"_qs << 1 << 5200 << u"52.00"_qs << u"52"_qs << 5200 << false << 50.2;
        QTest::newRow("an imbalance in whole MWh")
            << u"system-short"_qs << 0 << 750 << u"750"_qs << u"750 MWh"_qs << 750 << true << 750.0;
        // Text without a number gives back the fallback passed by the test, -7, so an editor can
        // hand in its present value and keep it.
        QTest::newRow("no number typed") << u"carbon-intensity-below"_qs << 0 << 120 << u"120"_qs << u"low"_qs << -7
                                         << true << 120.0;
        // For a threshold that does not exist the text is empty, reading gives the fallback even
        // though 5 is a number, and setting is refused. The unused slot stays at 0.
        QTest::newRow("no such threshold")
            << u"system-warning"_qs << 0 << 5 << QString() << u"5"_qs << -7 << false << 0.0;
    }
    void thresholdEditor()
    {
        QFETCH(QString, id);
        QFETCH(int, index);
        QFETCH(int, scaled);
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(int, read);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        AlertsState state(nullptr);
        QCOMPARE(state.editText(id, index, scaled), text);
        QCOMPARE(state.scaledFromText(id, index, typed, -7), read);
        QCOMPARE(state.setScaledThreshold(id, index, scaled), accepted);
        const std::optional<AlertKind> kind = kindOf(id);
        // The kind must be known before the next line dereferences it.
        QVERIFY(kind);
        QCOMPARE(state.choices()[std::size_t(*kind)].thresholds[std::size_t(index)], value);
    }

    void lastRaised()
    {
        AlertsState state(nullptr);
        QSignalSpy changed(state.alerts(), &QAbstractItemModel::dataChanged);
        QVERIFY(state.lastRaisedText(AlertKind::MarketIndexBelow, g_now).isEmpty());
        AlertEvent event;
        event.kind = AlertKind::MarketIndexBelow;
        event.valueText = u"£-12.40/MWh"_qs;
        // The event is given no time of its own, so the 13:35 in the text comes from the clock,
        // which init() set to 12:35 UTC.
        state.noteRaised(event);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(state.alerts()->rows().at(0).lastRaised, u"Last raised 13:35: £-12.40/MWh"_qs);
        // The next day (London) names the day.
        QCOMPARE(state.lastRaisedText(AlertKind::MarketIndexBelow, utc(2024, 6, 3, 23, 5)),
                 u"Last raised 03 Jun 2024 13:35: £-12.40/MWh"_qs);
        // The last event is kept for each kind by itself, so raising the lower market index alert
        // leaves the upper one without a text.
        QVERIFY(state.lastRaisedText(AlertKind::MarketIndexAbove, g_now).isEmpty());
    }
};

// Item models and settings need no more than a QCoreApplication, so the panel's state is tested
// without a display or any QML.
QTEST_GUILESS_MAIN(TestAlertSettings)
#include "tst_alert_settings.moc"
