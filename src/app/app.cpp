#include "app.h"
#include "app_alerts.h"
#include "accessible_controls.h"
#include "incubation.h"

#include "corvane_fonts.h"
#include "components/corvane_about_footer.h"
#include "screens/screen_states.h"
#include "services/service_origins.h"
#include "services/services.h"
#include "update_service.h"

#include <wattmere/settings.h>

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QIcon>
#include <QQuickWindow>
#include <QWindow>
#include <QLocale>
#include <QQuickStyle>
#include <QStandardPaths>

#include <cstdio>
#include <functional>
#include <stdexcept>

namespace wattmere {

namespace {

void registerService(const char *name, const std::function<void()> &registration)
{
    try {
        registration();
    } catch (const std::exception &e) {
        qWarning().noquote() << "Could not register" << name << ":" << e.what();
    }
}

} // namespace

void registerPlatformServices()
{
    registerService("application version information", [] {
        corvane::AboutFooterState::setVersionSource([] {
            return corvane::VersionInfo{QString::fromUtf8(settings::kVersion),
                                        QString::fromUtf8(settings::kBuildNumber)};
        });
    });
    registerService("temporary directory", [] {
        if (QStandardPaths::writableLocation(QStandardPaths::TempLocation).isEmpty())
            throw std::runtime_error("no temporary directory");
    });
    registerService("text font", [] {
        if (corvane::registerTextFont().isEmpty())
            throw std::runtime_error("the bundled text font could not be loaded");
    });
    registerService("icon font", [] {
        if (corvane::registerIconFont().isEmpty())
            throw std::runtime_error("the bundled icon font could not be loaded");
    });
}

void initialiseApplication()
{
    QCoreApplication::setApplicationName(QString::fromUtf8(settings::kAppName));
    QCoreApplication::setOrganizationName(QString::fromUtf8(settings::kCompanyName));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(settings::kVersion));
    // The desktop entry's name: Wayland's app id, and what desktops match the
    // window with its launcher and icon by.
    QGuiApplication::setDesktopFileName(QStringLiteral("wattmere"));
    // The icon theme's (the package installs it), else the bundled logo.
    QGuiApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("wattmere"), QIcon(QStringLiteral(":/wattmere/assets/images/hald_Logo.png"))));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    installAccessibleControls();
    registerPlatformServices();
    corvane::UpdateService::setApplication(
        {corvane::UpdateConfig{QString::fromUtf8(settings::kStorageOrigin), QString::fromUtf8(settings::kUpdateBucket),
                               QString::fromUtf8(settings::kReleaseKey)},
         QString::fromUtf8(settings::kBuildNumber), QString::fromUtf8(settings::kSigningPublicKey)});
    // The update check runs in the background; its result is not awaited and
    // its failures are ignored (the service swallows them).
    corvane::UpdateService::init();
}

void loadRootView(QQmlApplicationEngine &engine, const Services &services, AppAlerts *alerts)
{
    // Slices short enough that no frame waits for a whole one (16 ms).
    constexpr int kIncubationSliceMs = 6;
    if (!engine.incubationController())
        engine.setIncubationController(new SlicedIncubationController(kIncubationSliceMs, &engine));
    auto *screens = new ScreenStates(services, &engine);
    QVariantMap properties{{QStringLiteral("screens"), QVariant::fromValue(screens)}};
    if (alerts)
        properties.insert(QStringLiteral("alerts"), QVariant::fromValue(alerts));
    engine.setInitialProperties(properties);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Wattmere/App/BmrsApp.qml")));
    const QList<QObject *> roots = engine.rootObjects();
    if (alerts && !roots.isEmpty())
        alerts->attachWindow(qobject_cast<QQuickWindow *>(roots.first()));
}

namespace {

int printOutcome(const StartupOptions &options)
{
    if (!options.output.isEmpty())
        std::fputs(options.output.toLocal8Bit().constData(), stdout);
    if (!options.error.isEmpty())
        std::fputs(options.error.toLocal8Bit().constData(), stderr);
    return *options.exitCode;
}

} // namespace

void raiseRootWindow(QQmlApplicationEngine &engine)
{
    const QList<QObject *> roots = engine.rootObjects();
    auto *window = roots.isEmpty() ? nullptr : qobject_cast<QWindow *>(roots.first());
    if (!window)
        return;
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the out flags named at each call by the variable they set, in the order of the options they answer
std::optional<int> applyStartupOptions(const QStringList &arguments, ServiceOrigins &origins, bool *newWindow,
                                       bool *noAlerts)
{
    const StartupOptions options = readStartupOptions(arguments, QProcessEnvironment::systemEnvironment());
    if (options.exitCode)
        return printOutcome(options);
    origins = options.origins;
    if (newWindow)
        *newWindow = options.newWindow;
    if (noAlerts)
        *noAlerts = options.noAlerts;
    corvane::UpdateConfig::setStorageOrigin(options.origins.storage);
    if (!options.warning.isEmpty())
        std::fputs((QStringLiteral("Warning: ") + options.warning + QLatin1Char('\n')).toLocal8Bit().constData(),
                   stderr);
    corvane::AboutFooterState::setNotice(options.warning);
    return std::nullopt;
}

QStringList withoutToolkitOptions(const QStringList &arguments)
{
    // QGuiApplication's own options (and those of its X11 platform), as it
    // takes them: with one or two dashes, a value in the next argument.
    static const QStringList withValue{QStringLiteral("platform"),
                                       QStringLiteral("platformpluginpath"),
                                       QStringLiteral("platformtheme"),
                                       QStringLiteral("plugin"),
                                       QStringLiteral("qwindowgeometry"),
                                       QStringLiteral("qwindowtitle"),
                                       QStringLiteral("qwindowicon"),
                                       QStringLiteral("session"),
                                       QStringLiteral("display"),
                                       QStringLiteral("geometry"),
                                       QStringLiteral("title"),
                                       QStringLiteral("icon"),
                                       QStringLiteral("name"),
                                       QStringLiteral("visual")};
    static const QStringList flags{QStringLiteral("reverse"), QStringLiteral("testability"), QStringLiteral("nograb"),
                                   QStringLiteral("dograb"), QStringLiteral("sync")};
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (i == 0 || !argument.startsWith(QLatin1Char('-'))) {
            kept.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) { // everything after it is the application's
            kept.append(arguments.mid(i));
            break;
        }
        const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        if (withValue.contains(name))
            ++i; // and its value
        else if (!flags.contains(name) && !name.startsWith(QLatin1String("qmljsdebugger=")))
            kept.append(argument);
    }
    return kept;
}

} // namespace wattmere
