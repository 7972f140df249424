/*
 * Holds a fixed set of chart data and offers it to QML as constant properties, so that charts can
 * bind to it as they would to a screen's state. The lists are read straight from the members.
 * Labelers and tooltip builders go out as base-class pointers to objects stored by value in this
 * one, so a chart that keeps such a pointer depends on this object staying alive. The two static
 * functions return larger data sets and need no instance.
 */
#pragma once

// Representative data for the chart gallery, exposed the way a screen's state
// exposes it: value-type lists, labelers and tooltip builders as properties.

#include "charts/chart_callbacks.h"
#include "charts/chart_types.h"

#include <QObject>

// CONSTANT properties have no change signal, so a binding keeps what it first read. The data
// therefore has to be complete before QML evaluates its bindings.
class GalleryData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<wattmere::charts::LineSeries> demandSeries MEMBER m_demandSeries CONSTANT)
    Q_PROPERTY(wattmere::charts::AxisLabeler *gigawatts READ gigawatts CONSTANT)
    Q_PROPERTY(wattmere::charts::AxisLabeler *slotLabels READ slotLabels CONSTANT)
    Q_PROPERTY(wattmere::charts::TooltipBuilder *demandTooltips READ demandTooltips CONSTANT)
    Q_PROPERTY(QList<wattmere::charts::LineSeries> priceSeries MEMBER m_priceSeries CONSTANT)
    Q_PROPERTY(wattmere::charts::AxisLabeler *pounds READ pounds CONSTANT)
    Q_PROPERTY(wattmere::charts::AxisLabeler *periods READ periods CONSTANT)
    Q_PROPERTY(QList<wattmere::charts::LineSeries> windSeries MEMBER m_windSeries CONSTANT)
    Q_PROPERTY(QList<wattmere::charts::LineSeries> sipSeries MEMBER m_sipSeries CONSTANT)
    Q_PROPERTY(wattmere::charts::TooltipBuilder *sipTooltips READ sipTooltips CONSTANT)
    Q_PROPERTY(QList<wattmere::charts::LineSeries> dailySeries MEMBER m_dailySeries CONSTANT)
    Q_PROPERTY(wattmere::charts::AxisLabeler *dayLabels READ dayLabels CONSTANT)
    Q_PROPERTY(QList<wattmere::charts::BarGroup> halfHourBars MEMBER m_halfHourBars CONSTANT)
    Q_PROPERTY(wattmere::charts::AxisLabeler *barPeriods READ barPeriods CONSTANT)
    Q_PROPERTY(wattmere::charts::TooltipBuilder *barTooltips READ barTooltips CONSTANT)
    Q_PROPERTY(QList<wattmere::charts::BarGroup> weekBars MEMBER m_weekBars CONSTANT)
    Q_PROPERTY(QList<wattmere::charts::RingSection> ringSections MEMBER m_ringSections CONSTANT)
    Q_PROPERTY(QList<wattmere::charts::RingSection> emptyRing MEMBER m_emptyRing CONSTANT)

public:
    // A parent deletes this object in the usual Qt way; with the default null, whoever creates it
    // decides how long it lives.
    explicit GalleryData(QObject *parent = nullptr);

    // The pointer leads into this object, so the caller does not own it and must not delete it.
    wattmere::charts::AxisLabeler *gigawatts() { return &m_gigawatts; }
    wattmere::charts::AxisLabeler *slotLabels() { return &m_slotLabels; }
    wattmere::charts::TooltipBuilder *demandTooltips() { return &m_demandTooltips; }
    wattmere::charts::AxisLabeler *pounds() { return &m_pounds; }
    wattmere::charts::AxisLabeler *periods() { return &m_periods; }
    wattmere::charts::TooltipBuilder *sipTooltips() { return &m_sipTooltips; }
    wattmere::charts::AxisLabeler *dayLabels() { return &m_dayLabels; }
    wattmere::charts::AxisLabeler *barPeriods() { return &m_barPeriods; }
    wattmere::charts::TooltipBuilder *barTooltips() { return &m_barTooltips; }

    // A line chart's data as big as the largest screen's: 145 points, four series.
    static QList<wattmere::charts::LineSeries> bigLineSeries();
    // A bar chart's data as big as the largest screen's: 48 bars of 20 segments.
    static QList<wattmere::charts::BarGroup> bigBars();

private:
    QList<wattmere::charts::LineSeries> m_demandSeries;
    QList<wattmere::charts::LineSeries> m_priceSeries;
    QList<wattmere::charts::LineSeries> m_windSeries;
    QList<wattmere::charts::LineSeries> m_sipSeries;
    QList<wattmere::charts::LineSeries> m_dailySeries;
    QList<wattmere::charts::BarGroup> m_halfHourBars;
    QList<wattmere::charts::BarGroup> m_weekBars;
    QList<wattmere::charts::RingSection> m_ringSections;
    QList<wattmere::charts::RingSection> m_emptyRing;
    // Has no property of its own. It is declared ahead of the labelers and so is destroyed after
    // them, which keeps it valid for a labeler function that refers to it.
    QStringList m_slots;
    wattmere::charts::FunctionAxisLabeler m_gigawatts;
    wattmere::charts::FunctionAxisLabeler m_slotLabels;
    wattmere::charts::FunctionTooltipBuilder m_demandTooltips;
    wattmere::charts::FunctionAxisLabeler m_pounds;
    wattmere::charts::FunctionAxisLabeler m_periods;
    wattmere::charts::FunctionTooltipBuilder m_sipTooltips;
    wattmere::charts::FunctionAxisLabeler m_dayLabels;
    wattmere::charts::FunctionAxisLabeler m_barPeriods;
    wattmere::charts::FunctionTooltipBuilder m_barTooltips;
};
