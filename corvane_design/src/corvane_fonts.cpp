#include "corvane_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace corvane {

QString registerIconFont()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/corvane/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

QString registerTextFont()
{
    static const QString family = [] {
        QString name;
        for (const char *file : {":/corvane/fonts/DejaVuSans.ttf", ":/corvane/fonts/DejaVuSans-Bold.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (families.isEmpty())
                return QString();
            name = families.first();
        }
        return name;
    }();
    if (!family.isEmpty() && QGuiApplication::font().families() != QStringList{family}) {
        QFont font = QGuiApplication::font();
        font.setFamilies({family});
        QGuiApplication::setFont(font);
    }
    return family;
}

} // namespace corvane
