#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace wattmere {

// State of the navigation shell: the six destinations and the selected one.
class ShellScaffoldState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE select NOTIFY selectedIndexChanged)
    Q_PROPERTY(QVariantList destinations READ destinations CONSTANT)

public:
    struct Destination
    {
        QString label;
        QString icon;         // icon when not selected
        QString selectedIcon; // icon when selected
    };

    explicit ShellScaffoldState(QObject *parent = nullptr);

    static const QList<Destination> &destinationList();

    int selectedIndex() const { return m_selectedIndex; }
    // Shows destination `index`; out-of-range indices and the shown one change nothing.
    Q_INVOKABLE void select(int index);
    QVariantList destinations() const;

Q_SIGNALS:
    void selectedIndexChanged();

private:
    int m_selectedIndex = 0;
};

} // namespace wattmere
