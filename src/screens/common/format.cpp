#include "format.h"

#include <QLocale>

#include <cmath>

namespace wattmere::format {

QString fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return QStringLiteral("—");
    QString text = QString::number(value, 'f', decimals);
    // A value that rounds to zero is written without its sign.
    bool allZero = true;
    for (QChar c : text) {
        if (c.isDigit() && c != QLatin1Char('0')) {
            allZero = false;
            break;
        }
    }
    if (allZero && text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    return text;
}

QString signedFixed(double value, int decimals)
{
    const QString text = fixed(value, decimals);
    return value >= 0 ? QStringLiteral("+") + text : text;
}

QString date(const QDateTime &value, const QString &pattern)
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale.toString(value, pattern);
}

QString settlementDate(const QDateTime &value)
{
    return value.toUTC().date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace wattmere::format
