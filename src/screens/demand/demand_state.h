#pragma once

#include "models/fuel_hh_record.h"
#include "models/ndf_record.h"
#include "screens/common/csv_table.h"
#include "screens/common/forecast_chart.h"
#include "screens/common/load_status.h"
#include "screens/common/screen_state.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>

class TestDemandModel;

namespace wattmere {

class Services;

class BmrsService;

// The demand screen's state: the national demand forecast (NDF) against the
// actual demand summed from half-hourly generation (FUELHH), either for
// today's settlement periods or for the half hours from 24 hours back to 48
// hours ahead. It owns its BMRS client and starts its first load when created.
//
// QML: `DemandState { id: state }`, then bind `state.status` (loading /
// error / ready), `state.chart` (series, axes, tooltips, legend, cards),
// `state.lookahead` with `state.lookaheadOptions`, and call `state.refresh()`
// or `state.selectLookahead(index)`.
class DemandState : public wattmere::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen's state is made by the application")
    Q_PROPERTY(wattmere::LoadStatus *status READ status CONSTANT)
    Q_PROPERTY(wattmere::ForecastChart *chart READ chart CONSTANT)
    // 0: "Today", 1: "Current +2 Days".
    Q_PROPERTY(int lookahead READ lookahead NOTIFY lookaheadChanged)
    // One {label, icon} per segment, in order.
    Q_PROPERTY(QVariantList lookaheadOptions READ lookaheadOptions CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    // Uses the built-in BMRS origin.
    // Reaches its services through `services`; starts its first load.
    explicit DemandState(const Services &services, QObject *parent = nullptr);
    ~DemandState() override;

    LoadStatus *status() const { return m_status; }
    ForecastChart *chart() const { return m_chart; }
    int lookahead() const { return int(m_lookahead); }
    QVariantList lookaheadOptions() const;
    QString emptyText() const { return QStringLiteral("No forecast data available"); }

    // Starts a new load, replacing the pending one.
    void refresh() override;
    // Chooses a segment (see `lookahead`) and starts a new load.
    Q_INVOKABLE void selectLookahead(int index);

    // CSV export (demand_export.cpp): the chart's forecast and actual values per
    // position, while the last load succeeded and has a forecast.
    QList<CsvTable> csvTables() const override;

Q_SIGNALS:
    void lookaheadChanged();

private:
    friend class ::TestDemandModel;

    enum class Lookahead { Today, TwoDays };

    // One chart point: position, MW and the point's time label.
    struct DemandPoint
    {
        double x = 0;
        double y = 0;
        QString label;
        bool operator==(const DemandPoint &) const = default;
    };

    // The result of one load.
    struct DemandData
    {
        QList<DemandPoint> forecast; // ascending x
        QList<DemandPoint> actual;   // ascending x
        QStringList labels;          // one per position; empty in today mode
        QList<QDateTime> starts;     // UTC start of each position
    };

    // The window of the rolling mode for the instant `now`.
    struct Window
    {
        QDateTime from;      // start of the half hour 24 hours before now
        QDateTime to;        // start of the half hour 48 hours after now
        QDateTime midnight;  // 00:00 UTC of now's date
        QDateTime yesterday; // midnight − 24 hours
    };

    // The start (UTC) of the half hour that holds `t`; truncates.
    static QDateTime round30(const QDateTime &t);
    static Window windowFor(const QDateTime &now);
    // Today mode: the latest-published row of each period (strictly later
    // publish time wins), ascending period.
    static QList<NdfRecord> latestPerPeriod(const QList<NdfRecord> &rows);
    static DemandData todayData(const QList<NdfRecord> &ndf, const QList<FuelHhRecord> &fuelHh);
    // Rolling mode: `ndf` holds today's, tomorrow's and the next day's rows
    // joined in that order; labels are written in `localZone`.
    static DemandData twoDayData(const QList<NdfRecord> &ndf, const QList<FuelHhRecord> &fuelHh, const QDateTime &now,
                                 const QTimeZone &localZone);
    // The chart, legend and cards for one result.
    static ForecastChartData content(const DemandData &data);
    // The CSV table of one result: a row per position of the chart.
    static CsvTable csvTable(const DemandData &data, Lookahead lookahead);
    static ForecastChartStyle chartStyle();
    // ceiling(labels ÷ 6) positions between bottom labels.
    static int labelInterval(int labelCount);

    QCoro::Task<> loadData();
    static QCoro::Task<DemandData> fetch(BmrsService *service, Lookahead lookahead, QDateTime now, QTimeZone localZone);

    std::shared_ptr<BmrsService> m_service;
    LoadStatus *m_status;
    ForecastChart *m_chart;
    Lookahead m_lookahead = Lookahead::Today;
    DemandData m_data; // the last load's, for the export
};

} // namespace wattmere
