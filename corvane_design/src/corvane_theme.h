#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace corvane {

// One colour scheme with the type scale the kit's components use. In QML every
// role is a typed, constant property: `CorvaneThemes.dark.primary`,
// `.onSurfaceVariant`, `.titleSmall` … The colour roles come from
// corvane_scheme_dark.inc, which tools/theme/generate.mjs derives from the seed
// colour (tonal-spot, dark); moc expands the list into one property each, so
// qmllint and the QML compiler know every role and its type.
class CorvaneTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Obtained from CorvaneThemes")

#define SCHEME_ROLE(name, argb) Q_PROPERTY(QColor name READ name CONSTANT FINAL)
#include "corvane_scheme_dark.inc"
#undef SCHEME_ROLE
#define KIT_COLOUR(name, argb) Q_PROPERTY(QColor name READ name CONSTANT FINAL)
#define TYPE_SIZE(name, size) Q_PROPERTY(int name READ name CONSTANT FINAL)
#include "corvane_kit_roles.inc"
#undef KIT_COLOUR
#undef TYPE_SIZE

public:
    explicit CorvaneTheme(QObject *parent = nullptr);

#define SCHEME_ROLE(name, argb)        \
    static QColor name()               \
    {                                  \
        return QColor::fromRgba(argb); \
    }
#include "corvane_scheme_dark.inc"
#undef SCHEME_ROLE
#define KIT_COLOUR(name, argb)         \
    static QColor name()               \
    {                                  \
        return QColor::fromRgba(argb); \
    }
#define TYPE_SIZE(name, size)   \
    static constexpr int name() \
    {                           \
        return size;            \
    }
#include "corvane_kit_roles.inc"
#undef KIT_COLOUR
#undef TYPE_SIZE

    // The colour of the role named `role` (invalid for an unknown name or a
    // type size), for code that picks a role by name.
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
