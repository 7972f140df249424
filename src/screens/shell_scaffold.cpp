#include "shell_scaffold.h"

#include "screens/destinations.h"

namespace wattmere {

ShellScaffoldState::ShellScaffoldState(QObject *parent)
    : QObject(parent)
    , m_destinations(new RowList<DestinationEntry>(this))
{
    QList<DestinationEntry> rows;
    for (const Destination &d : wattmere::destinations())
        rows.append(
            {.name = d.name, .label = d.label, .iconName = d.icon, .selectedIconName = d.selectedIcon, .view = d.view});
    m_destinations->setRows(rows);
}

void ShellScaffoldState::select(int index)
{
    if (index < 0 || index >= wattmere::destinations().size() || index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged();
}

} // namespace wattmere
