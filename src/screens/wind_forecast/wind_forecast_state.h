#pragma once

#include "models/fuel_hh_record.h"
#include "models/wind_forecast_record.h"
#include "screens/common/csv_table.h"
#include "screens/common/forecast_chart.h"
#include "screens/common/load_status.h"
#include "screens/common/screen_state.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>

class TestWindForecastModel;

namespace wattmere {

class Services;

class BmrsService;

// The wind screen's state: today's wind generation forecast (WINDFOR) against
// the actual wind output of today's half-hourly generation (FUELHH "WIND"
// rows). It owns its BMRS client and starts its first load when created.
//
// QML: `WindForecastState { id: state }`, then bind `state.status` and
// `state.chart`, and call `state.refresh()`.
class WindForecastState : public wattmere::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen's state is made by the application")
    Q_PROPERTY(wattmere::LoadStatus *status READ status CONSTANT)
    Q_PROPERTY(wattmere::ForecastChart *chart READ chart CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    // Uses the built-in BMRS origin.
    // Reaches its services through `services`; starts its first load.
    explicit WindForecastState(const Services &services, QObject *parent = nullptr);
    ~WindForecastState() override;

    LoadStatus *status() const { return m_status; }
    ForecastChart *chart() const { return m_chart; }
    QString emptyText() const { return QStringLiteral("No wind forecast data available"); }

    // Starts a new load, replacing the pending one.
    void refresh() override;

    // CSV export (wind_forecast_export.cpp): the chart's forecast and actual values per
    // position, while the last load succeeded and has a forecast.
    QList<CsvTable> csvTables() const override;

private:
    friend class ::TestWindForecastModel;

    // The result of one load.
    struct WindData
    {
        QList<WindForecastRecord> forecast;    // as received
        QMap<qint64, double> actualByHalfHour; // MW of "WIND" per half-hour number
    };

    // Milliseconds since 1970-01-01T00:00Z integer-divided by 1,800,000.
    static qint64 halfHourNumber(const QDateTime &t);
    static WindData windData(QList<WindForecastRecord> forecast, const QList<FuelHhRecord> &fuelHh);
    // The chart, legend and cards; bottom labels are written in `localZone`.
    static ForecastChartData content(const WindData &data, const QTimeZone &localZone);
    static ForecastChartStyle chartStyle();

    QCoro::Task<> loadData();
    static QCoro::Task<WindData> fetch(BmrsService *service, QDateTime now);

    std::shared_ptr<BmrsService> m_service;
    LoadStatus *m_status;
    ForecastChart *m_chart;
    WindData m_data; // the last load's, for the export
};

} // namespace wattmere
