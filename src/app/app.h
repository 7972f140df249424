#pragma once

#include <QQmlApplicationEngine>
#include <QUrl>

namespace wattmere {

// Start-up steps shared by the application and the tests that build the
// whole scene: platform services, locale, style and fonts, the update check,
// and the screens' states (whose first loads start at once).
void registerPlatformServices();
void initialiseApplication();

// The root view's address.
QUrl rootViewUrl();

} // namespace wattmere
