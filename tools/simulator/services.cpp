// The parts of the simulated services that no one service owns: the text
// helpers of services_detail.h, the Services constructor, the service family
// of a path and the error replies each family answers with.

#include "services_detail.h"

#include <cstdio>

namespace wsim {

namespace detail {

Secs lastPublished(Secs now)
{
    return periodStart(now - kPublishDelay);
}

std::string fmt(const char *f, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}
std::string num2(double v)
{
    return fmt("%.2f", v);
}
std::string num4(double v)
{
    return fmt("%.4f", v);
}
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

std::string plainJsonString(const std::string &s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20)
            out += c;
    }
    return out + "\"";
}

std::string xmlEscape(const std::string &s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

const std::string *param(const Params &q, const std::string &key)
{
    auto it = q.find(key);
    return it == q.end() ? nullptr : &it->second;
}

} // namespace detail

using detail::str;

Services::Services(std::uint64_t seed, std::string bucket, std::string releaseKey, Profile profile)
    : m_model(seed)
    , m_profile(profile)
    , m_calendar(profile == Profile::Live)
    , m_bucket(std::move(bucket))
    , m_releaseKey(std::move(releaseKey))
{
}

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
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return status < 400 ? "OK" : status < 500 ? "Client Error" : "Server Error";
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
        r.body = "{\"type\":\"https://tools.ietf.org/html/rfc7231\",\"title\":" + str(reason)
            + ",\"status\":" + std::to_string(status) + ",\"detail\":" + str(detail) + "}";
        break;
    case Family::Neso:
        r.body = "{\"help\":\"https://api.neso.energy/api/3/action/help_show?name=datastore_search\",\"success\":false,"
                 "\"error\":{\"__type\":"
            + str(status == 404       ? "Not Found Error"
                      : status == 409 ? "Validation Error"
                                      : reason)
            + ",\"message\":" + str(detail) + "}}";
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

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the body then the key to corrupt in it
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
    return body.substr(0, v) + "\"" + body.substr(v, end - v) + "\""
        + body.substr(end); // a string where a number belongs
}

} // namespace wsim
