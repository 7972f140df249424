/*
 * Keeps one calendar day and passes every later change of it through moveTo(), which announces it
 * with changed(). The texts are derived from that day on each call, while nextEnabled() and
 * lastDate() also read the clock afresh.
 */
#include "screens/common/day_cursor.h"

#include "screens/common/clock.h"
#include "screens/common/format.h"

#include <QDateTime>
#include <QTimeZone>

namespace wattmere {

DayCursor::DayCursor(QDate day, Options options, QObject *parent)
    : QObject(parent)
    , m_day(day)
    , m_options(options)
{
}

QString DayCursor::text() const
{
    // UTC has no clock changes, so this midnight exists on every date.
    return format::date(QDateTime(m_day, QTime(0, 0), QTimeZone::utc()), format::kShownDate);
}

QString DayCursor::key() const
{
    return m_day.toString(format::kIsoDate);
}

bool DayCursor::nextEnabled() const
{
    return !isToday(m_day, m_options.stop);
}

QString DayCursor::firstDate() const
{
    return m_options.firstPickable.toString(format::kIsoDate);
}

QString DayCursor::lastDate() const
{
    return clock::nowUtc().date().toString(format::kIsoDate);
}

void DayCursor::previous()
{
    moveTo(m_day.addDays(-1));
}

void DayCursor::next()
{
    if (nextEnabled())
        moveTo(m_day.addDays(1));
}

void DayCursor::pick(QDate date)
{
    if (date.isValid())
        moveTo(date);
}

void DayCursor::pick(const QString &date)
{
    // A text in another form parses to an invalid date, which the overload above ignores.
    pick(QDate::fromString(date, format::kIsoDate));
}

bool DayCursor::isToday(QDate day, Stop stop)
{
    switch (stop) {
    case Stop::UtcToday:
        return day == clock::nowUtc().date();
    case Stop::LocalToday:
        return day == clock::nowLocal().date();
    case Stop::Never:
        break;
    }
    return false;
}

void DayCursor::moveTo(QDate day)
{
    // Stored before the signal, so handlers reading the cursor already get the new day.
    m_day = day;
    Q_EMIT changed();
}

} // namespace wattmere
