#include "line_chart_part.h"

#include <QVariantMap>

namespace wattmere {

QVariantList cardMaps(const QList<ChartCard> &cards)
{
    QVariantList out;
    for (const ChartCard &card : cards) {
        out.append(QVariantMap{{QStringLiteral("label"), card.label},
                               {QStringLiteral("value"), card.value},
                               {QStringLiteral("icon"), card.icon},
                               {QStringLiteral("colour"), card.colour}});
    }
    return out;
}

QVariantList legendMaps(const QList<ChartLegendEntry> &legend)
{
    QVariantList out;
    for (const ChartLegendEntry &entry : legend) {
        out.append(QVariantMap{{QStringLiteral("label"), entry.label},
                               {QStringLiteral("colour"), entry.colour},
                               {QStringLiteral("dashed"), entry.dashed}});
    }
    return out;
}

LineChartPart::LineChartPart(const LineChartSettings &settings, LabelFunction leftLabel, LabelFunction bottomLabel,
                             TooltipFunction tooltip, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_leftLabeler(std::move(leftLabel))
    , m_bottomLabeler(std::move(bottomLabel))
{
    m_tooltips.setLineFunction(std::move(tooltip));
}

void LineChartPart::contentReplaced()
{
    Q_EMIT changed();
    Q_EMIT m_bottomLabeler.changed();
    Q_EMIT m_tooltips.changed();
}

} // namespace wattmere
