#pragma once

#include "models/demand_embedded_record.h"
#include "models/fuel_hh_record.h"
#include "models/ndf_record.h"
#include "screens/common/csv_table.h"
#include "screens/common/forecast_chart.h"
#include "screens/common/load_status.h"
#include "screens/common/screen_state.h"
#include "widgets/row_list.h"
#include "widgets/segment_option.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <utility>

class TestDemandModel;

namespace wattmere {

class Services;

class BmrsService;
class NesoService;

// The demand screen's state: the national demand forecast (NDF) against the
// actual demand summed from half-hourly generation (FUELHH), either for
// today's settlement periods or for the half hours from 24 hours back to 48
// hours ahead. Beside them, national demand with the embedded wind and solar
// generation added (the NESO portal's demand data update: ND + embedded wind
// + embedded solar per period, outturn where published, else forecast); that
// load failing costs only this line, and the screen says so in
// `companionNote`. It starts its first load when created.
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
    // One row per segment, in order: "Today", "Current +2 Days", each with its icon.
    Q_PROPERTY(wattmere::RowModel *lookaheadOptions READ lookaheadOptions CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    // Why the demand line with embedded generation is missing ("" while it
    // loaded or the last load failed as a whole).
    Q_PROPERTY(QString companionNote READ companionNote NOTIFY companionNoteChanged)

public:
    // Uses the built-in BMRS origin.
    // Reaches its services through `services`; starts its first load.
    explicit DemandState(const Services &services, QObject *parent = nullptr);
    ~DemandState() override;

    LoadStatus *status() const { return m_status; }
    ForecastChart *chart() const { return m_chart; }
    int lookahead() const { return int(m_lookahead); }
    RowList<SegmentOption> *lookaheadOptions() const { return m_lookaheadOptions; }
    QString emptyText() const { return QStringLiteral("No forecast data available"); }
    QString companionNote() const { return m_companionNote; }

    // Starts a new load, replacing the pending one.
    void refresh() override;
    // Chooses a segment (see `lookahead`) and starts a new load.
    Q_INVOKABLE void selectLookahead(int index);

    // CSV export (demand_export.cpp): the chart's forecast and actual values per
    // position, while the last load succeeded and has a forecast.
    QList<CsvTable> csvTables() const override;

Q_SIGNALS:
    void lookaheadChanged();
    void companionNoteChanged();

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
        QList<DemandPoint> embedded; // ascending x: demand incl. embedded generation
        QString companionNote;       // why `embedded` is empty after a failure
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
    static DemandData todayData(const QList<NdfRecord> &ndf, const QList<FuelHhRecord> &fuelHh,
                                const QList<DemandEmbeddedRecord> &embedded = {});
    // Rolling mode: `ndf` holds today's, tomorrow's and the next day's rows
    // joined in that order; labels are written in `localZone`.
    static DemandData twoDayData(const QList<NdfRecord> &ndf, const QList<FuelHhRecord> &fuelHh, const QDateTime &now,
                                 const QTimeZone &localZone, const QList<DemandEmbeddedRecord> &embedded = {});
    // ND + embedded generation per row of `records` that has all three: one
    // value per settlement date and period, an outturn row winning over a
    // forecast one, else the last row given.
    static QHash<std::pair<QDate, int>, double> embeddedByPeriod(const QList<DemandEmbeddedRecord> &records);
    // The settlement days (Europe/London) whose rows the lookahead needs.
    static std::pair<QDate, QDate> companionDays(Lookahead lookahead, const QDateTime &now);
    // The chart, legend and cards for one result.
    static ForecastChartData content(const DemandData &data);
    // The CSV table of one result: a row per position of the chart.
    static CsvTable csvTable(const DemandData &data, Lookahead lookahead);
    static ForecastChartStyle chartStyle();
    // ceiling(labels ÷ 6) positions between bottom labels.
    static int labelInterval(int labelCount);

    QCoro::Task<> loadData();
    static QCoro::Task<DemandData> fetch(BmrsService *service, NesoService *neso, Lookahead lookahead, QDateTime now,
                                         QTimeZone localZone);

    std::shared_ptr<BmrsService> m_service;
    std::shared_ptr<NesoService> m_neso;
    LoadStatus *m_status;
    ForecastChart *m_chart;
    RowList<SegmentOption> *m_lookaheadOptions;
    Lookahead m_lookahead = Lookahead::Today;
    DemandData m_data; // the last load's, for the export
    QString m_companionNote;
};

} // namespace wattmere
