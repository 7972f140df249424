#pragma once

// The power source guide of the Generation screen: its list of fuels and
// interconnectors and the size of the sheet that shows it. The guide's text
// lives in power_source_guide.json, a resource of this module, read once.

#include "widgets/row_list.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace wattmere {

// One row of the guide's list. `kind` says which fields it fills:
//  "section": text (the heading)
//  "note": text
//  "entry": code, colour, title, summary, description, bullets
//  "interconnector": code, colour, title, subtitle, description
struct GuideItem
{
    Q_GADGET
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString code MEMBER code)
    Q_PROPERTY(QColor colour MEMBER colour)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString summary MEMBER summary)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QStringList bullets MEMBER bullets)

public:
    QString kind;
    QString text;
    QString code;
    QColor colour;
    QString title;
    QString summary;
    QString subtitle;
    QString description;
    QStringList bullets;

    bool operator==(const GuideItem &) const = default;
};

// The constant texts of the power source guide.
class PowerSourceGuide : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // One GuideItem per row of the guide's list, in order.
    Q_PROPERTY(wattmere::RowModel *items READ items CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(qreal initialSize READ initialSize CONSTANT)
    Q_PROPERTY(qreal minSize READ minSize CONSTANT)
    Q_PROPERTY(qreal maxSize READ maxSize CONSTANT)

public:
    explicit PowerSourceGuide(QObject *parent = nullptr);

    // The guide's rows (itemList()), as the list shows them.
    RowList<GuideItem> *items() const { return m_items; }
    // Both read from the guide's resource on first use; a resource that is
    // missing or does not read (a mistake of the build, asserted in debug
    // builds) gives an empty title and no items.
    static const QList<GuideItem> &itemList();
    static QString title();
    static qreal initialSize() { return 0.75; }
    static qreal minSize() { return 0.4; }
    static qreal maxSize() { return 0.95; }
    // The sheet's size after dragging by `dy` pixels (down positive) from
    // `size` in an available height `height`, kept within min and max.
    Q_INVOKABLE static qreal dragged(qreal size, qreal dy, qreal height);

private:
    RowList<GuideItem> *m_items;
};

} // namespace wattmere
