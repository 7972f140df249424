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

// The root view's address.
QUrl rootViewUrl();

// Answers --help / -h and --version / -v, which need no display: prints the
// text and returns 0; nothing (and prints nothing) when neither is asked for.
std::optional<int> answerInformationOptions(int argc, char *argv[]);

// Reads the service origins from the command line (the toolkit's own options
// already taken out) and the environment and puts them in force for every
// service made from then on. Returns an exit code (2, after printing why)
// when they cannot be used.
std::optional<int> applyStartupOptions(const QStringList &arguments);

} // namespace wattmere
