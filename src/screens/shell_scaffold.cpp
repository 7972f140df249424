#include "shell_scaffold.h"

#include "screens/destinations.h"

#include <QVariantMap>

namespace wattmere {

ShellScaffoldState::ShellScaffoldState(QObject *parent)
    : QObject(parent)
{
}

void ShellScaffoldState::select(int index)
{
    if (index < 0 || index >= wattmere::destinations().size() || index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged();
}

QVariantList ShellScaffoldState::destinations() const
{
    QVariantList out;
    for (const Destination &d : wattmere::destinations()) {
        out.append(QVariantMap{
            {QStringLiteral("name"), d.name},
            {QStringLiteral("label"), d.label},
            {QStringLiteral("icon"), d.icon},
            {QStringLiteral("selectedIcon"), d.selectedIcon},
            {QStringLiteral("view"), d.view},
        });
    }
    return out;
}

} // namespace wattmere
