// The simulator's route table: each service path and the call on Services
// that builds its reply, the admin API, and a 404 in the style of the
// service family for every other path.

#include "admin.h"
#include "server.h"

namespace wsim {

namespace {

constexpr const char *kBmrsBase = "/bmrs/api/v1";

} // namespace

void Simulator::installRoutes()
{
    const std::string b = kBmrsBase;
    route(b + "/datasets/FUELHH",
          [this](const httplib::Request &r, Shape s, Secs now) { return m_services.fuelHh(r.params, now, s); });
    route(b + "/datasets/FUELINST",
          [this](const httplib::Request &r, Shape s, Secs now) { return m_services.fuelInst(r.params, now, s); });
    route(b + "/datasets/FREQ",
          [this](const httplib::Request &r, Shape s, Secs now) { return m_services.frequency(r.params, now, s); });
    route(b + "/datasets/NDF",
          [this](const httplib::Request &r, Shape s, Secs now) { return m_services.ndf(r.params, now, s); });
    route(b + "/datasets/WINDFOR",
          [this](const httplib::Request &r, Shape s, Secs now) { return m_services.windForecast(r.params, now, s); });
    route(b + "/balancing/settlement/system-prices/([^/]+)", [this](const httplib::Request &r, Shape s, Secs now) {
        return m_services.systemPrices(r.matches[1], now, s);
    });
    route(b + "/forecast/demand/day-ahead/latest", [this](const httplib::Request &r, Shape s, Secs now) {
        return m_services.demandForecastLatest(r.params, now, s);
    });
    route(b + "/forecast/generation/wind/latest", [this](const httplib::Request &r, Shape s, Secs now) {
        return m_services.windForecastLatest(r.params, now, s);
    });
    route(b + "/datasets/AGWS", [this](const httplib::Request &r, Shape s, Secs now) {
        return m_services.windSolarOutturn(r.params, now, s);
    });
    route(b + "/system/warnings", [this](const httplib::Request &r, Shape s, Secs now) {
        return m_services.systemWarnings(r.params, now, s, false);
    });
    route(b + "/datasets/SYSWARN", [this](const httplib::Request &r, Shape s, Secs now) {
        return m_services.systemWarnings(r.params, now, s, true);
    });
    route(b + "/balancing/pricing/market-index",
          [this](const httplib::Request &r, Shape s, Secs now) { return m_services.marketIndex(r.params, now, s); });
    route("/api/3/action/datastore_search", [this](const httplib::Request &r, Shape s, Secs now) {
        return m_services.datastoreSearch(r.params, now, s);
    });
    route("/sip-model",
          [this](const httplib::Request &r, Shape s, Secs now) { return m_services.sipModel(r.params, now, s); });
    route("/bmu-status", [this](const httplib::Request &, Shape s, Secs now) { return m_services.bmuStatus(now, s); });
    route("/v0/b/([^/]+)/o/(.+)", [this](const httplib::Request &r, Shape s, Secs) {
        return m_services.storageObject(r.matches[1], r.matches[2], r.params, m_control.manifest(), m_origin, s);
    });
    route("/downloads/(.+)-setup-([0-9]{1,9})\\.exe", [this](const httplib::Request &r, Shape s, Secs) {
        if (r.matches[1] != m_services.releaseKey())
            return errorReply(Family::Download, 404, "Not Found");
        return m_services.installer(std::stoi(r.matches[2]), s);
    });

    auto admin = [this](const httplib::Request &req, httplib::Response &res) { handleAdmin(req, res, m_control); };
    m_server.Get("/__admin/(.*)", admin);
    m_server.Post("/__admin/(.*)", admin);
    // Everything else: counted, and answered as the service family would answer an unknown path.
    route(".*", [](const httplib::Request &r, Shape, Secs) {
        return errorReply(familyOf(r.path), 404, "No route for " + r.path);
    });
}

} // namespace wsim
