/*
 * Exercises a calendar model through two routes: static functions that get their dates as
 * arguments, and a model object that is loaded with ISO date strings by reset() and then moved by
 * month steps and select(). Methods ending in _data fill a table, and Qt Test runs the method of
 * the same name once per row, fetching columns by name. The static checks settle the grid, range
 * and navigation rules, and the object checks then show those rules holding across a sequence of
 * calls. A model is built inside the test that uses it, so no selection or month carries over from
 * one test to the next.
 */
#include "widgets/date_picker_model.h"

#include <QSignalSpy>
#include <QTest>

using namespace wattmere;

namespace {

// Text that does not match the pattern gives an invalid QDate rather than an error, and an invalid
// date is also what stands for "no limit" in the range checks, so a mistyped literal can silently
// widen a range.
QDate d(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// The date arithmetic of the shared date picker: month grids, the selectable
// range, month navigation and selection.
class TestDatePickerModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The blanks column is the number of empty cells before the 1st, from 0 for a Sunday start to
    // 6 for a Saturday start.
    void monthGridLayout_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("blanks");
        QTest::addColumn<int>("days");
        // Sunday opens the week.
        QTest::newRow("starts on a Sunday") << 2020 << 3 << 0 << 31;
        // The widest offset together with a leap-year February: 6 blanks + 29 days = 35 cells.
        QTest::newRow("starts on a Saturday") << 2020 << 2 << 6 << 29;
        QTest::newRow("starts on a Wednesday") << 2020 << 1 << 3 << 31;
        // The smallest grid: no blanks and 28 days fill exactly four weeks.
        QTest::newRow("February of a common year") << 2026 << 2 << 0 << 28;
        QTest::newRow("December 2026 starts on a Tuesday") << 2026 << 12 << 2 << 31;
    }
    void monthGridLayout()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, blanks);
        QFETCH(int, days);
        // The four empty arguments are, in order, the first date, last date, selected date and
        // current date; null dates leave the grid unlimited and unmarked.
        const auto cells = DatePickerModel::monthGrid(year, month, {}, {}, {}, {});
        // Nothing is padded after the last day, so December 2026 gives 2 + 31 = 33 cells, not a
        // multiple of seven. The size is checked before the indexing below relies on it.
        QCOMPARE(cells.size(), blanks + days);
        for (int i = 0; i < blanks; ++i)
            QVERIFY2(!cells[i].date.isValid(), qPrintable(QString::number(i)));
        QCOMPARE(cells[blanks].date, QDate(year, month, 1));
        QCOMPARE(cells.last().date, QDate(year, month, days));
        // Qt numbers Monday 1 to Sunday 7. Modulo 7 turns Sunday into 0 and leaves the rest alone,
        // so Tuesday 1 December 2026 gives 2, which ties the expected blanks to the real calendar.
        QCOMPARE(cells[blanks].date.dayOfWeek() % 7, blanks);
    }

    // Both ends of the range are inclusive, so the rows sit on each limit and one day outside it.
    void enabledDays_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("enabled");
        const QDate first = d("2020-01-01");
        const QDate last = d("2026-12-15");
        QTest::newRow("first day itself") << first << last << first << true;
        QTest::newRow("day before the first") << first << last << d("2019-12-31") << false;
        QTest::newRow("last day itself") << first << last << last << true;
        QTest::newRow("day after the last") << first << last << d("2026-12-16") << false;
        QTest::newRow("inside") << first << last << d("2024-02-29") << true;
        // Null limits leave the range open at both ends.
        QTest::newRow("no limits") << QDate() << QDate() << d("1999-01-01") << true;
    }
    void enabledDays()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QDate, day);
        QFETCH(bool, enabled);
        // The same answer is demanded from the direct check and from the cell in the day's own
        // month. A day outside the range therefore stays in the grid and is merely disabled.
        QCOMPARE(DatePickerModel::isSelectable(day, first, last), enabled);
        const auto cells = DatePickerModel::monthGrid(day.year(), day.month(), first, last, {}, {});
        // Blank cells hold invalid dates, which cannot equal the valid day sought, so the search
        // needs no knowledge of the offset.
        const auto cell = std::find_if(cells.begin(), cells.end(), [&](const auto &c) { return c.date == day; });
        // QVERIFY returns from the test on failure, which keeps the end iterator from being
        // dereferenced on the next line.
        QVERIFY(cell != cells.end());
        QCOMPARE(cell->enabled, enabled);
    }

    // The previous and next columns say whether a step in that direction is allowed from the given
    // month.
    void monthNavigation_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        // Range 1 January 2020 to 15 December 2026.
        QTest::newRow("month of the first date") << 2020 << 1 << false << true;
        QTest::newRow("month after it") << 2020 << 2 << true << true;
        QTest::newRow("month of the last date") << 2026 << 12 << true << false;
        QTest::newRow("month before it") << 2026 << 11 << true << true;
    }
    void monthNavigation()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        QCOMPARE(DatePickerModel::hasPreviousMonth(year, month, d("2020-01-01")), previous);
        QCOMPARE(DatePickerModel::hasNextMonth(year, month, d("2026-12-15")), next);
    }

    // A neighbouring month is open as soon as it holds one selectable day: a last date of 30
    // November closes December, while 1 December opens it. The first date works the same way in
    // reverse.
    void lastDateAtMonthEndClosesNextMonth()
    {
        QVERIFY(!DatePickerModel::hasNextMonth(2026, 11, d("2026-11-30")));
        QVERIFY(DatePickerModel::hasNextMonth(2026, 11, d("2026-12-01")));
        QVERIFY(!DatePickerModel::hasPreviousMonth(2020, 2, d("2020-02-01")));
        QVERIFY(DatePickerModel::hasPreviousMonth(2020, 2, d("2020-01-31")));
    }

    void initialDateIsMovedIntoTheRange_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("selected");
        QTest::newRow("inside") << "2024-06-10"
                                << "2024-06-10";
        QTest::newRow("before the first date") << "2019-12-30"
                                               << "2020-01-01";
        QTest::newRow("after the last date") << "2027-01-02"
                                             << "2026-12-15";
        // Text that cannot be parsed falls back to the last date of the range, not to the first.
        QTest::newRow("not a date") << "soon"
                                    << "2026-12-15";
    }
    void initialDateIsMovedIntoTheRange()
    {
        QFETCH(QString, initial);
        QFETCH(QString, selected);
        DatePickerModel model;
        model.reset(QStringLiteral("2020-01-01"), QStringLiteral("2026-12-15"), initial);
        QCOMPARE(model.selectedDateText(), selected);
        // The month on show follows the adjusted selection, not the text passed in: 2027-01-02
        // opens December 2026. The temporary byte array lives until the end of this statement, so
        // the pointer stays valid during the call.
        const QDate shown = d(selected.toLatin1().constData());
        QCOMPARE(model.year(), shown.year());
        QCOMPARE(model.month(), shown.month());
    }

    void navigationStopsAtTheRangeEnds()
    {
        DatePickerModel model;
        // The range ends on 10 March, yet the whole of March can be browsed, because navigation
        // works by month and not by day.
        model.reset(QStringLiteral("2020-01-01"), QStringLiteral("2020-03-10"), QStringLiteral("2020-02-14"));
        QCOMPARE(model.monthTitle(), QStringLiteral("February 2020"));
        QCOMPARE(model.selectedTitle(), QStringLiteral("Fri, Feb 14"));
        model.nextMonth();
        QCOMPARE(model.monthTitle(), QStringLiteral("March 2020"));
        QVERIFY(!model.nextMonthEnabled());
        // A step past the end is ignored, leaving the month as it was, even when the caller has
        // not consulted nextMonthEnabled().
        model.nextMonth();
        QCOMPARE(model.monthTitle(), QStringLiteral("March 2020"));
        model.previousMonth();
        model.previousMonth();
        QCOMPARE(model.monthTitle(), QStringLiteral("January 2020"));
        QVERIFY(!model.previousMonthEnabled());
        model.previousMonth();
        QCOMPARE(model.monthTitle(), QStringLiteral("January 2020"));
        // Browsing does not change the selection.
        QCOMPARE(model.selectedDateText(), QStringLiteral("2020-02-14"));
    }

    void navigationCrossesYears()
    {
        DatePickerModel model;
        // Null strings as limits leave both directions open, so the year change is the sole thing
        // under test: December 2025 to January 2026, then back two months to November 2025.
        model.reset(QString(), QString(), QStringLiteral("2025-12-31"));
        model.nextMonth();
        QCOMPARE(model.year(), 2026);
        QCOMPARE(model.month(), 1);
        model.previousMonth();
        model.previousMonth();
        QCOMPARE(model.year(), 2025);
        QCOMPARE(model.month(), 11);
    }

    void selection()
    {
        DatePickerModel model;
        model.reset(QStringLiteral("2020-01-01"), QStringLiteral("2026-12-15"), QStringLiteral("2026-12-15"));
        // The spy is attached after reset(), so it counts signals from select() alone.
        QSignalSpy selectionChanges(&model, &DatePickerModel::selectionChanged);
        QVERIFY(!model.select(QStringLiteral("2026-12-16")));
        QVERIFY(!model.select(QStringLiteral("2019-12-31")));
        // As a date this lies inside the range; it is refused because it is not in ISO form.
        QVERIFY(!model.select(QStringLiteral("31/12/2025")));
        QCOMPARE(selectionChanges.count(), 0);
        QCOMPARE(model.selectedDateText(), QStringLiteral("2026-12-15"));

        QVERIFY(model.select(QStringLiteral("2026-12-01")));
        QCOMPARE(model.selectedDateText(), QStringLiteral("2026-12-01"));
        // Read after the selection so that the cells reflect it; the count below then proves that
        // the old mark on the 15th has gone.
        const QVariantList days = model.days();
        int selectedCells = 0;
        for (const QVariant &cell : days) {
            const QVariantMap m = cell.toMap();
            if (m.value(QStringLiteral("selected")).toBool()) {
                ++selectedCells;
                QCOMPARE(m.value(QStringLiteral("date")).toString(), QStringLiteral("2026-12-01"));
                QCOMPARE(m.value(QStringLiteral("day")).toInt(), 1);
            }
        }
        QCOMPARE(selectedCells, 1);
        // The 16th onwards are shown but not selectable; blanks carry no day.
        QCOMPARE(days.size(), 2 + 31);
        // toInt() gives 0 for an absent key as well as for a stored 0, so either form of blank
        // passes.
        QCOMPARE(days[0].toMap().value(QStringLiteral("day")).toInt(), 0);
        // Day n sits at index 2 + n - 1 after the two blanks, so 2 + 14 is the 15th, the last
        // selectable day, and 2 + 15 is the 16th.
        QVERIFY(days[2 + 14].toMap().value(QStringLiteral("enabled")).toBool());
        QVERIFY(!days[2 + 15].toMap().value(QStringLiteral("enabled")).toBool());
    }

    void currentDateIsMarked()
    {
        DatePickerModel model;
        model.setCurrentDateText(QStringLiteral("2026-12-15"));
        model.reset(QStringLiteral("2020-01-01"), QStringLiteral("2026-12-15"), QStringLiteral("2026-12-03"));
        // The static grid is handed the current date directly, while days() further down has to
        // take it from setCurrentDateText(); both must mark the same cell.
        const auto cells = DatePickerModel::monthGrid(2026, 12, model.first(), model.last(), model.selected(),
                                                      d("2026-12-15"));
        QVERIFY(cells[2 + 14].current);
        // Current and selected are separate flags: the 15th is today and the 3rd, at index 2 + 2,
        // is chosen.
        QVERIFY(!cells[2 + 2].current);
        QVERIFY(cells[2 + 2].selected);
        QCOMPARE(model.days()[2 + 14].toMap().value(QStringLiteral("current")).toBool(), true);
    }

    // A reversed range collapses to one day: the last date is raised from 1 to 15 December, and
    // the initial 10 December then moves up to that day.
    void lastBeforeFirstIsRaised()
    {
        DatePickerModel model;
        model.reset(QStringLiteral("2026-12-15"), QStringLiteral("2026-12-01"), QStringLiteral("2026-12-10"));
        QCOMPARE(model.lastDateText(), QStringLiteral("2026-12-15"));
        QCOMPARE(model.selectedDateText(), QStringLiteral("2026-12-15"));
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc output
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDatePickerModel)
#include "tst_date_picker_model.moc"
