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

class Services;
struct ServiceOrigins;

// Makes the six screens' states, reaching their services through `services`,
// and loads the root view showing them into `engine`. The states live as long
// as the engine.
void loadRootView(QQmlApplicationEngine &engine, const Services &services);

// Answers --help / -h and --version / -v, which need no display: prints the
// text and returns 0; nothing (and prints nothing) when neither is asked for.
std::optional<int> answerInformationOptions(int argc, char *argv[]);

// Reads the service origins from the command line (the toolkit's own options
// already taken out) and the environment into `origins`, and puts the storage
// origin in force for the update check. Returns an exit code (2, after
// printing why) when they cannot be used.
std::optional<int> applyStartupOptions(const QStringList &arguments, ServiceOrigins &origins);

// Whether the start-up options ask for a window of its own (--new-window)
// beside an instance already running.
bool wantsNewWindow(const QStringList &arguments);

// Brings the root window to the front: shown, not minimised, raised and
// given the focus (as far as the window system lets an application).
void raiseRootWindow(QQmlApplicationEngine &engine);

} // namespace wattmere
