#pragma once

// The Generation screen's state: generation by fuel type for a chosen day (a
// stacked bar per settlement period), the current instantaneous and
// day-to-date mix (two fuel tables) and the last 7 days and 4 weeks (daily bar
// charts and tables), with a "Simplify" switch that folds interconnectors and
// the two gas plant types. It loads the records, keeps them, and rebuilds its
// tables and charts (generation_charts.h) from them with the pure functions of
// namespace `generation` (generation_mix.h). The power source guide is
// power_source_guide.h.
//
// QML: the application makes the state and hands it to GenerationScreen.qml;
// bind the three LoadStatus objects, the fuel tables, the three chart models
// and the date bar texts; call previousDay(), nextDay(), pickDate(date),
// refresh(), retrySelectedDay(), retryStats(), retryMultiDay() and set
// `simplify`.

#include "generation_charts.h"
#include "generation_mix.h"
#include "models/fuel_hh_record.h"
#include "models/fuel_inst_record.h"
#include "screens/common/csv_table.h"
#include "screens/common/load_status.h"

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

class GenerationState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen's state is made by the application")
    Q_PROPERTY(wattmere::LoadStatus *selectedDayStatus READ selectedDayStatus CONSTANT)
    Q_PROPERTY(wattmere::LoadStatus *statsStatus READ statsStatus CONSTANT)
    Q_PROPERTY(wattmere::LoadStatus *multiDayStatus READ multiDayStatus CONSTANT)
    // True while any of the three loads is pending.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

    Q_PROPERTY(QDateTime selectedDate READ selectedDate NOTIFY selectedDateChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY selectedDateChanged)
    // "yyyy-MM-dd" of the selected day: the key of the selected-day section.
    Q_PROPERTY(QString selectedDayKey READ selectedDayKey NOTIFY selectedDateChanged)
    Q_PROPERTY(bool nextEnabled READ nextEnabled NOTIFY selectedDateChanged)
    // The date picker's range and initial date, "yyyy-MM-dd"; the last is
    // today's UTC date, read from the clock whenever the picker opens.
    Q_PROPERTY(QString pickerFirstDate READ pickerFirstDate CONSTANT)
    Q_PROPERTY(QString pickerLastDate READ pickerLastDate NOTIFY selectedDateChanged)
    Q_PROPERTY(QString pickerInitialDate READ pickerInitialDate NOTIFY selectedDateChanged)

    Q_PROPERTY(bool simplify READ simplify WRITE setSimplify NOTIFY simplifyChanged)
    Q_PROPERTY(bool selectedDayEmpty READ selectedDayEmpty NOTIFY selectedDayChanged)

    Q_PROPERTY(wattmere::HalfHourlyChartModel *halfHourly READ halfHourly CONSTANT)
    Q_PROPERTY(wattmere::FuelTableModel *instantTable READ instantTable CONSTANT)
    Q_PROPERTY(wattmere::FuelTableModel *dayTable READ dayTable CONSTANT)
    Q_PROPERTY(wattmere::DailyBarChartModel *sevenDayChart READ sevenDayChart CONSTANT)
    Q_PROPERTY(wattmere::DailyBarChartModel *fourWeekChart READ fourWeekChart CONSTANT)
    Q_PROPERTY(wattmere::FuelTableModel *sevenDayTable READ sevenDayTable CONSTANT)
    Q_PROPERTY(wattmere::FuelTableModel *fourWeekTable READ fourWeekTable CONSTANT)
    // The sections shown with data that can be saved as CSV: {id, title, fileName}.
    Q_PROPERTY(QVariantList exports READ exports NOTIFY exportsChanged)

public:
    // Reaches the BMRS service through `services`; starts its three loads.
    explicit GenerationState(const Services &services, QObject *parent = nullptr);
    ~GenerationState() override;

    LoadStatus *selectedDayStatus() const { return m_selectedDayStatus; }
    LoadStatus *statsStatus() const { return m_statsStatus; }
    LoadStatus *multiDayStatus() const { return m_multiDayStatus; }
    bool loading() const;

    QDateTime selectedDate() const { return m_selectedDate; }
    QString dateText() const;
    QString selectedDayKey() const;
    // The latest FUELINST reading behind the instant table.
    const QList<FuelInstRecord> &fuelInst() const { return m_fuelInst; }
    bool nextEnabled() const;
    QString pickerFirstDate() const { return QStringLiteral("2020-01-01"); }
    QString pickerLastDate() const;
    QString pickerInitialDate() const { return selectedDayKey(); }

    bool simplify() const { return m_simplify; }
    void setSimplify(bool simplify);
    bool selectedDayEmpty() const { return m_selectedDay.isEmpty(); }

    HalfHourlyChartModel *halfHourly() const { return m_halfHourly; }
    FuelTableModel *instantTable() const { return m_instantTable; }
    FuelTableModel *dayTable() const { return m_dayTable; }
    DailyBarChartModel *sevenDayChart() const { return m_sevenDayChart; }
    DailyBarChartModel *fourWeekChart() const { return m_fourWeekChart; }
    FuelTableModel *sevenDayTable() const { return m_sevenDayTable; }
    FuelTableModel *fourWeekTable() const { return m_fourWeekTable; }

    // Day bar: one day back or forward, reloading the selected day only.
    Q_INVOKABLE void previousDay();
    Q_INVOKABLE void nextDay();
    // A date confirmed in the picker (its local midnight becomes the day).
    void pickDate(const QDate &date);
    // The same with a "yyyy-MM-dd" text; an unreadable text changes nothing.
    Q_INVOKABLE void pickDate(const QString &date);
    // New loads for all three sections.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void retrySelectedDay();
    Q_INVOKABLE void retryStats();
    Q_INVOKABLE void retryMultiDay();
    // Recomputes every table and chart from the loaded data (and the 7-day
    // cutoff from the clock); never loads.
    Q_INVOKABLE void rebuild();

    // True when `date`'s calendar day (in its own zone) is today's local date.
    static bool isToday(const QDateTime &date);

    // CSV export (generation_export.cpp): each chart and table whose section
    // loaded and has rows, with the fuels as the charts group them. Without
    // `rows` only the multi-day tables' names are made, not their contents
    // (summing four weeks of records): enough for the list of exports.
    QList<CsvTable> csvTables(bool rows = true) const;
    QVariantList exports() const { return csv::exportList(csvTables(false)); }
    // "" once written, otherwise the message to show.
    Q_INVOKABLE QString exportCsv(const QString &id, const QUrl &file) const
    {
        return csv::exportTo(csvTables(), id, file);
    }

Q_SIGNALS:
    void exportsChanged();
    void loadingChanged();
    void selectedDateChanged();
    void simplifyChanged();
    void selectedDayChanged();

private:
    void init();
    void connectExports();
    void changeDate(int days);
    void setSelectedDate(const QDateTime &date);
    void rebuildSelectedDay();
    void rebuildStats();
    void rebuildMultiDay();

    QCoro::Task<> loadSelectedDay();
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
    HalfHourlyChartModel *m_halfHourly;
    FuelTableModel *m_instantTable;
    FuelTableModel *m_dayTable;
    DailyBarChartModel *m_sevenDayChart;
    DailyBarChartModel *m_fourWeekChart;
    FuelTableModel *m_sevenDayTable;
    FuelTableModel *m_fourWeekTable;

    QDateTime m_selectedDate;
    bool m_simplify = false;
    QList<FuelHhRecord> m_selectedDay;
    QList<FuelInstRecord> m_fuelInst;
    QList<FuelHhRecord> m_fuelHhToday;
    QList<FuelHhRecord> m_multiDay;
};

} // namespace wattmere
