#include "corvane_theme.h"

#include <QCoreApplication>
#include <QMetaProperty>

namespace corvane {

CorvaneTheme::CorvaneTheme(QObject *parent)
    : QObject(parent)
{
}

QColor CorvaneTheme::colour(const QString &role) const
{
    const int index = metaObject()->indexOfProperty(role.toLatin1().constData());
    if (index < 0)
        return {};
    const QVariant value = metaObject()->property(index).read(this);
    return value.metaType() == QMetaType::fromType<QColor>() ? value.value<QColor>() : QColor();
}

CorvaneThemes::CorvaneThemes(QObject *parent)
    : QObject(parent)
{
}

CorvaneTheme *CorvaneThemes::dark()
{
    // Owned by the application object so it outlives every engine.
    static CorvaneTheme *theme = new CorvaneTheme(QCoreApplication::instance());
    return theme;
}

} // namespace corvane
