#pragma once

// The Kestrane screen's BSUoS view: the daily mean BSUoS tariff (NESO)
// against the daily mean actual SIP over a window of days ending today — the
// pure computations (namespace `kestrane`) and KestraneBsuosChart, which QML
// binds.

#include "kestrane_common.h"

#include "models/bsuos_record.h"
#include "models/sip_model_record.h"

#include <QStringList>

namespace wattmere {

namespace kestrane {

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
    int daysRequested = 0;  // BSUoS days asked for
    int daysFailed = 0;     // of those, days whose request failed
    bool sipFailed = false; // the SIP-model call failed
};

// The notes under the BSUoS chart, one line each: "{failed} of {requested}
// days could not be loaded" when BSUoS days failed, then "SIP actuals could
// not be loaded" when the SIP call failed; none when nothing failed.
QStringList bsuosNotes(const BsuosGaps &gaps);

// The series have x = the day's index: "BSUoS" (days with a tariff mean),
// then "SIP" (days with a SIP mean), each only when it has points. The legend
// always has both entries; the cards are "Latest BSUoS", "Avg BSUoS" and
// "Latest Avg SIP"; the bottom interval is bsuosLabelStep of the days, the
// range text bsuosRangeText; empty without days.
struct BsuosContent : LineChartContent
{
    QList<DailyPoint> days;
    QStringList notes; // bsuosNotes(gaps)
};
BsuosContent bsuosContent(const QList<BsuosRecord> &bsuos, const QList<SipModelRecord> &sip,
                          const BsuosGaps &gaps = {});
// "dd MMM" of the day at index `x`; "" when x is not a whole index of `days`.
QString bsuosBottomLabel(const QList<DailyPoint> &days, double x);
// The span of the days, for the chart's accessible description:
// "{first} to {last}" ("dd MMM yyyy"); "" without days.
QString bsuosRangeText(const QList<DailyPoint> &days);
// Tooltip: "{dd MMM}\n{BSUoS|Avg SIP}: £{y}/MWh" per touched point.
QList<charts::TooltipEntry> bsuosTooltip(const QList<charts::TouchedPoint> &touched, const QList<DailyPoint> &days);

} // namespace kestrane

// The BSUoS view's chart, legend, cards and notes, bindable.
class KestraneBsuosChart : public wattmere::LineChartPart
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A chart part belongs to its state")
    // What could not be loaded, one line each, shown under the chart; empty
    // when everything loaded.
    Q_PROPERTY(QStringList notes READ notes NOTIFY changed)

public:
    explicit KestraneBsuosChart(QObject *parent = nullptr);

    void setData(const QList<BsuosRecord> &bsuos, const QList<SipModelRecord> &sip,
                 const kestrane::BsuosGaps &gaps = {});
    const kestrane::BsuosContent &content() const { return m_content; }

    QStringList notes() const { return m_content.notes; }

protected:
    const LineChartContent &shown() const override { return m_content; }

private:
    kestrane::BsuosContent m_content;
};

} // namespace wattmere
