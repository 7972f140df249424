#pragma once

#include "screens/common/csv_table.h"
#include "screens/common/load_status.h"
#include "widgets/row_list.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace wattmere {

// What every screen's state has, whatever it shows: its loads, whether any of
// them runs, how old the data it shows is, a refresh, and the sections it can
// save as CSV. The frame of a screen (ScreenPage.qml), live mode and the
// shell reach a state only through this.
//
// A state makes each of its loads with addLoad() (in its constructor, once),
// implements refresh() (every load again) and csvTables() (the sections
// shown with data, as CSV tables), and names with exportsFollow() what else
// changes its tables; every change of a load changes them already.
//
//   PricesState::PricesState(const Services &services, QObject *parent)
//       : ScreenState(parent), m_status(addLoad())
//   {
//       exportsFollow(this, &PricesState::contentChanged);
//   }
class ScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen's state is made by the application")
    // Every load of the screen, in the order they were made.
    Q_PROPERTY(QQmlListProperty<wattmere::LoadStatus> loads READ loadList CONSTANT)
    // True while any of the loads runs.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // How old the data shown is: see loadedAt().
    Q_PROPERTY(QDateTime loadedAt READ loadedAt NOTIFY loadsChanged)
    // The sections shown with data that can be saved as CSV, one ExportEntry
    // per table (csv::exportList). Worked out when read: see exports().
    Q_PROPERTY(wattmere::RowModel *exports READ exports NOTIFY exportsChanged)

public:
    explicit ScreenState(QObject *parent = nullptr);
    ~ScreenState() override;

    const QList<LoadStatus *> &loads() const { return m_loads; }
    bool loading() const;
    // Whether the last run of any load failed (it shows its error).
    bool failed() const;
    // The earliest last successful load among the loads that have not failed
    // since (a failed load shows its error, not its older data); invalid when
    // none shows loaded data. Kept while a load runs again.
    QDateTime loadedAt() const;

    // Starts every load of the screen again (the header's Refresh, F5, live
    // mode).
    Q_INVOKABLE virtual void refresh() = 0;

    // The sections shown with data, each as the CSV table it saves.
    virtual QList<CsvTable> csvTables() const = 0;
    // The export menu's entries (csv::exportList over menuTables()). The
    // model is the state's own, always the same one; its rows are refilled
    // when it is read after exportsChanged, so a screen whose menu nobody
    // reads (one built out of sight) never works out its tables.
    RowList<ExportEntry> *exports() const;
    // Writes the table `id` of csvTables() to the local file `file`: "" once
    // written, otherwise the message to show (also for an id not offered).
    Q_INVOKABLE QString exportCsv(const QString &id, const QUrl &file) const;

Q_SIGNALS:
    // Any load began, ended or failed.
    void loadsChanged();
    void loadingChanged();
    void exportsChanged();

protected:
    // A new load of this screen, owned by the state.
    LoadStatus *addLoad();
    // The export list changes also when `sender` emits `signal`.
    template<typename Sender, typename Signal>
    void exportsFollow(const Sender *sender, Signal signal)
    {
        connect(sender, signal, this, &ScreenState::onTablesChanged);
    }
    // What the export menu lists: csvTables() unless a state can name its
    // tables more cheaply than it fills them (the menu shows only their names).
    virtual QList<CsvTable> menuTables() const { return csvTables(); }

private:
    QQmlListProperty<LoadStatus> loadList();
    void onLoadChanged();
    // Marks the export list stale, then emits exportsChanged: a binding that
    // reads `exports` on the signal gets the new rows.
    void onTablesChanged();

    QList<LoadStatus *> m_loads;
    bool m_loading = false;
    // Refilled by exports() while stale: set before every exportsChanged.
    RowList<ExportEntry> *m_exports;
    mutable bool m_exportsStale = true;
};

} // namespace wattmere
