// The Kestrane screen's fleet view: badges, dots, the status filter, totals
// and cards of the BMU status rows, the rows of the list, and KestraneFleet.

#include "kestrane_fleet.h"

#include "screens/common/format.h"
#include "widgets/fuel_colour.h"
#include "widgets/palette.h"

namespace wattmere {

namespace kestrane {

QRgb statusColour(const QString &status)
{
    if (status == QLatin1String("Generating"))
        return palette::kGreen;
    if (status == QLatin1String("Margin"))
        return palette::kLightAmber;
    if (status == QLatin1String("Demand"))
        return palette::kBlue;
    return palette::kLightRed;
}

QString badgeText(const QString &status)
{
    QString text = status;
    text.remove(QStringLiteral(" Expected"));
    return text;
}

QRgb dotColour(const QString &fuelType)
{
    if (fuelType == QLatin1String("-"))
        return palette::kCoolGrey;
    return FuelColour::forTypeRgb(fuelType);
}

bool shownUnder(const QString &filter, const QString &status)
{
    if (filter == QLatin1String("All"))
        return true;
    if (filter == QLatin1String("Offline"))
        return status.startsWith(QLatin1String("Offline"));
    return status == filter;
}

QString fpnText(double fpn)
{
    return QStringLiteral("FPN: ") + format::fixedOf(format::Quantity::Power, fpn, 0);
}

BmuRow bmuRow(const BmuStatusRecord &unit)
{
    const QRgb status = statusColour(unit.status);
    return {unit.bmuName,
            QColor::fromRgba(dotColour(unit.fuelType)),
            badgeText(unit.status),
            QColor::fromRgba(status),
            palette::withAlpha(status, palette::Alpha{0x28}),
            palette::withAlpha(status, palette::Alpha{0x64}),
            fpnText(unit.fpn)};
}

FleetContent fleetContent(const QList<BmuStatusRecord> &rows, const QString &filter)
{
    FleetContent content;
    if (!rows.isEmpty())
        content.period = rows.first().settlementPeriod;
    for (const BmuStatusRecord &row : rows) {
        if (row.isAggregate())
            continue;
        if (row.status == QLatin1String("Generating"))
            content.generatingFpn += row.fpn;
        content.available += row.mel;
        content.forecast += row.forecastOutput;
        if (shownUnder(filter, row.status))
            content.shown.append(row);
    }
    content.heading =
        QStringLiteral("Settlement Period %1  \u2022  %2 units").arg(content.period).arg(content.shown.size());
    const auto gw = [](double mw) {
        return format::framed(u"", format::fixedOf(format::Quantity::Power, mw, 1, 1000.0), u" GW");
    };
    content.cards = {
        {QStringLiteral("Generating FPN"), gw(content.generatingFpn), QStringLiteral("bolt"),
         QColor::fromRgba(palette::kGreen)},
        {QStringLiteral("Available (MEL)"), gw(content.available), QStringLiteral("battery_full"),
         QColor::fromRgba(palette::kBlue)},
        {QStringLiteral("Forecast"), gw(content.forecast), QStringLiteral("bar_chart"),
         QColor::fromRgba(palette::kLightAmber)},
    };
    return content;
}

} // namespace kestrane

// --- KestraneFleet ------------------------------------------------------------

KestraneFleet::KestraneFleet(QObject *parent)
    : QObject(parent)
    , m_cards(new RowList<ChartCard>(this))
    , m_rows(new RowList<kestrane::BmuRow>(this))
{
}

void KestraneFleet::setRecords(QList<BmuStatusRecord> records)
{
    m_records = std::move(records);
    rebuild();
}

void KestraneFleet::setFilter(const QString &filter)
{
    if (!kestrane::kFleetFilters.contains(filter) || filter == m_filter)
        return;
    m_filter = filter;
    rebuild();
}

void KestraneFleet::rebuild()
{
    m_content = m_records.isEmpty() ? kestrane::FleetContent{} : kestrane::fleetContent(m_records, m_filter);
    QList<kestrane::BmuRow> rows;
    rows.reserve(m_content.shown.size());
    for (const BmuStatusRecord &unit : m_content.shown)
        rows.append(kestrane::bmuRow(unit));
    m_cards->setRows(m_content.cards);
    m_rows->setRows(std::move(rows));
    Q_EMIT changed();
}

} // namespace wattmere
