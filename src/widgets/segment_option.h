#pragma once

// One segment of a SegmentedButtons control: its label (also its accessible
// name and, after the control's prefix, its object name) and the Material
// icon shown beside it while it is not selected ("" for none; the selected
// segment shows a check mark).

#include <QObject>
#include <QString>

namespace wattmere {

struct SegmentOption
{
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString iconName MEMBER iconName)

public:
    QString label;
    QString iconName;

    bool operator==(const SegmentOption &) const = default;
};

} // namespace wattmere
