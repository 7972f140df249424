#include "format.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace wattmere::format {

QString fixed(double value, int decimals)
{
    if (!std::isfinite(value) || std::abs(value) >= kLargestFixed)
        return QString::fromUtf16(kNoValue);
    // A negative value keeps its minus when it rounds to zero (an interconnector
    // exporting a little is "-0%", not "0%"); zero itself, also -0.0, has none.
    QString text = QString::number(value, 'f', decimals);
    if (value == 0.0 && text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    else if (value < 0.0 && !text.startsWith(QLatin1Char('-')))
        text.prepend(QLatin1Char('-'));
    return text;
}

QString signedFixed(double value, int decimals)
{
    QString text = fixed(value, decimals);
    if (text == QStringView(kNoValue))
        return text;
    return value >= 0 ? QStringLiteral("+") + text : text;
}

bool isPhysical(double value, Quantity quantity)
{
    if (!std::isfinite(value))
        return false;
    switch (quantity) {
    case Quantity::Power:
        return std::abs(value) <= 1e6;
    case Quantity::Energy:
        return std::abs(value) <= 1e8;
    case Quantity::Volume:
        return std::abs(value) <= 1e7;
    case Quantity::Price:
        return std::abs(value) <= 1e6;
    case Quantity::Frequency:
        return value >= 0 && value <= 100;
    case Quantity::Percent:
        return std::abs(value) <= 1000;
    }
    return false;
}

double physical(double value, Quantity quantity)
{
    return isPhysical(value, quantity) ? value : std::numeric_limits<double>::quiet_NaN();
}

QString fixedOf(Quantity quantity, double value, int decimals, double divisor)
{
    return fixed(physical(value, quantity) / divisor, decimals);
}

QString signedFixedOf(Quantity quantity, double value, int decimals, double divisor)
{
    if (!isPhysical(value, quantity))
        return QString::fromUtf16(kNoValue);
    return signedFixed(value / divisor, decimals);
}

QString framed(QStringView prefix, const QString &number, QStringView suffix)
{
    if (number == QStringView(kNoValue))
        return number;
    QString text;
    text.reserve(prefix.size() + number.size() + suffix.size());
    text.append(prefix);
    text.append(number);
    text.append(suffix);
    return text;
}

QString pounds(double price, int decimals)
{
    return framed(u"£", fixedOf(Quantity::Price, price, decimals));
}

QString poundsPerMwh(double price)
{
    return framed(u"£", fixedOf(Quantity::Price, price, 2), u"/MWh");
}

QString date(const QDateTime &value, const QString &pattern)
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale.toString(value, pattern);
}

QString settlementDate(const QDateTime &value)
{
    return value.toUTC().date().toString(kIsoDate);
}

} // namespace wattmere::format
