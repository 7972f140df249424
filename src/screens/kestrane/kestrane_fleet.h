#pragma once

// The Kestrane screen's fleet view: the BMU status list with totals and a
// status filter — the pure computations (namespace `kestrane`) and
// KestraneFleet, which QML binds.

#include "kestrane_common.h"

#include "models/bmu_status_record.h"

#include <QStringList>

namespace wattmere {

namespace kestrane {

inline const QStringList kFleetFilters{QStringLiteral("All"), QStringLiteral("Generating"), QStringLiteral("Margin"),
                                       QStringLiteral("Offline")};

// Badge colour of a status, by exact comparison of the whole text: green
// "Generating", amber "Margin", blue "Demand", red anything else.
QRgb statusColour(const QString &status);
// The badge text: the status with every " Expected" removed.
QString badgeText(const QString &status);
// The dot of a row: grey for the fuel type "-", else the fuel's colour.
QRgb dotColour(const QString &fuelType);
// Whether a unit of `status` is listed under `filter`: every unit under
// "All", a status beginning "Offline" under "Offline", otherwise equality.
bool shownUnder(const QString &filter, const QString &status);
// "FPN: {fpn}" with no decimals.
QString fpnText(double fpn);

// One unit of the fleet list as its row shows it; its properties are the
// roles of KestraneFleet::rows.
struct BmuRow
{
    Q_GADGET
    Q_PROPERTY(QString bmuName MEMBER bmuName)
    Q_PROPERTY(QColor dotColour MEMBER dotColour)
    Q_PROPERTY(QString badgeText MEMBER badgeText)
    Q_PROPERTY(QColor statusColour MEMBER statusColour)
    Q_PROPERTY(QColor badgeFill MEMBER badgeFill)
    Q_PROPERTY(QColor badgeBorder MEMBER badgeBorder)
    Q_PROPERTY(QString fpnText MEMBER fpnText)

public:
    QString bmuName;
    QColor dotColour;    // dotColour(fuel type)
    QString badgeText;   // badgeText(status)
    QColor statusColour; // statusColour(status)
    QColor badgeFill;    // the status colour at alpha 0x28
    QColor badgeBorder;  // the status colour at alpha 0x64
    QString fpnText;     // fpnText(FPN)

    bool operator==(const BmuRow &) const = default;
};
BmuRow bmuRow(const BmuStatusRecord &unit);

struct FleetContent
{
    double generatingFpn = 0;     // MW, units whose status is exactly "Generating"
    double available = 0;         // MW, MEL of every unit
    double forecast = 0;          // MW, forecast output of every unit
    qint64 period = 0;            // settlement period of the first input row
    QList<BmuStatusRecord> shown; // units under the filter, order kept
    QString heading;              // "Settlement Period {p}  •  {n} units"
    QList<ChartCard> cards;       // "Generating FPN", "Available (MEL)", "Forecast"
};
// `rows` must not be empty (the view shows "No fleet data available" then).
// Aggregate rows are left out of the units; totals are over every unit
// whatever the filter.
FleetContent fleetContent(const QList<BmuStatusRecord> &rows, const QString &filter);

} // namespace kestrane

// The fleet view: heading, cards, the filter chips and the shown units' rows
// (for a ListView, whose row items are built as they scroll into view).
class KestraneFleet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The fleet belongs to its state")
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(wattmere::RowModel *cards READ cards CONSTANT)
    Q_PROPERTY(QString filter READ filter NOTIFY changed)
    Q_PROPERTY(QStringList filters READ filters CONSTANT)
    Q_PROPERTY(wattmere::RowModel *rows READ rowsModel CONSTANT)

public:
    explicit KestraneFleet(QObject *parent = nullptr);

    // A fresh load's rows; the filter stays.
    void setRecords(QList<BmuStatusRecord> records);
    // Any of the four chip labels; other texts are ignored.
    void setFilter(const QString &filter);

    bool empty() const { return m_records.isEmpty(); }
    QString heading() const { return m_content.heading; }
    // The cards of the content on show.
    RowList<ChartCard> *cards() const { return m_cards; }
    QString filter() const { return m_filter; }
    QStringList filters() const { return kestrane::kFleetFilters; }
    RowList<kestrane::BmuRow> *rowsModel() const { return m_rows; }
    const kestrane::FleetContent &content() const { return m_content; }

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    QList<BmuStatusRecord> m_records;
    QString m_filter = QStringLiteral("All");
    kestrane::FleetContent m_content;
    RowList<ChartCard> *m_cards;
    RowList<kestrane::BmuRow> *m_rows;
};

} // namespace wattmere
