#include "fuel_colour.h"

#include "palette.h"

#include <QHash>

namespace wattmere {

namespace {

constexpr QRgb kFallback = 0xFF9CA3AF;

struct FuelEntry
{
    const char *code;
    QRgb colour;
    const char *label; // nullptr: no display name of its own
};

constexpr FuelEntry kFuels[] = {
    {"CCGT", 0xFFFF8C42, "CCGT (Gas)"},   {"OCGT", 0xFFFFAA33, "OCGT (Gas)"},
    {"OIL", 0xFF8B4513, "Oil"},           {"COAL", 0xFF5C5C5C, "Coal"},
    {"NUCLEAR", 0xFF8B5CF6, "Nuclear"},   {"WIND", 0xFF34D399, "Wind"},
    {"PS", 0xFF60A5FA, "Pumped Storage"}, {"NPSHYD", 0xFF3B82F6, "NPS Hydro"},
    {"BIOMASS", 0xFF86EFAC, "Biomass"},   {"INTFR", 0xFFF43F5E, nullptr},
    {"INTIRL", 0xFF10B981, nullptr},      {"INTNED", 0xFFFF6B35, nullptr},
    {"INTEW", 0xFF14B8A6, nullptr},       {"INTELE", 0xFFE879F9, nullptr},
    {"INTELEC", 0xFFD946EF, nullptr},     {"INTGRNL", 0xFF06B6D4, nullptr},
    {"INTIFA2", 0xFF0EA5E9, nullptr},     {"INTNSL", 0xFF6366F1, nullptr},
    {"INTNEM", 0xFF8B5CF6, nullptr},      {"INTVKL", 0xFFA78BFA, nullptr},
    {"OTHER", kFallback, "Other"},        {"INTERCONNECT", 0xFFF43F5E, "Interconnectors"},
    {"GAS", 0xFFFF8C42, "Gas"},           {"SOLAR_EST", palette::kSolar, "Solar (est.)"},
};

const FuelEntry *find(const QString &type)
{
    static const QHash<QString, const FuelEntry *> table = [] {
        QHash<QString, const FuelEntry *> t;
        for (const FuelEntry &e : kFuels)
            t.insert(QString::fromLatin1(e.code), &e);
        return t;
    }();
    return table.value(type.toUpper(), nullptr);
}

} // namespace

FuelColour::FuelColour(QObject *parent)
    : QObject(parent)
{
}

QRgb FuelColour::forTypeRgb(const QString &type)
{
    const FuelEntry *e = find(type);
    return e ? e->colour : kFallback;
}

QString FuelColour::labelForType(const QString &type)
{
    const FuelEntry *e = find(type);
    return e && e->label ? QString::fromUtf8(e->label) : type;
}

QString FuelColour::normalise(const QString &type, bool simplify)
{
    if (!simplify)
        return type;
    const QString upper = type.toUpper();
    if (upper.startsWith(QLatin1String("INT")))
        return QStringLiteral("INTERCONNECT");
    if (upper == QLatin1String("CCGT") || upper == QLatin1String("OCGT"))
        return QStringLiteral("GAS");
    return type;
}

} // namespace wattmere
