// The Generation screen's fuel table and chart models (see generation_charts.h).
#include "generation_charts.h"

#include <algorithm>
#include <cmath>

namespace wattmere {

// ---- FuelTableModel -------------------------------------------------------------

FuelTableModel::FuelTableModel(QString title, QString unit, bool isInstant, QObject *parent)
    : QObject(parent)
    , m_title(std::move(title))
    , m_unit(std::move(unit))
    , m_instant(isInstant)
    , m_rows(new RowList<generation::FuelRowView>(this))
{
}

void FuelTableModel::setEntries(const QList<generation::FuelEntry> &entries)
{
    QList<generation::FuelRowView> rows;
    rows.reserve(entries.size());
    for (const generation::FuelEntry &entry : entries)
        rows.append(generation::rowView(entry, m_instant));
    if (rows == m_rows->rows())
        return;
    m_rows->setRows(std::move(rows));
    Q_EMIT changed();
}

// ---- ZoomedBarChartModel --------------------------------------------------------

ZoomedBarChartModel::ZoomedBarChartModel(generation::ZoomRule zoomRule, QObject *parent)
    : QObject(parent)
    , m_zoomRule(zoomRule)
{
}

void ZoomedBarChartModel::setAvailableWidth(qreal width)
{
    if (width == m_width)
        return;
    m_width = width;
    relayout();
}

void ZoomedBarChartModel::zoomIn()
{
    setZoom(m_zoomRule.in(m_zoom));
}

void ZoomedBarChartModel::zoomOut()
{
    setZoom(m_zoomRule.out(m_zoom));
}

void ZoomedBarChartModel::setZoom(double zoom)
{
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    relayout();
}

void ZoomedBarChartModel::relayout()
{
    layOut();
    Q_EMIT layoutChanged();
}

// ---- HalfHourlyChartModel -------------------------------------------------------

HalfHourlyChartModel::HalfHourlyChartModel(QObject *parent)
    : ZoomedBarChartModel(generation::kHalfHourlyZoom, parent)
{
    m_leftLabeler.setFunction(&generation::halfHourlyLeftLabel);
    m_bottomLabeler.setFunction(&generation::halfHourlyBottomLabel);
    m_tooltips.setBarFunction([this](int index, const charts::BarGroup &bar) {
        const qint64 period = std::llround(bar.resolvedX(index));
        const auto solar = m_solar.constFind(period);
        const double solarMw = solar != m_solar.cend() ? *solar : 0.0;
        QList<charts::TooltipEntry> entries{{generation::halfHourlyTooltip(bar, solarMw), Qt::white}};
        for (const generation::PeriodIntensity &intensity : m_intensities) {
            if (intensity.period == period)
                entries.append(generation::intensityTooltip(intensity));
        }
        if (solar != m_solar.cend())
            entries.append(generation::solarTooltip(solarMw));
        return entries;
    });
    relayout();
}

void HalfHourlyChartModel::setRecords(const QList<FuelHhRecord> &records, bool simplify,
                                      const QList<WindSolarPeriod> &solar)
{
    QList<charts::BarGroup> bars = generation::halfHourlyBars(generation::withSolar(records, solar), simplify);
    QList<generation::PeriodIntensity> intensities = generation::halfHourlyIntensities(records);
    QHash<qint64, double> solarByPeriod;
    for (const WindSolarPeriod &p : solar) {
        if (p.solar)
            solarByPeriod.insert(p.settlementPeriod, *p.solar);
    }
    const bool countChanged = bars.size() != m_bars.size();
    if (intensities != m_intensities || solarByPeriod != m_solar) {
        m_intensities = std::move(intensities);
        m_solar = std::move(solarByPeriod);
        Q_EMIT m_tooltips.changed();
    }
    if (bars != m_bars) {
        m_bars = std::move(bars);
        Q_EMIT barsChanged();
    }
    if (countChanged)
        relayout();
}

void HalfHourlyChartModel::resetZoom()
{
    setZoom(1.0);
}

void HalfHourlyChartModel::layOut()
{
    const generation::HalfHourlyGeometry g = generation::halfHourlyGeometry(int(m_bars.size()), m_width, m_zoom);
    m_barWidth = g.barWidth;
    m_barSpacing = std::max(0.0, g.barSpacing);
    m_chartWidth = std::max(0.0, g.chartWidth);
}

// ---- DailyBarChartModel ---------------------------------------------------------

DailyBarChartModel::DailyBarChartModel(int daysPerBar, QString labelFormat, QObject *parent)
    : ZoomedBarChartModel(generation::kDailyZoom, parent)
    , m_daysPerBar(daysPerBar)
    , m_labelFormat(std::move(labelFormat))
{
    m_leftLabeler.setFunction(&generation::dailyLeftLabel);
    m_bottomLabeler.setFunction([this](double v) { return generation::dailyBottomLabel(m_dates, v, m_labelFormat); });
    m_tooltips.setBarFunction([this](int index, const charts::BarGroup &bar) {
        return QList<charts::TooltipEntry>{{generation::dailyTooltip(m_dates, index, bar), Qt::white}};
    });
    relayout();
}

void DailyBarChartModel::setRecords(const QList<FuelHhRecord> &records, bool simplify)
{
    generation::DailyBars data = generation::dailyBars(records, m_daysPerBar, simplify);
    if (data.dates == m_dates && data.bars == m_bars)
        return;
    const bool countChanged = data.bars.size() != m_bars.size();
    m_dates = std::move(data.dates);
    m_bars = std::move(data.bars);
    Q_EMIT barsChanged();
    Q_EMIT m_bottomLabeler.changed();
    Q_EMIT m_tooltips.changed();
    if (countChanged)
        relayout();
}

void DailyBarChartModel::layOut()
{
    const generation::DailyGeometry g = generation::dailyGeometry(int(m_bars.size()), m_width, m_zoom);
    m_barWidth = g.barWidth;
    m_barSpacing = g.barSpacing;
    m_chartWidth = g.chartWidth;
    m_boxWidth = std::max(0.0, g.boxWidth);
}

} // namespace wattmere
