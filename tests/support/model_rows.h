#pragma once

// A list model's rows as QML's delegates see them: each row's roles by name.
//
//     const QList<QVariantMap> rows = test::modelRows(*state.tableRows());
//     QCOMPARE(rows.first().value("period").toString(), QStringLiteral("48"));
//
// A role the model does not have is absent from the map (an invalid QVariant).

#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace wattmere::test {

// Every role of row `row` of `model`, by role name.
inline QVariantMap rowRoles(const QAbstractItemModel &model, int row)
{
    QVariantMap out;
    const QModelIndex index = model.index(row, 0);
    const QHash<int, QByteArray> names = model.roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        out.insert(QString::fromUtf8(it.value()), model.data(index, it.key()));
    return out;
}

// rowRoles of every row, in order.
inline QList<QVariantMap> modelRows(const QAbstractItemModel &model)
{
    QList<QVariantMap> out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.append(rowRoles(model, row));
    return out;
}

} // namespace wattmere::test
