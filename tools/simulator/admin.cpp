// The simulator's admin API (/__admin/{action}): the checks of each action's
// parameters and the JSON replies.

#include "admin.h"

#include "options.h"
#include "services_detail.h"

#include <cctype>
#include <initializer_list>

namespace wsim {

using detail::plainJsonString;

namespace {

// `s` with each %XX written as the byte it stands for.
std::string percentDecode(const std::string &s)
{
    // Works in a single pass: decoded bytes are not looked at again, so "%252F" comes out as
    // "%2F". A '%' without two hex digits after it is copied as it stands, not refused.
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // i + 2 must still be an index inside the string, so "%2" at the end is copied literally.
        // The casts matter because std::isxdigit is undefined for a negative char, which a byte
        // above 0x7F can be.
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            // Skips the two digits; the loop's own ++i then passes the '%'. In "/a%2Fb" the '%' is
            // at 2, i becomes 4, and the next turn reads 'b' at 5.
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// `json` is sent without any escaping, so callers must pass text inside it through plainJsonString
// first. The newline ends the body.
void adminReply(httplib::Response &res, int status, const std::string &json)
{
    res.status = status;
    res.set_content(json + "\n", "application/json");
}

} // namespace

// Each action checks its parameters before it touches `control`, so a refused request changes
// nothing. The helpers below write the 400 reply themselves when they return false, and the caller
// must then return at once, or a later reply would replace the error.
void handleAdmin(const httplib::Request &req, httplib::Response &res, Control &control)
{
    const std::string action = req.matches[1];
    auto bad = [&](const std::string &message) {
        adminReply(res, 400, "{\"error\":" + plainJsonString(message) + "}");
    };
    // An empty list refuses any parameter at all, which is how reset and state use it. Misspelt
    // names are reported instead of being ignored.
    auto allowOnly = [&](std::initializer_list<const char *> keys) {
        for (const auto &[k, v] : req.params) {
            bool known = false;
            for (const char *key : keys)
                known = known || k == key;
            if (!known) {
                // NOLINTNEXTLINE(performance-inefficient-string-concatenation): an error message, made once
                bad("unknown parameter '" + k + "' for /__admin/" + action);
                return false;
            }
        }
        return true;
    };
    // An absent parameter counts as success and leaves `out` alone, so what the caller put there
    // beforehand is the default. `out` is also untouched when the value is refused.
    auto integer = [&](const char *key, long long min, long long max, long long &out) {
        if (!req.has_param(key))
            return true;
        const std::string v = req.get_param_value(key);
        const auto n = parseInteger(v, min, max);
        if (!n) {
            bad(std::string("invalid ") + key + " '" + v + "' (expected an integer from " + std::to_string(min) + " to "
                + std::to_string(max) + ")");
            return false;
        }
        out = *n;
        return true;
    };
    // A route is a decoded path ("%2F" written in it is decoded too) outside /__admin.
    auto routeParam = [&](bool required, std::string &out) {
        if (!req.has_param("route")) {
            if (required)
                bad("missing parameter 'route' (a path such as /bmrs/api/v1/datasets/FUELINST)");
            // Absent but optional: `out` keeps the caller's value and the action goes on.
            return !required;
        }
        out = percentDecode(req.get_param_value("route"));
        // The check runs on the decoded text, so an encoded "/__admin" is caught too. The match is
        // by prefix, so "/__administrator" is refused as well. A route given with no value is an
        // error even where the parameter is optional.
        if (out.empty() || out[0] != '/' || out.rfind("/__admin", 0) == 0) {
            bad("invalid route '" + out + "' (a path beginning with '/', outside /__admin)");
            return false;
        }
        return true;
    };

    if (action == "fault") {
        std::string route;
        // These defaults mark what was not sent. A status of 0 and a times of -1 lie outside the
        // accepted ranges, so a caller cannot send them; a delay of 0 can be sent.
        long long status = 0, delay = 0, times = -1;
        // The || chain stops at the first failure, so one request gets one error message. The
        // ranges also keep the casts to int below from losing anything.
        if (!allowOnly({"route", "status", "delay_ms", "mode", "times"}) || !routeParam(true, route)
            || !integer("status", 100, 599, status) || !integer("delay_ms", 0, 600000, delay)
            || !integer("times", 1, 1000000, times))
            return;
        Fault f;
        f.status = static_cast<int>(status);
        f.delayMs = static_cast<int>(delay);
        f.remaining = static_cast<int>(times);
        if (req.has_param("mode") && !parseFaultMode(req.get_param_value("mode"), f.mode))
            return bad("invalid mode '" + req.get_param_value("mode")
                       + "' (expected none, hang, truncate, garbage, wrongtype, empty or bare)");
        // A route with only `times` is refused, since it would name no effect to repeat.
        if (!req.has_param("status") && !req.has_param("delay_ms") && !req.has_param("mode"))
            return bad("give at least one of status, delay_ms and mode");
        // Reached when the caller spells out that nothing should happen, for example delay_ms=0
        // alone with the mode at None. The route's fault is then removed rather than an empty one
        // stored.
        if (f.status == 0 && f.delayMs == 0 && f.mode == FaultMode::None)
            control.clearFault(route);
        else
            control.setFault(route, f);
        return adminReply(res, 200,
                          "{\"ok\":true,\"route\":" + plainJsonString(route) + ",\"status\":" + std::to_string(f.status)
                              + ",\"delay_ms\":" + std::to_string(f.delayMs)
                              + ",\"mode\":" + plainJsonString(faultModeName(f.mode))
                              + ",\"times\":" + std::to_string(f.remaining) + "}");
    }
    if (action == "clear") {
        std::string route;
        if (!allowOnly({"route"}) || !routeParam(true, route))
            return;
        control.clearFault(route);
        return adminReply(res, 200, "{\"ok\":true,\"route\":" + plainJsonString(route) + "}");
    }
    if (action == "reset") {
        if (!allowOnly({}))
            return;
        control.reset();
        return adminReply(res, 200, "{\"ok\":true}");
    }
    if (action == "latency") {
        // -1 means "not sent": the accepted range starts at 0, so ms=0 stays a valid request,
        // distinct from a missing one.
        long long ms = -1;
        if (!allowOnly({"ms"}) || !integer("ms", 0, 600000, ms))
            return;
        if (ms < 0)
            return bad("missing parameter 'ms'");
        control.setLatency(static_cast<int>(ms));
        return adminReply(res, 200, "{\"ok\":true,\"latency_ms\":" + std::to_string(ms) + "}");
    }
    if (action == "manifest") {
        // Starts from the current settings, so a request changes just what it names: build=42
        // alone keeps min and installer. They are edited in a copy and stored by setManifest once
        // the checks have passed.
        ManifestConfig m = control.manifest();
        long long build = m.build, min = m.minBuild;
        // The upper limit is the largest 32-bit int, so the casts back to int below keep the
        // value.
        if (!allowOnly({"build", "min", "installer"}) || !integer("build", 0, 2147483647, build)
            || !integer("min", 0, 2147483647, min))
            return;
        if (req.has_param("installer")) {
            const std::string v = req.get_param_value("installer");
            if (v != "url" && v != "none")
                return bad("invalid installer '" + v + "' (expected url or none)");
            m.installerUrl = v == "url";
        }
        m.build = static_cast<int>(build);
        m.minBuild = static_cast<int>(min);
        control.setManifest(m);
        return adminReply(res, 200,
                          "{\"ok\":true,\"build\":" + std::to_string(m.build) + ",\"min\":" + std::to_string(m.minBuild)
                              + ",\"installer\":" + (m.installerUrl ? "\"url\"" : "\"none\"") + "}");
    }
    if (action == "count") {
        std::string route;
        // The route is optional here and in last and log; without it the string stays empty and is
        // passed on like that.
        if (!allowOnly({"route"}) || !routeParam(false, route))
            return;
        return adminReply(res, 200,
                          "{\"route\":" + plainJsonString(route) + ",\"count\":" + std::to_string(control.count(route))
                              + "}");
    }
    if (action == "last") {
        std::string route;
        if (!allowOnly({"route"}) || !routeParam(false, route))
            return;
        return adminReply(res, 200,
                          "{\"route\":" + plainJsonString(route)
                              + ",\"target\":" + plainJsonString(control.lastTarget(route)) + "}");
    }
    if (action == "log") {
        std::string route;
        if (!allowOnly({"route"}) || !routeParam(false, route))
            return;
        // logJson's result goes in unquoted, so it must already be a JSON value, unlike the target
        // string in last.
        return adminReply(res, 200,
                          "{\"route\":" + plainJsonString(route) + ",\"targets\":" + control.logJson(route) + "}");
    }
    if (action == "state") {
        if (!allowOnly({}))
            return;
        return adminReply(res, 200, control.summaryJson());
    }
    // Reached when no action above matched, as each of those returns. The list in the message is
    // written by hand and must be extended along with a new action.
    adminReply(res, 404,
               "{\"error\":"
                   + plainJsonString("unknown admin action '" + action
                                     + "' (fault, clear, reset, latency, manifest, count, last, log, state)")
                   + "}");
}

} // namespace wsim
