#pragma once

#include <QQmlApplicationEngine>
#include <QUrl>

namespace wattmere {

// Start-up steps shared by the application and the tests that build the
// whole scene: platform services, locale, style and fonts.
void registerPlatformServices();
void initialiseApplication();

// The root view's address.
QUrl rootViewUrl();

} // namespace wattmere
