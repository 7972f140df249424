/*
 * Works out, before anything else starts, where each service is reached and whether the program
 * should run at all. One table ties every origin's command-line option and environment variable to
 * its field, and the same table drives the help text, the overrides and the plain-HTTP check.
 * Control runs through a chain of early returns: parse errors, stray arguments, help, version,
 * then the origins one by one. Nothing is printed and nothing exits here; the outcome is handed
 * back, so a caller has to look at the exit code before using the origins.
 */
#include "services/service_origins.h"

#include <wattmere/settings.h>

#include <QCommandLineParser>
#include <QFileInfo>
#include <QHostAddress>
#include <QUrl>

#include <array>

namespace wattmere {

namespace {

// One row of the table that ties an origin's outside names to the place it is stored.
struct OriginSetting
{
    const char *option;   // command-line option
    const char *variable; // environment variable
    const char *service;  // for --help
    // Pointer to member, so one loop can read or write the matching field of any ServiceOrigins,
    // as in base.*setting.field.
    QString ServiceOrigins::*field;
};

// The row order matters within a run: readStartupOptions builds its parser options in this order
// and later pairs them with the rows by index.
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

// The longest part of a refused value echoed back.
constexpr qsizetype kShownLength = 60;

// Judges the text of the host alone, without a name lookup. A name other than localhost does not
// parse as an address, gives a null QHostAddress and counts as another machine, even if it would
// resolve to this one.
bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The default passed to value() covers an empty argument list; otherwise the directory is dropped,
// so /usr/bin/wattmere shows as wattmere.
QString usage(const QStringList &arguments)
{
    return QStringLiteral("Usage: %1 [options]\nTry '--help'.\n")
        .arg(QFileInfo(arguments.value(0, QStringLiteral("wattmere"))).fileName());
}

} // namespace

QString shownValue(const QString &value)
{
    QString shown;
    qsizetype used = 0;
    for (const QChar c : value) {
        if (used >= kShownLength)
            break;
        const char16_t u = c.unicode();
        // Control characters (C0, DEL, C1) and the line and paragraph
        // separators as escapes, so that nothing reaches a terminal raw.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            shown += u <= 0xFF ? QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'))
                               : QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else if (c == QLatin1Char('\\'))
            shown += QStringLiteral("\\\\");
        else
            shown += c;
        // Counts characters taken from the value, not written to the text: an escape character
        // adds the four characters \x1b but counts as one. The result can therefore be longer than
        // the limit.
        ++used;
    }
    // Reached with characters left over only when the limit cut the loop short: a value of 61
    // plain characters shows 60 and then the note with 61, one of 60 shows whole.
    if (used < value.size())
        shown += QStringLiteral("\u2026 (%1 characters)").arg(value.size());
    return shown;
}

ServiceOrigins ServiceOrigins::builtIn()
{
    // Filled by position, so the order must match the field declarations; all four are strings,
    // and a swapped pair would still compile.
    return {QString::fromUtf8(settings::kBmrsOrigin), QString::fromUtf8(settings::kNesoOrigin),
            QString::fromUtf8(settings::kKestraneOrigin), QString::fromUtf8(settings::kStorageOrigin)};
}

bool ServiceOrigins::isValidOrigin(const QString &text)
{
    // Strict mode makes malformed text invalid instead of letting QUrl repair it into some other
    // address.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return false;
    // No user information, not even an empty one ("https://@host"), and no port 0.
    const QString authority = text.section(QStringLiteral("://"), 1).section(QLatin1Char('/'), 0, 0);
    if (authority.contains(QLatin1Char('@')) || url.port() == 0)
        return false;
    return url.userInfo().isEmpty() && (url.path().isEmpty() || url.path() == u"/") && !url.hasQuery()
        && !url.hasFragment();
}

bool ServiceOrigins::isPlainHttpOffMachine(const QString &origin)
{
    const QUrl url(origin.trimmed(), QUrl::StrictMode);
    return url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 && !isLoopbackHost(url.host());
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
    const QCommandLineOption noAlerts(QStringLiteral("no-alerts"),
                                      QStringLiteral("Start with every alert off, whatever alerts were chosen before "
                                                     "(those choices are kept for the next start)."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(newWindow);
    parser.addOption(noAlerts);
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
    // parse() reports failure by its return value, whereas process() would print and end the
    // program itself. Without an unknown option, the failure is another one, such as a missing
    // value, and the parser's own text describes it.
    if (!parser.parse(arguments)) {
        result.exitCode = 2;
        const QStringList unknown = parser.unknownOptionNames();
        result.error = (unknown.isEmpty() ? parser.errorText()
                                          : QStringLiteral("Unknown option '%1'.").arg(shownValue(unknown.first())))
            + QLatin1Char('\n') + usage(arguments);
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.exitCode = 2;
        result.error =
            QStringLiteral("Unexpected argument '%1'.\n").arg(shownValue(parser.positionalArguments().constFirst()))
            + usage(arguments);
        return result;
    }
    // Answered before the origins are read, so help and version still work when an environment
    // variable holds a bad origin. With both given, help wins.
    if (parser.isSet(help)) {
        result.exitCode = 0;
        // The program as it was called (the parser names it only when an
        // application object exists).
        QString text = parser.helpText();
        // Swaps the first line of the parser's text and keeps the rest from its line break on.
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
    result.noAlerts = parser.isSet(noAlerts);
    for (size_t i = 0; i < originSettings().size(); ++i) {
        const OriginSetting &setting = originSettings()[i];
        QString value;
        QString from;
        // An option that is set hides the variable completely, even a malformed one. An empty
        // variable counts as not set, but an empty option value is taken as given and refused
        // below.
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
                               .arg(from, shownValue(value));
            return result;
        }
        // Stored as the trimmed text, not as a normalised URL. Rows before a refused one have
        // already been written by the time an error returns.
        result.origins.*setting.field = value;
    }

    // Looks at the final origins, whether overridden or from base. A finding leaves exitCode
    // unset, so it warns without stopping the start.
    QStringList plain;
    for (const OriginSetting &setting : originSettings()) {
        const QString &origin = result.origins.*setting.field;
        if (ServiceOrigins::isPlainHttpOffMachine(origin))
            plain.append(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(setting.service), shownValue(origin)));
    }
    if (!plain.isEmpty())
        result.warning = QStringLiteral("Plain HTTP to another machine: %1. What is sent and received there can be "
                                        "read and changed on the way; use https:// for it.")
                             .arg(plain.join(QStringLiteral(", ")));
    return result;
}

} // namespace wattmere
