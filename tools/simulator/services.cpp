#include "services.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace wsim {

namespace {

constexpr const char *kBsuosResource = "0eda5e28-1dc6-48da-8663-c00e12f2a1e2";
// The portal's field names: the idealised table's and the ones it uses now.
constexpr const char *kBsuosTariffKey = "BSUoS Tariff (\xC2\xA3/MWh)";
constexpr const char *kBsuosTariffKeyLive = "BSUoS Tariff_GBP per MWh";
constexpr const char *kBsuosDayKey = "Settlement Day";
constexpr const char *kBsuosDayKeyLive = "Settlement Date";

// System prices, market index, the SIP actual, the BSUoS tariff and (in the
// spec profile) FUELHH of a period are published five minutes after the
// period starts. In the live profile a FUELHH half hour is published when it
// ends.
constexpr Secs kPublishDelay = 5 * kMinute;
constexpr Secs kFuelHhLiveDelay = kHalfHour;

// FUELINST readings: every five minutes, published five minutes after they start.
constexpr Secs kReadingStep = 5 * kMinute;

// FREQ: 15-second samples; a window may span a day; a request without one
// gets the latest two minutes (live).
constexpr Secs kFrequencyStep = 15;
constexpr Secs kFrequencyMaxWindow = kDay;
constexpr Secs kFrequencyLatest = 2 * kMinute;

// A unit of the fleet whose name the live Kestrane proxy writes with letters
// outside ASCII (UTF-8 in the document).
constexpr const char *kRenamedUnit = "E_DORSW";
constexpr const char *kRenamedUnitLive = "E_\xC3\x86r\xC3\xB8sk\xC3\xB8""bing";

// TEST KEY. A fixed, publicly known seed for the Ed25519 key pair that signs
// the simulator's fake installers. It protects nothing; real releases are
// signed with a private key kept off this repository.
constexpr unsigned char kTestSigningSeed[crypto_sign_SEEDBYTES + 1] = "wattmere-simulator-TEST-key-0001";

// ---- small text helpers -----------------------------------------------------

std::string fmt(const char *f, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}
std::string num2(double v) { return fmt("%.2f", v); }
std::string num4(double v) { return fmt("%.4f", v); }
std::string str(const std::string &s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string xmlEscape(const std::string &s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

const std::string *param(const Params &q, const std::string &key)
{
    auto it = q.find(key);
    return it == q.end() ? nullptr : &it->second;
}

std::string traceId(Secs now, const std::string &salt)
{
    const std::uint64_t h = std::hash<std::string>{}(salt + std::to_string(now));
    char buf[64];
    std::snprintf(buf, sizeof buf, "00-%016llx%016llx-%08llx-00", static_cast<unsigned long long>(h),
                  static_cast<unsigned long long>(h * 0x9E3779B97F4A7C15ull),
                  static_cast<unsigned long long>(h >> 32));
    return buf;
}

Reply bmrsValidation(const std::string &key, const std::string &message, Secs now)
{
    Reply r;
    r.status = 400;
    r.contentType = "application/problem+json; charset=utf-8";
    r.body = "{\"type\":\"https://tools.ietf.org/html/rfc7231#section-6.5.1\",\"title\":\"One or more validation errors occurred.\",\"status\":400,\"traceId\":"
        + str(traceId(now, key)) + ",\"errors\":{" + str(key) + ":[" + str(message) + "]}}";
    return r;
}

std::optional<Secs> dateParam(const Params &q, const std::string &key, Reply &error, Secs now)
{
    const std::string *v = param(q, key);
    if (!v || v->empty()) {
        error = bmrsValidation(key, "The " + key + " field is required.", now);
        return std::nullopt;
    }
    auto t = parseDate(*v);
    if (!t)
        error = bmrsValidation(key, "The value '" + *v + "' is not valid for " + key + ".", now);
    return t;
}

std::optional<Secs> instantParam(const Params &q, const std::string &key, Reply &error, Secs now)
{
    const std::string *v = param(q, key);
    if (!v || v->empty()) {
        error = bmrsValidation(key, "The " + key + " field is required.", now);
        return std::nullopt;
    }
    auto t = parseIsoDateTime(*v);
    if (!t)
        error = bmrsValidation(key, "The value '" + *v + "' is not valid for " + key + ".", now);
    return t;
}

// The publish window of a dataset request, checked as the service checks it:
// both ends given, in order, at most about a week apart.
std::optional<std::pair<Secs, Secs>> publishWindow(const Params &q, Reply &error, Secs now)
{
    const auto from = instantParam(q, "publishDateTimeFrom", error, now);
    if (!from)
        return std::nullopt;
    const auto to = instantParam(q, "publishDateTimeTo", error, now);
    if (!to)
        return std::nullopt;
    if (*to < *from) {
        error = bmrsValidation("publishDateTimeTo", "The publishDateTimeTo must be after publishDateTimeFrom.", now);
        return std::nullopt;
    }
    if (*to - *from > 8 * kDay) {
        error = bmrsValidation("publishDateTimeTo", "The requested date range is too large; the maximum is 7 days.", now);
        return std::nullopt;
    }
    return std::pair{*from, *to};
}

// A BMRS "data" reply around already written record objects.
Reply bmrsData(const std::vector<std::string> &records, Shape shape, const char *wrongKey,
               const std::string &metadata = {}, bool wrongInLastRecord = false)
{
    Reply r;
    // Built in one string of the final size: a day of FUELHH is ~190 KB.
    std::size_t size = metadata.size() + 32;
    if (shape != Shape::Empty) {
        for (const std::string &record : records)
            size += record.size() + 1;
    }
    std::string &body = r.body;
    body.reserve(size);
    if (shape != Shape::Bare) {
        body += '{';
        if (!metadata.empty())
            body.append("\"metadata\":").append(metadata).append(",");
        body += "\"data\":";
    }
    body += '[';
    if (shape != Shape::Empty) {
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (i)
                body += ',';
            body += records[i];
        }
    }
    body += ']';
    if (shape != Shape::Bare)
        body += '}';
    if (shape == Shape::WrongType)
        r.body = corruptJsonKey(r.body, wrongKey, wrongInLastRecord);
    return r;
}

// Latest period start published by `now`, or a value below `day` if none.
Secs lastPublished(Secs now) { return periodStart(now - kPublishDelay); }

} // namespace

// ---- families and errors -------------------------------------------------------

Family familyOf(const std::string &path)
{
    if (path.rfind("/bmrs/", 0) == 0)
        return Family::Bmrs;
    if (path.rfind("/api/3/", 0) == 0)
        return Family::Neso;
    if (path == "/sip-model" || path == "/bmu-status")
        return Family::Kestrane;
    if (path.rfind("/v0/", 0) == 0)
        return Family::Storage;
    if (path.rfind("/downloads/", 0) == 0)
        return Family::Download;
    return Family::Other;
}

const char *reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return status < 400 ? "OK" : status < 500 ? "Client Error" : "Server Error";
    }
}

Reply errorReply(Family family, int status, const std::string &detail)
{
    Reply r;
    r.status = status;
    const std::string reason = reasonPhrase(status);
    switch (family) {
    case Family::Bmrs:
        r.contentType = "application/problem+json; charset=utf-8";
        r.body = "{\"type\":\"https://tools.ietf.org/html/rfc7231\",\"title\":" + str(reason) + ",\"status\":"
            + std::to_string(status) + ",\"detail\":" + str(detail) + "}";
        break;
    case Family::Neso:
        r.body = "{\"help\":\"https://api.neso.energy/api/3/action/help_show?name=datastore_search\",\"success\":false,"
                 "\"error\":{\"__type\":"
            + str(status == 404 ? "Not Found Error" : status == 409 ? "Validation Error" : reason) + ",\"message\":"
            + str(detail) + "}}";
        break;
    case Family::Storage:
        r.body = "{\n  \"error\": {\n    \"code\": " + std::to_string(status) + ",\n    \"message\": " + str(detail)
            + "\n  }\n}";
        break;
    default: {
        const std::string title = std::to_string(status) + " " + reason;
        r.contentType = "text/html";
        r.body = "<html>\r\n<head><title>" + title + "</title></head>\r\n<body>\r\n<center><h1>" + title
            + "</h1></center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n";
    }
    }
    if (status == 204 || status == 304 || status < 200)
        r.body.clear();
    return r;
}

std::string corruptJsonKey(const std::string &body, const std::string &key, bool last)
{
    const std::string needle = "\"" + key + "\":";
    const std::size_t at = last ? body.rfind(needle) : body.find(needle);
    if (at == std::string::npos)
        return body;
    const std::size_t v = at + needle.size();
    if (v < body.size() && body[v] == '"') {
        std::size_t end = v + 1;
        while (end < body.size() && body[end] != '"')
            end += body[end] == '\\' ? 2 : 1;
        return body.substr(0, v) + "7" + body.substr(end + 1); // a number where a string belongs
    }
    std::size_t end = v;
    while (end < body.size() && body[end] != ',' && body[end] != '}' && body[end] != ']')
        ++end;
    return body.substr(0, v) + "\"" + body.substr(v, end - v) + "\"" + body.substr(end); // a string where a number belongs
}

// ---- Services -------------------------------------------------------------------

Services::Services(std::uint64_t seed, std::string bucket, std::string releaseKey, Profile profile)
    : m_model(seed)
    , m_profile(profile)
    , m_calendar(profile == Profile::Live)
    , m_bucket(std::move(bucket))
    , m_releaseKey(std::move(releaseKey))
{
}

std::string Services::installerPath(int build) const
{
    return "/downloads/" + m_releaseKey + "-setup-" + std::to_string(build) + ".exe";
}

std::string Services::fuelRecord(const char *dataset, Secs publish, Secs start, const FuelValue &f) const
{
    char buf[320];
    std::snprintf(buf, sizeof buf,
                  "{\"dataset\":\"%s\",\"publishTime\":\"%s\",\"startTime\":\"%s\",\"settlementDate\":\"%s\","
                  "\"settlementPeriod\":%d,\"fuelType\":\"%s\",\"generation\":%d}",
                  dataset, isoZ(publish).c_str(), isoZ(start).c_str(), dateText(m_calendar.dateOf(start)).c_str(),
                  m_calendar.period(start), f.fuelType, f.generation);
    return buf;
}

Reply Services::fuelHh(const Params &q, Secs now, Shape shape) const
{
    Reply err;
    const auto window = publishWindow(q, err, now);
    if (!window)
        return err;
    const auto [from, to] = *window;
    const bool complete = to <= now;
    const FuelHhKey key{from, to, shape};
    if (complete) {
        const std::lock_guard lock(m_fuelHhMutex);
        if (const auto it = m_fuelHhReplies.find(key); it != m_fuelHhReplies.end())
            return it->second;
    }
    std::vector<std::string> records;
    const Secs delay = live() ? kFuelHhLiveDelay : kPublishDelay;
    const Secs last = std::min(to, now) - delay;
    for (Secs s = floorTo(from - delay + kHalfHour - 1, kHalfHour); s <= last; s += kHalfHour) {
        const Mix m = m_model.mix(s);
        for (const FuelValue &f : m.fuels)
            records.push_back(fuelRecord("FUELHH", s + delay, s, f));
    }
    Reply reply = bmrsData(records, shape, "settlementPeriod");
    reply.immutable = complete;
    if (complete) {
        const std::lock_guard lock(m_fuelHhMutex);
        if (m_fuelHhReplies.size() >= 64)
            m_fuelHhReplies.clear();
        m_fuelHhReplies.emplace(key, reply);
    }
    return reply;
}

Reply Services::fuelInst(const Params &q, Secs now, Shape shape) const
{
    // Without a publish window: the latest reading.
    Secs first = floorTo(now, kReadingStep);
    Secs last = first;
    if (param(q, "publishDateTimeFrom") || param(q, "publishDateTimeTo")) {
        Reply err;
        const auto window = publishWindow(q, err, now);
        if (!window)
            return err;
        first = floorTo(window->first + kReadingStep - 1, kReadingStep);
        last = floorTo(std::min(window->second, now), kReadingStep);
    }
    std::vector<std::string> records;
    auto reading = [&](Secs publish) {
        const Secs start = publish - kReadingStep;
        const Mix m = m_model.instantaneous(start);
        for (const FuelValue &f : m.fuels)
            records.push_back(fuelRecord("FUELINST", publish, start, f));
    };
    if (live()) { // newest reading first
        for (Secs p = last; p >= first; p -= kReadingStep)
            reading(p);
    } else {
        for (Secs p = first; p <= last; p += kReadingStep)
            reading(p);
    }
    return bmrsData(records, shape, "generation");
}

Reply Services::frequency(const Params &q, Secs now, Shape shape) const
{
    Reply err;
    Secs first = 0, last = 0;
    if (param(q, "measurementDateTimeFrom") || param(q, "measurementDateTimeTo")) {
        const auto from = instantParam(q, "measurementDateTimeFrom", err, now);
        if (!from)
            return err;
        const auto to = instantParam(q, "measurementDateTimeTo", err, now);
        if (!to)
            return err;
        if (*to < *from)
            return bmrsValidation("measurementDateTimeTo",
                                  "The measurementDateTimeTo must be after measurementDateTimeFrom.", now);
        if (*to - *from > kFrequencyMaxWindow)
            return bmrsValidation("measurementDateTimeTo", "The requested date range is too large; the maximum is 24 hours.", now);
        first = floorTo(*from + kFrequencyStep - 1, kFrequencyStep);
        last = floorTo(std::min(*to, now), kFrequencyStep);
    } else if (live()) { // the live service ignores settlementDate: the latest samples
        last = floorTo(now, kFrequencyStep);
        first = last - kFrequencyLatest + kFrequencyStep;
    } else {
        const auto day = dateParam(q, "settlementDate", err, now);
        if (!day)
            return err;
        first = *day;
        last = std::min(now, *day + kDay - 1);
    }
    std::vector<std::string> records;
    auto sample = [&](Secs t) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "{\"dataset\":\"FREQ\",\"measurementTime\":\"%s\",\"%s\":%.3f}", isoZ(t).c_str(),
                      live() ? "frequency" : "systemFrequency", m_model.frequency(t));
        records.push_back(buf);
    };
    if (live()) {
        for (Secs t = floorTo(last, kFrequencyStep); t >= first; t -= kFrequencyStep) // newest first
            sample(t);
        return bmrsData(records, shape, "frequency"); // readers take the first, newest sample
    }
    for (Secs t = first; t <= last; t += kFrequencyStep)
        sample(t);
    return bmrsData(records, shape, "systemFrequency", {}, true); // readers take the latest sample
}

Reply Services::ndf(const Params &q, Secs now, Shape shape) const
{
    if (live())
        return ndfLive(now, shape);
    Reply err;
    const auto day = dateParam(q, "settlementDate", err, now);
    if (!day)
        return err;
    // Forecasts are issued four times a day and reach to the end of the day after next;
    // each issue revises the earlier ones. Newest issue first, as the service lists them.
    static constexpr Secs kIssues[] = {2 * kHour + 45 * kMinute, 8 * kHour + 45 * kMinute,
                                       14 * kHour + 45 * kMinute, 20 * kHour + 45 * kMinute};
    std::vector<Secs> issues;
    for (Secs d = *day - 2 * kDay; d <= *day; d += kDay)
        for (Secs off : kIssues)
            if (d + off <= now)
                issues.push_back(d + off);
    std::sort(issues.rbegin(), issues.rend());
    std::vector<std::string> records;
    for (Secs p : issues) {
        for (Secs s = *day; s < *day + kDay; s += kHalfHour) {
            if (s <= p)
                continue;
            char buf[320];
            std::snprintf(buf, sizeof buf,
                          "{\"dataset\":\"NDF\",\"demand\":%d,\"publishTime\":\"%s\",\"startTime\":\"%s\","
                          "\"settlementDate\":\"%s\",\"settlementPeriod\":%d,\"boundary\":\"N\"}",
                          m_model.demandForecast(s, p), isoZ(p).c_str(), isoZ(s).c_str(), dateText(s).c_str(),
                          settlementPeriod(s));
            records.push_back(buf);
        }
    }
    return bmrsData(records, shape, "demand");
}

Reply Services::windForecast(const Params &q, Secs now, Shape shape) const
{
    if (live())
        return windForecastLive(now, shape);
    Reply err;
    const auto day = dateParam(q, "settlementDate", err, now);
    if (!day)
        return err;
    // The latest issue (03:30, 09:30, 15:30, 21:30) that covers the day: issues reach
    // to the end of the day after next.
    std::optional<Secs> issue;
    for (Secs d = *day - 2 * kDay; d <= *day; d += kDay)
        for (Secs off : {3 * kHour + 30 * kMinute, 9 * kHour + 30 * kMinute, 15 * kHour + 30 * kMinute,
                         21 * kHour + 30 * kMinute})
            if (d + off <= now)
                issue = d + off;
    std::vector<std::string> records;
    if (issue) {
        for (Secs s = *day; s < *day + kDay; s += kHalfHour) {
            char buf[320];
            std::snprintf(buf, sizeof buf,
                          "{\"dataset\":\"WINDFOR\",\"publishTime\":\"%s\",\"startTime\":\"%s\",\"settlementDate\":\"%s\","
                          "\"settlementPeriod\":%d,\"generation\":%d}",
                          isoZ(*issue).c_str(), isoZ(s).c_str(), dateText(s).c_str(), settlementPeriod(s),
                          m_model.windForecast(s, *issue));
            records.push_back(buf);
        }
    }
    return bmrsData(records, shape, "generation");
}

// Live NDF: every issue of the last day, newest first, each from the period
// after its publish time to the end of the next Europe/London day. A reply
// spans several settlement dates; settlementDate in the request is ignored.
Reply Services::ndfLive(Secs now, Shape shape) const
{
    // Issue times in a UTC day: every three hours at :49, and an extra issue at 10:16.
    static constexpr Secs kIssues[] = {1 * kHour + 49 * kMinute,  4 * kHour + 49 * kMinute,  7 * kHour + 49 * kMinute,
                                       10 * kHour + 16 * kMinute, 10 * kHour + 49 * kMinute, 13 * kHour + 49 * kMinute,
                                       16 * kHour + 49 * kMinute, 19 * kHour + 49 * kMinute, 22 * kHour + 49 * kMinute};
    std::vector<Secs> issues;
    for (Secs d = dayStart(now) - kDay; d <= dayStart(now); d += kDay)
        for (Secs off : kIssues)
            if (d + off <= now && d + off > now - kDay)
                issues.push_back(d + off);
    std::sort(issues.rbegin(), issues.rend());
    // One row of the newest issue but one has no demand: the period an hour
    // after the newest issue's first, which the newest issue covers too.
    const Secs nullStart = issues.empty() ? 0 : periodStart(issues.front()) + kHalfHour + kHour;
    std::vector<std::string> records;
    for (std::size_t i = 0; i < issues.size(); ++i) {
        const Secs p = issues[i];
        const Secs end = m_calendar.dayEnd(m_calendar.dateOf(p) + kDay);
        for (Secs s = periodStart(p) + kHalfHour; s < end; s += kHalfHour) {
            const std::string demand = i == 1 && s == nullStart ? std::string("null")
                                                                : std::to_string(m_model.demandForecastRevised(s, p));
            char buf[320];
            std::snprintf(buf, sizeof buf,
                          "{\"dataset\":\"NDF\",\"demand\":%s,\"publishTime\":\"%s\",\"startTime\":\"%s\","
                          "\"settlementDate\":\"%s\",\"settlementPeriod\":%d,\"boundary\":\"N\"}",
                          demand.c_str(), isoZ(p).c_str(), isoZ(s).c_str(), dateText(m_calendar.dateOf(s)).c_str(),
                          m_calendar.period(s));
            records.push_back(buf);
        }
    }
    return bmrsData(records, shape, "demand");
}

// Live WINDFOR: hourly rows of the two latest issues (every three hours at
// :30 from 00:30 UTC), each from its issue hour to two days on, newest issue
// first. settlementDate in the request is ignored; rows carry only the keys
// the service documents.
Reply Services::windForecastLive(Secs now, Shape shape) const
{
    constexpr Secs kEvery = 3 * kHour;
    constexpr Secs kAt = 30 * kMinute;
    const Secs latest = floorTo(now - kAt, kEvery) + kAt;
    // One row of the older issue has no generation: the newest issue's hour + 12 h.
    const Secs nullStart = floorTo(latest, kHour) + 12 * kHour;
    std::vector<std::string> records;
    for (Secs p : {latest, latest - kEvery}) {
        const std::int64_t issue = floorTo(p - kAt, kEvery) / kEvery;
        const Secs from = floorTo(p, kHour);
        for (Secs s = from; s < from + 2 * kDay; s += kHour) {
            const std::string generation = p != latest && s == nullStart
                ? std::string("null")
                : std::to_string(m_model.windForecastRevised(s, p, issue));
            char buf[200];
            std::snprintf(buf, sizeof buf,
                          "{\"dataset\":\"WINDFOR\",\"publishTime\":\"%s\",\"startTime\":\"%s\",\"generation\":%s}",
                          isoZ(p).c_str(), isoZ(s).c_str(), generation.c_str());
            records.push_back(buf);
        }
    }
    return bmrsData(records, shape, "generation");
}

Reply Services::systemPrices(const std::string &date, Secs now, Shape shape) const
{
    const auto day = parseDate(date);
    if (!day)
        return bmrsValidation("settlementDate", "The value '" + date + "' is not valid.", now);
    const Secs first = m_calendar.dayStart(*day);
    const Secs last = std::min(lastPublished(now), m_calendar.dayEnd(*day) - kHalfHour);
    if (last < first) // nothing settled for this day yet
        return errorReply(Family::Bmrs, 403, "No system prices are available for settlement date " + date + ".");
    std::vector<std::string> records;
    for (Secs s = first; s <= last; s += kHalfHour) {
        const Prices p = m_model.prices(s);
        std::string r = "{\"settlementDate\":" + str(dateText(*day)) + ",\"settlementPeriod\":" + std::to_string(m_calendar.period(s))
            + ",\"startTime\":" + str(isoZ(s)) + ",\"createdDateTime\":" + str(isoZ(s + kPublishDelay - 17))
            + ",\"systemSellPrice\":" + num2(p.systemSellPrice) + ",\"systemBuyPrice\":" + num2(p.systemBuyPrice)
            + ",\"bsadDefaulted\":false,\"priceDerivationCode\":"
            + (p.priceDerivationCode ? str(*p.priceDerivationCode) : "null")
            + ",\"reserveScarcityPrice\":0.00,\"netImbalanceVolume\":" + num4(p.netImbalanceVolume)
            + ",\"sellPriceAdjustment\":0.00,\"buyPriceAdjustment\":0.00,\"replacementPrice\":"
            + (p.replacementPrice ? num2(*p.replacementPrice) : "null")
            + ",\"replacementPriceReferenceVolume\":" + (p.replacementPrice ? num4(std::fabs(p.netImbalanceVolume) * 0.4) : "null")
            + ",\"totalAcceptedOfferVolume\":" + num4(p.acceptedOfferVolume) + ",\"totalAcceptedBidVolume\":"
            + num4(p.acceptedBidVolume) + ",\"totalAdjustmentSellVolume\":0.0000,\"totalAdjustmentBuyVolume\":0.0000"
            + ",\"totalSystemTaggedAcceptedOfferVolume\":" + num4(p.acceptedOfferVolume - 1)
            + ",\"totalSystemTaggedAcceptedBidVolume\":" + num4(p.acceptedBidVolume)
            + ",\"totalSystemTaggedAdjustmentSellVolume\":null,\"totalSystemTaggedAdjustmentBuyVolume\":null}";
        records.push_back(std::move(r));
    }
    return bmrsData(records, shape, "settlementPeriod", "{\"datasets\":[\"DISEBSP\"]}");
}

Reply Services::marketIndex(const Params &q, Secs now, Shape shape) const
{
    Reply err;
    const auto from = instantParam(q, "from", err, now);
    if (!from)
        return err;
    const auto to = instantParam(q, "to", err, now);
    if (!to)
        return err;
    if (*to < *from)
        return bmrsValidation("to", "The to date must be after the from date.", now);
    if (*to - *from > 31 * kDay)
        return bmrsValidation("to", "The requested date range is too large; the maximum is 31 days.", now);
    std::vector<std::string> records;
    const Secs last = std::min(lastPublished(now), *to - 1);
    for (Secs s = periodStart(last); s >= *from; s -= kHalfHour) { // newest first
        const std::string head = "{\"startTime\":" + str(isoZ(s)) + ",\"dataProvider\":";
        const std::string tail = ",\"settlementDate\":" + str(dateText(m_calendar.dateOf(s))) + ",\"settlementPeriod\":"
            + std::to_string(m_calendar.period(s)) + "}";
        records.push_back(head + "\"APXMIDP\",\"price\":" + num2(m_model.marketIndexPrice(s)) + ",\"volume\":"
                          + num2(m_model.marketIndexVolume(s)) + tail);
        records.push_back(head + "\"N2EXMIDP\",\"price\":0,\"volume\":0" + tail);
    }
    return bmrsData(records, shape, "price");
}

// ---- NESO -----------------------------------------------------------------------

namespace {

// The "filters" parameter: one flat JSON object of strings and numbers.
bool parseFilters(const std::string &text, std::map<std::string, std::string> &out)
{
    std::size_t i = 0;
    auto ws = [&] { while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i; };
    auto string = [&](std::string &s) {
        if (i >= text.size() || text[i] != '"')
            return false;
        ++i;
        while (i < text.size() && text[i] != '"') {
            if (text[i] == '\\') {
                if (++i >= text.size())
                    return false;
                const char e = text[i];
                if (e == 'u') {
                    if (i + 4 >= text.size())
                        return false;
                    const unsigned cp = static_cast<unsigned>(std::stoul(text.substr(i + 1, 4), nullptr, 16));
                    if (cp < 0x80) {
                        s += static_cast<char>(cp);
                    } else if (cp < 0x800) {
                        s += static_cast<char>(0xC0 | (cp >> 6));
                        s += static_cast<char>(0x80 | (cp & 0x3F));
                    } else {
                        s += static_cast<char>(0xE0 | (cp >> 12));
                        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                        s += static_cast<char>(0x80 | (cp & 0x3F));
                    }
                    i += 4;
                } else {
                    s += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                }
            } else {
                s += text[i];
            }
            ++i;
        }
        if (i >= text.size())
            return false;
        ++i;
        return true;
    };
    ws();
    if (i >= text.size() || text[i++] != '{')
        return false;
    ws();
    if (i < text.size() && text[i] == '}')
        return ++i, ws(), i == text.size();
    while (true) {
        std::string key, value;
        ws();
        if (!string(key))
            return false;
        ws();
        if (i >= text.size() || text[i++] != ':')
            return false;
        ws();
        if (i < text.size() && text[i] == '"') {
            if (!string(value))
                return false;
        } else {
            const std::size_t start = i;
            while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.' || text[i] == '-'))
                ++i;
            if (i == start)
                return false;
            value = text.substr(start, i - start);
        }
        out[key] = value;
        ws();
        if (i < text.size() && text[i] == ',') {
            ++i;
            continue;
        }
        if (i < text.size() && text[i] == '}') {
            ++i;
            ws();
            return i == text.size();
        }
        return false;
    }
}

bool parseCount(const std::string &text, long long max, long long &out)
{
    if (text.empty() || text.size() > 12)
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    out = std::stoll(text);
    return out <= max;
}

} // namespace

Reply Services::datastoreSearch(const Params &q, Secs now, Shape shape) const
{
    const std::string *resource = param(q, "resource_id");
    if (!resource || resource->empty())
        return errorReply(Family::Neso, 409, "resource_id: Missing value");
    if (*resource != kBsuosResource)
        return errorReply(Family::Neso, 404, "Not found: Resource \"" + *resource + "\" was not found.");
    std::map<std::string, std::string> filters;
    if (const std::string *f = param(q, "filters"); f && !parseFilters(*f, filters))
        return errorReply(Family::Neso, 409, "filters: Cannot parse JSON");
    long long limit = 100, offset = 0;
    if (const std::string *l = param(q, "limit"); l && !parseCount(*l, 32000, limit))
        return errorReply(Family::Neso, 409, "limit: Invalid integer");
    if (const std::string *o = param(q, "offset"); o && !parseCount(*o, 1000000, offset))
        return errorReply(Family::Neso, 409, "offset: Invalid integer");
    // The portal renamed two fields; profile `spec` keeps the former names.
    const std::string dayKey = live() ? kBsuosDayKeyLive : kBsuosDayKey;
    const std::string tariffKey = live() ? kBsuosTariffKeyLive : kBsuosTariffKey;
    std::optional<Secs> only;
    std::optional<int> onlyPeriod;
    for (const auto &[key, value] : filters) {
        if (key == dayKey) {
            only = parseIsoDateTime(value);
            if (!only)
                return errorReply(Family::Neso, 409, "filters: invalid date for field \"" + dayKey + "\"");
            only = dayStart(*only);
        } else if (key == "Settlement Period") {
            long long p;
            if (!parseCount(value, 50, p))
                return errorReply(Family::Neso, 409, "filters: invalid integer for field \"Settlement Period\"");
            onlyPeriod = static_cast<int>(p);
        } else if (live()) { // CKAN's validation error, listing the offending filter
            Reply r = errorReply(Family::Neso, 409, "");
            r.body = "{\"help\":\"https://api.neso.energy/api/3/action/help_show?name=datastore_search\",\"success\":false,"
                     "\"error\":{\"filters\":[" + str("field \"" + key + "\" not in table") + "],\"__type\":\"Validation Error\"}}";
            return r;
        } else {
            return errorReply(Family::Neso, 409, "filters: field \"" + key + "\" not in table");
        }
    }
    if (!only) // the whole table is far too long to list; serve the latest day
        only = m_calendar.dateOf(lastPublished(now));

    std::vector<std::string> rows;
    const Secs first = m_calendar.dayStart(*only);
    const Secs last = std::min(lastPublished(now), m_calendar.dayEnd(*only) - kHalfHour);
    long long id = (*only / kDay) * (live() ? 50 : 48) - 900000; // unique across days of 50 periods too
    for (Secs s = first; s <= last; s += kHalfHour, ++id) {
        const int period = m_calendar.period(s);
        if (onlyPeriod && period != *onlyPeriod)
            continue;
        const double tariff = m_model.bsuosTariff(s);
        const double volume = m_model.mix(s).demand * 0.5;
        rows.push_back("{\"_id\":" + std::to_string(id) + "," + str(dayKey) + ":" + str(dateText(*only) + "T00:00:00")
                       + ",\"Settlement Period\":" + std::to_string(period) + ",\"Volume (MWh)\":"
                       + num2(volume) + ",\"Actual BSUoS Cost (\xC2\xA3)\":" + num2(volume * tariff) + ","
                       + str(tariffKey) + ":" + num2(tariff) + "}");
    }
    const long long total = shape == Shape::Empty ? 0 : static_cast<long long>(rows.size());
    std::string records = "[";
    for (long long i = offset; shape != Shape::Empty && i < total && i < offset + limit; ++i) {
        if (i > offset)
            records += ',';
        records += rows[static_cast<std::size_t>(i)];
    }
    records += ']';
    std::string filterEcho = "{";
    for (const auto &[key, value] : filters)
        filterEcho += (filterEcho.size() > 1 ? "," : "") + str(key) + ":" + str(value);
    filterEcho += "}";
    const std::string base = "/api/3/action/datastore_search?resource_id=" + std::string(kBsuosResource);
    Reply r;
    r.contentType = "application/json;charset=utf-8";
    r.body = "{\"help\":\"https://api.neso.energy/api/3/action/help_show?name=datastore_search\",\"success\":true,"
             "\"result\":{\"include_total\":true,\"limit\":"
        + std::to_string(limit) + ",\"filters\":" + filterEcho + ",\"records_format\":\"objects\",\"resource_id\":"
        + str(kBsuosResource)
        + ",\"total_estimation_threshold\":null,\"records\":" + records
        + ",\"fields\":[{\"id\":\"_id\",\"type\":\"int\"},{\"id\":" + str(dayKey) + ",\"type\":\"timestamp\"},"
          "{\"id\":\"Settlement Period\",\"type\":\"numeric\"},{\"id\":\"Volume (MWh)\",\"type\":\"numeric\"},"
          "{\"id\":\"Actual BSUoS Cost (\xC2\xA3)\",\"type\":\"numeric\"},{\"id\":"
        + str(tariffKey) + ",\"type\":\"numeric\"}],\"_links\":{\"start\":" + str(base) + ",\"next\":"
        + str(base + "&offset=" + std::to_string(offset + limit)) + "},\"total\":" + std::to_string(total)
        + ",\"total_was_estimated\":false}}";
    if (shape == Shape::WrongType)
        r.body = corruptJsonKey(r.body, tariffKey);
    return r;
}

// ---- Kestrane -------------------------------------------------------------------

namespace {

std::string xmlDocument(const std::string &dataset, Secs now, const std::string &query, const std::string &rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<kx:export xmlns:kx=\"urn:kestrane:export:2\" xmlns:meta=\"urn:kestrane:meta:1\" dataset=\""
        + dataset + "\" generated=\"" + isoZ(now) + "\">\n  <meta:query>" + query
        + "</meta:query>\n  <meta:source><![CDATA[Kestrane proxy <simulated>; values are synthetic]]></meta:source>\n"
          "  <ROWSET>\n"
        + rows + "  </ROWSET>\n</kx:export>\n";
}

// The live proxy names no charset: the document's declaration says UTF-8.
Reply xmlReply(std::string body, bool live)
{
    Reply r;
    r.contentType = live ? "application/xml" : "application/xml; charset=UTF-8";
    r.body = std::move(body);
    return r;
}

Reply kestraneBadRequest(const std::string &message)
{
    Reply r = errorReply(Family::Kestrane, 400, message);
    r.contentType = "text/plain; charset=UTF-8";
    r.body = message + "\n";
    return r;
}

} // namespace

Reply Services::sipModel(const Params &q, Secs now, Shape shape) const
{
    const std::string *startText = param(q, "startDate");
    if (!startText)
        return kestraneBadRequest("startDate is required (dd-MMM-yyyy)");
    const std::string *endText = param(q, "endDate");
    const auto start = parseKestraneDay(*startText);
    const auto end = parseKestraneDay(endText ? *endText : *startText);
    if (!start || !end)
        return kestraneBadRequest("startDate and endDate must be dates written dd-MMM-yyyy, e.g. 05-Jun-2024");
    if (*end < *start)
        return kestraneBadRequest("endDate is before startDate");
    if (*end - *start > 62 * kDay)
        return kestraneBadRequest("the range may span at most 62 days");
    // The model runs a day ahead; the actual SIP is known once a period is published.
    const Secs modelEnd = std::min(*end, m_calendar.dateOf(now) + kDay);
    const Secs actualEnd = lastPublished(now);
    std::string rows;
    bool corrupted = false;
    for (Secs day = *start; shape != Shape::Empty && day <= modelEnd; day += kDay) {
        for (Secs s = m_calendar.dayStart(day); s < m_calendar.dayEnd(day); s += kHalfHour) {
            const SipModel m = m_model.sipModel(s);
            std::string date = kestraneDateTime(day);
            if (shape == Shape::WrongType && !corrupted) {
                date = dateText(day);
                corrupted = true;
            }
            rows += "    <ROW>\n      <meta:ROW_ID>" + std::to_string(s / kHalfHour) + "</meta:ROW_ID>\n      <PRD_NUMBER_>"
                + std::to_string(m_calendar.period(s)) + "</PRD_NUMBER_>\n      <STLMNT_PRD_ID_DATE>" + date
                + "</STLMNT_PRD_ID_DATE>\n      <_SIP_BASE>" + num2(m.base) + "</_SIP_BASE>\n      <___SIP_LOW_>"
                + num2(m.low) + "</___SIP_LOW_>\n      <_SIP_HIGH>" + num2(m.high) + "</_SIP_HIGH>\n      <SIP_ACTUAL>"
                + (s <= actualEnd ? num2(m_model.sipActual(s)) : std::string("-")) + "</SIP_ACTUAL>\n    </ROW>\n";
        }
    }
    return xmlReply(xmlDocument("SIP_MODEL", now,
                                "<meta:startDate>" + xmlEscape(*startText) + "</meta:startDate><meta:endDate>"
                                    + xmlEscape(endText ? *endText : *startText) + "</meta:endDate>",
                                rows),
                    live());
}

Reply Services::bmuStatus(Secs now, Shape shape) const
{
    const Secs s = periodStart(now);
    const std::vector<BmuState> current = m_model.fleetState(s);
    const std::vector<BmuState> next = m_model.fleetState(s + kHour); // an hour ahead
    const std::string period = std::to_string(m_calendar.period(s));
    const std::string spDate = kestraneDateTime(m_calendar.dateOf(s)).substr(0, 10);
    auto row = [&](const std::string &status, const std::optional<std::string> &fuel, const std::string &name, double fpn,
                   double mel, double forecast) {
        std::string r = "    <ROW>\n      <Status>" + status + "</Status>\n";
        if (fuel)
            r += "      <Fuel_Type>" + *fuel + "</Fuel_Type>\n";
        r += "      <Bmu><![CDATA[" + name + "]]></Bmu>\n      <Sum_Fpn>" + fmt("%.0f", fpn) + "</Sum_Fpn>\n      <Sum_Mel>"
            + fmt("%.0f", mel) + "</Sum_Mel>\n      <Sum_Forecast_Usable_Output>" + fmt("%.0f", forecast)
            + "</Sum_Forecast_Usable_Output>\n      <Period>" + period + "</Period>\n      <meta:Sp_Date>" + spDate
            + "</meta:Sp_Date>\n    </ROW>\n";
        return r;
    };
    double genFpn = 0, genMel = 0, genForecast = 0, demand = 0, margin = 0;
    std::string units;
    for (std::size_t i = 0; i < current.size(); ++i) {
        const BmuState &c = current[i];
        std::string status = c.status;
        if (next[i].status != c.status)
            status = next[i].status + " Expected";
        // Supplier units often come without a fuel column at all.
        std::optional<std::string> fuel = c.unit->fuelType;
        if (*fuel == "-" && i % 3 == 0)
            fuel.reset();
        const std::string &name = live() && c.unit->name == kRenamedUnit ? kRenamedUnitLive : c.unit->name;
        units += row(status, fuel, name, c.fpn, c.mel, c.forecastOutput);
        if (c.fpn > 0) {
            genFpn += c.fpn;
            genForecast += c.forecastOutput;
        } else {
            demand += c.fpn;
        }
        genMel += c.mel;
        if (c.status == "Margin")
            margin += c.mel;
    }
    std::string rows;
    if (shape != Shape::Empty) {
        rows = row("Total", std::string("-"), "Total Generation", genFpn, genMel, genForecast) + units
            + row("Total", std::string("-"), "Total Demand", demand, 0, demand)
            + row("Total", std::string("-"), "Total Margin", 0, margin, margin * 0.9);
        if (shape == Shape::WrongType) { // a number column holding text
            const std::size_t at = rows.find("<Sum_Fpn>", rows.find("<Sum_Fpn>") + 1);
            const std::size_t end = rows.find("</Sum_Fpn>", at);
            rows = rows.substr(0, at + 9) + "n/a" + rows.substr(end);
        }
    }
    return xmlReply(xmlDocument("BMU_STATUS", now, "<meta:period>" + period + "</meta:period>", rows), live());
}

// ---- storage and installer ------------------------------------------------------

std::string Services::installerBytes(int build)
{
    std::string bytes = "MZ";
    bytes += "\x90";
    bytes += '\0';
    bytes += "This is not a program. Wattmere simulator TEST installer, build " + std::to_string(build)
        + ". It exists only to exercise downloads and signature checks.\r\n";
    const std::size_t size = 262144 + static_cast<std::size_t>(build % 7) * 1024;
    std::uint64_t x = 0xC0FFEEull + static_cast<std::uint64_t>(build);
    while (bytes.size() < size) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        bytes += static_cast<char>(x & 0xFF);
    }
    return bytes;
}

namespace {

struct KeyPair
{
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
};

const KeyPair &testKeyPair()
{
    static const KeyPair keys = [] {
        KeyPair k{};
        crypto_sign_seed_keypair(k.pk, k.sk, kTestSigningSeed);
        return k;
    }();
    return keys;
}

std::string base64(const unsigned char *data, std::size_t n)
{
    std::string out(sodium_base64_ENCODED_LEN(n, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), data, n, sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

} // namespace

std::string Services::signatureBase64(const std::string &platform, int build, const std::string &bytes)
{
    unsigned char digest[crypto_hash_sha512_BYTES];
    crypto_hash_sha512(digest, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    std::string message = "wattmere-installer\n" + platform + "\n" + std::to_string(build) + "\n";
    message.append(reinterpret_cast<const char *>(digest), sizeof digest);
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(message.data()), message.size(),
                         testKeyPair().sk);
    return base64(sig, sizeof sig);
}

std::string Services::linuxPackageBytes(int build)
{
    // The outline of a Debian package (an ar archive whose first member is
    // "debian-binary"), so that desktops recognise the type; not installable.
    auto member = [](const std::string &name, const std::string &data) {
        char header[61];
        std::snprintf(header, sizeof header, "%-16s%-12s%-6s%-6s%-8s%-10zu`\n", name.c_str(), "1718000000", "0", "0",
                      "100644", data.size());
        std::string out(header, 60);
        out += data;
        if (data.size() % 2 != 0)
            out += '\n';
        return out;
    };
    std::string note = "This is not a package. Wattmere simulator TEST package, build " + std::to_string(build)
        + ". It exists only to exercise downloads and signature checks.\n";
    const std::size_t size = 196608 + static_cast<std::size_t>(build % 5) * 1024;
    std::uint64_t x = 0xDEB0ull + static_cast<std::uint64_t>(build);
    while (note.size() < size) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        note += static_cast<char>(x & 0xFF);
    }
    return "!<arch>\n" + member("debian-binary", "2.0\n") + member("README", note);
}

std::string Services::linuxPackageObject(int build) const
{
    return "releases/" + m_releaseKey + "/" + m_releaseKey + "_" + std::to_string(build) + "_amd64.deb";
}

std::string Services::publicKeyBase64() { return base64(testKeyPair().pk, crypto_sign_PUBLICKEYBYTES); }

std::string Services::manifestJson(const ManifestConfig &manifest, const std::string &origin) const
{
    const std::string bytes = installerBytes(manifest.build);
    const std::string package = linuxPackageBytes(manifest.build);
    const std::string url = manifest.installerUrl ? origin + installerPath(manifest.build) : std::string();
    // The object name as one URI component: its slashes written %2F.
    std::string object;
    for (const char c : linuxPackageObject(manifest.build))
        object += c == '/' ? std::string("%2F") : std::string(1, c);
    const std::string packageUrl = manifest.installerUrl ? origin + "/v0/b/" + m_bucket + "/o/" + object + "?alt=media"
                                                         : std::string();
    const std::string build = std::to_string(manifest.build);
    return "{\n  \"webBuildNumber\": " + std::to_string(manifest.build + 3) + ",\n  \"minWebBuild\": 1,\n"
           "  \"androidBuildNumber\": " + std::to_string(manifest.build + 11) + ",\n  \"androidVersion\": \"0.1."
        + std::to_string(manifest.build + 11) + "\",\n  \"minAndroidBuild\": 1,\n  \"apkUrl\": \"" + origin + "/downloads/"
        + m_releaseKey + ".apk\",\n  \"iosAppStoreId\": \"0000000000\",\n  \"windowsBuildNumber\": "
        + build + ",\n  \"minWindowsBuild\": " + std::to_string(manifest.minBuild)
        + ",\n  \"windowsVersion\": \"0.1." + build + "\",\n  \"windowsInstallerUrl\": " + str(url)
        + ",\n  \"windowsInstallerSize\": " + std::to_string(bytes.size()) + ",\n  \"windowsInstallerSignature\": \""
        + signatureBase64("windows", manifest.build, bytes) + "\",\n  \"linuxBuildNumber\": " + build
        + ",\n  \"minLinuxBuild\": " + std::to_string(manifest.minBuild) + ",\n  \"linuxVersion\": \"0.1." + build
        + "\",\n  \"linuxPackageUrl\": " + str(packageUrl) + ",\n  \"linuxPackageSize\": " + std::to_string(package.size())
        + ",\n  \"linuxPackageSignature\": \"" + signatureBase64("linux", manifest.build, package)
        + "\",\n  \"releaseNotes\": \"Build " + build + ": simulated release for local testing.\"\n}\n";
}

Reply Services::storageObject(const std::string &bucket, const std::string &object, const Params &q,
                              const ManifestConfig &manifest, const std::string &origin, Shape shape) const
{
    if (bucket != m_bucket)
        return errorReply(Family::Storage, 404, "Not Found.");
    const std::string *alt = param(q, "alt");
    // releases/{key}/{key}_{build}_amd64.deb: the Linux package of a build.
    const std::string packagePrefix = "releases/" + m_releaseKey + "/" + m_releaseKey + "_";
    const std::string packageSuffix = "_amd64.deb";
    if (object.size() > packagePrefix.size() + packageSuffix.size() && object.rfind(packagePrefix, 0) == 0
        && object.compare(object.size() - packageSuffix.size(), packageSuffix.size(), packageSuffix) == 0) {
        const std::string digits = object.substr(packagePrefix.size(),
                                                 object.size() - packagePrefix.size() - packageSuffix.size());
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            return errorReply(Family::Storage, 404, "Not Found.");
        const int build = std::stoi(digits);
        Reply r;
        if (!alt || *alt != "media") {
            r.body = "{\n  \"name\": " + str(object) + ",\n  \"bucket\": " + str(bucket)
                + ",\n  \"contentType\": \"application/vnd.debian.binary-package\",\n  \"size\": \""
                + std::to_string(linuxPackageBytes(build).size()) + "\"\n}";
            return r;
        }
        r.contentType = "application/vnd.debian.binary-package";
        r.body = shape == Shape::Empty ? std::string() : linuxPackageBytes(build);
        if (shape == Shape::WrongType && !r.body.empty()) // bytes that no longer match the published signature
            r.body[r.body.size() / 2] = static_cast<char>(r.body[r.body.size() / 2] ^ 0x5A);
        r.headers.push_back({"Content-Disposition", "attachment; filename=\"" + m_releaseKey + "_" + digits + "_amd64.deb\""});
        return r;
    }
    if (object != manifestObject())
        return errorReply(Family::Storage, 404, "Not Found.");
    std::string body = manifestJson(manifest, origin);
    Reply r;
    if (!alt || *alt != "media") { // object metadata, as the storage REST API answers without alt=media
        r.body = "{\n  \"name\": " + str(object) + ",\n  \"bucket\": " + str(bucket)
            + ",\n  \"generation\": \"1718000000000000\",\n  \"metageneration\": \"1\",\n  \"contentType\": \"application/json\",\n"
              "  \"size\": \""
            + std::to_string(body.size()) + "\",\n  \"contentEncoding\": \"identity\",\n  \"contentDisposition\": \"inline\"\n}";
        return r;
    }
    if (shape == Shape::Empty)
        body = "{}";
    else if (shape == Shape::WrongType)
        body = corruptJsonKey(body, "windowsBuildNumber");
    r.body = std::move(body);
    r.headers.push_back({"Cache-Control", "private, max-age=0"});
    return r;
}

Reply Services::installer(int build, Shape shape) const
{
    Reply r;
    r.contentType = "application/octet-stream";
    r.body = shape == Shape::Empty ? std::string() : installerBytes(build);
    if (shape == Shape::WrongType && !r.body.empty()) // bytes that no longer match the published signature
        r.body[r.body.size() / 2] = static_cast<char>(r.body[r.body.size() / 2] ^ 0x5A);
    r.headers.push_back({"Content-Disposition", "attachment; filename=\"" + m_releaseKey + "-setup.exe\""});
    return r;
}

} // namespace wsim
