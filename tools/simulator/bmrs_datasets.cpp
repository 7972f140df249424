// The simulated BMRS datasets (paths below /bmrs/api/v1): FUELHH, FUELINST,
// FREQ, NDF and WINDFOR (with the live profile's NDF and WINDFOR), system
// prices, the market index, the solar and wind outturn (AGWS) and the system
// warnings (SYSWARN), with the service's validation errors.

#include "options.h"
#include "services_detail.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>

namespace wsim {

using namespace detail;

namespace {

// In profile `live` a FUELHH half hour is published when it ends (in profile
// `spec` kPublishDelay after it starts).
constexpr Secs kFuelHhLiveDelay = kHalfHour;

// FUELINST readings: every five minutes, published five minutes after they start.
constexpr Secs kReadingStep = 5 * kMinute;

// FREQ: 15-second samples; a window may span a day; a request without one
// gets the latest two minutes (live).
constexpr Secs kFrequencyStep = 15;
constexpr Secs kFrequencyMaxWindow = kDay;
constexpr Secs kFrequencyLatest = 2 * kMinute;

// Issue times in a UTC day of the forecasts of profile `spec`: NDF and WINDFOR.
constexpr Secs kNdfIssues[] = {2 * kHour + 45 * kMinute, 8 * kHour + 45 * kMinute, 14 * kHour + 45 * kMinute,
                               20 * kHour + 45 * kMinute};
constexpr Secs kWindForIssues[] = {3 * kHour + 30 * kMinute, 9 * kHour + 30 * kMinute, 15 * kHour + 30 * kMinute,
                                   21 * kHour + 30 * kMinute};

std::string traceId(Secs now, const std::string &salt)
{
    const std::uint64_t h = std::hash<std::string>{}(salt + std::to_string(now));
    char buf[64];
    std::snprintf(buf, sizeof buf, "00-%016llx%016llx-%08llx-00", static_cast<unsigned long long>(h),
                  static_cast<unsigned long long>(h * 0x9E3779B97F4A7C15ull), static_cast<unsigned long long>(h >> 32));
    return buf;
}

Reply bmrsValidation(const std::string &key, const std::string &message, Secs now)
{
    Reply r;
    r.status = 400;
    r.contentType = "application/problem+json; charset=utf-8";
    r.body = "{\"type\":\"https://tools.ietf.org/html/rfc7231#section-6.5.1\",\"title\":\"One or more validation "
             "errors occurred.\",\"status\":400,\"traceId\":"
        + str(traceId(now, key)) + ",\"errors\":{" + str(key) + ":[" + str(message) + "]}}";
    return r;
}

// A required date or instant parameter read with `parse`; on failure `error`
// holds the service's validation reply.
template<typename Parse>
std::optional<Secs> timeParam(const Params &q, const std::string &key, Reply &error, Secs now, Parse parse)
{
    const std::string *v = param(q, key);
    if (!v || v->empty()) {
        error = bmrsValidation(key, "The " + key + " field is required.", now);
        return std::nullopt;
    }
    std::optional<Secs> t = parse(*v);
    if (!t)
        error = bmrsValidation(key, "The value '" + *v + "' is not valid for " + key + ".", now);
    return t;
}

std::optional<Secs> dateParam(const Params &q, const std::string &key, Reply &error, Secs now)
{
    return timeParam(q, key, error, now, [](const std::string &v) { return parseDate(v); });
}

std::optional<Secs> instantParam(const Params &q, const std::string &key, Reply &error, Secs now)
{
    return timeParam(q, key, error, now, [](const std::string &v) { return parseIsoDateTime(v); });
}

// A window between two instant parameters, checked as the service checks it:
// both given, `toKey` not before `fromKey` (else `orderMessage`), at most
// `maxSpan` apart (the most it names as `maxText`).
std::optional<std::pair<Secs, Secs>> instantWindow(const Params &q, const std::string &fromKey,
                                                   const std::string &toKey, const std::string &orderMessage,
                                                   Secs maxSpan, const char *maxText, Reply &error, Secs now)
{
    const auto from = instantParam(q, fromKey, error, now);
    if (!from)
        return std::nullopt;
    const auto to = instantParam(q, toKey, error, now);
    if (!to)
        return std::nullopt;
    if (*to < *from) {
        error = bmrsValidation(toKey, orderMessage, now);
        return std::nullopt;
    }
    if (*to - *from > maxSpan) {
        error = bmrsValidation(toKey,
                               std::string("The requested date range is too large; the maximum is ") + maxText + ".",
                               now);
        return std::nullopt;
    }
    return std::pair{*from, *to};
}

// The publish window of a dataset request: at most about a week.
std::optional<std::pair<Secs, Secs>> publishWindow(const Params &q, Reply &error, Secs now)
{
    return instantWindow(q, "publishDateTimeFrom", "publishDateTimeTo",
                         "The publishDateTimeTo must be after publishDateTimeFrom.", 8 * kDay, "7 days", error, now);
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

// The NDF or WINDFOR reply of profile `spec` for the requested settlement date.
// Forecasts are issued at `times` of day (ascending) and reach to the end of
// the day after next; the issues published by `now` that reach the day are
// taken newest first (only the newest when `latestOnly`), and `rows` writes
// the day's records of each.
Reply specForecast(const Params &q, Secs now, Shape shape, std::span<const Secs> times, bool latestOnly,
                   const char *wrongKey,
                   const std::function<void(Secs issue, Secs day, std::vector<std::string> &records)> &rows)
{
    Reply err;
    const auto day = dateParam(q, "settlementDate", err, now);
    if (!day)
        return err;
    std::vector<Secs> issues;
    for (Secs d = *day - 2 * kDay; d <= *day; d += kDay)
        for (Secs off : times)
            if (d + off <= now)
                issues.push_back(d + off);
    std::sort(issues.rbegin(), issues.rend());
    if (latestOnly && issues.size() > 1)
        issues.resize(1);
    std::vector<std::string> records;
    for (Secs issue : issues)
        rows(issue, *day, records);
    return bmrsData(records, shape, wrongKey);
}

} // namespace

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
        // Live: period 10's first row is sent twice.
        if (live() && !m.fuels.empty() && m_calendar.period(s) == 10)
            records.push_back(fuelRecord("FUELHH", s + delay, s, m.fuels.front()));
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
    bool reachesNow = true; // the window ends at the present (or later)
    if (param(q, "measurementDateTimeFrom") || param(q, "measurementDateTimeTo")) {
        const auto window = instantWindow(q, "measurementDateTimeFrom", "measurementDateTimeTo",
                                          "The measurementDateTimeTo must be after measurementDateTimeFrom.",
                                          kFrequencyMaxWindow, "24 hours", err, now);
        if (!window)
            return err;
        first = floorTo(window->first + kFrequencyStep - 1, kFrequencyStep);
        last = floorTo(std::min(window->second, now), kFrequencyStep);
        reachesNow = window->second >= floorTo(now, kFrequencyStep);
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
    auto sample = [&](Secs t, bool null = false) {
        char value[32];
        std::snprintf(value, sizeof value, "%.3f", m_model.frequency(t));
        char buf[160];
        std::snprintf(buf, sizeof buf, "{\"dataset\":\"FREQ\",\"measurementTime\":\"%s\",\"%s\":%s}", isoZ(t).c_str(),
                      live() ? "frequency" : "systemFrequency", null ? "null" : value);
        records.push_back(buf);
    };
    if (live()) {
        // The present sample is not measured yet: null, in a reply that
        // reaches the present.
        for (Secs t = floorTo(last, kFrequencyStep); t >= first; t -= kFrequencyStep) // newest first
            sample(t, reachesNow && records.empty());
        return bmrsData(records, shape, "frequency"); // the first, newest sample (null)
    }
    for (Secs t = first; t <= last; t += kFrequencyStep)
        sample(t);
    return bmrsData(records, shape, "systemFrequency", {}, true); // readers take the latest sample
}

Reply Services::ndf(const Params &q, Secs now, Shape shape) const
{
    if (live())
        return ndfLive(now, shape);
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the publish time then the day, both from the caller's loop
    auto rows = [this](Secs p, Secs day, std::vector<std::string> &records) {
        for (Secs s = day; s < day + kDay; s += kHalfHour) {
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
    };
    // Each issue revises the earlier ones; every issue is listed, newest first.
    return specForecast(q, now, shape, kNdfIssues, false, "demand", rows);
}

Reply Services::windForecast(const Params &q, Secs now, Shape shape) const
{
    if (live())
        return windForecastLive(now, shape);
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the issue time then the day, both from the caller's loop
    auto rows = [this](Secs issue, Secs day, std::vector<std::string> &records) {
        for (Secs s = day; s < day + kDay; s += kHalfHour) {
            char buf[320];
            std::snprintf(
                buf, sizeof buf,
                "{\"dataset\":\"WINDFOR\",\"publishTime\":\"%s\",\"startTime\":\"%s\",\"settlementDate\":\"%s\","
                "\"settlementPeriod\":%d,\"generation\":%d}",
                isoZ(issue).c_str(), isoZ(s).c_str(), dateText(s).c_str(), settlementPeriod(s),
                m_model.windForecast(s, issue));
            records.push_back(buf);
        }
    };
    return specForecast(q, now, shape, kWindForIssues, true, "generation", rows); // the latest issue only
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
        // Live: the sell price of one period in 24 (period 7, 31) and the
        // NIV of another (19, 43) are null.
        const int period = m_calendar.period(s);
        const bool nullSell = live() && period % 24 == 7;
        const bool nullNiv = live() && period % 24 == 19;
        std::string r = "{\"settlementDate\":" + str(dateText(*day))
            + ",\"settlementPeriod\":" + std::to_string(m_calendar.period(s)) + ",\"startTime\":" + str(isoZ(s))
            + ",\"createdDateTime\":" + str(isoZ(s + kPublishDelay - 17))
            + ",\"systemSellPrice\":" + (nullSell ? std::string("null") : num2(p.systemSellPrice))
            + ",\"systemBuyPrice\":" + num2(p.systemBuyPrice) + ",\"bsadDefaulted\":false,\"priceDerivationCode\":"
            + (p.priceDerivationCode ? str(*p.priceDerivationCode) : "null")
            + ",\"reserveScarcityPrice\":0.00,\"netImbalanceVolume\":"
            + (nullNiv ? std::string("null") : num4(p.netImbalanceVolume))
            + ",\"sellPriceAdjustment\":0.00,\"buyPriceAdjustment\":0.00,\"replacementPrice\":"
            + (p.replacementPrice ? num2(*p.replacementPrice) : "null") + ",\"replacementPriceReferenceVolume\":"
            + (p.replacementPrice ? num4(std::fabs(p.netImbalanceVolume) * 0.4) : "null")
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
    const auto window = instantWindow(q, "from", "to", "The to date must be after the from date.", 31 * kDay, "31 days",
                                      err, now);
    if (!window)
        return err;
    // A period bound given turns its from/to into a settlement date (the time
    // ignored): that date's periods from (or up to) the bound.
    const auto periodBound = [&](const char *key) -> std::optional<int> {
        const std::string *v = param(q, key);
        if (!v)
            return std::nullopt;
        const auto n = parseInteger(*v, 1, 50);
        if (!n) {
            err = bmrsValidation(key, "The value '" + *v + "' is not valid for " + key + ".", now);
            return 0;
        }
        return static_cast<int>(*n);
    };
    const std::optional<int> periodFrom = periodBound("settlementPeriodFrom");
    if (periodFrom == 0)
        return err;
    const std::optional<int> periodTo = periodBound("settlementPeriodTo");
    if (periodTo == 0)
        return err;
    Secs first = window->first;
    Secs lastStart = window->second;
    if (periodFrom)
        first = m_calendar.dayStart(dayStart(window->first)) + (*periodFrom - 1) * kHalfHour;
    if (periodTo) { // no further than the date's last period
        const Secs date = dayStart(window->second);
        lastStart = std::min(m_calendar.dayStart(date) + (*periodTo - 1) * kHalfHour,
                             m_calendar.dayEnd(date) - kHalfHour);
    } else if (!live())
        lastStart = window->second - 1; // spec: start times in [from, to)
    // (live: start times from `from` to `to`, both included, as the service
    // filters them; a window of 00:00Z to 24:00Z holds a period of the next
    // day.)
    std::vector<std::string> records;
    const Secs last = std::min(lastPublished(now), lastStart);
    for (Secs s = periodStart(last); s >= first; s -= kHalfHour) { // newest first
        const int period = m_calendar.period(s);
        const std::string head = "{\"startTime\":" + str(isoZ(s)) + ",\"dataProvider\":";
        const std::string tail = ",\"settlementDate\":" + str(dateText(m_calendar.dateOf(s)))
            + ",\"settlementPeriod\":" + std::to_string(period) + "}";
        std::string apx = head;
        apx += "\"APXMIDP\",\"price\":";
        apx += num2(m_model.marketIndexPrice(s));
        apx += ",\"volume\":";
        apx += num2(m_model.marketIndexVolume(s));
        apx += tail;
        records.push_back(apx);
        // Live: one period in eight has no N2EX price at all (null), and
        // period 12's APX row is sent twice.
        const bool nullPrice = live() && period % 8 == 3;
        std::string n2ex = head;
        n2ex += "\"N2EXMIDP\",\"price\":";
        n2ex += nullPrice ? "null" : "0";
        n2ex += ",\"volume\":0";
        n2ex += tail;
        records.push_back(std::move(n2ex));
        if (live() && period == 12)
            records.push_back(apx);
    }
    return bmrsData(records, shape, "price");
}

namespace {

// The start times a window of the /forecast/.../latest endpoints asks for:
// every `step` from `from` (rounded up) to `to`, both included, at most 8 days.
std::optional<std::pair<Secs, Secs>> forecastWindow(const Params &q, Secs step, Reply &error, Secs now)
{
    const auto window = instantWindow(q, "from", "to", "The to date must be after the from date.", 8 * kDay, "7 days",
                                      error, now);
    if (!window)
        return std::nullopt;
    return std::pair{floorTo(window->first + step - 1, step), floorTo(window->second, step)};
}

} // namespace

// The latest demand forecast of each period starting in the window: of the
// issues published by now (spec: 02:45, 08:45, 14:45 and 20:45 UTC, each to
// the end of the day after next; live: nine a day, each from the period after
// it to the end of the next London day), the newest that covers the period,
// published before it starts.
Reply Services::demandForecastLatest(const Params &q, Secs now, Shape shape) const
{
    Reply err;
    const auto window = forecastWindow(q, kHalfHour, err, now);
    if (!window)
        return err;
    static constexpr Secs kLiveIssues[] = {1 * kHour + 49 * kMinute,  4 * kHour + 49 * kMinute,
                                           7 * kHour + 49 * kMinute,  10 * kHour + 16 * kMinute,
                                           10 * kHour + 49 * kMinute, 13 * kHour + 49 * kMinute,
                                           16 * kHour + 49 * kMinute, 19 * kHour + 49 * kMinute,
                                           22 * kHour + 49 * kMinute};
    const std::span<const Secs> times = live() ? std::span<const Secs>(kLiveIssues) : std::span<const Secs>(kNdfIssues);
    const auto covers = [&](Secs issue, Secs s) {
        if (live())
            return s >= periodStart(issue) + kHalfHour && s < m_calendar.dayEnd(m_calendar.dateOf(issue) + kDay);
        return s > issue && s < dayStart(issue) + 3 * kDay;
    };
    // The newest issue published by min(now, s) that covers s.
    const auto issueFor = [&](Secs s) -> std::optional<Secs> {
        const Secs by = std::min(now, s);
        for (Secs d = dayStart(by); d >= dayStart(by) - 3 * kDay; d -= kDay) {
            for (auto it = times.rbegin(); it != times.rend(); ++it) {
                const Secs issue = d + *it;
                if (issue <= by && covers(issue, s))
                    return issue;
            }
        }
        return std::nullopt;
    };
    std::vector<std::string> records;
    for (Secs s = window->first; s <= window->second; s += kHalfHour) {
        const auto issue = issueFor(s);
        if (!issue)
            continue;
        const int value = live() ? m_model.demandForecastRevised(s, *issue) : m_model.demandForecast(s, *issue);
        const int period = m_calendar.period(s);
        // Live: period 20 has no national demand (null) and period 30's row
        // is sent twice.
        const std::string national = live() && period == 20 ? std::string("null") : std::to_string(value);
        char buf[360];
        std::snprintf(buf, sizeof buf,
                      "{\"publishTime\":\"%s\",\"transmissionSystemDemand\":%d,\"nationalDemand\":%s,"
                      "\"startTime\":\"%s\",\"settlementDate\":\"%s\",\"settlementPeriod\":%d,\"boundary\":\"N\"}",
                      isoZ(*issue).c_str(), value + 1800, national.c_str(), isoZ(s).c_str(),
                      dateText(m_calendar.dateOf(s)).c_str(), period);
        records.push_back(buf);
        if (live() && period == 30)
            records.push_back(buf);
    }
    return bmrsData(records, shape, "nationalDemand", "{\"datasets\":[\"NDF\",\"TSDF\"]}");
}

// The latest wind forecast of each start time in the window (spec: half
// hours, issues at 03:30, 09:30, 15:30 and 21:30 UTC covering their day and
// the two after; live: hours, an issue every three hours at :30 from 00:30
// UTC covering 48 hours from its hour): the newest issue published by then
// that covers it.
Reply Services::windForecastLatest(const Params &q, Secs now, Shape shape) const
{
    Reply err;
    const Secs step = live() ? kHour : kHalfHour;
    const auto window = forecastWindow(q, step, err, now);
    if (!window)
        return err;
    constexpr Secs kEvery = 3 * kHour;
    constexpr Secs kAt = 30 * kMinute;
    const auto issueFor = [&](Secs s) -> std::optional<Secs> {
        if (live()) {
            const Secs by = std::min(now, s + kAt); // an issue covers from its own hour
            const Secs issue = floorTo(by - kAt, kEvery) + kAt;
            if (issue <= by && s >= floorTo(issue, kHour) && s < floorTo(issue, kHour) + 2 * kDay)
                return issue;
            return std::nullopt;
        }
        // Issues of the start's day and the two before (none after now).
        const Secs by = std::min(now, dayStart(s) + kDay - 1);
        for (Secs d = dayStart(by); d >= dayStart(by) - 2 * kDay; d -= kDay) {
            for (auto it = std::rbegin(kWindForIssues); it != std::rend(kWindForIssues); ++it) {
                const Secs issue = d + *it;
                if (issue <= now && s >= dayStart(issue) && s < dayStart(issue) + 3 * kDay)
                    return issue;
            }
        }
        return std::nullopt;
    };
    std::vector<std::string> records;
    for (Secs s = window->first; s <= window->second; s += step) {
        const auto issue = issueFor(s);
        if (!issue)
            continue;
        const int value = live() ? m_model.windForecastRevised(s, *issue, floorTo(*issue - kAt, kEvery) / kEvery)
                                 : m_model.windForecast(s, *issue);
        // Live: the forecast of 06:00 UTC has no generation (null), that of
        // 12:00 UTC is sent twice.
        const Secs hourOfDay = s - dayStart(s);
        const std::string generation = live() && hourOfDay == 6 * kHour ? std::string("null") : std::to_string(value);
        char buf[300];
        std::snprintf(buf, sizeof buf,
                      "{\"publishTime\":\"%s\",\"startTime\":\"%s\",\"settlementDate\":\"%s\","
                      "\"settlementPeriod\":%d,\"generation\":%s}",
                      isoZ(*issue).c_str(), isoZ(s).c_str(), dateText(m_calendar.dateOf(s)).c_str(),
                      m_calendar.period(s), generation.c_str());
        records.push_back(buf);
        if (live() && hourOfDay == 12 * kHour)
            records.push_back(buf);
    }
    return bmrsData(records, shape, "generation", "{\"datasets\":[\"WINDFOR\"]}");
}

namespace {

// AGWS: a period's outturn is first published some two and a half hours
// after it starts (the live service's rows of 00:30 UTC come at 02:58:21);
// one period in six is revised three and a half hours later.
constexpr Secs kOutturnDelay = 2 * kHour + 28 * kMinute + 21;
constexpr Secs kOutturnRevisionDelay = 5 * kHour + 58 * kMinute + 21;
constexpr Secs kOutturnMaxWindow = 7 * kDay;

// System warnings: a window is searched day by day, at most ten years; a
// request without one gets the latest warning of the last 60 days.
constexpr Secs kWarningsMaxWindow = 3660 * kDay;
constexpr Secs kWarningsLatestSearch = 60 * kDay;

} // namespace

Reply Services::windSolarOutturn(const Params &q, Secs now, Shape shape) const
{
    Reply err;
    const auto window = instantWindow(q, "publishDateTimeFrom", "publishDateTimeTo",
                                      "The publishDateTimeTo must be after publishDateTimeFrom.", kOutturnMaxWindow,
                                      "7 days", err, now);
    if (!window)
        return err;
    std::vector<std::string> records;
    if (!live()) // spec: the outturn is not part of the idealised picture
        return bmrsData(records, shape, "quantity");
    const auto [from, to] = *window;
    const Secs last = std::min(to, now);
    // Every publication (revision 1 of each period, revision 2 of one period
    // in six) whose publish time lies in the window, in publish order.
    struct Publication
    {
        Secs publish;
        Secs start;
        int revision;
    };
    std::vector<Publication> publications;
    for (Secs s = floorTo(from - kOutturnRevisionDelay, kHalfHour); s + kOutturnDelay <= last; s += kHalfHour) {
        if (s + kOutturnDelay >= from)
            publications.push_back({s + kOutturnDelay, s, 1});
        const Secs revised = s + kOutturnRevisionDelay;
        if (m_calendar.period(s) % 6 == 5 && revised >= from && revised <= last)
            publications.push_back({revised, s, 2});
    }
    std::stable_sort(publications.begin(), publications.end(),
                     [](const Publication &a, const Publication &b) { return a.publish < b.publish; });
    for (const Publication &p : publications) {
        const WindSolar v = m_model.windSolar(p.start);
        // A revision moves the wind by a few per cent and the solar a little.
        const double windFactor = p.revision == 2 ? 1.025 : 1.0;
        const double solarFactor = p.revision == 2 ? 0.97 : 1.0;
        char id[40];
        std::snprintf(id, sizeof id, "NGET-EMFIP-AGWS-%08lld",
                      static_cast<long long>(20000000 + (p.start / kHalfHour) % 70000000));
        const std::string head = std::string("{\"dataset\":\"AGWS\",\"documentId\":\"") + id
            + "\",\"documentRevisionNumber\":" + std::to_string(p.revision) + ",\"publishTime\":\"" + isoZ(p.publish)
            + "\",\"businessType\":\"";
        const std::string tail = ",\"startTime\":\"" + isoZ(p.start) + "\",\"settlementDate\":\""
            + dateText(m_calendar.dateOf(p.start))
            + "\",\"settlementPeriod\":" + std::to_string(m_calendar.period(p.start)) + "}";
        const auto record = [&head, &tail](const char *business, const char *type, const std::string &quantity) {
            std::string r = head;
            r.append(business).append("\",\"psrType\":\"").append(type).append("\",\"quantity\":");
            r.append(quantity).append(tail);
            return r;
        };
        // Wind in MW with three decimals, solar in whole MW (0 at night), as
        // the live service writes them.
        records.push_back(record("Wind generation", "Wind Onshore", fmt("%.3f", v.windOnshore * windFactor)));
        records.push_back(record("Wind generation", "Wind Offshore", fmt("%.3f", v.windOffshore * windFactor)));
        records.push_back(record("Solar generation", "Solar", std::to_string(std::lround(v.solar * solarFactor))));
    }
    return bmrsData(records, shape, "quantity");
}

Reply Services::systemWarnings(const Params &q, Secs now, Shape shape, bool datasetRows) const
{
    Reply err;
    const bool windowed = param(q, "publishDateTimeFrom") || param(q, "publishDateTimeTo");
    std::optional<std::pair<Secs, Secs>> window;
    if (windowed) {
        window = instantWindow(q, "publishDateTimeFrom", "publishDateTimeTo",
                               "The publishDateTimeTo must be after publishDateTimeFrom.", kWarningsMaxWindow,
                               "10 years", err, now);
        if (!window)
            return err;
    }
    const std::string *type = datasetRows ? nullptr : param(q, "warningType");
    const char *metadata = datasetRows ? "" : "{\"datasets\":[\"SYSWARN\"]}";
    std::vector<std::string> records;
    if (!live()) // spec: no warnings are ever published
        return bmrsData(records, shape, "warningText", metadata);
    const auto wanted = [&](const SystemWarning &w) { return !type || w.type == *type; };
    std::vector<SystemWarning> found;
    if (window) {
        const Secs last = std::min(window->second, now);
        for (Secs d = dayStart(window->first); d <= last; d += kDay) {
            for (SystemWarning &w : m_model.systemWarnings(d)) {
                if (w.publishTime >= window->first && w.publishTime <= last && wanted(w))
                    found.push_back(std::move(w));
            }
        }
    } else { // the latest warning (of the type asked for)
        for (Secs d = dayStart(now); d >= dayStart(now) - kWarningsLatestSearch && found.empty(); d -= kDay) {
            std::vector<SystemWarning> day = m_model.systemWarnings(d);
            for (auto it = day.rbegin(); it != day.rend(); ++it) {
                if (it->publishTime <= now && wanted(*it)) {
                    found.push_back(std::move(*it));
                    break;
                }
            }
        }
    }
    for (const SystemWarning &w : found) {
        if (datasetRows)
            records.push_back("{\"dataset\":\"SYSWARN\",\"publishTime\":" + str(isoZ(w.publishTime))
                              + ",\"warningText\":" + str(w.text) + "}");
        else
            records.push_back("{\"publishTime\":" + str(isoZ(w.publishTime)) + ",\"warningType\":" + str(w.type)
                              + ",\"warningText\":" + str(w.text) + "}");
    }
    return bmrsData(records, shape, "warningText", metadata);
}

} // namespace wsim
