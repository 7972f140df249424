#pragma once

// The Kestrane screen's SIP view: the modelled base, low and high system
// price and the actual one per settlement period of one day — the pure
// computations (namespace `kestrane`) and KestraneSipChart, which QML binds.

#include "kestrane_common.h"

#include "models/sip_model_record.h"

namespace wattmere {

namespace kestrane {

// The SIP chart, legend and cards of one day's rows. The drawn series, each
// only when it has points, are in the order Base, Low, High, Actual, with
// x the settlement period; one legend entry per drawn series, same order;
// the cards are "Latest Actual SIP" and "Base SIP (SP {n})"; a bottom label
// every 8 periods; empty without rows.
using SipContent = LineChartContent;

// `currentSp`: the settlement period of the present moment (of its
// Europe/London settlement day, as the rows number theirs), whatever day the
// rows belong to.
SipContent sipContent(const QList<SipModelRecord> &rows, int currentSp);
// Bottom label of the SIP chart: "SP{n}", n the value truncated.
QString sipBottomLabel(double x);
// Tooltip: "{series}: £{y}/MWh" per touched point, in the series' colour.
QList<charts::TooltipEntry> sipTooltip(const QList<charts::TouchedPoint> &touched);

} // namespace kestrane

// The SIP view's chart, legend and cards, bindable.
class KestraneSipChart : public wattmere::LineChartPart
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A chart part belongs to its state")

public:
    explicit KestraneSipChart(QObject *parent = nullptr);

    void setRows(QList<SipModelRecord> rows, int currentSp);
    const QList<SipModelRecord> &rows() const { return m_rows; }
    const kestrane::SipContent &content() const { return m_content; }

protected:
    const LineChartContent &shown() const override { return m_content; }

private:
    QList<SipModelRecord> m_rows;
    kestrane::SipContent m_content;
};

} // namespace wattmere
