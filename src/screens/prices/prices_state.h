#pragma once

// The Prices screen: for one settlement day, the system prices (SBP, SSP,
// NIV, replacement price) and the market index price (MID) of every data
// provider but "N2EXMIDP", as four cards for the highest period present, line
// charts (separate or combined) and a table with one row per period.
//
// Every shown value is a pure function of one load's records, declared in
// namespace `prices` so that tests can feed records directly; PricesState
// runs the loads, holds the chosen day and the chart mode, and exposes the
// results to PricesScreen.qml.

#include "charts/chart_callbacks.h"
#include "charts/chart_types.h"
#include "models/market_index_record.h"
#include "models/system_prices_record.h"
#include "screens/common/csv_table.h"
#include "screens/common/day_cursor.h"
#include "screens/common/load_status.h"
#include "screens/common/screen_state.h"
#include "widgets/palette.h"
#include "widgets/row_list.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace wattmere {

class Services;

class BmrsService;

namespace prices {

// What the screen's colours stand for (the values are the palette's).
inline constexpr QRgb kSbp = palette::kRed;
inline constexpr QRgb kSsp = palette::kGreen;
inline constexpr QRgb kNivCard = palette::kBlue;
inline constexpr QRgb kAverageMid = palette::kAmber;
inline constexpr QRgb kSecondary = palette::kGrey; // period numbers, NIV without a price row
inline constexpr QRgb kTimeColumn = palette::kDarkGrey;
inline constexpr QRgb kDefaultCard = palette::kSky;

// The provider whose rows are dropped everywhere on this screen.
inline constexpr char kDroppedProvider[] = "N2EXMIDP";
// The first day the date picker offers.
inline QDate firstPickableDate()
{
    return QDate(2020, 1, 1);
}

// The result of one load.
struct PricesData
{
    QList<MarketIndexRecord> marketIndex;   // every provider, reply order
    QList<SystemPricesRecord> systemPrices; // reply order
    QDate day;                              // the settlement day asked for
};

// Requests the day's market index (00:00 UTC of `day` for 24 hours) and its
// system prices together; fails with the failure that happened first once
// both have ended. The service is kept alive until both have ended.
QCoro::Task<PricesData> loadPricesData(std::shared_ptr<BmrsService> service, QDate day);

struct ProviderRows
{
    QString provider;
    QList<MarketIndexRecord> rows; // ascending settlement period

    friend bool operator==(const ProviderRows &, const ProviderRows &) = default;
};

// Values derived from one load.
struct PricesView
{
    QList<SystemPricesRecord> sortedPrices;          // ascending period (stable)
    std::optional<SystemPricesRecord> latest;        // last of sortedPrices
    QList<ProviderRows> providers;                   // usable rows, first-occurrence order
    QMap<qint64, double> averageMid;                 // period → mean price of usable rows
    QList<qint64> tablePeriods;                      // union of periods, descending
    QMap<qint64, SystemPricesRecord> pricesByPeriod; // the later row wins
    QDate day;                                       // the settlement day shown
};
PricesView derive(const PricesData &data);

// One value card; its properties are the roles of PricesState::cards.
struct ValueCard
{
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QColor colour READ shownColour)

public:
    QString label;
    QString value;
    QString icon;               // Material icon ligature
    std::optional<QRgb> colour; // none: the card's default

    QColor shownColour() const { return QColor::fromRgba(colour.value_or(kDefaultCard)); }
    friend bool operator==(const ValueCard &, const ValueCard &) = default;
};
// SBP, SSP, NIV and replacement price of the latest period.
QList<ValueCard> cards(const SystemPricesRecord &latest);

// One legend entry under a chart; its properties are the roles of a legend.
struct LegendEntry
{
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QColor colour READ shownColour)
    Q_PROPERTY(bool dashed MEMBER dashed)

public:
    QString label;
    QRgb colour = 0;
    bool dashed = false;

    QColor shownColour() const { return QColor::fromRgba(colour); }
    friend bool operator==(const LegendEntry &, const LegendEntry &) = default;
};

// One chart block: title, chart height, lines and legend.
struct ChartBlock
{
    QString title;
    qreal height = 0;
    QList<charts::LineSeries> series;
    QList<LegendEntry> legend;

    friend bool operator==(const ChartBlock &, const ChartBlock &) = default;
};

// The market-index palette colour of the provider at `index`.
QRgb providerColour(qsizetype index);
// A straight line of width 1.5 without markers; dashed: dash 6, gap 3.
charts::LineSeries priceLine(QList<QPointF> points, QRgb colour, bool dashed = false);

// One line of a chart block with its legend entry.
struct BlockLine
{
    QString name;          // the series' name
    LegendEntry legend;    // also the line's colour and dash
    QList<QPointF> points; // (settlement period, £/MWh)
};
// A chart block of `lines`, in order: each drawn as priceLine() in its
// legend entry's colour and dash, each with its legend entry. A line without
// points is left out of the chart; its legend entry is not.
ChartBlock chartBlock(QString title, qreal height, const QList<BlockLine> &lines);
// The SBP / SSP chart; none without price rows.
std::optional<ChartBlock> sipChart(const PricesView &view);
// The MID chart, one line per provider; none without usable index rows.
std::optional<ChartBlock> midChart(const PricesView &view);
// The one chart of both; none when both lists are empty.
std::optional<ChartBlock> combinedChart(const PricesView &view);

// A chart block as the screen binds it: no title, lines or legend when there
// is no block.
class ChartPanel
{
public:
    ChartPanel() = default;
    explicit ChartPanel(std::optional<ChartBlock> block)
        : m_block(std::move(block))
    {
    }

    bool shown() const { return m_block.has_value(); }
    QString title() const;
    QList<charts::LineSeries> series() const;
    QList<LegendEntry> legend() const;

private:
    std::optional<ChartBlock> m_block;
};

// One row of the settlement-period table; its properties are the roles of
// PricesState::tableRows (the period as text, every cell's colour).
struct TableRow
{
    Q_GADGET
    Q_PROPERTY(QString period READ periodText)
    Q_PROPERTY(QString time MEMBER time)
    Q_PROPERTY(QString sbp MEMBER sbp)
    Q_PROPERTY(QString ssp MEMBER ssp)
    Q_PROPERTY(QString avgMid MEMBER avgMid)
    Q_PROPERTY(QString niv MEMBER niv)
    Q_PROPERTY(QColor nivColour READ shownNivColour)
    Q_PROPERTY(bool shaded MEMBER shaded)
    Q_PROPERTY(QColor spColour READ spColour)
    Q_PROPERTY(QColor timeColour READ timeColour)
    Q_PROPERTY(QColor sbpColour READ sbpColour)
    Q_PROPERTY(QColor sspColour READ sspColour)
    Q_PROPERTY(QColor midColour READ midColour)

public:
    qint64 period = 0;
    QString time; // "23:00"
    QString sbp;  // "£71.20" or "—"
    QString ssp;
    QString avgMid;
    QString niv; // "+123.4" or "—"
    QRgb nivColour = kSecondary;
    bool shaded = false; // the 2nd, 4th, … row

    QString periodText() const { return QString::number(period); }
    QColor shownNivColour() const { return QColor::fromRgba(nivColour); }
    static QColor spColour() { return QColor::fromRgba(kSecondary); }
    static QColor timeColour() { return QColor::fromRgba(kTimeColumn); }
    static QColor sbpColour() { return QColor::fromRgba(kSbp); }
    static QColor sspColour() { return QColor::fromRgba(kSsp); }
    static QColor midColour() { return QColor::fromRgba(kAverageMid); }
    friend bool operator==(const TableRow &, const TableRow &) = default;
};
QList<TableRow> tableRows(const PricesView &view);

// The NIV colour: grey without a price row, else the colour of its band
// (see niv_bands.h).
QRgb nivColour(std::optional<double> niv);
// The start of a period of a settlement day in UTC, "HH:mm": period 1 starts
// at midnight in London (23:00 UTC in summer time, 00:00 in winter), so on
// 2026-06-10 period 3 starts at 00:00 and on 2026-12-10 at 01:00; clock-change
// days have 46 or 50 periods. "—" for an invalid day or a period below 1.
QString spToTime(QDate day, qint64 period);
// Axis labels: "£{value with 0 decimals}" and "SP{whole number}".
QString priceAxisLabel(double value);
QString periodAxisLabel(double value);

} // namespace prices

// The state of the Prices screen. Starts loading today's data (the UTC date)
// when created. Day changes (`day`: back without limit, forward up to today's
// UTC date, or a date picked from 2020-01-01 on), refresh and retry start a
// new load that replaces the pending one (whose result is then never shown).
class PricesState : public wattmere::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen's state is made by the application")
    Q_PROPERTY(wattmere::LoadStatus *status READ status CONSTANT)
    // The selected settlement day: the date bar; its key is the content's.
    Q_PROPERTY(wattmere::DayCursor *day READ day CONSTANT)
    Q_PROPERTY(bool combined READ combined WRITE setCombined NOTIFY combinedChanged)
    // Content of the latest successful load.
    Q_PROPERTY(bool empty READ empty NOTIFY contentChanged)
    // The value cards (roles: ValueCard's), in rows of two: SBP, SSP, NIV,
    // replacement; none without price rows.
    Q_PROPERTY(wattmere::RowModel *cards READ cards CONSTANT)
    // The charts (SIP, MID, combined): whether each is shown, its title, lines
    // and legend (roles: LegendEntry's).
    Q_PROPERTY(bool hasSipChart READ hasSipChart NOTIFY contentChanged)
    Q_PROPERTY(bool hasMidChart READ hasMidChart NOTIFY contentChanged)
    Q_PROPERTY(bool hasCombinedChart READ hasCombinedChart NOTIFY contentChanged)
    Q_PROPERTY(QString sipTitle READ sipTitle NOTIFY contentChanged)
    Q_PROPERTY(QString midTitle READ midTitle NOTIFY contentChanged)
    Q_PROPERTY(QString combinedTitle READ combinedTitle NOTIFY contentChanged)
    Q_PROPERTY(QList<wattmere::charts::LineSeries> sipSeries READ sipSeries NOTIFY contentChanged)
    Q_PROPERTY(QList<wattmere::charts::LineSeries> midSeries READ midSeries NOTIFY contentChanged)
    Q_PROPERTY(QList<wattmere::charts::LineSeries> combinedSeries READ combinedSeries NOTIFY contentChanged)
    Q_PROPERTY(wattmere::RowModel *sipLegend READ sipLegend CONSTANT)
    Q_PROPERTY(wattmere::RowModel *midLegend READ midLegend CONSTANT)
    Q_PROPERTY(wattmere::RowModel *combinedLegend READ combinedLegend CONSTANT)
    // The settlement-period table (roles: TableRow's), latest period first.
    Q_PROPERTY(wattmere::RowModel *tableRows READ tableRows CONSTANT)
    Q_PROPERTY(wattmere::charts::AxisLabeler *priceLabeler READ priceLabeler CONSTANT)
    Q_PROPERTY(wattmere::charts::AxisLabeler *periodLabeler READ periodLabeler CONSTANT)

public:
    // Uses the built-in BMRS origin (or the one set for tests).
    // Reaches its services through `services`; starts its first load.
    explicit PricesState(const Services &services, QObject *parent = nullptr);
    ~PricesState() override;

    LoadStatus *status() const { return m_status; }
    DayCursor *day() const { return m_day; }
    const prices::PricesData &data() const { return m_data; }
    const prices::PricesView &view() const { return m_view; }

    bool combined() const { return m_combined; }
    void setCombined(bool combined);

    bool empty() const;
    // The rows below are set when a load lands.
    RowList<prices::ValueCard> *cards() const { return m_cards; }
    bool hasSipChart() const { return m_sip.shown(); }
    bool hasMidChart() const { return m_mid.shown(); }
    bool hasCombinedChart() const { return m_combinedChart.shown(); }
    QString sipTitle() const { return m_sip.title(); }
    QString midTitle() const { return m_mid.title(); }
    QString combinedTitle() const { return m_combinedChart.title(); }
    QList<charts::LineSeries> sipSeries() const { return m_sip.series(); }
    QList<charts::LineSeries> midSeries() const { return m_mid.series(); }
    QList<charts::LineSeries> combinedSeries() const { return m_combinedChart.series(); }
    RowList<prices::LegendEntry> *sipLegend() const { return m_sipLegend; }
    RowList<prices::LegendEntry> *midLegend() const { return m_midLegend; }
    RowList<prices::LegendEntry> *combinedLegend() const { return m_combinedLegend; }
    RowList<prices::TableRow> *tableRows() const { return m_tableRows; }
    charts::AxisLabeler *priceLabeler() { return &m_priceLabeler; }
    charts::AxisLabeler *periodLabeler() { return &m_periodLabeler; }

    // A new load of the selected day (refresh, retry).
    void refresh() override;

    // CSV export (prices_export.cpp): the charts shown (SIP and MID, or the
    // combined one) and the table, while the last load succeeded.
    QList<CsvTable> csvTables() const override;

Q_SIGNALS:
    void combinedChanged();
    void contentChanged();

private:
    QCoro::Task<> load();
    void setData(prices::PricesData data);

    std::shared_ptr<BmrsService> m_service;
    LoadStatus *m_status;
    DayCursor *m_day;
    bool m_combined = false;
    prices::PricesData m_data;
    prices::PricesView m_view;
    prices::ChartPanel m_sip;
    prices::ChartPanel m_mid;
    prices::ChartPanel m_combinedChart;
    RowList<prices::ValueCard> *m_cards;
    RowList<prices::LegendEntry> *m_sipLegend;
    RowList<prices::LegendEntry> *m_midLegend;
    RowList<prices::LegendEntry> *m_combinedLegend;
    RowList<prices::TableRow> *m_tableRows;
    charts::FunctionAxisLabeler m_priceLabeler;
    charts::FunctionAxisLabeler m_periodLabeler;
};

} // namespace wattmere
