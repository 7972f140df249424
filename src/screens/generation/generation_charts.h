#pragma once

// The bindable parts of the Generation screen that its state owns: a fuel
// table panel (FuelTableModel), and the half-hourly and daily stacked bar
// charts (HalfHourlyChartModel, DailyBarChartModel), which share their bars,
// available width, zoom, axis labelers and tooltips (ZoomedBarChartModel).
// Their texts and geometry come from the functions of generation_mix.h.

#include "charts/chart_callbacks.h"
#include "charts/chart_types.h"
#include "generation_mix.h"
#include "models/fuel_hh_record.h"
#include "widgets/row_list.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace wattmere {

// One fuel table panel.
class FuelTableModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A fuel table belongs to its state")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString unit READ unit CONSTANT)
    Q_PROPERTY(bool instant READ isInstant CONSTANT)
    // The rows (roles: FuelRowView's).
    Q_PROPERTY(wattmere::RowModel *rows READ rowModel CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)

public:
    FuelTableModel(QString title, QString unit, bool isInstant, QObject *parent = nullptr);

    QString title() const { return m_title; }
    QString unit() const { return m_unit; }
    bool isInstant() const { return m_instant; }
    bool empty() const { return rows().isEmpty(); }
    const QList<generation::FuelRowView> &rows() const { return m_rows->rows(); }
    RowList<generation::FuelRowView> *rowModel() const { return m_rows; }

    // Emits changed() only when a row's texts or colour differ.
    void setEntries(const QList<generation::FuelEntry> &entries);

Q_SIGNALS:
    void changed();

private:
    QString m_title;
    QString m_unit;
    bool m_instant;
    RowList<generation::FuelRowView> *m_rows;
};

// A stacked bar chart with its zoom: the bars, the width the view gives the
// chart, the zoom within its rule, and the bar width, spacing and chart width
// that follow from them. Each kind of chart lays its bars out in layOut().
class ZoomedBarChartModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A bar chart belongs to its state")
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
    Q_PROPERTY(wattmere::charts::AxisLabeler *leftLabeler READ leftLabeler CONSTANT)
    Q_PROPERTY(wattmere::charts::AxisLabeler *bottomLabeler READ bottomLabeler CONSTANT)
    Q_PROPERTY(wattmere::charts::TooltipBuilder *tooltipBuilder READ tooltipBuilder CONSTANT)

public:
    const QList<charts::BarGroup> &bars() const { return m_bars; }
    qreal availableWidth() const { return m_width; }
    void setAvailableWidth(qreal width);
    qreal barWidth() const { return m_barWidth; }
    qreal barSpacing() const { return m_barSpacing; }
    qreal chartWidth() const { return m_chartWidth; }
    qreal zoom() const { return m_zoom; }
    QString zoomText() const { return generation::zoomText(m_zoom); }
    bool canZoomIn() const { return m_zoomRule.canZoomIn(m_zoom); }
    bool canZoomOut() const { return m_zoomRule.canZoomOut(m_zoom); }
    charts::AxisLabeler *leftLabeler() { return &m_leftLabeler; }
    charts::AxisLabeler *bottomLabeler() { return &m_bottomLabeler; }
    charts::TooltipBuilder *tooltipBuilder() { return &m_tooltips; }

    // One step of the zoom rule; at its end nothing changes.
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();

Q_SIGNALS:
    void barsChanged();
    void layoutChanged();

protected:
    // Starts at 100 % with no bars and no width; the subclass's constructor
    // calls relayout() once it can lay out.
    ZoomedBarChartModel(generation::ZoomRule zoomRule, QObject *parent);

    void setZoom(double zoom);
    // layOut(), then layoutChanged().
    void relayout();
    // Sets m_barWidth, m_barSpacing, m_chartWidth (and the subclass's own
    // lengths) from the bar count, m_width and m_zoom.
    virtual void layOut() = 0;

    QList<charts::BarGroup> m_bars;
    double m_width = 0;
    double m_zoom = 1.0;
    double m_barWidth = 0;
    double m_barSpacing = 0;
    double m_chartWidth = 0;
    charts::FunctionAxisLabeler m_leftLabeler;
    charts::FunctionAxisLabeler m_bottomLabeler;
    charts::FunctionTooltipBuilder m_tooltips;

private:
    const generation::ZoomRule m_zoomRule;
};

// The half-hourly stacked bar chart of the selected day (MW per settlement
// period), zoomed from 100 % to 600 %, with the day's estimated solar outturn
// stacked on as a fuel of its own. A bar's tooltip names its period, its
// metered total, the carbon intensity of its metered mix and its solar.
class HalfHourlyChartModel : public wattmere::ZoomedBarChartModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A bar chart belongs to its state")
    // Settlement periods between bottom labels.
    Q_PROPERTY(qreal labelInterval READ labelInterval NOTIFY layoutChanged)

public:
    explicit HalfHourlyChartModel(QObject *parent = nullptr);

    qreal labelInterval() const { return generation::halfHourlyLabelInterval(m_zoom); }
    // The carbon intensity of each bar's period, in bar order.
    const QList<generation::PeriodIntensity> &intensities() const { return m_intensities; }

    // Emits barsChanged() only when the bars differ (the tooltips' changed()
    // when the intensities or solar values do); lays out again when their
    // number changes. `solar`: the day's estimated outturn (withSolar).
    void setRecords(const QList<FuelHhRecord> &records, bool simplify, const QList<WindSolarPeriod> &solar = {});
    // Back to 100 % (a new day).
    void resetZoom();

private:
    void layOut() override;

    QList<generation::PeriodIntensity> m_intensities;
    QHash<qint64, double> m_solar; // MW by settlement period
};

// A daily (or weekly) stacked bar chart of energy (GWh per bar), zoomed from
// 30 % to 400 %.
class DailyBarChartModel : public wattmere::ZoomedBarChartModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A bar chart belongs to its state")
    Q_PROPERTY(bool empty READ empty NOTIFY barsChanged)
    // The span of the bars (accessible description).
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY barsChanged)
    // The scrolling strip's content, the chart centred in it.
    Q_PROPERTY(qreal boxWidth READ boxWidth NOTIFY layoutChanged)

public:
    // One bar per `daysPerBar` dates; bottom labels written with `labelFormat`.
    DailyBarChartModel(int daysPerBar, QString labelFormat, QObject *parent = nullptr);

    const QStringList &dates() const { return m_dates; }
    QString rangeText() const { return generation::dailyRangeText(m_dates, m_daysPerBar); }
    bool empty() const { return m_bars.isEmpty(); }
    qreal boxWidth() const { return m_boxWidth; }

    // When the dates or bars differ: barsChanged() and the bottom labeler's
    // and tooltips' changed(); lays out again when the number of bars changes.
    void setRecords(const QList<FuelHhRecord> &records, bool simplify);

private:
    void layOut() override;

    int m_daysPerBar;
    QString m_labelFormat;
    QStringList m_dates;
    double m_boxWidth = 0;
};

} // namespace wattmere
