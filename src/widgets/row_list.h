#pragma once

// The list model behind every table and row of cards a screen shows: the
// rows are values of one Q_GADGET struct, and each of the struct's
// properties is a role of that name. A state sets the rows once, when a
// load lands; the delegates of a Repeater or ListView take the roles as
// required properties:
//
//     struct FuelRow
//     {
//         Q_GADGET
//         Q_PROPERTY(QString name MEMBER name)
//         Q_PROPERTY(QColor colour MEMBER colour)
//     public:
//         QString name;
//         QColor colour;
//         bool operator==(const FuelRow &) const = default;
//     };
//
//     RowList<FuelRow> *m_fuels = new RowList<FuelRow>(this);   // the state's
//     m_fuels->setRows(rowsOf(data));                           // a load landed
//
//     Repeater {
//         model: state.fuels                   // a RowModel
//         FuelLine { required property string name; required property color colour }
//     }
//
// C++ reads the rows themselves through RowList::rows().

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <utility>

namespace wattmere {

// What QML sees of a RowList: the roles, and `count` for bindings such as
// `visible: rows.count > 0`.
class RowModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A row model belongs to its state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    int count() const { return int(size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    // The property of the row that `role` names; an invalid QVariant for an
    // index outside the rows or a role the rows do not have.
    QVariant data(const QModelIndex &index, int role) const override;
    // Qt::UserRole + 1 onwards, one per property of the row type, in
    // declaration order, named after it.
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

protected:
    // `rowType`: the static meta-object of the rows' Q_GADGET struct.
    RowModel(const QMetaObject &rowType, QObject *parent);

    virtual qsizetype size() const = 0;
    // The row at `index` (0 <= index < size()).
    virtual const void *rowAt(qsizetype index) const = 0;

private:
    const QMetaObject &m_rowType;
};

// The rows of one table, typed. Setting rows equal to the ones shown changes
// nothing; other rows replace them at once (a model reset), with countChanged
// when their number differs.
template<typename Row>
class RowList final : public RowModel
{
public:
    explicit RowList(QObject *parent = nullptr)
        : RowModel(Row::staticMetaObject, parent)
    {
    }

    const QList<Row> &rows() const { return m_rows; }

    void setRows(QList<Row> rows)
    {
        if (rows == m_rows)
            return;
        const qsizetype before = m_rows.size();
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        if (m_rows.size() != before)
            Q_EMIT countChanged();
    }

    // As setRows(), except that rows as many as those shown are changed in
    // place: each row that differs is reported changed (dataChanged), so
    // that the delegates stay, with their keyboard focus, while a control in
    // one of them changes its row (a switch, a threshold of the alerts).
    void updateRows(QList<Row> rows)
    {
        if (rows.size() != m_rows.size()) {
            setRows(std::move(rows));
            return;
        }
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i) == m_rows.at(i))
                continue;
            m_rows[i] = std::move(rows[i]);
            const QModelIndex changed = index(int(i), 0);
            Q_EMIT dataChanged(changed, changed);
        }
    }

private:
    qsizetype size() const override { return m_rows.size(); }
    const void *rowAt(qsizetype index) const override { return &m_rows.at(index); }

    QList<Row> m_rows;
};

} // namespace wattmere
