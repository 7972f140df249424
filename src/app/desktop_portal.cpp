// The desktop's own file dialogs through the XDG desktop portal.
//
// Qt picks its platform theme when the application object is made, from
// QT_QPA_PLATFORMTHEME or else from the desktop it runs on. Its
// "xdgdesktopportal" theme (Debian: qt6-xdgdesktopportal-platformtheme)
// asks org.freedesktop.portal.FileChooser for file dialogs where a portal
// runs, so that the Export's save dialog is the desktop's own (GNOME's,
// KDE's, a sandbox's); everything else it leaves to the theme the desktop
// would have had. Where no portal answers, or the theme is not installed,
// Qt falls back as before: the desktop theme's dialog, or Qt's own.
//
// So, on Linux and unless the user or the desktop chose a theme, main()
// names that theme before it makes the application object (the tools and
// tests choose their own platform and do not call this).
#include "app.h"

#include <QByteArray>
#include <QtGlobal>

namespace wattmere {

void preferDesktopPortal()
{
#ifdef Q_OS_LINUX
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME"))
        qputenv("QT_QPA_PLATFORMTHEME", QByteArrayLiteral("xdgdesktopportal"));
#endif
}

} // namespace wattmere
