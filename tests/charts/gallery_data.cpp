/*
 * Builds the sample data that the chart gallery binds to, from sine waves and fixed dates, so no
 * clock or random source changes the pictures between runs. The constructor fills the line series,
 * bars, ring sections and the label and tooltip formatters once, using the small helpers at the
 * top. Two of the formatters read the slot labels through the object itself, so they must not be
 * called after it is gone. The two larger data sets are different: they are built afresh on each
 * call and kept nowhere.
 */
#include "gallery_data.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

using namespace wattmere::charts;

namespace {

// The constructor indexes this directly with up to ten segments or ring shares, so an eleventh
// would need another colour or the wrap-around that bigBars() uses.
const QList<QColor> kPalette{QColor(0xff60a5fa), QColor(0xff34d399), QColor(0xfff43f5e), QColor(0xffffaa33),
                             QColor(0xffe879f9), QColor(0xfffbbf24), QColor(0xff22d3ee), QColor(0xffa78bfa),
                             QColor(0xff94a3b8), QColor(0xfff87171)};

// The C locale gives a decimal point and no thousands separators on any machine: fixed(28.456, 2)
// is "28.46".
QString fixed(double v, int decimals)
{
    return QLocale::c().toString(v, 'f', decimals);
}

// A sine between -1 and 1 that repeats every `period` steps of i; the phase is in radians.
// wave(12, 48, 0) is a quarter turn and so about 1.
double wave(double i, double period, double phase)
{
    return std::sin(i / period * 6.2832 + phase);
}

// The points are left empty for the caller to append. Callers pass an invalid QColor() as the fill
// for a line that has none.
LineSeries line(QColor colour, qreal width, bool dashed, bool curved, QColor fill, QString name)
{
    LineSeries s;
    s.colour = colour;
    s.width = width;
    s.dashed = dashed;
    s.curved = curved;
    s.fillColour = fill;
    s.name = std::move(name);
    return s;
}

// Takes the colour by value, so a palette entry passed in stays unchanged. The alpha runs from 0
// to 255.
QColor alpha(QColor c, int a)
{
    c.setAlpha(a);
    return c;
}

} // namespace

GalleryData::GalleryData(QObject *parent)
    : QObject(parent)
{
    // 145 half-hour slots from yesterday 10:30 to two days ahead.
    const QDateTime start(QDate(2026, 3, 4), QTime(10, 30), Qt::UTC);
    // 144 steps of 1800 seconds are exactly 72 hours, so the last label is 07 Mar 10:30. The index
    // into this list is the x value of the demand points.
    for (int j = 0; j < 145; ++j)
        m_slots.append(QLocale::c().toString(start.addSecs(j * 1800), QStringLiteral("dd MMM HH:mm")));

    // fromRgba() is needed for the fill because it keeps the alpha byte, here 0x19 or 25 of 255.
    // The plain QColor constructor used for the line would ignore it and make the fill opaque.
    LineSeries forecast = line(QColor(0xff60a5fa), 2, true, true, QColor::fromRgba(0x1960a5fa),
                               QStringLiteral("Forecast"));
    LineSeries actual = line(QColor(0xffffaa33), 2, false, true, QColor::fromRgba(0x19ffaa33),
                             QStringLiteral("Actual"));
    // Demand stays between 19500 and 36500, under the 44000 at which the gallery's axis ends. The
    // actual line stops at slot 48, 24 hours after the start, while the forecast runs on.
    for (int j = 0; j < 145; ++j) {
        const double demand = 28000 + 7000 * wave(j - 14, 48, 0) + 1500 * wave(j, 13, 1);
        forecast.points.append({double(j), demand});
        if (j <= 48)
            actual.points.append({double(j), demand * (1.02 + 0.03 * wave(j, 9, 2))});
    }
    m_demandSeries = {forecast, actual};
    m_gigawatts.setFunction([](double v) { return fixed(v / 1000, 0) + QStringLiteral("GW"); });
    m_slotLabels.setFunction([this](double v) {
        const int i = int(v);
        return i >= 0 && i < m_slots.size() ? m_slots[i] : QString();
    });
    // Gives one entry per touched point. A forecast point at x 48 and y 28456 reads "05 Mar
    // 10:30", then "Forecast: 28.46 GW" on a second line. An x outside the slots leaves the label
    // empty but keeps the value.
    m_demandTooltips.setLineFunction([this](const QList<TouchedPoint> &touched) {
        QList<TooltipEntry> out;
        for (const TouchedPoint &p : touched) {
            const int i = int(p.x);
            const QString label = i >= 0 && i < m_slots.size() ? m_slots[i] : QString();
            out.append({label + QStringLiteral("\n") + p.seriesName + QStringLiteral(": ") + fixed(p.y / 1000, 2)
                            + QStringLiteral(" GW"),
                        p.colour});
        }
        return out;
    });

    // System prices over 48 periods, straight lines.
    LineSeries buy = line(QColor(0xfff43f5e), 1.5, false, false, QColor(), QStringLiteral("SBP"));
    LineSeries sell = line(QColor(0xff34d399), 1.5, false, false, QColor(), QStringLiteral("SSP"));
    LineSeries index = line(QColor(0xffffaa33), 1.5, true, false, QColor(), QStringLiteral("MID"));
    // Buy and sell lie on top of each other except where buy jumps by 14 (every seventh period) or
    // sell drops by 11 (every fifth). At period 35 both happen and the spread is 25.
    for (int sp = 1; sp <= 48; ++sp) {
        const double price = 72 + 28 * wave(sp - 10, 48, 0) + 9 * wave(sp, 5, 0.5);
        buy.points.append({double(sp), price + (sp % 7 == 0 ? 14 : 0)});
        sell.points.append({double(sp), price - (sp % 5 == 0 ? 11 : 0)});
        index.points.append({double(sp), price - 3});
    }
    m_priceSeries = {buy, sell, index};
    m_pounds.setFunction([](double v) { return QStringLiteral("£") + fixed(v, 0); });
    m_periods.setFunction([](double v) { return QStringLiteral("SP") + QString::number(int(v)); });

    // Wind: forecast and an actual line with a gap where no actual exists.
    LineSeries windForecast = line(QColor(0xff34d399), 2, true, true, QColor::fromRgba(0x1934d399),
                                   QStringLiteral("Forecast"));
    LineSeries windActual = line(QColor(0xff60a5fa), 2, false, true, QColor::fromRgba(0x1960a5fa),
                                 QStringLiteral("Actual"));
    // Two kinds of absence: periods 14 to 17 hold explicit gap points, while from 30 on the actual
    // line has no points at all.
    for (int i = 0; i < 48; ++i) {
        const double w = 9000 + 4000 * wave(i, 40, 1) + 600 * wave(i, 7, 0);
        windForecast.points.append({double(i), w});
        if (i >= 14 && i <= 17)
            windActual.points.append(LineSeries::gap(i));
        else if (i < 30)
            windActual.points.append({double(i), w * (0.93 + 0.08 * wave(i, 6, 1))});
    }
    m_windSeries = {windForecast, windActual};

    // Modelled prices with an actual line that stops at period 30.
    LineSeries base = line(QColor(0xfffbbf24), 1.5, true, false, QColor(), QStringLiteral("Base"));
    LineSeries low = line(QColor(0xff60a5fa), 1.5, true, false, QColor(), QStringLiteral("Low"));
    LineSeries high = line(QColor(0xfff87171), 1.5, true, false, QColor(), QStringLiteral("High"));
    LineSeries sip = line(QColor(0xff34d399), 2, false, false, QColor::fromRgba(0x1434d399), QStringLiteral("Actual"));
    // At period 24 base, low and high are 110, 88 and 137.5; at period 48 they are 50, 40 and
    // 62.5. The gallery's axis starts at 52, so base and low also run below its range.
    for (int sp = 1; sp <= 48; ++sp) {
        const double b = 80 + 30 * wave(sp - 12, 48, 0);
        base.points.append({double(sp), b});
        low.points.append({double(sp), b * 0.8});
        high.points.append({double(sp), b * 1.25});
        if (sp <= 30)
            sip.points.append({double(sp), b * (1 + 0.15 * wave(sp, 6, 0.3))});
    }
    m_sipSeries = {base, low, high, sip};
    m_sipTooltips.setLineFunction([](const QList<TouchedPoint> &touched) {
        QList<TooltipEntry> out;
        for (const TouchedPoint &p : touched)
            out.append({p.seriesName + QStringLiteral(": £") + fixed(p.y, 2) + QStringLiteral("/MWh"), p.colour});
        return out;
    });

    // Fourteen daily means, smoothed.
    LineSeries tariff = line(QColor(0xfffbbf24), 2, false, true, alpha(QColor(0xfffbbf24), 20),
                             QStringLiteral("BSUoS"));
    LineSeries daily = line(QColor(0xff34d399), 2, false, true, alpha(QColor(0xff34d399), 20),
                            QStringLiteral("Avg SIP"));
    // Day 6 is left out of the daily line without a gap point, unlike the wind data, so x goes
    // from 5 straight to 7. Day 9 gets a spike of 60 to give the automatic axis range something to
    // fit.
    for (int d = 0; d < 14; ++d) {
        tariff.points.append({double(d), 9 + 3 * wave(d, 9, 0)});
        if (d != 6)
            daily.points.append({double(d), 70 + 25 * wave(d, 7, 1) + (d == 9 ? 60 : 0)});
    }
    m_dailySeries = {tariff, daily};
    m_dayLabels.setFunction([](double v) {
        const int i = int(v);
        return i >= 0 && i < 14 ? QLocale::c().toString(QDate(2026, 6, 1).addDays(i), QStringLiteral("dd MMM"))
                                : QString();
    });

    // 48 stacked bars of ten segments, one negative contribution.
    for (int sp = 1; sp <= 48; ++sp) {
        BarGroup bar;
        bar.x = sp;
        double total = 0;
        for (int k = 0; k < 10; ++k) {
            const double v = std::max(0.0, (10 - k) * 900.0 * (1 + 0.3 * wave(sp + 3 * k, 48, k)));
            bar.segments.append({v, kPalette[k]});
            total += v;
        }
        // Pumping is not a segment; it only lowers the total. In periods 12, 24, 36 and 48 the
        // total is therefore 1500 less than the sum of the stacked segments.
        const double pumping = sp % 12 == 0 ? -1500.0 : 0.0;
        bar.total = total + pumping;
        m_halfHourBars.append(bar);
    }
    m_barPeriods.setFunction([](double v) { return QStringLiteral("SP") + QString::number(int(v)); });
    // The bar index is ignored; the period comes from bar.x. A resolved total of 49500 reads "49.5
    // GW".
    m_barTooltips.setBarFunction([](int, const BarGroup &bar) {
        return QList<TooltipEntry>{{QStringLiteral("SP ") + QString::number(int(bar.x)) + QStringLiteral("\n")
                                        + fixed(bar.resolvedTotal() / 1000, 1) + QStringLiteral(" GW"),
                                    QColor(Qt::white)}};
    });

    // These bars set neither x nor total. The last one is scaled by 10 instead of 70, so it is far
    // shorter than the others.
    for (int d = 0; d < 5; ++d) {
        BarGroup bar;
        for (int k = 0; k < 8; ++k)
            bar.segments.append({(8 - k) * (d == 4 ? 10.0 : 70.0) * (1 + 0.2 * wave(d + k, 5, 0)), kPalette[k]});
        m_weekBars.append(bar);
    }

    // The zero and the negative share are there on purpose among the positive ones, to show how
    // the ring handles them.
    const QList<double> shares{11200, 7400, 5200, 4100, 2300, 1800, 950, 0, -400, 600};
    for (int i = 0; i < shares.size(); ++i)
        m_ringSections.append({shares[i], kPalette[i]});
    // No value here is above zero, so this is the ring with nothing to share out.
    m_emptyRing = {{0, kPalette[0]}, {-5, kPalette[1]}};
}

// The four lines cover different styles: S0 dashed, curved and filled, S1 solid, curved and
// filled, S2 dashed and straight, S3 solid and straight. With 145 points each that makes 580
// points.
QList<LineSeries> GalleryData::bigLineSeries()
{
    QList<LineSeries> out;
    for (int s = 0; s < 4; ++s) {
        LineSeries series = line(kPalette[s], 2, s % 2 == 0, s < 2, s < 2 ? alpha(kPalette[s], 25) : QColor(),
                                 QStringLiteral("S%1").arg(s));
        for (int j = 0; j < 145; ++j)
            series.points.append({double(j), 20000 + 5000 * s + 6000 * wave(j, 48, s) + 800 * wave(j, 5, s)});
        out.append(series);
    }
    return out;
}

// Makes 48 bars of 20 segments, 960 in all. The wave never falls below -1, so each segment is at
// least 300. The palette has ten colours and wraps, so segment 10 has the colour of segment 0.
QList<BarGroup> GalleryData::bigBars()
{
    QList<BarGroup> out;
    for (int i = 0; i < 48; ++i) {
        BarGroup bar;
        bar.x = i + 1;
        for (int k = 0; k < 20; ++k)
            bar.segments.append({300.0 + 100 * k * (1 + wave(i + k, 48, 0)), kPalette[k % kPalette.size()]});
        out.append(bar);
    }
    return out;
}
