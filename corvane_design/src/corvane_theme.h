#pragma once

#include <QColor>
#include <QObject>
#include <QQmlPropertyMap>
#include <QtQml/qqmlregistration.h>

namespace corvane {

// One colour scheme with the type scale the kit's components use. In QML every
// role is a property: `CorvaneThemes.dark.primary`, `.onSurfaceVariant`,
// `.titleSmall` … The colour roles come from corvane_scheme_dark.inc, which
// tools/theme/generate.mjs derives from the seed colour (tonal-spot, dark).
class CorvaneTheme : public QQmlPropertyMap
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Obtained from CorvaneThemes")

public:
    explicit CorvaneTheme(QObject *parent = nullptr);

    QColor colour(const QString &role) const;
};

// Holder of the kit's themes; `dark` is built on first use and lives for the run.
class CorvaneThemes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(corvane::CorvaneTheme *dark READ dark CONSTANT)

public:
    explicit CorvaneThemes(QObject *parent = nullptr);
    static CorvaneTheme *dark();
};

} // namespace corvane
