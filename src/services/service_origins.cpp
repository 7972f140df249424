#include "services/service_origins.h"

#include <wattmere/settings.h>

#include <QCommandLineParser>
#include <QFileInfo>
#include <QUrl>

#include <array>

namespace wattmere {

namespace {

struct OriginSetting
{
    const char *option;   // command-line option
    const char *variable; // environment variable
    const char *service;  // for --help
    QString ServiceOrigins::*field;
};

const std::array<OriginSetting, 4> &originSettings()
{
    static const std::array<OriginSetting, 4> settings{{
        {"bmrs-origin", "WATTMERE_BMRS_ORIGIN", "the BMRS Insights API", &ServiceOrigins::bmrs},
        {"neso-origin", "WATTMERE_NESO_ORIGIN", "the NESO data portal", &ServiceOrigins::neso},
        {"kestrane-origin", "WATTMERE_KESTRANE_ORIGIN", "the Kestrane proxy", &ServiceOrigins::kestrane},
        {"storage-origin", "WATTMERE_STORAGE_ORIGIN", "the update manifest's storage", &ServiceOrigins::storage},
    }};
    return settings;
}

} // namespace

ServiceOrigins ServiceOrigins::builtIn()
{
    return {QString::fromUtf8(settings::kBmrsOrigin), QString::fromUtf8(settings::kNesoOrigin),
            QString::fromUtf8(settings::kKestraneOrigin), QString::fromUtf8(settings::kStorageOrigin)};
}

bool ServiceOrigins::isValidOrigin(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return false;
    return url.userInfo().isEmpty() && (url.path().isEmpty() || url.path() == u"/") && !url.hasQuery()
        && !url.hasFragment();
}

StartupOptions readStartupOptions(const QStringList &arguments, const QProcessEnvironment &environment,
                                  const ServiceOrigins &base)
{
    StartupOptions result;
    result.origins = base;

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("%1 %2: a monitor of the Great Britain electricity system.")
            .arg(QString::fromUtf8(settings::kAppName), QString::fromUtf8(settings::kVersion)));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption newWindow(QStringLiteral("new-window"),
                                       QStringLiteral("Open a window of its own even when Wattmere already runs "
                                                      "(by default that one's window is shown instead)."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(newWindow);
    QList<QCommandLineOption> originOptions;
    for (const OriginSetting &setting : originSettings()) {
        originOptions.append(
            QCommandLineOption(QString::fromLatin1(setting.option),
                               QStringLiteral("Origin (scheme, host, optional port) of %1; also the environment "
                                              "variable %2. Built in: %3.")
                                   .arg(QString::fromLatin1(setting.service), QString::fromLatin1(setting.variable),
                                        base.*setting.field),
                               QStringLiteral("url")));
        parser.addOption(originOptions.last());
    }
    if (!parser.parse(arguments)) {
        result.exitCode = 2;
        result.error = parser.errorText() + QStringLiteral("\nTry '--help'.\n");
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.exitCode = 2;
        result.error =
            QStringLiteral("Unexpected argument '%1'.\nTry '--help'.\n").arg(parser.positionalArguments().constFirst());
        return result;
    }
    if (parser.isSet(help)) {
        result.exitCode = 0;
        // The program as it was called (the parser names it only when an
        // application object exists).
        QString text = parser.helpText();
        text = QStringLiteral("Usage: %1 [options]")
                   .arg(QFileInfo(arguments.value(0, QStringLiteral("wattmere"))).fileName())
            + text.mid(text.indexOf(u'\n'));
        result.output = text;
        return result;
    }
    if (parser.isSet(version)) {
        result.exitCode = 0;
        result.output = QStringLiteral("%1 %2 (build %3)\n")
                            .arg(QString::fromUtf8(settings::kAppName), QString::fromUtf8(settings::kVersion),
                                 QString::fromUtf8(settings::kBuildNumber));
        return result;
    }

    result.newWindow = parser.isSet(newWindow);
    for (size_t i = 0; i < originSettings().size(); ++i) {
        const OriginSetting &setting = originSettings()[i];
        QString value;
        QString from;
        if (parser.isSet(originOptions[qsizetype(i)])) {
            value = parser.value(originOptions[qsizetype(i)]);
            from = QStringLiteral("--") + QString::fromLatin1(setting.option);
        } else if (const QString variable = QString::fromLatin1(setting.variable);
                   environment.contains(variable) && !environment.value(variable).isEmpty()) {
            value = environment.value(variable);
            from = variable;
        } else {
            continue;
        }
        value = value.trimmed();
        if (!ServiceOrigins::isValidOrigin(value)) {
            result.exitCode = 2;
            result.error = QStringLiteral("%1: \"%2\" is not an origin: expected http:// or https:// "
                                          "followed by a host and an optional port, e.g. "
                                          "https://data.elexon.co.uk\n")
                               .arg(from, value);
            return result;
        }
        result.origins.*setting.field = value;
    }
    return result;
}

} // namespace wattmere
