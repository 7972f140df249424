#include "shell_scaffold.h"

#include <QVariantMap>

namespace wattmere {

ShellScaffoldState::ShellScaffoldState(QObject *parent)
    : QObject(parent)
{
}

const QList<ShellScaffoldState::Destination> &ShellScaffoldState::destinationList()
{
    static const QList<Destination> list = {
        {QStringLiteral("Dashboard"), QStringLiteral("space_dashboard"), QStringLiteral("dashboard")},
        {QStringLiteral("Generation"), QStringLiteral("offline_bolt"), QStringLiteral("bolt")},
        {QStringLiteral("Wind"), QStringLiteral("air"), QStringLiteral("air")},
        {QStringLiteral("Demand"), QStringLiteral("trending_up"), QStringLiteral("trending_up")},
        {QStringLiteral("Prices"), QStringLiteral("attach_money"), QStringLiteral("monetization_on")},
        {QStringLiteral("HALD"), QStringLiteral("insert_chart_outlined"), QStringLiteral("analytics")},
    };
    return list;
}

void ShellScaffoldState::select(int index)
{
    if (index < 0 || index >= destinationList().size() || index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged();
}

QVariantList ShellScaffoldState::destinations() const
{
    QVariantList out;
    for (const Destination &d : destinationList()) {
        out.append(QVariantMap{
            {QStringLiteral("label"), d.label},
            {QStringLiteral("icon"), d.icon},
            {QStringLiteral("selectedIcon"), d.selectedIcon},
        });
    }
    return out;
}

} // namespace wattmere
