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
    explicit ShellScaffoldState(QObject *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    // Shows destination `index`; out-of-range indices and the shown one change nothing.
    Q_INVOKABLE void select(int index);
    // The destination list (destinations.h) for QML: one map per destination
    // with its name, label, icon, selectedIcon and view.
    QVariantList destinations() const;

Q_SIGNALS:
    void selectedIndexChanged();

private:
    int m_selectedIndex = 0;
};

} // namespace wattmere
