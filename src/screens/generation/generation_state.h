#pragma once

// The Generation screen's state: generation by fuel type for a chosen day (a
// stacked bar per settlement period), the current instantaneous and
// day-to-date mix (two fuel tables) and the last 7 days and 4 weeks (daily bar
// charts and tables), with a "Simplify" switch that folds interconnectors and
// the two gas plant types. The selected day also shows its estimated solar
// outturn (AGWS), marked as such, in its chart and its own table; the
// multi-day views stay transmission-metered. It loads the records, keeps them, and rebuilds its
// tables and charts (generation_charts.h) from them with the pure functions of
// namespace `generation` (generation_mix.h). The power source guide is
// power_source_guide.h.
//
// QML: the application makes the state and hands it to GenerationScreen.qml;
// bind the three LoadStatus objects, the fuel tables, the three chart models
// and the selected day (`day`, whose moves reload that section alone); call
// refresh(), retrySelectedDay(), retryStats(), retryMultiDay() and set
// `simplify`.

#include "generation_charts.h"
#include "generation_mix.h"
#include "models/fuel_hh_record.h"
#include "models/fuel_inst_record.h"
#include "models/wind_solar_outturn_record.h"
#include "screens/common/csv_table.h"
#include "screens/common/day_cursor.h"
#include "screens/common/load_status.h"
#include "screens/common/screen_state.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>

namespace wattmere {

class BmrsService;
class Services;

class GenerationState : public wattmere::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen's state is made by the application")
    Q_PROPERTY(wattmere::LoadStatus *selectedDayStatus READ selectedDayStatus CONSTANT)
    Q_PROPERTY(wattmere::LoadStatus *statsStatus READ statsStatus CONSTANT)
    Q_PROPERTY(wattmere::LoadStatus *multiDayStatus READ multiDayStatus CONSTANT)

    // The selected day: yesterday's UTC date at start, back without limit,
    // forward up to today's local date, or a date picked from 2020-01-01 to
    // today's UTC date. Its key is the selected-day section's.
    Q_PROPERTY(wattmere::DayCursor *day READ day CONSTANT)

    Q_PROPERTY(bool simplify READ simplify WRITE setSimplify NOTIFY simplifyChanged)
    Q_PROPERTY(bool selectedDayEmpty READ selectedDayEmpty NOTIFY selectedDayChanged)

    Q_PROPERTY(wattmere::HalfHourlyChartModel *halfHourly READ halfHourly CONSTANT)
    // The selected day's energy per fuel with its estimated solar ("Solar
    // (est.)"), and the footnote on that solar (generation::solarNote).
    Q_PROPERTY(wattmere::FuelTableModel *selectedDayTable READ selectedDayTable CONSTANT)
    Q_PROPERTY(QString solarNote READ solarNote NOTIFY selectedDayChanged)
    Q_PROPERTY(wattmere::FuelTableModel *instantTable READ instantTable CONSTANT)
    Q_PROPERTY(wattmere::FuelTableModel *dayTable READ dayTable CONSTANT)
    Q_PROPERTY(wattmere::DailyBarChartModel *sevenDayChart READ sevenDayChart CONSTANT)
    Q_PROPERTY(wattmere::DailyBarChartModel *fourWeekChart READ fourWeekChart CONSTANT)
    Q_PROPERTY(wattmere::FuelTableModel *sevenDayTable READ sevenDayTable CONSTANT)
    Q_PROPERTY(wattmere::FuelTableModel *fourWeekTable READ fourWeekTable CONSTANT)

public:
    // Reaches the BMRS service through `services`; starts its three loads.
    explicit GenerationState(const Services &services, QObject *parent = nullptr);
    ~GenerationState() override;

    LoadStatus *selectedDayStatus() const { return m_selectedDayStatus; }
    LoadStatus *statsStatus() const { return m_statsStatus; }
    LoadStatus *multiDayStatus() const { return m_multiDayStatus; }

    DayCursor *day() const { return m_day; }
    // The latest FUELINST reading behind the instant table.
    const QList<FuelInstRecord> &fuelInst() const { return m_fuelInst; }

    bool simplify() const { return m_simplify; }
    void setSimplify(bool simplify);
    bool selectedDayEmpty() const { return m_selectedDay.isEmpty(); }

    HalfHourlyChartModel *halfHourly() const { return m_halfHourly; }
    FuelTableModel *selectedDayTable() const { return m_selectedDayTable; }
    QString solarNote() const;
    // The selected day's solar estimate (one per period of AGWS for that
    // London day), and why there is none when its request failed.
    const QList<WindSolarPeriod> &selectedDaySolar() const { return m_selectedSolar; }
    const QString &solarError() const { return m_solarError; }
    FuelTableModel *instantTable() const { return m_instantTable; }
    FuelTableModel *dayTable() const { return m_dayTable; }
    DailyBarChartModel *sevenDayChart() const { return m_sevenDayChart; }
    DailyBarChartModel *fourWeekChart() const { return m_fourWeekChart; }
    FuelTableModel *sevenDayTable() const { return m_sevenDayTable; }
    FuelTableModel *fourWeekTable() const { return m_fourWeekTable; }

    // New loads for all three sections.
    void refresh() override;
    Q_INVOKABLE void retrySelectedDay();
    Q_INVOKABLE void retryStats();
    Q_INVOKABLE void retryMultiDay();
    // Recomputes every table and chart from the loaded data (and the 7-day
    // cutoff from the clock); never loads.
    Q_INVOKABLE void rebuild();

    // CSV export (generation_export.cpp): each chart and table whose section
    // loaded and has rows, with the fuels as the charts group them.
    QList<CsvTable> csvTables() const override { return exportTables(true); }

Q_SIGNALS:
    void simplifyChanged();
    void selectedDayChanged();

protected:
    // Only the multi-day tables' names, not their contents (summing four
    // weeks of records): enough for the list of exports.
    QList<CsvTable> menuTables() const override { return exportTables(false); }

private:
    void init();
    // The tables of csvTables(); without `rows` the multi-day ones are empty.
    QList<CsvTable> exportTables(bool rows) const;
    // A new selected day: reloads that section alone.
    void onDayChanged();
    void rebuildSelectedDay();
    void rebuildStats();
    void rebuildMultiDay();

    QCoro::Task<> loadSelectedDay();
    // The day's FUELHH and its solar estimate (AGWS), fetched together; the
    // solar is optional: its failure is only its own.
    struct SelectedDayData
    {
        QList<FuelHhRecord> fuelHh;
        QList<WindSolarPeriod> solar;
        QString solarError;
    };
    static QCoro::Task<SelectedDayData> fetchSelectedDay(std::shared_ptr<BmrsService> service, QDate day);
    QCoro::Task<> loadStats();
    QCoro::Task<> loadMultiDay();
    // The latest FUELINST reading and today's FUELHH, fetched together.
    struct StatsData
    {
        QList<FuelInstRecord> fuelInst;
        QList<FuelHhRecord> fuelHhToday;
    };
    static QCoro::Task<StatsData> fetchStats(std::shared_ptr<BmrsService> service, QDateTime now);

    std::shared_ptr<BmrsService> m_service;
    LoadStatus *m_selectedDayStatus;
    LoadStatus *m_statsStatus;
    LoadStatus *m_multiDayStatus;
    DayCursor *m_day;
    HalfHourlyChartModel *m_halfHourly;
    FuelTableModel *m_selectedDayTable;
    FuelTableModel *m_instantTable;
    FuelTableModel *m_dayTable;
    DailyBarChartModel *m_sevenDayChart;
    DailyBarChartModel *m_fourWeekChart;
    FuelTableModel *m_sevenDayTable;
    FuelTableModel *m_fourWeekTable;

    // The day the half-hourly chart's zoom is for: another day starts unzoomed.
    QDate m_zoomDay;
    bool m_simplify = false;
    QList<FuelHhRecord> m_selectedDay;
    QList<WindSolarPeriod> m_selectedSolar;
    QString m_solarError;
    QList<FuelInstRecord> m_fuelInst;
    QList<FuelHhRecord> m_fuelHhToday;
    QList<FuelHhRecord> m_multiDay;
};

} // namespace wattmere
