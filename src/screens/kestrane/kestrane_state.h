#pragma once

// The Kestrane ("HALD") screen's state: three views chosen by a segmented
// control, each with its own load.
//
//   - SIP: the modelled base, low and high system price and the actual one
//     per settlement period of one day, with a date line that moves a day at
//     a time (Kestrane "/sip-model"); see kestrane_sip.h.
//   - Fleet: the BMU status list with totals and a status filter (Kestrane
//     "/bmu-status"); see kestrane_fleet.h.
//   - BSUoS: the daily mean BSUoS tariff (NESO) against the daily mean actual
//     SIP over one, two or four weeks; see kestrane_bsuos.h.
//
// Everything shown is computed in those parts from the records (namespace
// `kestrane` holds the pure computations); the QML views only lay it out.
// This file holds KestraneState, which owns the parts and runs the loads.

#include "kestrane_bsuos.h"
#include "kestrane_common.h"
#include "kestrane_fleet.h"
#include "kestrane_sip.h"

#include "screens/common/csv_table.h"
#include "screens/common/day_cursor.h"
#include "screens/common/load_status.h"
#include "screens/common/screen_state.h"
#include "widgets/row_list.h"
#include "widgets/segment_option.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>

namespace wattmere {

class Services;

class KestraneService;
class NesoService;

// The screen's state. Made by the application (ScreenStates); starts the SIP,
// BMU and BSUoS loads (in that order, all at once) when made.
//
// QML: bind `segment`/`segmentOptions` and call `selectSegment(i)`; the SIP
// view binds `sipStatus`, `sipDay` (its date line: a day back or forward,
// without limit), `sip` and calls `retrySip()`; the fleet view `bmuStatus`, `fleet`,
// `selectFilter(label)`, `retryBmu()`; the BSUoS view `bsuosStatus`, `weeks`,
// `weekOptions`, `weekIndex`, `bsuos`, `selectWeekAt(i)`, `retryBsuos()`. `refresh()`
// restarts all three loads.
//
// The BSUoS view's load never fails: BSUoS days that fail are left out and
// counted, and a failed SIP-model call leaves the SIP series out; both are
// told under the chart (`bsuos.notes`).
class KestraneState : public wattmere::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen's state is made by the application")
    // 0 SIP, 1 Fleet, 2 BSUoS.
    Q_PROPERTY(int segment READ segment NOTIFY segmentChanged)
    // One row per segment, in order: "SIP", "Fleet", "BSUoS", each with its icon.
    Q_PROPERTY(wattmere::RowModel *segmentOptions READ segmentOptions CONSTANT)
    Q_PROPERTY(wattmere::LoadStatus *sipStatus READ sipStatus CONSTANT)
    Q_PROPERTY(wattmere::LoadStatus *bmuStatus READ bmuStatus CONSTANT)
    Q_PROPERTY(wattmere::LoadStatus *bsuosStatus READ bsuosStatus CONSTANT)
    // The SIP view's day (a UTC date, today's at start); each move reloads it.
    Q_PROPERTY(wattmere::DayCursor *sipDay READ sipDay CONSTANT)
    Q_PROPERTY(wattmere::KestraneSipChart *sip READ sip CONSTANT)
    Q_PROPERTY(wattmere::KestraneFleet *fleet READ fleet CONSTANT)
    Q_PROPERTY(wattmere::KestraneBsuosChart *bsuos READ bsuos CONSTANT)
    Q_PROPERTY(int weeks READ weeks NOTIFY weeksChanged)
    // One row per window choice, without icons: "1 Week", "2 Weeks", "4 Weeks"
    // (weekChoices(), in that order).
    Q_PROPERTY(wattmere::RowModel *weekOptions READ weekOptions CONSTANT)
    // The place of `weeks` among the window choices.
    Q_PROPERTY(int weekIndex READ weekIndex NOTIFY weeksChanged)

public:
    enum Segment { SipForecast = 0, FleetStatus = 1, BsuosSip = 2 };
    Q_ENUM(Segment)

    // Reaches the Kestrane and NESO services through `services`; starts the
    // three loads.
    explicit KestraneState(const Services &services, QObject *parent = nullptr);
    ~KestraneState() override;

    int segment() const { return m_segment; }
    RowList<SegmentOption> *segmentOptions() const { return m_segmentOptions; }
    LoadStatus *sipStatus() const { return m_sipStatus; }
    LoadStatus *bmuStatus() const { return m_bmuStatus; }
    LoadStatus *bsuosStatus() const { return m_bsuosStatus; }
    DayCursor *sipDay() const { return m_sipDay; }
    KestraneSipChart *sip() const { return m_sip; }
    KestraneFleet *fleet() const { return m_fleet; }
    KestraneBsuosChart *bsuos() const { return m_bsuos; }
    int weeks() const { return m_weeks; }
    RowList<SegmentOption> *weekOptions() const { return m_weekOptions; }
    // The windows the BSUoS view offers, in weeks, in the order of weekOptions.
    static QList<int> weekChoices() { return {1, 2, 4}; }
    int weekIndex() const { return int(weekChoices().indexOf(m_weeks)); }

    // Shows another view; loads nothing.
    Q_INVOKABLE void selectSegment(int segment);
    // Restarts the SIP, BMU and BSUoS loads, in that order.
    void refresh() override;
    Q_INVOKABLE void retrySip();
    Q_INVOKABLE void retryBmu();
    Q_INVOKABLE void retryBsuos();
    // 1, 2 or 4 weeks: sets the BSUoS window and loads it (nothing when that
    // window is already the one shown).
    Q_INVOKABLE void selectWeeks(int weeks);
    // selectWeeks() with the window choice at `index` of weekOptions; nothing
    // for an index outside them.
    Q_INVOKABLE void selectWeekAt(int index);
    // "All", "Generating", "Margin" or "Offline"; fetches nothing.
    Q_INVOKABLE void selectFilter(const QString &filter);

    // CSV export (kestrane_export.cpp): the shown view's chart or list, while
    // its last load succeeded and has rows.
    QList<CsvTable> csvTables() const override;

Q_SIGNALS:
    void segmentChanged();
    void weeksChanged();

private:
    struct BsuosSipData
    {
        QList<BsuosRecord> bsuos;
        QList<SipModelRecord> sip;
        kestrane::BsuosGaps gaps;
    };

    QCoro::Task<> loadSip();
    QCoro::Task<> loadBmu();
    QCoro::Task<> loadBsuosSip();
    static QCoro::Task<BsuosSipData> fetchBsuosSip(NesoService *neso, KestraneService *proxy,
                                                   kestrane::DayWindow window);

    std::shared_ptr<KestraneService> m_kestraneService;
    std::shared_ptr<NesoService> m_nesoService;
    LoadStatus *m_sipStatus;
    LoadStatus *m_bmuStatus;
    LoadStatus *m_bsuosStatus;
    DayCursor *m_sipDay;
    KestraneSipChart *m_sip;
    KestraneFleet *m_fleet;
    KestraneBsuosChart *m_bsuos;
    RowList<SegmentOption> *m_segmentOptions;
    RowList<SegmentOption> *m_weekOptions;
    int m_segment = SipForecast;
    int m_weeks = 2;
};

} // namespace wattmere
