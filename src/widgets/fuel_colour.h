#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace wattmere {

// Colours, display names and the simplified grouping of the fuel types that
// BMRS reports ("CCGT", "WIND", "INTFR", …) plus the grouping keys
// "INTERCONNECT" and "GAS", and "SOLAR_EST", the estimated solar outturn a
// screen adds beside them.
class FuelColour : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit FuelColour(QObject *parent = nullptr);

    // Colour of a fuel type, looked up case-insensitively; 0xFF9CA3AF for
    // unknown codes.
    static QRgb forTypeRgb(const QString &type);
    // Display name, looked up case-insensitively; a code without a name of
    // its own is returned unchanged.
    static QString labelForType(const QString &type);
    // The key a generation value is summed under: with `simplify`, every code
    // beginning with "INT" folds into "INTERCONNECT" and CCGT/OCGT into "GAS";
    // anything else keeps its key as it came in.
    static QString normalise(const QString &type, bool simplify);

    Q_INVOKABLE QColor forType(const QString &type) const { return QColor::fromRgba(forTypeRgb(type)); }
    Q_INVOKABLE QString labelFor(const QString &type) const { return labelForType(type); }
};

} // namespace wattmere
