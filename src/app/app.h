#pragma once

#include <QQmlApplicationEngine>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace wattmere {

// Start-up steps shared by the application and the tests that build the
// whole scene: platform services, locale, style and fonts.
void registerPlatformServices();
void initialiseApplication();

class AppAlerts;
class Services;
struct ServiceOrigins;

// Makes the six screens' states, reaching their services through `services`,
// and loads the root view showing them into `engine`. The states live as long
// as the engine. With `alerts` the window has the Alerts button, panel and
// shortcut, and `alerts` takes the window (AppAlerts::attachWindow); it must
// outlive the engine's window.
void loadRootView(QQmlApplicationEngine &engine, const Services &services, AppAlerts *alerts = nullptr);

// Reads the service origins from the command line (the toolkit's own options
// already taken out) and the environment into `origins`, and puts the storage
// origin in force for the update check. Returns an exit code (2, after
// printing why) when they cannot be used, or 0 after --help or --version. A
// service reached over plain HTTP off this machine is warned of once: on
// standard error and in the about footer. `newWindow`, when given, says
// whether --new-window asks for a window beside an instance already running;
// `noAlerts`, when given, whether --no-alerts asks to start with every alert
// off.
std::optional<int> applyStartupOptions(const QStringList &arguments, ServiceOrigins &origins, bool *newWindow = nullptr,
                                       bool *noAlerts = nullptr);

// The command line as main() receives it, without the options the window
// system takes for itself (-platform NAME, -reverse, …), so that the options
// are read before the window system starts: a wrong option then stops the
// application with its usage even where no display can be opened.
QStringList withoutToolkitOptions(const QStringList &arguments);

// On Linux, unless a platform theme is chosen, Qt's xdgdesktopportal theme,
// so that file dialogs are the desktop's own through the XDG desktop portal
// where one runs (desktop_portal.cpp). Called before the application object.
void preferDesktopPortal();

// Brings the root window to the front: shown, not minimised, raised and
// given the focus (as far as the window system lets an application).
void raiseRootWindow(QQmlApplicationEngine &engine);

} // namespace wattmere
