#pragma once

// Helpers shared by the files of the simulated services (and the admin API):
// JSON and XML text, query parameters and the publication delay of
// settlement data. Internal to the simulator.

#include "services.h"

#include <string>

namespace wsim::detail {

// System prices, market index, the SIP actual, the BSUoS tariff and (in
// profile `spec`) FUELHH of a period are published five minutes after the
// period starts.
constexpr Secs kPublishDelay = 5 * kMinute;

// Latest period start published by `now`, or a value below `day` if none.
Secs lastPublished(Secs now);

// A number written with a printf format; num2 and num4 with 2 and 4 decimals.
std::string fmt(const char *f, double v);
std::string num2(double v);
std::string num4(double v);
// A JSON string literal; control characters written \u00XX.
std::string str(const std::string &s);
// A JSON string literal with control characters left out (the admin API's replies).
std::string plainJsonString(const std::string &s);
std::string xmlEscape(const std::string &s);

// The first value of a query parameter, or null when it is absent.
const std::string *param(const Params &q, const std::string &key);

} // namespace wsim::detail
