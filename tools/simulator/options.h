#pragma once

// The simulator's command line: its options with their defaults, and the
// integer reading the admin API shares.

#include "services.h"

#include <optional>
#include <string>

namespace wsim {

struct Options
{
    int port = 8765;
    std::uint64_t seed = 1;
    int latencyMs = 0;
    std::optional<std::int64_t> clockStart; // --clock: the simulated present at start-up
    ManifestConfig manifest;
    std::string bucket = "wattmere-demo";
    std::string releaseKey = "wattmere";
    std::string installerFile; // served as the Windows installer when set
    Profile profile = Profile::Live;
    bool verbose = false;
};

// Reads the command line. --help and --print-public-key print and exit with
// status 0; a usage error is reported on stderr and exits with status 2.
Options parseOptions(int argc, char **argv);

// A decimal integer (optionally negative) from min to max, or nothing.
std::optional<long long> parseInteger(const std::string &text, long long min, long long max);

} // namespace wsim
