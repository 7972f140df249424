#pragma once

// The Dashboard: the present generation mix, system status, latest prices,
// market index price and grid frequency, loaded in one go.
//
// The values the view shows are pure functions of one load's records (and of
// the moment the load began), declared here so that they can be tested from
// records directly; DashboardState runs the load and exposes their results.

#include "models/fuel_hh_record.h"
#include "models/fuel_inst_record.h"
#include "models/market_index_record.h"
#include "models/system_prices_record.h"
#include "niv_gauge.h"
#include "whole_system.h"
#include "screens/common/csv_table.h"
#include "screens/common/load_status.h"
#include "screens/common/screen_state.h"
#include "widgets/palette.h"
#include "widgets/row_list.h"

#include "charts/chart_types.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace wattmere {

class Services;

class BmrsService;

namespace dashboard {

// The result of one load.
struct DashboardData
{
    QList<FuelInstRecord> fuel;       // FUELINST, or the FUELHH fallback
    QList<SystemPricesRecord> prices; // the settlement date's, reply order
    std::optional<double> marketIndexPrice;
    std::optional<double> frequency;
    // The latest solar estimate of the last 24 hours' AGWS publications, and
    // the system warnings published in the last 24 hours: optional parts,
    // each with the reason it is missing when its request failed.
    Optional<std::optional<WindSolarPeriod>> solar;
    Optional<QList<SystemWarningRecord>> warnings;
    QDateTime fetchedAt; // UTC, when the load began
};

// The window, back from the load's moment, of the solar estimates and system
// warnings the Dashboard asks for.
inline constexpr qint64 kRecentSecs = qint64{24} * 3600;

// Runs the dashboard's requests for the moment `now`: FUELINST, system prices
// of now's UTC date, the market index of that settlement date, the latest
// frequency, and the solar estimates (AGWS) and system warnings published in
// the last 24 hours, all at once. Fails with the first failure (in time) of
// the first three, once all three have ended; a failure of the others is only
// theirs (no frequency; the solar or warnings part's error). Falls back to
// the day's latest published FUELHH half hour when FUELINST is empty. The service is kept alive until
// every request it started has ended.
QCoro::Task<DashboardData> loadDashboardData(std::shared_ptr<BmrsService> service, QDateTime now);

// The settlement period of an instant in its Europe/London settlement day
// (clock::londonSettlementPeriod).
int currentSettlementPeriod(const QDateTime &utc);
// Green within 0.2 Hz of 50, red beyond 0.5 Hz, amber between.
QRgb frequencyColour(double hz);
// The price of latestIndexPrice (screens/common/market_index.h).
std::optional<double> marketIndexPrice(const QList<MarketIndexRecord> &records);
// The rows of the highest settlement period among `records`, in order.
QList<FuelHhRecord> latestPeriodRows(QList<FuelHhRecord> records);
// FUELHH rows as FUELINST records (period, fuel type, generation and publish
// time), in order.
QList<FuelInstRecord> fuelFromHalfHourly(const QList<FuelHhRecord> &records);

struct FuelTotal
{
    QString fuelType;
    double generation = 0.0; // MW

    friend bool operator==(const FuelTotal &, const FuelTotal &) = default;
};
// Sum of generation per fuel type, in order of each type's first appearance.
QList<FuelTotal> fuelTotals(const QList<FuelInstRecord> &fuel);
// The totals largest first; equal totals keep their order.
QList<FuelTotal> rankedFuels(QList<FuelTotal> totals);
double totalGeneration(const QList<FuelTotal> &totals);

// Period of the first fuel record, or the clock's period of fetchedAt.
qint64 shownSettlementPeriod(const DashboardData &data);
// The record with the highest period (the later one in the list on a tie).
std::optional<SystemPricesRecord> latestPriceRecord(const QList<SystemPricesRecord> &prices);
// The same among the records that have a NIV (the status card's and gauge's).
std::optional<SystemPricesRecord> latestNivRecord(const QList<SystemPricesRecord> &prices);
// "14 Dec 2026  •  SP 20  •  09:41 UTC".
QString caption(const DashboardData &data);

// One value card, as a StatCard shows it (a card's properties, or the roles
// of a row of cards).
struct ValueCard
{
    Q_GADGET
    QML_VALUE_TYPE(valueCard)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QColor colour READ shownColour)

public:
    QString label;
    QString value;
    QString icon;                // Material icon ligature
    QRgb colour = palette::kSky; // the card's default accent unless given

    QColor shownColour() const { return QColor::fromRgba(colour); }
    friend bool operator==(const ValueCard &, const ValueCard &) = default;
};
// Rows of price cards: buy and sell then market index and NIV when the two
// prices are more than £2 apart; otherwise one imbalance price (and the market
// index) then NIV. A price sent as null is no value: with one of the two the
// single card shows the other, with neither "—"; a null NIV shows "—".
QList<QList<ValueCard>> priceCards(const SystemPricesRecord &latest, std::optional<double> marketIndexPrice);
ValueCard totalGenerationCard(double totalMw);
// The frequency card, or the settlement period card without a frequency.
ValueCard frequencyCard(std::optional<double> hz, qint64 period);
// "Carbon Intensity": "{n} gCO₂/kWh" in the colour of its band in `year`, or
// "—" in grey without an intensity (carbon_intensity.h).
ValueCard carbonIntensityCard(std::optional<double> gramsPerKwh, int year);

// One row of the generation list (and chip of its legend); its properties
// are the roles of DashboardState::fuels.
struct FuelRow
{
    Q_GADGET
    Q_PROPERTY(QString fuelType MEMBER fuelType)
    Q_PROPERTY(QColor colour READ shownColour)
    Q_PROPERTY(double fraction MEMBER fraction)
    Q_PROPERTY(QString valueText MEMBER valueText)

public:
    QString fuelType;
    QRgb colour;
    double fraction;   // of the bar: generation / total, 0 when total <= 0
    QString valueText; // "9.0 GW  32%"

    QColor shownColour() const { return QColor::fromRgba(colour); }
    friend bool operator==(const FuelRow &, const FuelRow &) = default;
};
FuelRow fuelRow(const QString &fuelType, double generation, double total);

// The ring sections, one per fuel type in first-appearance order.
QList<charts::RingSection> ringSections(const QList<FuelTotal> &totals);

// What the system status card shows; its properties are those the card
// binds (the trend badge's only with a trend).
struct StatusCard
{
    Q_GADGET
    QML_VALUE_TYPE(statusCard)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString statusText MEMBER statusText)
    Q_PROPERTY(QColor statusColour MEMBER statusColour)
    Q_PROPERTY(QColor borderColour MEMBER borderColour)
    Q_PROPERTY(QString nivLine MEMBER nivLine)
    Q_PROPERTY(bool hasTrend READ hasTrend)
    Q_PROPERTY(QString trendText READ trendText)
    Q_PROPERTY(QColor trendColour READ trendColour)
    Q_PROPERTY(QColor trendBackground READ trendBackground)
    Q_PROPERTY(QColor trendBorder READ trendBorder)

public:
    QString symbol;
    QString statusText;
    QColor statusColour;
    QColor borderColour; // status colour at alpha 70
    QString nivLine;
    std::optional<QString> trend;
    TrendBadgeStyle badge; // trendBadgeStyle(*trend); empty without a trend
    double niv = 0.0;
    QList<NivMark> history;

    bool hasTrend() const { return trend.has_value(); }
    QString trendText() const { return badge.text; }
    QColor trendColour() const { return badge.textColour; }
    QColor trendBackground() const { return badge.background; }
    QColor trendBorder() const { return badge.border; }
};
StatusCard statusCard(const SystemPricesRecord &latest, const QList<SystemPricesRecord> &records);

} // namespace dashboard

// The Dashboard's state: starts loading when created; `refresh()` (the
// header's refresh button and the error view's "Retry") starts a new load
// that replaces the pending one. Every value the view shows is a property.
class DashboardState : public wattmere::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen's state is made by the application")
    Q_PROPERTY(wattmere::LoadStatus *status READ status CONSTANT)
    Q_PROPERTY(QString caption READ caption NOTIFY contentChanged)
    Q_PROPERTY(bool hasFuel READ hasFuel NOTIFY contentChanged)
    Q_PROPERTY(QList<wattmere::charts::RingSection> sections READ sections NOTIFY contentChanged)
    // The ranked fuels (roles: FuelRow's).
    Q_PROPERTY(wattmere::RowModel *fuels READ fuels CONSTANT)
    Q_PROPERTY(wattmere::dashboard::ValueCard totalCard READ totalCard NOTIFY contentChanged)
    Q_PROPERTY(wattmere::dashboard::ValueCard frequencyCard READ frequencyCard NOTIFY contentChanged)
    // The carbon intensity of the shown mix.
    Q_PROPERTY(wattmere::dashboard::ValueCard carbonCard READ carbonCard NOTIFY contentChanged)
    // The same beside the whole-system figure (whole_system.h).
    Q_PROPERTY(wattmere::dashboard::FigurePair carbonPair READ carbonPair NOTIFY contentChanged)
    // The estimated solar outturn of the latest period that has one.
    Q_PROPERTY(wattmere::dashboard::EstimateCard solarCard READ solarCard NOTIFY contentChanged)
    // The renewable share, transmission-metered and with solar.
    Q_PROPERTY(wattmere::dashboard::FigurePair renewablesPair READ renewablesPair NOTIFY contentChanged)
    // The system warnings strip, and its rows (roles: WarningRow's).
    Q_PROPERTY(wattmere::dashboard::WarningStrip warningStrip READ warningStrip NOTIFY contentChanged)
    Q_PROPERTY(wattmere::RowModel *warnings READ warnings CONSTANT)
    Q_PROPERTY(bool hasPrices READ hasPrices NOTIFY contentChanged)
    // Whether a price record has a NIV to classify (the system status card).
    Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY contentChanged)
    // The two rows of price cards (priceCards()), each a row model (roles:
    // ValueCard's); empty without price rows.
    Q_PROPERTY(QQmlListProperty<wattmere::RowModel> priceRows READ priceRowList CONSTANT)
    // The system status card; empty without hasStatus.
    Q_PROPERTY(wattmere::dashboard::StatusCard systemStatus READ systemStatus NOTIFY contentChanged)
    Q_PROPERTY(double gaugeNiv READ gaugeNiv NOTIFY contentChanged)
    Q_PROPERTY(QList<wattmere::dashboard::NivMark> gaugeHistory READ gaugeHistory NOTIFY contentChanged)

public:
    // Uses the built-in BMRS origin (or the one set for tests).
    // Reaches its services through `services`; starts its first load.
    explicit DashboardState(const Services &services, QObject *parent = nullptr);
    ~DashboardState() override;

    LoadStatus *status() const { return m_status; }
    const dashboard::DashboardData &data() const { return m_data; }

    QString caption() const;
    bool hasFuel() const { return !m_totals.isEmpty(); }
    QList<charts::RingSection> sections() const;
    // The rows and cards below are set when a load lands.
    RowList<dashboard::FuelRow> *fuels() const { return m_fuels; }
    const dashboard::ValueCard &totalCard() const { return m_totalCard; }
    const dashboard::ValueCard &frequencyCard() const { return m_frequencyCard; }
    const dashboard::ValueCard &carbonCard() const { return m_carbonCard; }
    const dashboard::FigurePair &carbonPair() const { return m_carbonPair; }
    const dashboard::EstimateCard &solarCard() const { return m_solarCard; }
    const dashboard::FigurePair &renewablesPair() const { return m_renewablesPair; }
    const dashboard::WarningStrip &warningStrip() const { return m_warningStrip; }
    RowList<dashboard::WarningRow> *warnings() const { return m_warnings; }
    bool hasPrices() const { return m_latest.has_value(); }
    bool hasStatus() const { return m_latestNiv.has_value(); }
    // Always two rows.
    const QList<RowList<dashboard::ValueCard> *> &priceRows() const { return m_priceRows; }
    QQmlListProperty<RowModel> priceRowList();
    const dashboard::StatusCard &systemStatus() const { return m_systemStatus; }
    double gaugeNiv() const;
    QList<dashboard::NivMark> gaugeHistory() const;

    void refresh() override;

    // CSV export (dashboard_export.cpp): the mix, the latest prices, the NIV
    // history, the solar and whole-system figures and the system warnings,
    // each while the last load succeeded and has it.
    QList<CsvTable> csvTables() const override;

Q_SIGNALS:
    void contentChanged();

private:
    QCoro::Task<> load();
    void setData(dashboard::DashboardData data);
    // Sets the rows and cards the view shows from the data held.
    void showContent();

    std::shared_ptr<BmrsService> m_service;
    LoadStatus *m_status;
    dashboard::DashboardData m_data;
    QList<dashboard::FuelTotal> m_totals;
    std::optional<SystemPricesRecord> m_latest;
    std::optional<SystemPricesRecord> m_latestNiv;
    RowList<dashboard::FuelRow> *m_fuels;
    dashboard::ValueCard m_totalCard;
    dashboard::ValueCard m_frequencyCard;
    dashboard::ValueCard m_carbonCard;
    dashboard::FigurePair m_carbonPair;
    dashboard::EstimateCard m_solarCard;
    dashboard::FigurePair m_renewablesPair;
    dashboard::WarningStrip m_warningStrip;
    RowList<dashboard::WarningRow> *m_warnings;
    QList<RowList<dashboard::ValueCard> *> m_priceRows;
    dashboard::StatusCard m_systemStatus;
};

} // namespace wattmere
