#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace wattmere {

// Where the application reaches each outside service: scheme, host and
// optional port ("https://data.elexon.co.uk", "http://127.0.0.1:8765").
//
// The built-in values come from <wattmere/settings.h>. A user reaches another
// server without rebuilding: the environment variables WATTMERE_BMRS_ORIGIN,
// WATTMERE_NESO_ORIGIN, WATTMERE_KESTRANE_ORIGIN and WATTMERE_STORAGE_ORIGIN
// replace them, and the command-line options --bmrs-origin, --neso-origin,
// --kestrane-origin and --storage-origin replace both (readStartupOptions).
struct ServiceOrigins
{
    QString bmrs;
    QString neso;
    QString kestrane;
    QString storage; // the update manifest's host

    static ServiceOrigins builtIn();

    // Whether `text` names an origin the clients can use: an absolute http or
    // https address with a host and nothing after the host and port but an
    // optional "/" (no user information, not even an empty one, and no port
    // 0). Anything else is refused, rather than sending requests to a place
    // nobody meant.
    static bool isValidOrigin(const QString &text);
    // Whether an origin is reached over plain http on a host that is not this
    // machine (a loopback address or "localhost").
    static bool isPlainHttpOffMachine(const QString &origin);

    friend bool operator==(const ServiceOrigins &, const ServiceOrigins &) = default;
};

// The outcome of reading the command line and environment at start-up.
struct StartupOptions
{
    ServiceOrigins origins;
    // --new-window: run beside an instance already running instead of
    // showing its window.
    bool newWindow = false;
    // --no-alerts: start with every alert off, whatever choices are kept
    // (and without writing that).
    bool noAlerts = false;
    // Set when the application must stop at once with this exit code (after
    // printing `output` to standard output, or `error` to standard error):
    // 0 for --help and --version, 2 for a bad option or origin.
    std::optional<int> exitCode;
    QString output;
    QString error;
    // When a service is reached over plain HTTP off this machine: one
    // sentence naming each such service, to show once; empty otherwise.
    QString warning;
};

// A value as an error message echoes it: control characters escaped
// ("\x1b"), at most 60 characters of it, then "… ({n} characters)".
QString shownValue(const QString &value);

// Reads `arguments` (the first is the program's name; the toolkit's own
// options such as -platform already taken out) and `environment` over `base`
// (the built-in origins): options win over variables, variables over `base`.
// Unknown options, stray arguments, options without a value and invalid
// origins are errors that name what was wrong (a refused value shortened and
// escaped, see shownValue) and end with the usage line.
StartupOptions readStartupOptions(const QStringList &arguments, const QProcessEnvironment &environment,
                                  const ServiceOrigins &base = ServiceOrigins::builtIn());

} // namespace wattmere
