/*
 * Exposes the rows of a subclass to Qt's views by reading their properties through the
 * meta-object, with each role number standing for one property.
 */
#include "row_list.h"

#include <QMetaProperty>

namespace wattmere {

RowModel::RowModel(const QMetaObject &rowType, QObject *parent)
    : QAbstractListModel(parent)
    , m_rowType(rowType)
{
}

int RowModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(size());
}

QVariant RowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= size())
        return {};
    // Reverses the numbering of roleNames(): Qt::UserRole + 1 is the struct's first own property,
    // and those inherited from a base gadget are skipped.
    const int property = role - (Qt::UserRole + 1);
    if (property < 0 || property >= m_rowType.propertyCount() - m_rowType.propertyOffset())
        return {};
    return m_rowType.property(m_rowType.propertyOffset() + property).readOnGadget(rowAt(index.row()));
}

QHash<int, QByteArray> RowModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = m_rowType.propertyOffset(); i < m_rowType.propertyCount(); ++i)
        names.insert(Qt::UserRole + 1 + (i - m_rowType.propertyOffset()), m_rowType.property(i).name());
    return names;
}

} // namespace wattmere
