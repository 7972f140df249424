#pragma once

// The power source guide of the Generation screen: its list of fuels and
// interconnectors and the size of the sheet that shows it. The guide's text
// lives in power_source_guide.json, a resource of this module, read once.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace wattmere {

// The constant texts of the power source guide.
class PowerSourceGuide : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // One item per row of the guide's list, in order. Every item has "kind":
    //  "section": {text}
    //  "entry": {code, colour, title, summary, description, bullets}
    //  "note": {text}
    //  "interconnector": {code, colour, title, subtitle, description}
    Q_PROPERTY(QVariantList items READ items CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(qreal initialSize READ initialSize CONSTANT)
    Q_PROPERTY(qreal minSize READ minSize CONSTANT)
    Q_PROPERTY(qreal maxSize READ maxSize CONSTANT)

public:
    explicit PowerSourceGuide(QObject *parent = nullptr);

    // Both read from the guide's resource on first use; a resource that is
    // missing or does not read (a mistake of the build, asserted in debug
    // builds) gives an empty title and no items.
    static QVariantList items();
    static QString title();
    static qreal initialSize() { return 0.75; }
    static qreal minSize() { return 0.4; }
    static qreal maxSize() { return 0.95; }
    // The sheet's size after dragging by `dy` pixels (down positive) from
    // `size` in an available height `height`, kept within min and max.
    Q_INVOKABLE static qreal dragged(qreal size, qreal dy, qreal height);
};

} // namespace wattmere
