#pragma once

// What the desktop shows of the application: its name, its desktop entry
// (packaging/linux/wattmere.desktop, also the window's desktop file name),
// the icon's name in the icon theme (packaging/icons) and the texts of the
// tray icon's menu and of a notification's action.

#include <QString>

namespace wattmere::desktop {

inline QString appName()
{
    return QStringLiteral("Wattmere");
}

// The desktop id without ".desktop", as notifications name it.
inline QString desktopEntry()
{
    return QStringLiteral("wattmere");
}

inline QString iconName()
{
    return QStringLiteral("wattmere");
}

inline QString showText()
{
    return QStringLiteral("Show");
}

inline QString quitText()
{
    return QStringLiteral("Quit");
}

} // namespace wattmere::desktop
