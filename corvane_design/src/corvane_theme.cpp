#include "corvane_theme.h"

#include <QCoreApplication>

namespace corvane {

CorvaneTheme::CorvaneTheme(QObject *parent)
    : QQmlPropertyMap(this, parent)
{
#define SCHEME_ROLE(name, argb) insert(QStringLiteral(#name), QColor::fromRgba(argb));
#include "corvane_scheme_dark.inc"
#undef SCHEME_ROLE

    // Kit colours shared by the maker's applications.
    insert(QStringLiteral("seed"), QColor::fromRgba(0xFF001A4D));
    insert(QStringLiteral("headerGradientStart"), QColor::fromRgba(0xFF001A4D));
    insert(QStringLiteral("headerGradientEnd"), QColor::fromRgba(0xFF002E7D));
    insert(QStringLiteral("cardBackground"), QColor::fromRgba(0xFF052156));
    insert(QStringLiteral("cardBorder"), QColor::fromRgba(0xFF143A7D));

    // Type scale, in device-independent pixels.
    const std::pair<const char *, int> scale[] = {
        {"titleLarge", 22}, {"titleMedium", 16}, {"titleSmall", 14},  {"bodyLarge", 16},  {"bodyMedium", 14},
        {"bodySmall", 12},  {"labelLarge", 14},  {"labelMedium", 12}, {"labelSmall", 11},
    };
    for (const auto &[name, size] : scale)
        insert(QString::fromLatin1(name), size);
    freeze();
}

QColor CorvaneTheme::colour(const QString &role) const
{
    return value(role).value<QColor>();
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
