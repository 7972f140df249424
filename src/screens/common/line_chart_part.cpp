/*
 * Pushes a deriving chart's new content into the legend and card rows, then signals bindings,
 * bottom labels and tooltips.
 */
#include "line_chart_part.h"

namespace wattmere {

// shown() is pure virtual here, so construction reads no content; rows arrive with
// contentReplaced().
LineChartPart::LineChartPart(const LineChartSettings &settings, LabelFunction leftLabel, LabelFunction bottomLabel,
                             TooltipFunction tooltip, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_legend(new RowList<ChartLegendEntry>(this))
    , m_cards(new RowList<ChartCard>(this))
    , m_leftLabeler(std::move(leftLabel))
    , m_bottomLabeler(std::move(bottomLabel))
{
    m_tooltips.setLineFunction(std::move(tooltip));
}

void LineChartPart::contentReplaced()
{
    m_legend->setRows(shown().legend);
    m_cards->setRows(shown().cards);
    Q_EMIT changed();
    Q_EMIT m_bottomLabeler.changed();
    Q_EMIT m_tooltips.changed();
}

} // namespace wattmere
