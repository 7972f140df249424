// The simulator's command line: the usage text and the reading of options.

#include "options.h"
#include "time_util.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <iostream>

namespace wsim {

namespace {

constexpr const char *kUsage =
    "Usage: wattmere-simulator [options]\n"
    "\n"
    "Serves simulated BMRS, NESO, Kestrane and update-storage endpoints on 127.0.0.1.\n"
    "\n"
    "Options:\n"
    "  --port N             port to listen on (default 8765; 0 picks a free port)\n"
    "  --seed N             seed of the simulated data (default 1)\n"
    "  --latency-ms N       delay added to every reply, in milliseconds (default 0)\n"
    "  --clock DATETIME     start the simulated clock at DATETIME (ISO 8601, UTC) instead of now\n"
    "  --manifest-build N   build number published in version.json (default 1)\n"
    "  --manifest-min N     minimum supported build in version.json (default 1)\n"
    "  --bucket NAME        storage bucket of the manifest (default wattmere-demo)\n"
    "  --release-key KEY    release key: manifest folder and installer name (default wattmere)\n"
    "  --installer FILE     serve FILE (signed with the TEST key) as every build's Windows installer\n"
    "  --profile NAME       live (default): answer in the shapes the real services use;\n"
    "                       spec: the idealised shapes (UTC settlement days, a reply per date)\n"
    "  --verbose            log every request to stderr\n"
    "  --print-public-key   print the base64 TEST public key that signs installers and exit\n"
    "  --help               show this help and exit\n"
    "\n"
    "The first line on stdout is \"listening on 127.0.0.1:PORT\". See tools/simulator/README.md\n"
    "for the routes and the /__admin API.\n";

[[noreturn]] void usageError(const std::string &message)
{
    std::cerr << "wattmere-simulator: " << message << "\nTry 'wattmere-simulator --help'.\n";
    std::exit(2);
}

bool validName(const std::string &s)
{
    if (s.empty() || s.size() > 100)
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            return false;
    return true;
}

} // namespace

std::optional<long long> parseInteger(const std::string &text, long long min, long long max)
{
    if (text.empty() || text.size() > 19)
        return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])) && !(i == 0 && text[i] == '-' && text.size() > 1))
            return std::nullopt;
    const long long v = std::stoll(text);
    if (v < min || v > max)
        return std::nullopt;
    return v;
}

Options parseOptions(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::optional<std::string> inlineValue;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        }
        auto flagOnly = [&] {
            if (inlineValue)
                usageError("option " + arg + " takes no value");
        };
        auto value = [&]() -> std::string {
            if (inlineValue)
                return *inlineValue;
            if (i + 1 >= argc)
                usageError("option " + arg + " needs a value");
            return argv[++i];
        };
        auto integer = [&](long long min, long long max, const char *what) {
            const std::string v = value();
            const auto n = parseInteger(v, min, max);
            if (!n)
                // NOLINTNEXTLINE(performance-inefficient-string-concatenation): an error message, made once
                usageError("invalid value '" + v + "' for " + arg + " (expected " + what + ")");
            return *n;
        };
        if (arg == "--help" || arg == "-h") {
            flagOnly();
            std::cout << kUsage;
            std::exit(0);
        } else if (arg == "--print-public-key") {
            flagOnly();
            std::cout << Services::publicKeyBase64() << "\n";
            std::exit(0);
        } else if (arg == "--port") {
            o.port = static_cast<int>(integer(0, 65535, "an integer from 0 to 65535"));
        } else if (arg == "--seed") {
            const std::string v = value();
            bool ok = !v.empty() && v.size() <= 20;
            for (char c : v)
                ok = ok && std::isdigit(static_cast<unsigned char>(c));
            errno = 0;
            const unsigned long long n = ok ? std::strtoull(v.c_str(), nullptr, 10) : 0;
            if (!ok || errno == ERANGE)
                usageError("invalid value '" + v + "' for --seed (expected an unsigned 64-bit integer)");
            o.seed = n;
        } else if (arg == "--clock") {
            const std::string v = value();
            const std::optional<Secs> start = parseIsoDateTime(v);
            if (!start)
                usageError("invalid value '" + v
                           + "' for --clock (expected an ISO 8601 date-time, e.g. "
                             "2026-07-03T12:00:00Z)");
            o.clockStart = *start;
        } else if (arg == "--latency-ms") {
            o.latencyMs = static_cast<int>(integer(0, 600000, "milliseconds from 0 to 600000"));
        } else if (arg == "--manifest-build") {
            o.manifest.build = static_cast<int>(integer(0, 2147483647, "a non-negative build number"));
        } else if (arg == "--manifest-min") {
            o.manifest.minBuild = static_cast<int>(integer(0, 2147483647, "a non-negative build number"));
        } else if (arg == "--bucket" || arg == "--release-key") {
            const std::string v = value();
            if (!validName(v))
                // NOLINTNEXTLINE(performance-inefficient-string-concatenation): an error message, made once
                usageError("invalid value '" + v + "' for " + arg + " (letters, digits, '-', '_' and '.' only)");
            (arg == "--bucket" ? o.bucket : o.releaseKey) = v;
        } else if (arg == "--installer") {
            o.installerFile = value();
            if (o.installerFile.empty())
                usageError("invalid value '' for --installer (expected a file)");
        } else if (arg == "--profile") {
            const std::string v = value();
            if (v == "live")
                o.profile = Profile::Live;
            else if (v == "spec")
                o.profile = Profile::Spec;
            else
                usageError("invalid value '" + v + "' for --profile (expected live or spec)");
        } else if (arg == "--verbose" || arg == "-v") {
            flagOnly();
            o.verbose = true;
        } else {
            usageError("unknown option '" + arg + "'");
        }
    }
    return o;
}

} // namespace wsim
