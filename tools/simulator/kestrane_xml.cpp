// The simulated Kestrane proxy: the SIP model and BMU status XML documents.

#include "services_detail.h"

#include <algorithm>
#include <optional>

namespace wsim {

using namespace detail;

namespace {

// A unit of the fleet whose name the live Kestrane proxy writes with letters
// outside ASCII (UTF-8 in the document).
constexpr const char *kRenamedUnit = "E_DORSW";
constexpr const char *kRenamedUnitLive = "E_\xC3\x86r\xC3\xB8sk\xC3\xB8"
                                         "bing";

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
            rows += "    <ROW>\n      <meta:ROW_ID>" + std::to_string(s / kHalfHour)
                + "</meta:ROW_ID>\n      <PRD_NUMBER_>" + std::to_string(m_calendar.period(s))
                + "</PRD_NUMBER_>\n      <STLMNT_PRD_ID_DATE>" + date + "</STLMNT_PRD_ID_DATE>\n      <_SIP_BASE>"
                + num2(m.base) + "</_SIP_BASE>\n      <___SIP_LOW_>" + num2(m.low) + "</___SIP_LOW_>\n      <_SIP_HIGH>"
                + num2(m.high) + "</_SIP_HIGH>\n      <SIP_ACTUAL>"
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
    auto row = [&](const std::string &status, const std::optional<std::string> &fuel, const std::string &name,
                   double fpn, double mel, double forecast) {
        std::string r = "    <ROW>\n      <Status>" + status + "</Status>\n";
        if (fuel)
            r += "      <Fuel_Type>" + *fuel + "</Fuel_Type>\n";
        r += "      <Bmu><![CDATA[" + name + "]]></Bmu>\n      <Sum_Fpn>" + fmt("%.0f", fpn)
            + "</Sum_Fpn>\n      <Sum_Mel>" + fmt("%.0f", mel) + "</Sum_Mel>\n      <Sum_Forecast_Usable_Output>"
            + fmt("%.0f", forecast) + "</Sum_Forecast_Usable_Output>\n      <Period>" + period
            + "</Period>\n      <meta:Sp_Date>" + spDate + "</meta:Sp_Date>\n    </ROW>\n";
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

} // namespace wsim
