/*
 * Combines the loads of a screen into one loading flag, one failure flag and one data age. A
 * change of any load runs onLoadChanged(), which emits the load signals and goes on to
 * onTablesChanged(). That only marks the export list stale; exports() rebuilds the rows when it is
 * next read.
 */
#include "screens/common/screen_state.h"

#include <algorithm>

namespace wattmere {

ScreenState::ScreenState(QObject *parent)
    : QObject(parent)
    , m_exports(new RowList<ExportEntry>(this))
{
}

ScreenState::~ScreenState() = default;

LoadStatus *ScreenState::addLoad()
{
    auto *status = new LoadStatus(this);
    m_loads.append(status);
    connect(status, &LoadStatus::changed, this, &ScreenState::onLoadChanged);
    return status;
}

void ScreenState::onLoadChanged()
{
    const bool now = loading();
    // Announces only a change of the combined flag: when one of two running loads ends, loading()
    // is still true and nothing is emitted.
    if (now != m_loading) {
        m_loading = now;
        Q_EMIT loadingChanged();
    }
    Q_EMIT loadsChanged();
    onTablesChanged();
}

void ScreenState::onTablesChanged()
{
    // Set before the signal, because a handler may read exports() while it is being emitted.
    m_exportsStale = true;
    Q_EMIT exportsChanged();
}

bool ScreenState::loading() const
{
    return std::any_of(m_loads.begin(), m_loads.end(), [](const LoadStatus *s) { return s->loading(); });
}

bool ScreenState::failed() const
{
    return std::any_of(m_loads.begin(), m_loads.end(), [](const LoadStatus *s) { return s->failed(); });
}

QDateTime ScreenState::loadedAt() const
{
    QDateTime oldest;
    for (const LoadStatus *status : m_loads) {
        const QDateTime at = status->loadedAt();
        if (status->failed() || !at.isValid())
            continue;
        // Loads of 09:00 and 09:30 give 09:00.
        if (!oldest.isValid() || at < oldest)
            oldest = at;
    }
    return oldest;
}

RowList<ExportEntry> *ScreenState::exports() const
{
    if (m_exportsStale) {
        m_exportsStale = false;
        m_exports->setRows(csv::exportList(menuTables()));
    }
    return m_exports;
}

QString ScreenState::exportCsv(const QString &id, const QUrl &file) const
{
    return csv::exportTo(csvTables(), id, file);
}

// Read-only for QML: a state's loads are made by the state.
QQmlListProperty<LoadStatus> ScreenState::loadList()
{
    return {this, &m_loads,
            [](QQmlListProperty<LoadStatus> *list) { return static_cast<QList<LoadStatus *> *>(list->data)->size(); },
            [](QQmlListProperty<LoadStatus> *list, qsizetype index) {
                return static_cast<QList<LoadStatus *> *>(list->data)->at(index);
            }};
}

} // namespace wattmere
