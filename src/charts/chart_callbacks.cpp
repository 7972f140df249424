/*
 * Supplies the texts of axis labels and tooltips, from a stored function when one is set and
 * otherwise from defaults built on plainNumber().
 */
#include "chart_callbacks.h"

#include <QLocale>

namespace wattmere::charts {

FunctionAxisLabeler::FunctionAxisLabeler(QObject *parent)
    : AxisLabeler(parent)
{
}

FunctionAxisLabeler::FunctionAxisLabeler(Function function, QObject *parent)
    : AxisLabeler(parent)
    , m_function(std::move(function))
{
}

void FunctionAxisLabeler::setFunction(Function function)
{
    m_function = std::move(function);
    // Two std::function objects cannot be compared, so this is emitted even when the same function
    // is set again.
    emit changed();
}

QString FunctionAxisLabeler::label(double value) const
{
    // Setting an empty function therefore brings back the plain number.
    return m_function ? m_function(value) : TooltipBuilder::plainNumber(value);
}

QList<TooltipEntry> TooltipBuilder::lineEntries(const QList<TouchedPoint> &touched) const
{
    return defaultLineEntries(touched);
}

QList<TooltipEntry> TooltipBuilder::barEntries(int index, const BarGroup &bar) const
{
    return defaultBarEntries(index, bar);
}

QList<TooltipEntry> TooltipBuilder::defaultLineEntries(const QList<TouchedPoint> &touched)
{
    QList<TooltipEntry> out;
    out.reserve(touched.size());
    for (const TouchedPoint &p : touched)
        out.append({plainNumber(p.y), p.colour});
    return out;
}

QList<TooltipEntry> TooltipBuilder::defaultBarEntries(int, const BarGroup &bar)
{
    return {{plainNumber(bar.resolvedTotal()), QColor(0xff, 0xff, 0xff)}};
}

QString TooltipBuilder::plainNumber(double value)
{
    if (value == 0.0)
        return QStringLiteral("0"); // also for -0
    // The C locale keeps the decimal point whatever the user's locale, and 'f' rules out
    // exponents. The shortest form has just the digits needed to read back the same double, so
    // 0.25 gives "0.25" without padding zeros.
    return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
}

FunctionTooltipBuilder::FunctionTooltipBuilder(QObject *parent)
    : TooltipBuilder(parent)
{
}

void FunctionTooltipBuilder::setLineFunction(LineFunction function)
{
    m_line = std::move(function);
    emit changed();
}

void FunctionTooltipBuilder::setBarFunction(BarFunction function)
{
    m_bar = std::move(function);
    emit changed();
}

QList<TooltipEntry> FunctionTooltipBuilder::lineEntries(const QList<TouchedPoint> &touched) const
{
    // The check is needed because calling an empty std::function throws.
    return m_line ? m_line(touched) : defaultLineEntries(touched);
}

QList<TooltipEntry> FunctionTooltipBuilder::barEntries(int index, const BarGroup &bar) const
{
    return m_bar ? m_bar(index, bar) : defaultBarEntries(index, bar);
}

} // namespace wattmere::charts
