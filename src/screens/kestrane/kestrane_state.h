#pragma once

// The Kestrane ("HALD") screen's state: three views chosen by a segmented
// control, each with its own load.
//
//   - SIP: the modelled base, low and high system price and the actual one
//     per settlement period of one day, with a date line that moves a day at
//     a time (Kestrane "/sip-model").
//   - Fleet: the BMU status list with totals and a status filter (Kestrane
//     "/bmu-status").
//   - BSUoS: the daily mean BSUoS tariff (NESO) against the daily mean actual
//     SIP over one, two or four weeks.
//
// Everything shown is computed here from the records (see namespace
// `kestrane` for the pure computations); KestraneScreen.qml only lays it out.

#include "charts/chart_callbacks.h"
#include "charts/chart_types.h"
#include "models/bmu_status_record.h"
#include "models/bsuos_record.h"
#include "models/sip_model_record.h"
#include "screens/common/load_status.h"

#include <QAbstractListModel>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace wattmere {

class Services;

class KestraneService;
class NesoService;

namespace kestrane {

// A value card (StatCard) under a chart or above the fleet list.
struct ValueCard
{
    QString label;
    QString value;
    QString icon;   // Material icon ligature name
    QColor colour;  // the icon's colour
    bool operator==(const ValueCard &) const = default;
};

// One line legend entry.
struct LegendEntry
{
    QString label;
    QColor colour;
    bool dashed = false;
    bool operator==(const LegendEntry &) const = default;
};

// The value range of a chart's left axis.
struct YRange
{
    double min = 0;
    double max = 0;
    bool operator==(const YRange &) const = default;
};

inline constexpr QRgb kAmber = 0xFFFBBF24;
inline constexpr QRgb kBlue = 0xFF60A5FA;
inline constexpr QRgb kRed = 0xFFF87171;
inline constexpr QRgb kGreen = 0xFF34D399;
inline constexpr QRgb kGrey = 0xFF9CA3AF;

// "dd-MMM-yyyy" (05-Jun-2024) of the UTC date of `day`: the Kestrane query form.
QString apiDate(const QDateTime &day);
// "dd MMM yyyy" (05 Jun 2024) of the UTC date of `day`: the SIP view's date line.
QString displayDate(const QDateTime &day);

// The left axis label "£{y}" with no decimals.
QString poundLabel(double y);
// "£{value}" with 2 decimals, or "—".
QString poundValue(std::optional<double> value);
// "£{value}/MWh" with 2 decimals, or "—".
QString poundPerMwh(std::optional<double> value);

// Range of a price axis over the y values of `series`: floor(0.9 × smallest)
// to ceil(topFactor × largest), with smallest 0 and largest `emptyTop` when
// there are no points. A negative smallest is widened to 1.1 × it and a
// negative largest to (2 − topFactor) × it, so negative prices stay inside.
YRange priceRange(const QList<charts::LineSeries> &series, double topFactor, double emptyTop);

// --- SIP view -------------------------------------------------------------

// The SIP chart, legend and cards of one day's rows.
struct SipContent
{
    // The drawn series, each only when it has points, in the order Base, Low,
    // High, Actual; x is the settlement period.
    QList<charts::LineSeries> series;
    YRange range;
    QList<LegendEntry> legend; // one entry per drawn series, same order
    QList<ValueCard> cards;    // "Latest Actual SIP", "Base SIP (SP {n})"
};

// `currentSp`: the settlement period of the present moment (UTC clock),
// whatever day the rows belong to.
SipContent sipContent(const QList<SipModelRecord> &rows, int currentSp);
// Bottom label of the SIP chart: "SP{n}", n the value truncated.
QString sipBottomLabel(double x);
// Tooltip: "{series}: £{y}/MWh" per touched point, in the series' colour.
QList<charts::TooltipEntry> sipTooltip(const QList<charts::TouchedPoint> &touched);

// --- BSUoS view -----------------------------------------------------------

// One day of the BSUoS chart.
struct DailyPoint
{
    QDateTime day;               // UTC midnight of the calendar date
    std::optional<double> bsuos; // mean tariff of the day
    std::optional<double> sip;   // mean actual SIP of the day
    bool operator==(const DailyPoint &) const = default;
};

// The first and last day (UTC midnights) of a window of `weeks` weeks that
// ends today: today − (7 × weeks − 1) days, and today.
struct DayWindow
{
    QDateTime start;
    QDateTime today;
};
DayWindow bsuosWindow(const QDateTime &nowUtc, int weeks);

// Daily means by calendar date (as each value shows it): the BSUoS tariffs
// that are given (a record without a tariff adds nothing; a day with none has
// no BSUoS mean) and the actual SIPs; ascending days, the union of both.
QList<DailyPoint> dailyPoints(const QList<BsuosRecord> &bsuos, const QList<SipModelRecord> &sip);
// Days between bottom labels: ceil(days ÷ 5), and 1 when there are no days.
int bsuosLabelStep(qsizetype dayCount);

// What the BSUoS view's load could not get.
struct BsuosGaps
{
    int daysRequested = 0; // BSUoS days asked for
    int daysFailed = 0;    // of those, days whose request failed
    bool sipFailed = false; // the SIP-model call failed
};

// The notes under the BSUoS chart, one line each: "{failed} of {requested}
// days could not be loaded" when BSUoS days failed, then "SIP actuals could
// not be loaded" when the SIP call failed; none when nothing failed.
QStringList bsuosNotes(const BsuosGaps &gaps);

struct BsuosContent
{
    QList<DailyPoint> days;
    // x = the day's index: "BSUoS" (days with a tariff mean), then "SIP"
    // (days with a SIP mean), each only when it has points.
    QList<charts::LineSeries> series;
    YRange range;
    int labelStep = 1;
    QList<LegendEntry> legend; // always both entries
    QList<ValueCard> cards;    // "Latest BSUoS", "Avg BSUoS", "Latest Avg SIP"
    QStringList notes;         // bsuosNotes(gaps)
};
BsuosContent bsuosContent(const QList<BsuosRecord> &bsuos, const QList<SipModelRecord> &sip,
                          const BsuosGaps &gaps = {});
// "dd MMM" of the day at index `x`; "" when x is not a whole index of `days`.
QString bsuosBottomLabel(const QList<DailyPoint> &days, double x);
// The span of the days, for the chart's accessible description:
// "{first} to {last}" ("dd MMM yyyy"); "" without days.
QString bsuosRangeText(const QList<DailyPoint> &days);
// Tooltip: "{dd MMM}\n{BSUoS|Avg SIP}: £{y}/MWh" per touched point.
QList<charts::TooltipEntry> bsuosTooltip(const QList<charts::TouchedPoint> &touched,
                                         const QList<DailyPoint> &days);

// --- Fleet view -----------------------------------------------------------

inline const QStringList kFleetFilters{QStringLiteral("All"), QStringLiteral("Generating"),
                                       QStringLiteral("Margin"), QStringLiteral("Offline")};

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

struct FleetContent
{
    double generatingFpn = 0; // MW, units whose status is exactly "Generating"
    double available = 0;     // MW, MEL of every unit
    double forecast = 0;      // MW, forecast output of every unit
    qint64 period = 0;        // settlement period of the first input row
    QList<BmuStatusRecord> shown; // units under the filter, order kept
    QString heading;          // "Settlement Period {p}  •  {n} units"
    QList<ValueCard> cards;   // "Generating FPN", "Available (MEL)", "Forecast"
};
// `rows` must not be empty (the view shows "No fleet data available" then).
// Aggregate rows are left out of the units; totals are over every unit
// whatever the filter.
FleetContent fleetContent(const QList<BmuStatusRecord> &rows, const QString &filter);

} // namespace kestrane

// The SIP view's chart, legend and cards, bindable.
class KestraneSipChart : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QList<wattmere::charts::LineSeries> series READ series NOTIFY changed)
    Q_PROPERTY(qreal yMin READ yMin NOTIFY changed)
    Q_PROPERTY(qreal yMax READ yMax NOTIFY changed)
    Q_PROPERTY(QVariantList legend READ legend NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(wattmere::charts::AxisLabeler *leftLabeler READ leftLabeler CONSTANT)
    Q_PROPERTY(wattmere::charts::AxisLabeler *bottomLabeler READ bottomLabeler CONSTANT)
    Q_PROPERTY(wattmere::charts::TooltipBuilder *tooltipBuilder READ tooltipBuilder CONSTANT)

public:
    explicit KestraneSipChart(QObject *parent = nullptr);

    void setRows(QList<SipModelRecord> rows, int currentSp);
    const QList<SipModelRecord> &rows() const { return m_rows; }
    const kestrane::SipContent &content() const { return m_content; }

    bool empty() const { return m_rows.isEmpty(); }
    const QList<charts::LineSeries> &series() const { return m_content.series; }
    qreal yMin() const { return m_content.range.min; }
    qreal yMax() const { return m_content.range.max; }
    QVariantList legend() const;
    QVariantList cards() const;
    charts::AxisLabeler *leftLabeler() { return &m_leftLabeler; }
    charts::AxisLabeler *bottomLabeler() { return &m_bottomLabeler; }
    charts::TooltipBuilder *tooltipBuilder() { return &m_tooltips; }

Q_SIGNALS:
    void changed();

private:
    QList<SipModelRecord> m_rows;
    kestrane::SipContent m_content;
    charts::FunctionAxisLabeler m_leftLabeler;
    charts::FunctionAxisLabeler m_bottomLabeler;
    charts::FunctionTooltipBuilder m_tooltips;
};

// The BSUoS view's chart, legend and cards, bindable.
class KestraneBsuosChart : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QList<wattmere::charts::LineSeries> series READ series NOTIFY changed)
    Q_PROPERTY(qreal yMin READ yMin NOTIFY changed)
    Q_PROPERTY(qreal yMax READ yMax NOTIFY changed)
    Q_PROPERTY(int labelStep READ labelStep NOTIFY changed)
    // The span of the days (accessible description).
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY changed)
    Q_PROPERTY(QVariantList legend READ legend NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    // What could not be loaded, one line each, shown under the chart; empty
    // when everything loaded.
    Q_PROPERTY(QStringList notes READ notes NOTIFY changed)
    Q_PROPERTY(wattmere::charts::AxisLabeler *leftLabeler READ leftLabeler CONSTANT)
    Q_PROPERTY(wattmere::charts::AxisLabeler *bottomLabeler READ bottomLabeler CONSTANT)
    Q_PROPERTY(wattmere::charts::TooltipBuilder *tooltipBuilder READ tooltipBuilder CONSTANT)

public:
    explicit KestraneBsuosChart(QObject *parent = nullptr);

    void setData(const QList<BsuosRecord> &bsuos, const QList<SipModelRecord> &sip,
                 const kestrane::BsuosGaps &gaps = {});
    const kestrane::BsuosContent &content() const { return m_content; }

    const QList<charts::LineSeries> &series() const { return m_content.series; }
    qreal yMin() const { return m_content.range.min; }
    qreal yMax() const { return m_content.range.max; }
    int labelStep() const { return m_content.labelStep; }
    QString rangeText() const { return kestrane::bsuosRangeText(m_content.days); }
    QVariantList legend() const;
    QVariantList cards() const;
    QStringList notes() const { return m_content.notes; }
    charts::AxisLabeler *leftLabeler() { return &m_leftLabeler; }
    charts::AxisLabeler *bottomLabeler() { return &m_bottomLabeler; }
    charts::TooltipBuilder *tooltipBuilder() { return &m_tooltips; }

Q_SIGNALS:
    void changed();

private:
    kestrane::BsuosContent m_content;
    charts::FunctionAxisLabeler m_leftLabeler;
    charts::FunctionAxisLabeler m_bottomLabeler;
    charts::FunctionTooltipBuilder m_tooltips;
};

// The shown BMU rows of the fleet view, for a ListView (built lazily).
class KestraneBmuRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        NameRole = Qt::UserRole + 1, // bmuName
        DotColourRole,
        BadgeTextRole,
        StatusColourRole,
        BadgeFillRole,   // status colour at alpha 0x28
        BadgeBorderRole, // status colour at alpha 0x64
        FpnTextRole,
    };

    explicit KestraneBmuRows(QObject *parent = nullptr);

    void setRows(QList<BmuStatusRecord> rows);
    const QList<BmuStatusRecord> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<BmuStatusRecord> m_rows;
};

// The fleet view: heading, cards, the filter chips and the shown rows.
class KestraneFleet : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QString filter READ filter NOTIFY changed)
    Q_PROPERTY(QStringList filters READ filters CONSTANT)
    Q_PROPERTY(wattmere::KestraneBmuRows *rows READ rowsModel CONSTANT)

public:
    explicit KestraneFleet(QObject *parent = nullptr);

    // A fresh load's rows; the filter stays.
    void setRecords(QList<BmuStatusRecord> records);
    // Any of the four chip labels; other texts are ignored.
    void setFilter(const QString &filter);

    bool empty() const { return m_records.isEmpty(); }
    QString heading() const { return m_content.heading; }
    QVariantList cards() const;
    QString filter() const { return m_filter; }
    QStringList filters() const { return kestrane::kFleetFilters; }
    KestraneBmuRows *rowsModel() const { return m_rows; }
    const kestrane::FleetContent &content() const { return m_content; }

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    QList<BmuStatusRecord> m_records;
    QString m_filter = QStringLiteral("All");
    kestrane::FleetContent m_content;
    KestraneBmuRows *m_rows;
};

// The screen's state. Created by KestraneScreen.qml; starts the SIP, BMU and
// BSUoS loads (in that order, all at once) when created.
//
// QML: bind `segment`/`segmentOptions` and call `selectSegment(i)`; the SIP
// view binds `sipStatus`, `sipDateText`, `sip` and calls `previousDay()`,
// `nextDay()`, `retrySip()`; the fleet view `bmuStatus`, `fleet`,
// `selectFilter(label)`, `retryBmu()`; the BSUoS view `bsuosStatus`, `weeks`,
// `weekOptions`, `bsuos`, `selectWeeks(n)`, `retryBsuos()`. `refresh()`
// restarts all three loads.
//
// The BSUoS view's load never fails: BSUoS days that fail are left out and
// counted, and a failed SIP-model call leaves the SIP series out; both are
// told under the chart (`bsuos.notes`).
class KestraneState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen's state is made by the application")
    // 0 SIP, 1 Fleet, 2 BSUoS.
    Q_PROPERTY(int segment READ segment NOTIFY segmentChanged)
    // One {label, icon} per segment, in order.
    Q_PROPERTY(QVariantList segmentOptions READ segmentOptions CONSTANT)
    Q_PROPERTY(wattmere::LoadStatus *sipStatus READ sipStatus CONSTANT)
    Q_PROPERTY(wattmere::LoadStatus *bmuStatus READ bmuStatus CONSTANT)
    Q_PROPERTY(wattmere::LoadStatus *bsuosStatus READ bsuosStatus CONSTANT)
    // True while any of the three loads is pending.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString sipDateText READ sipDateText NOTIFY sipDateChanged)
    Q_PROPERTY(wattmere::KestraneSipChart *sip READ sip CONSTANT)
    Q_PROPERTY(wattmere::KestraneFleet *fleet READ fleet CONSTANT)
    Q_PROPERTY(wattmere::KestraneBsuosChart *bsuos READ bsuos CONSTANT)
    Q_PROPERTY(int weeks READ weeks NOTIFY weeksChanged)
    // One {weeks, label} per window choice: 1 "1 Week", 2 "2 Weeks", 4 "4 Weeks".
    Q_PROPERTY(QVariantList weekOptions READ weekOptions CONSTANT)

public:
    enum Segment { SipForecast = 0, FleetStatus = 1, BsuosSip = 2 };
    Q_ENUM(Segment)

    // Uses the built-in NESO and Kestrane origins.
    // Reaches its services through `services`; starts its first load.
    explicit KestraneState(const Services &services, QObject *parent = nullptr);
    ~KestraneState() override;

    int segment() const { return m_segment; }
    QVariantList segmentOptions() const;
    LoadStatus *sipStatus() const { return m_sipStatus; }
    LoadStatus *bmuStatus() const { return m_bmuStatus; }
    LoadStatus *bsuosStatus() const { return m_bsuosStatus; }
    bool loading() const;
    QDateTime sipDate() const { return m_sipDate; }
    QString sipDateText() const { return kestrane::displayDate(m_sipDate); }
    KestraneSipChart *sip() const { return m_sip; }
    KestraneFleet *fleet() const { return m_fleet; }
    KestraneBsuosChart *bsuos() const { return m_bsuos; }
    int weeks() const { return m_weeks; }
    QVariantList weekOptions() const;

    // Shows another view; loads nothing.
    Q_INVOKABLE void selectSegment(int segment);
    // Restarts the SIP, BMU and BSUoS loads, in that order.
    Q_INVOKABLE void refresh();
    // Moves the SIP day back or forward by 86,400 seconds and reloads it.
    Q_INVOKABLE void previousDay();
    Q_INVOKABLE void nextDay();
    Q_INVOKABLE void retrySip();
    Q_INVOKABLE void retryBmu();
    Q_INVOKABLE void retryBsuos();
    // 1, 2 or 4 weeks: sets the BSUoS window and loads it (nothing when that
    // window is already the one shown).
    Q_INVOKABLE void selectWeeks(int weeks);
    // "All", "Generating", "Margin" or "Offline"; fetches nothing.
    Q_INVOKABLE void selectFilter(const QString &filter);

Q_SIGNALS:
    void segmentChanged();
    void loadingChanged();
    void sipDateChanged();
    void weeksChanged();

private:
    struct BsuosSipData
    {
        QList<BsuosRecord> bsuos;
        QList<SipModelRecord> sip;
        kestrane::BsuosGaps gaps;
    };

    void start();
    QCoro::Task<> loadSip();
    QCoro::Task<> loadBmu();
    QCoro::Task<> loadBsuosSip();
    static QCoro::Task<BsuosSipData> fetchBsuosSip(NesoService *neso, KestraneService *proxy,
                                                   kestrane::DayWindow window);
    void connectStatus(LoadStatus *status);

    std::shared_ptr<KestraneService> m_kestraneService;
    std::shared_ptr<NesoService> m_nesoService;
    LoadStatus *m_sipStatus;
    LoadStatus *m_bmuStatus;
    LoadStatus *m_bsuosStatus;
    KestraneSipChart *m_sip;
    KestraneFleet *m_fleet;
    KestraneBsuosChart *m_bsuos;
    int m_segment = SipForecast;
    QDateTime m_sipDate;
    int m_weeks = 2;
    bool m_loading = false;
};

} // namespace wattmere
