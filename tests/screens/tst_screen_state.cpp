// What every screen's state shares (ScreenState: its loads, how old its data
// is, its export list) and the day a screen shows (DayCursor: its moves, its
// bounds and the picker's range). Runs with TZ=Europe/London.

#include "screens/common/clock.h"
#include "screens/common/csv_table.h"
#include "screens/common/day_cursor.h"
#include "screens/common/load_status.h"
#include "screens/common/screen_state.h"
#include "model_rows.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <stdexcept>

Q_DECLARE_METATYPE(wattmere::CsvTable)

using namespace wattmere;

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

void setNow(const QDateTime &at)
{
    clock::setNowForTesting([at] { return at; });
}

CsvTable table(const QString &id, const QString &title, QList<QStringList> rows = {})
{
    return {id, title, csv::suggestedFileName(QStringLiteral("test"), id, QDate(2026, 12, 15)),
            QStringList{QStringLiteral("Period"), QStringLiteral("Price (£/MWh)")}, std::move(rows)};
}

// A screen with three loads whose tables the test sets; `named` stands for a
// screen whose menu lists its tables by name only (empty rows).
class FakeState : public ScreenState
{
    Q_OBJECT

public:
    explicit FakeState(bool named = false)
        : m_named(named)
    {
        for (int i = 0; i < 3; ++i)
            addLoad();
        exportsFollow(this, &FakeState::tablesChanged);
    }

    LoadStatus &load(int i) const { return *loads().at(i); }
    void setTables(QList<CsvTable> tables)
    {
        m_tables = std::move(tables);
        Q_EMIT tablesChanged();
    }
    void refresh() override { ++refreshes; }
    QList<CsvTable> csvTables() const override { return m_tables; }

    int refreshes = 0;
    // How many times the export menu's tables were worked out.
    mutable int menuReads = 0;

Q_SIGNALS:
    void tablesChanged();

protected:
    QList<CsvTable> menuTables() const override
    {
        ++menuReads;
        if (!m_named)
            return csvTables();
        QList<CsvTable> names = m_tables;
        for (CsvTable &t : names)
            t.rows.clear();
        return names;
    }

private:
    bool m_named;
    QList<CsvTable> m_tables;
};

// Brings `status` to what `spec` says, at 2024-06-03 `hh:mm` UTC where it
// names a time: "idle" (never begun), "running" (never loaded), "ready hh:mm",
// "reloading hh:mm" (ready then, running again), "failed hh:mm" (ready then,
// failed since), "failed" (never loaded).
void bringTo(LoadStatus &status, const QString &spec)
{
    const QStringList parts = spec.split(u' ');
    const QString what = parts.at(0);
    if (parts.size() > 1) {
        const QTime at = QTime::fromString(parts.at(1), u"HH:mm");
        setNow(QDateTime(QDate(2024, 6, 3), at, QTimeZone::utc()));
        status.succeed(status.begin());
    }
    if (what == u"running" || what == u"reloading")
        status.begin();
    else if (what == u"failed")
        status.fail(status.begin(), std::make_exception_ptr(std::runtime_error("down")));
}

} // namespace

class TestScreenState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { clock::setNowForTesting({}); }

    // ---- the loads -----------------------------------------------------------

    // `loading` is any load running, `failed` any load showing its error, and
    // `loadedAt` the oldest last success among the loads that show data.
    void loadsTogether_data()
    {
        QTest::addColumn<QStringList>("loads");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QDateTime>("loadedAt");
        QTest::newRow("nothing begun") << QStringList{"idle", "idle", "idle"} << false << false << QDateTime();
        QTest::newRow("first loads running")
            << QStringList{"running", "running", "idle"} << true << false << QDateTime();
        QTest::newRow("one loaded, the others never")
            << QStringList{"idle", "ready 14:03", "running"} << true << false << utc(2024, 6, 3, 14, 3);
        QTest::newRow("the oldest of all")
            << QStringList{"ready 14:07", "ready 14:03", "ready 14:07"} << false << false << utc(2024, 6, 3, 14, 3);
        QTest::newRow("kept while it reloads")
            << QStringList{"ready 14:07", "reloading 14:03", "ready 14:07"} << true << false << utc(2024, 6, 3, 14, 3);
        QTest::newRow("a failed load shows its error, not its data")
            << QStringList{"ready 14:07", "failed 14:03", "ready 14:09"} << false << true << utc(2024, 6, 3, 14, 7);
        QTest::newRow("every load failed")
            << QStringList{"failed 14:03", "failed", "failed 14:05"} << false << true << QDateTime();
        QTest::newRow("a failure and a load running")
            << QStringList{"failed", "running", "ready 13:58"} << true << true << utc(2024, 6, 3, 13, 58);
    }

    void loadsTogether()
    {
        QFETCH(QStringList, loads);
        QFETCH(bool, loading);
        QFETCH(bool, failed);
        QFETCH(QDateTime, loadedAt);
        FakeState state;
        QCOMPARE(state.loads().size(), 3);
        for (int i = 0; i < 3; ++i)
            bringTo(state.load(i), loads.at(i));
        QCOMPARE(state.loading(), loading);
        QCOMPARE(state.failed(), failed);
        QCOMPARE(state.loadedAt(), loadedAt);
        // QML reads the same.
        QCOMPARE(state.property("loading").toBool(), loading);
        QCOMPARE(state.property("loadedAt").toDateTime(), loadedAt);
    }

    // `loadingChanged` only when the answer changes; `loadsChanged` and
    // `exportsChanged` with every change of any load.
    void signalsOfTheLoads()
    {
        FakeState state;
        QSignalSpy loading(&state, &ScreenState::loadingChanged);
        QSignalSpy loads(&state, &ScreenState::loadsChanged);
        QSignalSpy exports(&state, &ScreenState::exportsChanged);
        const int first = state.load(0).begin();
        const int second = state.load(1).begin();
        QCOMPARE(loading.size(), 1);
        state.load(0).succeed(first);
        QCOMPARE(loading.size(), 1); // the second still runs
        state.load(1).fail(second, std::make_exception_ptr(std::runtime_error("down")));
        QCOMPARE(loading.size(), 2);
        QVERIFY(!state.loading());
        QCOMPARE(loads.size(), 4);
        QCOMPARE(exports.size(), 4);
        // A load's status that no longer counts changes nothing.
        state.load(0).succeed(first - 1);
        QCOMPARE(loads.size(), 4);
    }

    // ---- the export list -----------------------------------------------------

    void exportsFollowTheTables_data()
    {
        QTest::addColumn<QList<CsvTable>>("tables");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("nothing shown") << QList<CsvTable>{} << false << QStringList{} << QStringList{};
        QTest::newRow("one table") << QList<CsvTable>{table("sip", "System prices", {{"1", "71.2"}})} << false
                                   << QStringList{"sip"} << QStringList{"Export System prices as CSV…"};
        QTest::newRow("in the state's order")
            << QList<CsvTable>{table("periods", "Settlement Period Data"), table("mid", "Market index")} << false
            << QStringList{"periods", "mid"}
            << QStringList{"Export Settlement Period Data as CSV…", "Export Market index as CSV…"};
        QTest::newRow("named only for the menu")
            << QList<CsvTable>{table("four-week-chart", "Weekly generation", {{"1", "2"}})} << true
            << QStringList{"four-week-chart"} << QStringList{"Export Weekly generation as CSV…"};
    }

    void exportsFollowTheTables()
    {
        QFETCH(QList<CsvTable>, tables);
        QFETCH(bool, named);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, texts);
        FakeState state(named);
        QSignalSpy changed(&state, &ScreenState::exportsChanged);
        state.setTables({table("old", "Gone")});
        state.setTables(tables);
        QCOMPARE(changed.size(), 2);

        const auto *exports = qobject_cast<RowModel *>(state.property("exports").value<QObject *>());
        QVERIFY(exports);
        QStringList gotIds;
        QStringList gotTexts;
        for (const QVariantMap &entry : test::modelRows(*exports)) {
            gotIds.append(entry.value(QStringLiteral("sectionId")).toString());
            gotTexts.append(entry.value(QStringLiteral("text")).toString());
            QVERIFY(entry.value(QStringLiteral("fileUrl")).toUrl().isLocalFile());
        }
        QCOMPARE(gotIds, ids);
        QCOMPARE(gotTexts, texts);

        // Each is saved whole, also one the menu names only.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const CsvTable &t : tables) {
            const QString path = dir.filePath(t.id + QStringLiteral(".csv"));
            QCOMPARE(state.exportCsv(t.id, QUrl::fromLocalFile(path)), QString());
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), csv::text(t));
        }
    }

    // The menu's tables are worked out only when the list is read, once per
    // change, into the same model; a read after a change sees the new rows.
    void exportsWorkedOutWhenRead()
    {
        FakeState state;
        state.setTables({table("sip", "System prices", {{"1", "71.2"}})});
        state.load(0).begin();
        QCOMPARE(state.menuReads, 0);

        RowModel *exports = state.exports();
        QCOMPARE(state.menuReads, 1);
        QCOMPARE(test::modelRows(*exports).value(0).value(QStringLiteral("sectionId")).toString(),
                 QStringLiteral("sip"));
        QCOMPARE(state.exports(), exports);
        QCOMPARE(state.menuReads, 1);

        // A binding that reads the list on the change signal gets the new rows.
        QStringList seen;
        connect(&state, &ScreenState::exportsChanged, &state, [&] {
            for (const QVariantMap &entry : test::modelRows(*state.exports()))
                seen.append(entry.value(QStringLiteral("sectionId")).toString());
        });
        QSignalSpy count(exports, &RowModel::countChanged);
        state.setTables({table("mid", "Market index"), table("periods", "Settlement periods")});
        QCOMPARE(seen, (QStringList{"mid", "periods"}));
        QCOMPARE(count.size(), 1);
        QCOMPARE(state.exports(), exports);
        QCOMPARE(state.menuReads, 2);
    }

    // An id the state does not offer (a section no longer shown) writes
    // nothing and says so.
    void exportCsvOfAnUnknownId()
    {
        FakeState state;
        state.setTables({table("sip", "System prices", {{"1", "71.2"}})});
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("mid.csv"));
        QString message;
        QVERIFY(QMetaObject::invokeMethod(&state, "exportCsv", Q_RETURN_ARG(QString, message),
                                          Q_ARG(QString, QStringLiteral("mid")),
                                          Q_ARG(QUrl, QUrl::fromLocalFile(path))));
        QCOMPARE(message, QStringLiteral("Could not save mid.csv: this section has no data to export"));
        QVERIFY(!QFile::exists(path));
    }

    // refresh() reaches the screen's own through the base (QML, live mode).
    void refreshIsTheScreens()
    {
        FakeState state;
        QVERIFY(QMetaObject::invokeMethod(&state, "refresh"));
        QCOMPARE(state.refreshes, 1);
    }

    // ---- the day -------------------------------------------------------------

    // One move from `day` at the moment `now`: where the day is then, whether
    // next is still enabled, and whether the move was announced.
    void dayMoves_data()
    {
        QTest::addColumn<int>("stop");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("move"); // "previous", "next" or "pick <text>"
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<bool>("nextEnabled");
        QTest::addColumn<bool>("changed");
        const int utcToday = int(DayCursor::Stop::UtcToday);
        const int localToday = int(DayCursor::Stop::LocalToday);
        const int never = int(DayCursor::Stop::Never);
        const QDateTime evening = utc(2026, 12, 15, 23, 59, 59);

        QTest::newRow("back from the first pickable day")
            << utcToday << QDate(2020, 1, 1) << evening << "previous" << QDate(2019, 12, 31) << true << true;
        QTest::newRow("forward onto today")
            << utcToday << QDate(2026, 12, 14) << evening << "next" << QDate(2026, 12, 15) << false << true;
        QTest::newRow("next on today does nothing")
            << utcToday << QDate(2026, 12, 15) << evening << "next" << QDate(2026, 12, 15) << false << false;
        QTest::newRow("back from today") << utcToday << QDate(2026, 12, 15) << evening << "previous"
                                         << QDate(2026, 12, 14) << true << true;
        // An instant given in another zone counts by its UTC date.
        QTest::newRow("today by the UTC date of an offset instant")
            << utcToday << QDate(2026, 12, 15) << QDateTime(QDate(2026, 12, 16), QTime(0, 30), Qt::OffsetFromUTC, 3600)
            << "next" << QDate(2026, 12, 15) << false << false;
        // 23:30 UTC in June is 00:30 of the next day in London.
        QTest::newRow("UTC today before London's midnight")
            << utcToday << QDate(2026, 6, 15) << utc(2026, 6, 15, 23, 30) << "next" << QDate(2026, 6, 15) << false
            << false;
        QTest::newRow("local today after London's midnight")
            << localToday << QDate(2026, 6, 15) << utc(2026, 6, 15, 23, 30) << "next" << QDate(2026, 6, 16) << false
            << true;
        QTest::newRow("local today at noon") << localToday << QDate(2026, 12, 14) << utc(2026, 12, 14, 12, 0) << "next"
                                             << QDate(2026, 12, 14) << false << false;
        QTest::newRow("never stops") << never << QDate(2026, 12, 15) << evening << "next" << QDate(2026, 12, 16) << true
                                     << true;
        QTest::newRow("pick a day of the range")
            << utcToday << QDate(2026, 12, 15) << evening << "pick 2024-03-05" << QDate(2024, 3, 5) << true << true;
        QTest::newRow("pick today") << utcToday << QDate(2024, 3, 5) << evening << "pick 2026-12-15"
                                    << QDate(2026, 12, 15) << false << true;
        // The picker offers only its range; a date given outside it is shown.
        QTest::newRow("pick before the first pickable day")
            << utcToday << QDate(2026, 12, 15) << evening << "pick 2019-06-01" << QDate(2019, 6, 1) << true << true;
        // The day shown, picked again, is loaded again.
        QTest::newRow("pick the day shown")
            << utcToday << QDate(2024, 3, 5) << evening << "pick 2024-03-05" << QDate(2024, 3, 5) << true << true;
        QTest::newRow("pick a text that is not a date")
            << utcToday << QDate(2024, 3, 5) << evening << "pick 31/12/2019" << QDate(2024, 3, 5) << true << false;
        QTest::newRow("pick a date that does not exist")
            << utcToday << QDate(2024, 3, 5) << evening << "pick 2025-02-29" << QDate(2024, 3, 5) << true << false;
    }

    void dayMoves()
    {
        QFETCH(int, stop);
        QFETCH(QDate, day);
        QFETCH(QDateTime, now);
        QFETCH(QString, move);
        QFETCH(QDate, expected);
        QFETCH(bool, nextEnabled);
        QFETCH(bool, changed);
        setNow(now);
        DayCursor cursor(day, {.stop = DayCursor::Stop(stop), .firstPickable = QDate(2020, 1, 1)});
        QVERIFY(cursor.previousEnabled());
        QSignalSpy changes(&cursor, &DayCursor::changed);
        if (move == u"previous")
            QVERIFY(QMetaObject::invokeMethod(&cursor, "previous"));
        else if (move == u"next")
            QVERIFY(QMetaObject::invokeMethod(&cursor, "next"));
        else
            QVERIFY(QMetaObject::invokeMethod(&cursor, "pick", Q_ARG(QString, move.mid(5))));
        QCOMPARE(cursor.date(), expected);
        QCOMPARE(cursor.nextEnabled(), nextEnabled);
        QCOMPARE(cursor.property("nextEnabled").toBool(), nextEnabled);
        QCOMPARE(changes.size(), changed ? 1 : 0);
    }

    // What the date bar and the picker show of a day.
    void dayTexts_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("firstPickable");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("pickable");
        QTest::addColumn<QString>("firstDate");
        QTest::newRow("pickable") << QDate(2024, 3, 5) << QDate(2020, 1, 1) << "05 Mar 2024"
                                  << "2024-03-05" << true << "2020-01-01";
        QTest::newRow("without a picker") << QDate(2026, 7, 15) << QDate() << "15 Jul 2026"
                                          << "2026-07-15" << false << "";
        QTest::newRow("before 2000") << QDate(1999, 12, 31) << QDate(1990, 1, 1) << "31 Dec 1999"
                                     << "1999-12-31" << true << "1990-01-01";
    }

    void dayTexts()
    {
        QFETCH(QDate, day);
        QFETCH(QDate, firstPickable);
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(bool, pickable);
        QFETCH(QString, firstDate);
        // 00:30 in London, still the 15th in UTC.
        setNow(utc(2026, 6, 15, 23, 30));
        DayCursor cursor(day, {.stop = DayCursor::Stop::UtcToday, .firstPickable = firstPickable});
        QCOMPARE(cursor.property("text").toString(), text);
        QCOMPARE(cursor.property("key").toString(), key);
        QCOMPARE(cursor.property("pickable").toBool(), pickable);
        QCOMPARE(cursor.property("firstDate").toString(), firstDate);
        QCOMPARE(cursor.property("lastDate").toString(), QStringLiteral("2026-06-15"));
        QCOMPARE(cursor.property("initialDate").toString(), key);
    }

    // The picker's last day is today's UTC date whenever it is asked for,
    // also after midnight without any move of the day.
    void lastDateFollowsTheClock()
    {
        setNow(utc(2026, 12, 15, 23, 59));
        DayCursor cursor(QDate(2026, 12, 15), {.stop = DayCursor::Stop::UtcToday, .firstPickable = QDate(2020, 1, 1)});
        QCOMPARE(cursor.lastDate(), QStringLiteral("2026-12-15"));
        QVERIFY(!cursor.nextEnabled());
        setNow(utc(2026, 12, 16, 0, 1));
        QCOMPARE(cursor.lastDate(), QStringLiteral("2026-12-16"));
        QVERIFY(cursor.nextEnabled());
        cursor.next();
        QCOMPARE(cursor.key(), QStringLiteral("2026-12-16"));
        QVERIFY(!cursor.nextEnabled());
    }
};

QTEST_GUILESS_MAIN(TestScreenState)
#include "tst_screen_state.moc"
