#include "date_picker_model.h"

#include "date_patterns.h"

#include <QLocale>
#include <QVariantMap>

namespace wattmere {

namespace {

const QLocale &english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Months counted from year 0, so that neighbours are ±1.
int monthIndex(int year, int month)
{
    return year * 12 + (month - 1);
}

} // namespace

DatePickerModel::DatePickerModel(QObject *parent)
    : QObject(parent)
{
    const QDate today = QDate::currentDate();
    m_year = today.year();
    m_month = today.month();
}

QDate DatePickerModel::parse(const QString &text)
{
    return QDate::fromString(text, format::kIsoDate);
}

QString DatePickerModel::text(QDate date)
{
    return date.isValid() ? date.toString(format::kIsoDate) : QString();
}

bool DatePickerModel::isSelectable(QDate date, QDate first, QDate last)
{
    if (!date.isValid())
        return false;
    if (first.isValid() && date < first)
        return false;
    if (last.isValid() && date > last)
        return false;
    return true;
}

QDate DatePickerModel::clamp(QDate date, QDate first, QDate last)
{
    if (first.isValid() && last.isValid() && last < first)
        last = first;
    if (!date.isValid())
        return last.isValid() ? last : first;
    if (first.isValid() && date < first)
        return first;
    if (last.isValid() && date > last)
        return last;
    return date;
}

QList<DatePickerModel::DayCell> DatePickerModel::monthGrid(int year, int month, QDate first, QDate last, QDate selected,
                                                           QDate current)
{
    QList<DayCell> cells;
    const QDate start(year, month, 1);
    if (!start.isValid())
        return cells;
    // dayOfWeek: Monday 1 … Sunday 7; Sunday opens the week.
    const int blanks = start.dayOfWeek() % 7;
    cells.resize(blanks);
    for (int day = 1; day <= start.daysInMonth(); ++day) {
        const QDate date(year, month, day);
        cells.append(DayCell{date, isSelectable(date, first, last), date == selected, date == current});
    }
    return cells;
}

bool DatePickerModel::hasPreviousMonth(int year, int month, QDate first)
{
    // The month before holds a selectable day when its last day is not
    // before the first date, that is when this month starts after it.
    return !first.isValid() || QDate(year, month, 1) > first;
}

bool DatePickerModel::hasNextMonth(int year, int month, QDate last)
{
    const QDate start(year, month, 1);
    return !last.isValid() || start.addDays(start.daysInMonth() - 1) < last;
}

void DatePickerModel::reset(const QString &firstDate, const QString &lastDate, const QString &initialDate)
{
    reset(parse(firstDate), parse(lastDate), parse(initialDate));
}

void DatePickerModel::reset(QDate first, QDate last, QDate initial)
{
    if (first.isValid() && last.isValid() && last < first)
        last = first;
    m_first = first;
    m_last = last;
    Q_EMIT rangeChanged();
    QDate shown = clamp(initial, first, last);
    if (!shown.isValid())
        shown = QDate::currentDate();
    m_selected = shown;
    Q_EMIT selectionChanged();
    showMonth(shown.year(), shown.month());
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): year then month, as in QDate
void DatePickerModel::showMonth(int year, int month)
{
    m_year = year;
    m_month = month;
    Q_EMIT monthChanged();
    Q_EMIT daysChanged();
}

void DatePickerModel::previousMonth()
{
    if (!previousMonthEnabled())
        return;
    const int index = monthIndex(m_year, m_month) - 1;
    showMonth(index / 12, index % 12 + 1);
}

void DatePickerModel::nextMonth()
{
    if (!nextMonthEnabled())
        return;
    const int index = monthIndex(m_year, m_month) + 1;
    showMonth(index / 12, index % 12 + 1);
}

bool DatePickerModel::moveSelection(int days)
{
    if (!m_selected.isValid())
        return false;
    const QDate target = clamp(m_selected.addDays(days), m_first, m_last);
    if (target == m_selected)
        return false;
    return select(target);
}

bool DatePickerModel::moveSelectionMonths(int months)
{
    if (!m_selected.isValid())
        return false;
    const QDate target = clamp(m_selected.addMonths(months), m_first, m_last);
    if (target == m_selected)
        return false;
    return select(target);
}

bool DatePickerModel::select(const QString &date)
{
    return select(parse(date));
}

bool DatePickerModel::select(QDate date)
{
    if (!isSelectable(date, m_first, m_last))
        return false;
    m_selected = date;
    Q_EMIT selectionChanged();
    if (date.year() != m_year || date.month() != m_month)
        showMonth(date.year(), date.month());
    else
        Q_EMIT daysChanged();
    return true;
}

QString DatePickerModel::firstDateText() const
{
    return text(m_first);
}

QString DatePickerModel::lastDateText() const
{
    return text(m_last);
}

QString DatePickerModel::currentDateText() const
{
    return text(m_current);
}

void DatePickerModel::setCurrentDateText(const QString &date)
{
    const QDate parsed = parse(date);
    if (parsed == m_current)
        return;
    m_current = parsed;
    Q_EMIT monthChanged();
    Q_EMIT daysChanged();
}

QString DatePickerModel::selectedDateText() const
{
    return text(m_selected);
}

QString DatePickerModel::selectedTitle() const
{
    return m_selected.isValid() ? english().toString(m_selected, QStringLiteral("ddd, MMM d")) : QString();
}

QString DatePickerModel::monthTitle() const
{
    return english().toString(QDate(m_year, m_month, 1), QStringLiteral("MMMM yyyy"));
}

bool DatePickerModel::previousMonthEnabled() const
{
    return hasPreviousMonth(m_year, m_month, m_first);
}

bool DatePickerModel::nextMonthEnabled() const
{
    return hasNextMonth(m_year, m_month, m_last);
}

QVariantList DatePickerModel::days() const
{
    QVariantList out;
    for (const DayCell &cell : monthGrid(m_year, m_month, m_first, m_last, m_selected, m_current)) {
        out.append(QVariantMap{{QStringLiteral("date"), text(cell.date)},
                               {QStringLiteral("day"), cell.date.isValid() ? cell.date.day() : 0},
                               {QStringLiteral("enabled"), cell.enabled},
                               {QStringLiteral("selected"), cell.selected},
                               {QStringLiteral("current"), cell.current}});
    }
    return out;
}

QStringList DatePickerModel::weekdayNames() const
{
    return {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("W"),
            QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("S")};
}

} // namespace wattmere
