#pragma once

// The date arithmetic behind DatePickerDialog: which days of a month are
// shown and selectable, month navigation within a first and last date, and
// the selected day.
//
// Dates cross into QML as "yyyy-MM-dd" texts (format::kIsoDate, never as
// JavaScript Date objects, whose time zone would shift the day):
//
//   DatePickerDialog {
//       firstDate: "2020-01-01"; lastDate: day.lastDate; initialDate: day.initialDate
//       onPicked: date => day.pick(date)
//   }
//
// Weeks start on Sunday (en_US); a month grid holds blank cells before its
// first day and then one cell per day of the month.

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace wattmere {

class DatePickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Dates "yyyy-MM-dd"; an empty or invalid text means "no limit" for the
    // range ends and "none" for the current date.
    Q_PROPERTY(QString firstDate READ firstDateText NOTIFY rangeChanged)
    Q_PROPERTY(QString lastDate READ lastDateText NOTIFY rangeChanged)
    Q_PROPERTY(QString currentDate READ currentDateText WRITE setCurrentDateText NOTIFY monthChanged)
    Q_PROPERTY(QString selectedDate READ selectedDateText NOTIFY selectionChanged)
    // "Tue, Dec 15": the selected day in the dialog's header.
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY selectionChanged)
    Q_PROPERTY(int year READ year NOTIFY monthChanged)
    Q_PROPERTY(int month READ month NOTIFY monthChanged)
    // "December 2026"
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY monthChanged)
    Q_PROPERTY(bool previousMonthEnabled READ previousMonthEnabled NOTIFY monthChanged)
    Q_PROPERTY(bool nextMonthEnabled READ nextMonthEnabled NOTIFY monthChanged)
    // Cells of the shown month: {date ("" for a blank), day (0 for a blank),
    // enabled, selected, current}.
    Q_PROPERTY(QVariantList days READ days NOTIFY daysChanged)
    Q_PROPERTY(QStringList weekdayNames READ weekdayNames CONSTANT)

public:
    struct DayCell
    {
        QDate date; // invalid for a blank cell before the 1st
        bool enabled = false;
        bool selected = false;
        bool current = false;

        bool operator==(const DayCell &) const = default;
    };

    explicit DatePickerModel(QObject *parent = nullptr);

    // Sets the range and shows `initial`'s month with `initial` selected.
    // An initial date outside the range is moved to the nearest end of it;
    // a last date before the first is raised to the first.
    Q_INVOKABLE void reset(const QString &firstDate, const QString &lastDate, const QString &initialDate);
    void reset(QDate first, QDate last, QDate initial);

    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();
    // Selects a day of the range (and shows its month); false, changing
    // nothing, for a day outside it or a text that is not a date.
    Q_INVOKABLE bool select(const QString &date);
    bool select(QDate date);
    // Moves the selection by `days` (the arrow keys: ±1, ±7), stopping at the
    // ends of the range; false when the selection stays where it was.
    Q_INVOKABLE bool moveSelection(int days);
    // The same by whole months (Page Up / Page Down), the day of the month
    // kept where the month has it.
    Q_INVOKABLE bool moveSelectionMonths(int months);

    QDate first() const { return m_first; }
    QDate last() const { return m_last; }
    QDate selected() const { return m_selected; }
    QString firstDateText() const;
    QString lastDateText() const;
    QString currentDateText() const;
    void setCurrentDateText(const QString &date);
    QString selectedDateText() const;
    QString selectedTitle() const;
    int year() const { return m_year; }
    int month() const { return m_month; }
    QString monthTitle() const;
    bool previousMonthEnabled() const;
    bool nextMonthEnabled() const;
    QVariantList days() const;
    QStringList weekdayNames() const;

    // The pure rules, for tests and other callers.
    static QDate parse(const QString &text);
    static QString text(QDate date);
    // Within [first, last]; an invalid end does not limit.
    static bool isSelectable(QDate date, QDate first, QDate last);
    // `date` moved into [first, last].
    static QDate clamp(QDate date, QDate first, QDate last);
    // Blank cells up to the weekday of the 1st (Sunday first), then each day.
    static QList<DayCell> monthGrid(int year, int month, QDate first, QDate last, QDate selected, QDate current);
    // Whether the month before / after (year, month) holds a selectable day.
    static bool hasPreviousMonth(int year, int month, QDate first);
    static bool hasNextMonth(int year, int month, QDate last);

Q_SIGNALS:
    void rangeChanged();
    void selectionChanged();
    void monthChanged();
    void daysChanged();

private:
    void showMonth(int year, int month);

    QDate m_first;
    QDate m_last;
    QDate m_selected;
    QDate m_current;
    int m_year;
    int m_month;
};

} // namespace wattmere
