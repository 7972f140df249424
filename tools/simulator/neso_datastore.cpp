// The simulated NESO portal: datastore_search over the BSUoS tariff table and
// the demand data update table, with the portal's filters, paging and
// CKAN-style errors.

#include "services_detail.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>

namespace wsim {

using namespace detail;

namespace {

constexpr const char *kBsuosResource = "0eda5e28-1dc6-48da-8663-c00e12f2a1e2";
// The portal's field names: the idealised table's and the ones it uses now.
constexpr const char *kBsuosTariffKey = "BSUoS Tariff (\xC2\xA3/MWh)";
constexpr const char *kBsuosTariffKeyLive = "BSUoS Tariff_GBP per MWh";
constexpr const char *kBsuosDayKey = "Settlement Day";
constexpr const char *kBsuosDayKeyLive = "Settlement Date";
constexpr const char *kDemandResource = "177f6fa4-ae49-4182-81ea-0c6b35f26ca6";
// The days ahead the demand data update forecasts, after today.
constexpr int kDemandDaysAhead = 2;

// The "filters" parameter: one flat JSON object of strings and numbers.
bool parseFilters(const std::string &text, std::map<std::string, std::string> &out)
{
    std::size_t i = 0;
    auto ws = [&] {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
    };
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
            while (i < text.size()
                   && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.' || text[i] == '-'))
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

// The body of a datastore_search reply: the page `offset`..`offset + limit`
// of `rows` (none with an empty shape), the filters echoed, and `fields`
// (the resource's field list, a JSON array).
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): limit then offset, the order of the query's parameters
std::string datastoreSearchBody(const std::string &resource, const std::vector<std::string> &rows,
                                const std::map<std::string, std::string> &filters, long long limit, long long offset,
                                Shape shape, const std::string &fields)
{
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
    const std::string base = "/api/3/action/datastore_search?resource_id=" + resource;
    return "{\"help\":\"https://api.neso.energy/api/3/action/help_show?name=datastore_search\",\"success\":true,"
           "\"result\":{\"include_total\":true,\"limit\":"
        + std::to_string(limit) + ",\"filters\":" + filterEcho + ",\"records_format\":\"objects\",\"resource_id\":"
        + str(resource) + ",\"total_estimation_threshold\":null,\"records\":" + records + ",\"fields\":" + fields
        + ",\"_links\":{\"start\":" + str(base) + ",\"next\":" + str(base + "&offset=" + std::to_string(offset + limit))
        + "},\"total\":" + std::to_string(total) + ",\"total_was_estimated\":false}}";
}

} // namespace

Reply Services::datastoreSearch(const Params &q, Secs now, Shape shape) const
{
    const std::string *resource = param(q, "resource_id");
    if (!resource || resource->empty())
        return errorReply(Family::Neso, 409, "resource_id: Missing value");
    if (*resource != kBsuosResource && *resource != kDemandResource)
        return errorReply(Family::Neso, 404, "Not found: Resource \"" + *resource + "\" was not found.");
    std::map<std::string, std::string> filters;
    if (const std::string *f = param(q, "filters"); f && !parseFilters(*f, filters))
        return errorReply(Family::Neso, 409, "filters: Cannot parse JSON");
    long long limit = 100, offset = 0;
    if (const std::string *l = param(q, "limit"); l && !parseCount(*l, 32000, limit))
        return errorReply(Family::Neso, 409, "limit: Invalid integer");
    if (const std::string *o = param(q, "offset"); o && !parseCount(*o, 1000000, offset))
        return errorReply(Family::Neso, 409, "offset: Invalid integer");
    if (*resource == kDemandResource)
        return demandDataUpdate(filters, limit, offset, now, shape);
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
            r.body =
                "{\"help\":\"https://api.neso.energy/api/3/action/help_show?name=datastore_search\",\"success\":false,"
                "\"error\":{\"filters\":["
                + str("field \"" + key + "\" not in table") + "],\"__type\":\"Validation Error\"}}";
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
                       + ",\"Settlement Period\":" + std::to_string(period) + ",\"Volume (MWh)\":" + num2(volume)
                       + ",\"Actual BSUoS Cost (\xC2\xA3)\":" + num2(volume * tariff) + "," + str(tariffKey) + ":"
                       + num2(tariff) + "}");
    }
    const std::string fields = "[{\"id\":\"_id\",\"type\":\"int\"},{\"id\":" + str(dayKey)
        + ",\"type\":\"timestamp\"},"
          "{\"id\":\"Settlement Period\",\"type\":\"numeric\"},{\"id\":\"Volume (MWh)\",\"type\":\"numeric\"},"
          "{\"id\":\"Actual BSUoS Cost (\xC2\xA3)\",\"type\":\"numeric\"},{\"id\":"
        + str(tariffKey) + ",\"type\":\"numeric\"}]";
    Reply r;
    r.contentType = "application/json;charset=utf-8";
    r.body = datastoreSearchBody(kBsuosResource, rows, filters, limit, offset, shape, fields);
    if (shape == Shape::WrongType)
        r.body = corruptJsonKey(r.body, tariffKey);
    return r;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): limit then offset, the order of the query's parameters, as in every datastore handler
Reply Services::demandDataUpdate(const std::map<std::string, std::string> &filters, long long limit, long long offset,
                                 Secs now, Shape shape) const
{
    std::optional<Secs> only;
    for (const auto &[key, value] : filters) {
        if (key != "SETTLEMENT_DATE") {
            Reply r = errorReply(Family::Neso, 409, "");
            r.body =
                "{\"help\":\"https://api.neso.energy/api/3/action/help_show?name=datastore_search\",\"success\":false,"
                "\"error\":{\"filters\":["
                + str("field \"" + key + "\" not in table") + "],\"__type\":\"Validation Error\"}}";
            return r;
        }
        only = parseIsoDateTime(value);
        if (!only)
            return errorReply(Family::Neso, 409, "filters: invalid date for field \"SETTLEMENT_DATE\"");
        only = dayStart(*only);
    }
    const Secs published = lastPublished(now);
    if (!only) // the whole table is far too long to list; serve the latest day
        only = m_calendar.dateOf(published);

    // Outturn (A) for the periods published so far, the day-ahead forecast (F)
    // after them, up to kDemandDaysAhead days after today. Profile `spec`
    // answers the table with no rows: its picture has no embedded generation.
    std::vector<std::string> rows;
    const Secs first = m_calendar.dayStart(*only);
    const Secs horizon = m_calendar.dayEnd(m_calendar.dateOf(now) + kDemandDaysAhead * kDay);
    const Secs last = std::min(horizon, m_calendar.dayEnd(*only)) - kHalfHour;
    long long id = (*only / kDay) * 50 - 700000;
    for (Secs s = first; live() && s <= last; s += kHalfHour, ++id) {
        const bool outturn = s <= published;
        // The forecast as issued at the start of the present half hour.
        const int nd = outturn ? m_model.mix(s).demand : m_model.demandForecast(s, periodStart(now));
        const int wind = static_cast<int>(std::lround(m_model.embeddedWind(s)));
        const int solar = static_cast<int>(std::lround(m_model.windSolar(s).solar));
        rows.push_back(
            "{\"_id\":" + std::to_string(id) + ",\"SETTLEMENT_DATE\":" + str(dateText(*only) + "T00:00:00")
            + ",\"SETTLEMENT_PERIOD\":" + std::to_string(m_calendar.period(s)) + ",\"ND\":" + std::to_string(nd)
            + ",\"TSD\":" + std::to_string(nd + 1100) + ",\"ENGLAND_WALES_DEMAND\":" + std::to_string(nd * 9 / 10)
            + ",\"EMBEDDED_WIND_GENERATION\":" + std::to_string(wind)
            + ",\"EMBEDDED_WIND_CAPACITY\":" + std::to_string(static_cast<int>(GridModel::embeddedWindCapacity()))
            + ",\"EMBEDDED_SOLAR_GENERATION\":" + std::to_string(solar)
            + ",\"EMBEDDED_SOLAR_CAPACITY\":" + std::to_string(static_cast<int>(GridModel::embeddedSolarCapacity()))
            + ",\"FORECAST_ACTUAL_INDICATOR\":" + str(outturn ? "A" : "F") + "}");
    }
    std::string fields = "[{\"id\":\"_id\",\"type\":\"int\"},{\"id\":\"SETTLEMENT_DATE\",\"type\":\"timestamp\"}";
    for (const char *name : {"SETTLEMENT_PERIOD", "ND", "TSD", "ENGLAND_WALES_DEMAND", "EMBEDDED_WIND_GENERATION",
                             "EMBEDDED_WIND_CAPACITY", "EMBEDDED_SOLAR_GENERATION", "EMBEDDED_SOLAR_CAPACITY"})
        fields += ",{\"id\":" + str(name) + ",\"type\":\"int\"}";
    fields += ",{\"id\":\"FORECAST_ACTUAL_INDICATOR\",\"type\":\"text\"}]";
    Reply r;
    r.contentType = "application/json;charset=utf-8";
    r.body = datastoreSearchBody(kDemandResource, rows, filters, limit, offset, shape, fields);
    if (shape == Shape::WrongType)
        r.body = corruptJsonKey(r.body, "FORECAST_ACTUAL_INDICATOR");
    return r;
}

} // namespace wsim
