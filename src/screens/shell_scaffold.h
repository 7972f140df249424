#pragma once

#include "widgets/row_list.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace wattmere {

// What the shell shows of one destination (destinations.h): the stem of its
// object names, the bar's text, the icons while not selected and while
// selected, and its screen's view.
struct DestinationEntry
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString iconName MEMBER iconName)
    Q_PROPERTY(QString selectedIconName MEMBER selectedIconName)
    Q_PROPERTY(QUrl view MEMBER view)

public:
    QString name;
    QString label;
    QString iconName;
    QString selectedIconName;
    QUrl view;

    bool operator==(const DestinationEntry &) const = default;
};

// State of the navigation shell: the six destinations and the selected one.
class ShellScaffoldState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE select NOTIFY selectedIndexChanged)
    // One DestinationEntry per destination, in the bar's order.
    Q_PROPERTY(wattmere::RowModel *destinations READ destinations CONSTANT)

public:
    explicit ShellScaffoldState(QObject *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    // Shows destination `index`; out-of-range indices and the shown one change nothing.
    Q_INVOKABLE void select(int index);
    // The destination list (destinations.h) as the shell shows it.
    RowList<DestinationEntry> *destinations() const { return m_destinations; }

Q_SIGNALS:
    void selectedIndexChanged();

private:
    RowList<DestinationEntry> *m_destinations;
    int m_selectedIndex = 0;
};

} // namespace wattmere
