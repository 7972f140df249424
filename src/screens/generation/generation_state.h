#pragma once

// The Generation screen: generation by fuel type for a chosen day (a stacked
// bar per settlement period), the current instantaneous and day-to-date mix
// (two fuel tables) and the last 7 days and 4 weeks (daily bar charts and
// tables), with a "Simplify" switch that folds interconnectors and the two gas
// plant types, and a guide to every power source.
//
// QML: `GenerationState { id: state }` (GenerationScreen.qml makes one), then
// bind the three LoadStatus objects, the fuel tables, the three chart models
// and the date bar texts; call previousDay(), nextDay(), pickDate(date),
// refresh(), retrySelectedDay(), retryStats(), retryMultiDay() and set
// `simplify`. Every text, colour, bar and label is computed here; the pure
// functions of namespace `generation` compute them from the records.

#include "charts/chart_callbacks.h"
#include "charts/chart_types.h"
#include "models/fuel_hh_record.h"
#include "models/fuel_inst_record.h"
#include "screens/common/load_status.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>

namespace wattmere {

class Services;

class BmrsService;

namespace generation {

// Date patterns of the screen.
inline const QString kApiFmt = QStringLiteral("yyyy-MM-dd");
inline const QString kDisplayFmt = QStringLiteral("dd MMM yyyy");
inline const QString kDayLabelFmt = QStringLiteral("dd/MM");

// ---- fuel tables ------------------------------------------------------------

// One row of a fuel table: the grouping key, its amount (MW for an instant
// table, MWh for an energy table) and its share of the table's total (%).
struct FuelEntry
{
    QString fuelType;
    double amount = 0;
    double percent = 0;
    bool operator==(const FuelEntry &) const = default;
};

// Energy per key over half-hourly records: amount = 0.5 × summed MW (MWh),
// largest first (ties keep first-met order); with `simplify` entries of
// exactly 0 are left out.
QList<FuelEntry> periodEntries(const QList<FuelHhRecord> &records, bool simplify);
// The same for instantaneous records, amount = summed MW.
QList<FuelEntry> instantEntries(const QList<FuelInstRecord> &records, bool simplify);

// The texts and dot colour of one table row.
struct FuelRowView
{
    QString name;   // display name of the key
    QColor colour;  // dot colour of the key
    QString value;  // whole MW, or GWh with 1 decimal
    QString share;  // "{percent with 0 decimals}%"
    bool operator==(const FuelRowView &) const = default;
};
FuelRowView rowView(const FuelEntry &entry, bool isInstant);

// ---- charts -----------------------------------------------------------------

// A zoom range and its step.
struct ZoomRule
{
    double min = 1.0;
    double max = 1.0;
    double step = 0.5;
    double in(double zoom) const;
    double out(double zoom) const;
    bool canZoomIn(double zoom) const { return zoom < max; }
    bool canZoomOut(double zoom) const { return zoom > min; }
};
inline constexpr ZoomRule kHalfHourlyZoom{1.0, 6.0, 0.5};
inline constexpr ZoomRule kDailyZoom{0.3, 4.0, 0.25};
// "{zoom × 100 rounded}%".
QString zoomText(double zoom);

// Grouping keys ordered by their total over the chart, largest first; equal
// totals keep the order first met.
QStringList fuelOrder(const QStringList &keysInOrder, const QHash<QString, double> &totals);

// One bar per settlement period (ascending) at x = the period, total = the
// period's summed MW; a segment (MW) per key in fuel order with a positive
// value there.
QList<charts::BarGroup> halfHourlyBars(const QList<FuelHhRecord> &records, bool simplify);

struct HalfHourlyGeometry
{
    double slot = 0;
    double barWidth = 0;
    double barSpacing = 0;
    double chartWidth = 0;
};
// Layout for `bars` bars in an available width `width` at `zoom`.
HalfHourlyGeometry halfHourlyGeometry(int bars, double width, double zoom);
// Settlement periods between bottom labels: 4, or 2 from zoom 3.0.
int halfHourlyLabelInterval(double zoom);
// "SP{n}".
QString halfHourlyBottomLabel(double value);
// "{GW with 0 decimals}" of a value in MW.
QString halfHourlyLeftLabel(double megawatts);
// "SP {n}\n{total GW with 1 decimal} GW".
QString halfHourlyTooltip(const charts::BarGroup &bar);

// The daily bars: one per settlement date (or run of `daysPerBar` dates),
// ascending; totals and segments in GWh.
struct DailyBars
{
    QStringList dates; // the bar dates as the records write them
    QList<charts::BarGroup> bars;
};
DailyBars dailyBars(const QList<FuelHhRecord> &records, int daysPerBar, bool simplify);

struct DailyGeometry
{
    double barWidth = 0;
    double barSpacing = 4;
    double chartWidth = 0;
    double boxWidth = 0; // the scrolling strip's content, the chart centred in it
};
DailyGeometry dailyGeometry(int bars, double width, double zoom);
// The date label under position `value`, or "" (see DailyBarChartModel).
QString dailyBottomLabel(const QStringList &dates, double value, const QString &format);
// The span of the bars, for the chart's accessible description:
// "{first} to {last}" ("dd MMM yyyy") for daily bars, "Weeks starting
// {first} to {last}" for runs of 7 days ("Runs of N days …" otherwise);
// "No data" without bars.
QString dailyRangeText(const QStringList &dates, int daysPerBar);
// "{GWh with 0 decimals}".
QString dailyLeftLabel(double gigawattHours);
// "{date}\n{total with 0 decimals} GWh"; the first line is empty for an
// index that names no bar.
QString dailyTooltip(const QStringList &dates, int index, const charts::BarGroup &bar);

// "yyyy-MM-dd" of `nowUtc` minus 7 days.
QString sevenDayCutoff(const QDateTime &nowUtc);
// The records whose settlement date, compared as text, is not before the
// cutoff; in list order.
QList<FuelHhRecord> lastSevenDays(const QList<FuelHhRecord> &records, const QDateTime &nowUtc);

} // namespace generation

// ---- bindable parts -----------------------------------------------------------

// One fuel table panel.
class FuelTableModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString unit READ unit CONSTANT)
    Q_PROPERTY(bool instant READ isInstant CONSTANT)
    // One {name, colour, value, share} per row.
    Q_PROPERTY(QVariantList rows READ rowList NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)

public:
    FuelTableModel(QString title, QString unit, bool isInstant, QObject *parent = nullptr);

    QString title() const { return m_title; }
    QString unit() const { return m_unit; }
    bool isInstant() const { return m_instant; }
    bool empty() const { return m_rows.isEmpty(); }
    const QList<generation::FuelRowView> &rows() const { return m_rows; }
    QVariantList rowList() const;

    void setEntries(const QList<generation::FuelEntry> &entries);

Q_SIGNALS:
    void changed();

private:
    QString m_title;
    QString m_unit;
    bool m_instant;
    QList<generation::FuelRowView> m_rows;
};

// The half-hourly stacked bar chart of the selected day, with its zoom.
class HalfHourlyChartModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QList<wattmere::charts::BarGroup> bars READ bars NOTIFY barsChanged)
    // The width the view gives the chart; the geometry follows it.
    Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal barWidth READ barWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal barSpacing READ barSpacing NOTIFY layoutChanged)
    Q_PROPERTY(qreal chartWidth READ chartWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal zoom READ zoom NOTIFY layoutChanged)
    Q_PROPERTY(QString zoomText READ zoomText NOTIFY layoutChanged)
    Q_PROPERTY(bool canZoomIn READ canZoomIn NOTIFY layoutChanged)
    Q_PROPERTY(bool canZoomOut READ canZoomOut NOTIFY layoutChanged)
    Q_PROPERTY(qreal labelInterval READ labelInterval NOTIFY layoutChanged)
    Q_PROPERTY(wattmere::charts::AxisLabeler *leftLabeler READ leftLabeler CONSTANT)
    Q_PROPERTY(wattmere::charts::AxisLabeler *bottomLabeler READ bottomLabeler CONSTANT)
    Q_PROPERTY(wattmere::charts::TooltipBuilder *tooltipBuilder READ tooltipBuilder CONSTANT)

public:
    explicit HalfHourlyChartModel(QObject *parent = nullptr);

    const QList<charts::BarGroup> &bars() const { return m_bars; }
    qreal availableWidth() const { return m_width; }
    void setAvailableWidth(qreal width);
    qreal barWidth() const { return m_geometry.barWidth; }
    qreal barSpacing() const { return m_geometry.barSpacing; }
    qreal chartWidth() const { return m_geometry.chartWidth; }
    qreal zoom() const { return m_zoom; }
    QString zoomText() const { return generation::zoomText(m_zoom); }
    bool canZoomIn() const { return generation::kHalfHourlyZoom.canZoomIn(m_zoom); }
    bool canZoomOut() const { return generation::kHalfHourlyZoom.canZoomOut(m_zoom); }
    qreal labelInterval() const { return generation::halfHourlyLabelInterval(m_zoom); }
    charts::AxisLabeler *leftLabeler() { return &m_leftLabeler; }
    charts::AxisLabeler *bottomLabeler() { return &m_bottomLabeler; }
    charts::TooltipBuilder *tooltipBuilder() { return &m_tooltips; }

    void setRecords(const QList<FuelHhRecord> &records, bool simplify);
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    // Back to 100 % (a new day).
    void resetZoom();

Q_SIGNALS:
    void barsChanged();
    void layoutChanged();

private:
    void setZoom(double zoom);
    void updateGeometry();

    QList<charts::BarGroup> m_bars;
    double m_width = 0;
    double m_zoom = 1.0;
    generation::HalfHourlyGeometry m_geometry;
    charts::FunctionAxisLabeler m_leftLabeler;
    charts::FunctionAxisLabeler m_bottomLabeler;
    charts::FunctionTooltipBuilder m_tooltips;
};

// A daily (or weekly) stacked bar chart of energy, with its zoom.
class DailyBarChartModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QList<wattmere::charts::BarGroup> bars READ bars NOTIFY barsChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY barsChanged)
    // The span of the bars (accessible description).
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY barsChanged)
    Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal barWidth READ barWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal barSpacing READ barSpacing NOTIFY layoutChanged)
    Q_PROPERTY(qreal chartWidth READ chartWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal boxWidth READ boxWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal zoom READ zoom NOTIFY layoutChanged)
    Q_PROPERTY(QString zoomText READ zoomText NOTIFY layoutChanged)
    Q_PROPERTY(bool canZoomIn READ canZoomIn NOTIFY layoutChanged)
    Q_PROPERTY(bool canZoomOut READ canZoomOut NOTIFY layoutChanged)
    Q_PROPERTY(wattmere::charts::AxisLabeler *leftLabeler READ leftLabeler CONSTANT)
    Q_PROPERTY(wattmere::charts::AxisLabeler *bottomLabeler READ bottomLabeler CONSTANT)
    Q_PROPERTY(wattmere::charts::TooltipBuilder *tooltipBuilder READ tooltipBuilder CONSTANT)

public:
    DailyBarChartModel(int daysPerBar, QString labelFormat, QObject *parent = nullptr);

    const QList<charts::BarGroup> &bars() const { return m_data.bars; }
    const QStringList &dates() const { return m_data.dates; }
    QString rangeText() const { return generation::dailyRangeText(m_data.dates, m_daysPerBar); }
    bool empty() const { return m_data.bars.isEmpty(); }
    qreal availableWidth() const { return m_width; }
    void setAvailableWidth(qreal width);
    qreal barWidth() const { return m_geometry.barWidth; }
    qreal barSpacing() const { return m_geometry.barSpacing; }
    qreal chartWidth() const { return m_geometry.chartWidth; }
    qreal boxWidth() const { return m_geometry.boxWidth; }
    qreal zoom() const { return m_zoom; }
    QString zoomText() const { return generation::zoomText(m_zoom); }
    bool canZoomIn() const { return generation::kDailyZoom.canZoomIn(m_zoom); }
    bool canZoomOut() const { return generation::kDailyZoom.canZoomOut(m_zoom); }
    charts::AxisLabeler *leftLabeler() { return &m_leftLabeler; }
    charts::AxisLabeler *bottomLabeler() { return &m_bottomLabeler; }
    charts::TooltipBuilder *tooltipBuilder() { return &m_tooltips; }

    void setRecords(const QList<FuelHhRecord> &records, bool simplify);
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();

Q_SIGNALS:
    void barsChanged();
    void layoutChanged();

private:
    void setZoom(double zoom);
    void updateGeometry();

    int m_daysPerBar;
    QString m_labelFormat;
    generation::DailyBars m_data;
    double m_width = 0;
    double m_zoom = 1.0;
    generation::DailyGeometry m_geometry;
    charts::FunctionAxisLabeler m_leftLabeler;
    charts::FunctionAxisLabeler m_bottomLabeler;
    charts::FunctionTooltipBuilder m_tooltips;
};

// The constant texts of the power source guide.
class PowerSourceGuide : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // One item per row of the guide's list, in order. Every item has "kind":
    //  "section": {text}
    //  "entry": {code, colour, title, summary, description, bullets}
    //  "note": {text}
    //  "interconnector": {code, colour, title, subtitle, description}
    Q_PROPERTY(QVariantList items READ items CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(qreal initialSize READ initialSize CONSTANT)
    Q_PROPERTY(qreal minSize READ minSize CONSTANT)
    Q_PROPERTY(qreal maxSize READ maxSize CONSTANT)

public:
    explicit PowerSourceGuide(QObject *parent = nullptr);

    static QVariantList items();
    static QString title() { return QStringLiteral("Power Source Guide"); }
    static qreal initialSize() { return 0.75; }
    static qreal minSize() { return 0.4; }
    static qreal maxSize() { return 0.95; }
    // The sheet's size after dragging by `dy` pixels (down positive) from
    // `size` in an available height `height`, kept within min and max.
    Q_INVOKABLE static qreal dragged(qreal size, qreal dy, qreal height);
};

// ---- the state ----------------------------------------------------------------

class GenerationState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen's state is made by the application")
    Q_PROPERTY(wattmere::LoadStatus *selectedDayStatus READ selectedDayStatus CONSTANT)
    Q_PROPERTY(wattmere::LoadStatus *statsStatus READ statsStatus CONSTANT)
    Q_PROPERTY(wattmere::LoadStatus *multiDayStatus READ multiDayStatus CONSTANT)
    // True while any of the three loads is pending.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

    Q_PROPERTY(QDateTime selectedDate READ selectedDate NOTIFY selectedDateChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY selectedDateChanged)
    // "yyyy-MM-dd" of the selected day: the key of the selected-day section.
    Q_PROPERTY(QString selectedDayKey READ selectedDayKey NOTIFY selectedDateChanged)
    Q_PROPERTY(bool nextEnabled READ nextEnabled NOTIFY selectedDateChanged)
    // The date picker's range and initial date, "yyyy-MM-dd"; the last is
    // today's UTC date, read from the clock whenever the picker opens.
    Q_PROPERTY(QString pickerFirstDate READ pickerFirstDate CONSTANT)
    Q_PROPERTY(QString pickerLastDate READ pickerLastDate NOTIFY selectedDateChanged)
    Q_PROPERTY(QString pickerInitialDate READ pickerInitialDate NOTIFY selectedDateChanged)

    Q_PROPERTY(bool simplify READ simplify WRITE setSimplify NOTIFY simplifyChanged)
    Q_PROPERTY(bool selectedDayEmpty READ selectedDayEmpty NOTIFY selectedDayChanged)

    Q_PROPERTY(wattmere::HalfHourlyChartModel *halfHourly READ halfHourly CONSTANT)
    Q_PROPERTY(wattmere::FuelTableModel *instantTable READ instantTable CONSTANT)
    Q_PROPERTY(wattmere::FuelTableModel *dayTable READ dayTable CONSTANT)
    Q_PROPERTY(wattmere::DailyBarChartModel *sevenDayChart READ sevenDayChart CONSTANT)
    Q_PROPERTY(wattmere::DailyBarChartModel *fourWeekChart READ fourWeekChart CONSTANT)
    Q_PROPERTY(wattmere::FuelTableModel *sevenDayTable READ sevenDayTable CONSTANT)
    Q_PROPERTY(wattmere::FuelTableModel *fourWeekTable READ fourWeekTable CONSTANT)

public:
    // Uses the built-in BMRS origin.
    // Reaches its services through `services`; starts its first load.
    explicit GenerationState(const Services &services, QObject *parent = nullptr);
    ~GenerationState() override;

    LoadStatus *selectedDayStatus() const { return m_selectedDayStatus; }
    LoadStatus *statsStatus() const { return m_statsStatus; }
    LoadStatus *multiDayStatus() const { return m_multiDayStatus; }
    bool loading() const;

    QDateTime selectedDate() const { return m_selectedDate; }
    QString dateText() const;
    QString selectedDayKey() const;
    bool nextEnabled() const;
    QString pickerFirstDate() const { return QStringLiteral("2020-01-01"); }
    QString pickerLastDate() const;
    QString pickerInitialDate() const { return selectedDayKey(); }

    bool simplify() const { return m_simplify; }
    void setSimplify(bool simplify);
    bool selectedDayEmpty() const { return m_selectedDay.isEmpty(); }

    HalfHourlyChartModel *halfHourly() const { return m_halfHourly; }
    FuelTableModel *instantTable() const { return m_instantTable; }
    FuelTableModel *dayTable() const { return m_dayTable; }
    DailyBarChartModel *sevenDayChart() const { return m_sevenDayChart; }
    DailyBarChartModel *fourWeekChart() const { return m_fourWeekChart; }
    FuelTableModel *sevenDayTable() const { return m_sevenDayTable; }
    FuelTableModel *fourWeekTable() const { return m_fourWeekTable; }

    // Day bar: one day back or forward, reloading the selected day only.
    Q_INVOKABLE void previousDay();
    Q_INVOKABLE void nextDay();
    // A date confirmed in the picker (its local midnight becomes the day).
    void pickDate(const QDate &date);
    // The same with a "yyyy-MM-dd" text; an unreadable text changes nothing.
    Q_INVOKABLE void pickDate(const QString &date);
    // New loads for all three sections.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void retrySelectedDay();
    Q_INVOKABLE void retryStats();
    Q_INVOKABLE void retryMultiDay();
    // Recomputes every table and chart from the loaded data (and the 7-day
    // cutoff from the clock); never loads.
    Q_INVOKABLE void rebuild();

    // True when `date`'s calendar day (in its own zone) is today's local date.
    static bool isToday(const QDateTime &date);

Q_SIGNALS:
    void loadingChanged();
    void selectedDateChanged();
    void simplifyChanged();
    void selectedDayChanged();

private:
    void init();
    void changeDate(int days);
    void setSelectedDate(const QDateTime &date);
    void rebuildSelectedDay();
    void rebuildStats();
    void rebuildMultiDay();

    QCoro::Task<> loadSelectedDay();
    QCoro::Task<> loadStats();
    QCoro::Task<> loadMultiDay();
    // The latest FUELINST reading and today's FUELHH, fetched together.
    struct StatsData
    {
        QList<FuelInstRecord> fuelInst;
        QList<FuelHhRecord> fuelHhToday;
    };
    static QCoro::Task<StatsData> fetchStats(std::shared_ptr<BmrsService> service, QDateTime now);

    std::shared_ptr<BmrsService> m_service;
    LoadStatus *m_selectedDayStatus;
    LoadStatus *m_statsStatus;
    LoadStatus *m_multiDayStatus;
    HalfHourlyChartModel *m_halfHourly;
    FuelTableModel *m_instantTable;
    FuelTableModel *m_dayTable;
    DailyBarChartModel *m_sevenDayChart;
    DailyBarChartModel *m_fourWeekChart;
    FuelTableModel *m_sevenDayTable;
    FuelTableModel *m_fourWeekTable;

    QDateTime m_selectedDate;
    bool m_simplify = false;
    QList<FuelHhRecord> m_selectedDay;
    QList<FuelInstRecord> m_fuelInst;
    QList<FuelHhRecord> m_fuelHhToday;
    QList<FuelHhRecord> m_multiDay;
};

} // namespace wattmere
