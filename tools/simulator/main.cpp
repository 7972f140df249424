// wattmere-simulator: a local stand-in for the web services Wattmere reads
// (BMRS, the NESO portal, the Kestrane proxy and the update storage), with
// deterministic GB-like data and run-time fault injection. Loopback only.

#include "control.h"
#include "services.h"

#include <httplib.h>
#include <sodium.h>
#include <zlib.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iostream>
#include <malloc.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sys/socket.h>
#include <string>
#include <thread>

namespace {

using namespace wsim;

constexpr const char *kHost = "127.0.0.1";
constexpr const char *kBmrsBase = "/bmrs/api/v1";

constexpr const char *kUsage =
    "Usage: wattmere-simulator [options]\n"
    "\n"
    "Serves simulated BMRS, NESO, Kestrane and update-storage endpoints on 127.0.0.1.\n"
    "\n"
    "Options:\n"
    "  --port N             port to listen on (default 8765; 0 picks a free port)\n"
    "  --seed N             seed of the simulated data (default 1)\n"
    "  --latency-ms N       delay added to every reply, in milliseconds (default 0)\n"
    "  --manifest-build N   build number published in version.json (default 1)\n"
    "  --manifest-min N     minimum supported build in version.json (default 1)\n"
    "  --bucket NAME        storage bucket of the manifest (default wattmere-demo)\n"
    "  --release-key KEY    release key: manifest folder and installer name (default wattmere)\n"
    "  --profile NAME       live (default): answer in the shapes the real services use;\n"
    "                       spec: the idealised shapes (UTC settlement days, a reply per date)\n"
    "  --verbose            log every request to stderr\n"
    "  --print-public-key   print the base64 TEST public key that signs installers and exit\n"
    "  --help               show this help and exit\n"
    "\n"
    "The first line on stdout is \"listening on 127.0.0.1:PORT\". See tools/simulator/README.md\n"
    "for the routes and the /__admin API.\n";

struct Options
{
    int port = 8765;
    std::uint64_t seed = 1;
    int latencyMs = 0;
    ManifestConfig manifest;
    std::string bucket = "wattmere-demo";
    std::string releaseKey = "wattmere";
    Profile profile = Profile::Live;
    bool verbose = false;
};

[[noreturn]] void usageError(const std::string &message)
{
    std::cerr << "wattmere-simulator: " << message << "\nTry 'wattmere-simulator --help'.\n";
    std::exit(2);
}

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

bool validName(const std::string &s)
{
    if (s.empty() || s.size() > 100)
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            return false;
    return true;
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
        } else if (arg == "--latency-ms") {
            o.latencyMs = static_cast<int>(integer(0, 600000, "milliseconds from 0 to 600000"));
        } else if (arg == "--manifest-build") {
            o.manifest.build = static_cast<int>(integer(0, 2147483647, "a non-negative build number"));
        } else if (arg == "--manifest-min") {
            o.manifest.minBuild = static_cast<int>(integer(0, 2147483647, "a non-negative build number"));
        } else if (arg == "--bucket" || arg == "--release-key") {
            const std::string v = value();
            if (!validName(v))
                usageError("invalid value '" + v + "' for " + arg + " (letters, digits, '-', '_' and '.' only)");
            (arg == "--bucket" ? o.bucket : o.releaseKey) = v;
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

std::string percentDecode(const std::string &s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string garbageBody(Family family, std::size_t size)
{
    switch (family) {
    case Family::Kestrane:
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROWSET>\n  <ROW><Status>Generating</Status><Bmu>T_ALDRB-1</Status>\n";
    case Family::Download: {
        std::string bytes(size ? size : 4096, '\0');
        std::uint32_t x = 2463534242u;
        for (char &c : bytes) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = static_cast<char>(x);
        }
        return bytes;
    }
    default:
        return "<!DOCTYPE html>\n<html><head><title>Service Unavailable</title></head>\n<body><h1>Service temporarily "
               "unavailable</h1><p>The upstream server did not answer. Reference #18.2f4c1b</p></body></html>\n";
    }
}

// Whether an Accept-Encoding value offers gzip (the library's own test).
bool acceptsGzip(const httplib::Request &req)
{
    return req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
}

// `text` compressed in the gzip format, as the library would send it.
std::string gzipped(const std::string &text)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::string out(deflateBound(&stream, uLong(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::string();
}

// An Accept-Encoding value without its "br" coding.
std::string withoutBrotli(const std::string &accepted)
{
    std::string kept;
    size_t start = 0;
    while (start <= accepted.size()) {
        size_t end = accepted.find(',', start);
        if (end == std::string::npos)
            end = accepted.size();
        std::string token = accepted.substr(start, end - start);
        const size_t first = token.find_first_not_of(" \t");
        token = first == std::string::npos ? std::string() : token.substr(first);
        const std::string coding = token.substr(0, token.find_first_of(" \t;"));
        if (!token.empty() && coding != "br")
            kept += (kept.empty() ? "" : ", ") + token;
        start = end + 1;
    }
    return kept;
}

// The server's workers. A connection keeps its worker for as long as it is
// open: kept alive between requests, slowed by latency or held by a `hang`
// fault. So the admin API keeps answering however many requests are held, a
// connection arriving when every worker is busy gets a thread of its own;
// those extra threads end once they have been idle for a few seconds. Beyond
// kMaxThreads connections wait for a worker.
class ElasticPool final : public httplib::TaskQueue
{
public:
    static constexpr std::size_t kResident = 48;
    static constexpr std::size_t kMaxThreads = 2048;

    ElasticPool() : m_state(std::make_shared<State>())
    {
        const std::lock_guard lock(m_state->mutex);
        for (std::size_t i = 0; i < kResident; ++i)
            startThread();
    }

    void enqueue(std::function<void()> job) override
    {
        {
            const std::lock_guard lock(m_state->mutex);
            m_state->jobs.push_back(std::move(job));
            if (m_state->idle < m_state->jobs.size() && m_state->threads < kMaxThreads) {
                startThread();
                return;
            }
        }
        m_state->wake.notify_one();
    }

    // Waits for every thread to finish its connection and end.
    void shutdown() override
    {
        std::unique_lock lock(m_state->mutex);
        m_state->stopping = true;
        m_state->wake.notify_all();
        m_state->ended.wait(lock, [&] { return m_state->threads == 0; });
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable ended;
        std::deque<std::function<void()>> jobs;
        std::size_t threads = 0;
        std::size_t idle = 0;
        bool stopping = false;
    };

    // With m_state->mutex held.
    void startThread()
    {
        ++m_state->threads;
        std::thread(run, m_state).detach();
    }

    // Threads hold the state, so one still unwinding outlives the pool safely.
    static void run(std::shared_ptr<State> state)
    {
        std::unique_lock lock(state->mutex);
        for (;;) {
            ++state->idle;
            const auto ready = [&] { return state->stopping || !state->jobs.empty(); };
            bool woken = true;
            if (state->threads > kResident)
                woken = state->wake.wait_for(lock, std::chrono::seconds(5), ready);
            else
                state->wake.wait(lock, ready);
            --state->idle;
            if (state->jobs.empty()) {
                if (state->stopping || !woken)
                    break;
                continue;
            }
            std::function<void()> job = std::move(state->jobs.front());
            state->jobs.pop_front();
            lock.unlock();
            job();
            job = nullptr; // release what it captured before waiting again
            lock.lock();
        }
        --state->threads;
        state->ended.notify_all();
    }

    std::shared_ptr<State> m_state;
};

class Simulator
{
public:
    explicit Simulator(const Options &o)
        : m_options(o)
        , m_services(o.seed, o.bucket, o.releaseKey, o.profile)
        , m_control(o.latencyMs, o.manifest)
    {
    }

    httplib::Server &server() { return m_server; }

    // The HTTP library listens with a queue of 5 pending connections. A client
    // that opens a few dozen at once (every screen loading at start) would see
    // the rest dropped and retried a second later, so lengthen the queue once
    // the socket is bound.
    void lengthenListenQueue() const
    {
        if (m_listenSocket >= 0)
            ::listen(m_listenSocket, SOMAXCONN);
    }
    Control &control() { return m_control; }
    void setPort(int port) { m_origin = std::string("http://") + kHost + ":" + std::to_string(port); }

    void install()
    {
        m_server.new_task_queue = [] { return new ElasticPool; };
        m_server.set_keep_alive_timeout(5);
        // The HTTP library closes a connection after 5 requests, so a client
        // fetching four weeks a batch at a time would connect anew for most
        // batches; web servers keep a connection for a hundred or more.
        m_server.set_keep_alive_max_count(100);
        // A reply goes out as a head and a body in two writes. With Nagle's
        // algorithm the body would wait for the client to acknowledge the head,
        // which a client on a kept-alive connection delays by up to 40 ms.
        m_server.set_tcp_nodelay(true);
        // Address reuse for quick restarts, but no port sharing: a second simulator on
        // a port in use must fail to bind rather than split the traffic with the first.
        m_server.set_socket_options([this](int sock) {
            int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            m_listenSocket = sock;
        });
        m_server.set_payload_max_length(1 << 20);
        // The HTTP library compresses with Brotli at its top quality whenever a client
        // accepts it, which costs over half a second for one day of FUELHH and would
        // make every load look slow. Offer gzip only, the common choice of web servers.
        m_server.set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
            // The server's own request object, handed out read-only.
            auto &headers = const_cast<httplib::Request &>(req).headers;
            auto it = headers.find("Accept-Encoding");
            if (it != headers.end())
                it->second = withoutBrotli(it->second);
            return httplib::Server::HandlerResponse::Unhandled;
        });
        if (m_options.verbose) {
            // Each line starts with the wall-clock time the reply was complete
            // (seconds since the epoch, to the microsecond), to line up with a client's log.
            m_server.set_logger([](const httplib::Request &req, const httplib::Response &res) {
                const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
                std::fprintf(stderr, "%lld.%06lld %s %s -> %d (%zu bytes)\n", static_cast<long long>(now / 1000000),
                             static_cast<long long>(now % 1000000), req.method.c_str(), req.target.c_str(), res.status,
                             res.body.size());
            });
        }
        const std::string b = kBmrsBase;
        route(b + "/datasets/FUELHH", [this](const httplib::Request &r, Shape s, Secs now) {
            return m_services.fuelHh(r.params, now, s);
        });
        route(b + "/datasets/FUELINST", [this](const httplib::Request &r, Shape s, Secs now) {
            return m_services.fuelInst(r.params, now, s);
        });
        route(b + "/datasets/FREQ", [this](const httplib::Request &r, Shape s, Secs now) {
            return m_services.frequency(r.params, now, s);
        });
        route(b + "/datasets/NDF", [this](const httplib::Request &r, Shape s, Secs now) {
            return m_services.ndf(r.params, now, s);
        });
        route(b + "/datasets/WINDFOR", [this](const httplib::Request &r, Shape s, Secs now) {
            return m_services.windForecast(r.params, now, s);
        });
        route(b + "/balancing/settlement/system-prices/([^/]+)", [this](const httplib::Request &r, Shape s, Secs now) {
            return m_services.systemPrices(r.matches[1], now, s);
        });
        route(b + "/balancing/pricing/market-index", [this](const httplib::Request &r, Shape s, Secs now) {
            return m_services.marketIndex(r.params, now, s);
        });
        route("/api/3/action/datastore_search", [this](const httplib::Request &r, Shape s, Secs now) {
            return m_services.datastoreSearch(r.params, now, s);
        });
        route("/sip-model", [this](const httplib::Request &r, Shape s, Secs now) {
            return m_services.sipModel(r.params, now, s);
        });
        route("/bmu-status", [this](const httplib::Request &, Shape s, Secs now) {
            return m_services.bmuStatus(now, s);
        });
        route("/v0/b/([^/]+)/o/(.+)", [this](const httplib::Request &r, Shape s, Secs) {
            return m_services.storageObject(r.matches[1], r.matches[2], r.params, m_control.manifest(), m_origin, s);
        });
        route("/downloads/(.+)-setup-([0-9]{1,9})\\.exe", [this](const httplib::Request &r, Shape s, Secs) {
            if (r.matches[1] != m_services.releaseKey())
                return errorReply(Family::Download, 404, "Not Found");
            return m_services.installer(std::stoi(r.matches[2]), s);
        });

        auto admin = [this](const httplib::Request &req, httplib::Response &res) { handleAdmin(req, res); };
        m_server.Get("/__admin/(.*)", admin);
        m_server.Post("/__admin/(.*)", admin);
        // Everything else: counted, and answered as the service family would answer an unknown path.
        route(".*", [](const httplib::Request &r, Shape, Secs) {
            return errorReply(familyOf(r.path), 404, "No route for " + r.path);
        });
    }

private:
    using Builder = std::function<Reply(const httplib::Request &, Shape, Secs)>;

    void route(const std::string &pattern, Builder build)
    {
        m_server.Get(pattern, [this, build = std::move(build)](const httplib::Request &req, httplib::Response &res) {
            serve(req, res, build);
        });
    }

    void serve(const httplib::Request &req, httplib::Response &res, const Builder &build)
    {
        const Fault fault = m_control.onRequest(req.path, req.target);
        m_control.sleep(m_control.latency() + fault.delayMs);
        const Family family = familyOf(req.path);
        if (fault.mode == FaultMode::Hang) {
            m_control.hang();
            write(res, errorReply(family, 503, "The request was held and then released."));
            return;
        }
        Reply reply;
        if (fault.status != 0 && fault.status != 200) {
            reply = errorReply(family, fault.status, "Injected fault: status " + std::to_string(fault.status));
        } else {
            Shape shape = Shape::Normal;
            switch (fault.mode) {
            case FaultMode::Empty: shape = Shape::Empty; break;
            case FaultMode::Bare: shape = Shape::Bare; break;
            case FaultMode::WrongType: shape = Shape::WrongType; break;
            default: break;
            }
            reply = build(req, shape, nowUtc());
            if (fault.mode == FaultMode::Garbage && reply.status == 200)
                reply.body = garbageBody(family, reply.body.size());
        }
        if (fault.mode == FaultMode::Truncate && reply.body.size() > 1) {
            // Announce the whole length, send the first half, then drop the connection.
            auto body = std::make_shared<std::string>(std::move(reply.body));
            const std::size_t half = body->size() / 2;
            res.status = reply.status;
            for (const auto &[k, v] : reply.headers)
                res.set_header(k, v);
            res.set_content_provider(body->size(), reply.contentType,
                                     [body, half](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                                         if (offset >= half)
                                             return false;
                                         sink.write(body->data() + offset, std::min(length, half - offset));
                                         return true;
                                     });
            return;
        }
        if (reply.immutable && reply.status == 200 && fault.mode == FaultMode::None && acceptsGzip(req)) {
            writeGzipped(req, res, std::move(reply));
            return;
        }
        write(res, reply);
    }

    // A reply that never changes, compressed once and then sent as it is: the
    // library would compress it anew for every request, which costs the
    // simulator more than building it.
    void writeGzipped(const httplib::Request &req, httplib::Response &res, Reply reply)
    {
        std::string body;
        {
            const std::lock_guard lock(m_gzipMutex);
            if (const auto it = m_gzipped.find(req.target); it != m_gzipped.end())
                body = it->second;
        }
        if (body.empty()) {
            body = gzipped(reply.body);
            if (body.empty()) { // leave it to the library
                write(res, reply);
                return;
            }
            const std::lock_guard lock(m_gzipMutex);
            if (m_gzipped.size() >= 64)
                m_gzipped.clear();
            m_gzipped.emplace(req.target, body);
        }
        // The library compresses whatever a client accepts compressed: this
        // body is compressed already.
        const_cast<httplib::Request &>(req).headers.erase("Accept-Encoding");
        reply.body = std::move(body);
        reply.headers.emplace_back("Content-Encoding", "gzip");
        write(res, reply);
    }

    static void write(httplib::Response &res, const Reply &reply)
    {
        res.status = reply.status;
        for (const auto &[k, v] : reply.headers)
            res.set_header(k, v);
        res.set_header("X-Simulated-By", "wattmere-simulator");
        res.set_content(reply.body, reply.contentType);
    }

    static void adminReply(httplib::Response &res, int status, const std::string &json)
    {
        res.status = status;
        res.set_content(json + "\n", "application/json");
    }

    static std::string quoted(const std::string &s)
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

    void handleAdmin(const httplib::Request &req, httplib::Response &res)
    {
        const std::string action = req.matches[1];
        auto bad = [&](const std::string &message) { adminReply(res, 400, "{\"error\":" + quoted(message) + "}"); };
        auto allowOnly = [&](std::initializer_list<const char *> keys) {
            for (const auto &[k, v] : req.params) {
                bool known = false;
                for (const char *key : keys)
                    known = known || k == key;
                if (!known) {
                    bad("unknown parameter '" + k + "' for /__admin/" + action);
                    return false;
                }
            }
            return true;
        };
        auto integer = [&](const char *key, long long min, long long max, long long &out) {
            if (!req.has_param(key))
                return true;
            const std::string v = req.get_param_value(key);
            const auto n = parseInteger(v, min, max);
            if (!n) {
                bad(std::string("invalid ") + key + " '" + v + "' (expected an integer from " + std::to_string(min)
                    + " to " + std::to_string(max) + ")");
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
                return !required;
            }
            out = percentDecode(req.get_param_value("route"));
            if (out.empty() || out[0] != '/' || out.rfind("/__admin", 0) == 0) {
                bad("invalid route '" + out + "' (a path beginning with '/', outside /__admin)");
                return false;
            }
            return true;
        };

        if (action == "fault") {
            std::string route;
            long long status = 0, delay = 0, times = -1;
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
            if (!req.has_param("status") && !req.has_param("delay_ms") && !req.has_param("mode"))
                return bad("give at least one of status, delay_ms and mode");
            if (f.status == 0 && f.delayMs == 0 && f.mode == FaultMode::None)
                m_control.clearFault(route);
            else
                m_control.setFault(route, f);
            return adminReply(res, 200, "{\"ok\":true,\"route\":" + quoted(route) + ",\"status\":" + std::to_string(f.status)
                                            + ",\"delay_ms\":" + std::to_string(f.delayMs) + ",\"mode\":"
                                            + quoted(faultModeName(f.mode)) + ",\"times\":" + std::to_string(f.remaining) + "}");
        }
        if (action == "clear") {
            std::string route;
            if (!allowOnly({"route"}) || !routeParam(true, route))
                return;
            m_control.clearFault(route);
            return adminReply(res, 200, "{\"ok\":true,\"route\":" + quoted(route) + "}");
        }
        if (action == "reset") {
            if (!allowOnly({}))
                return;
            m_control.reset();
            return adminReply(res, 200, "{\"ok\":true}");
        }
        if (action == "latency") {
            long long ms = -1;
            if (!allowOnly({"ms"}) || !integer("ms", 0, 600000, ms))
                return;
            if (ms < 0)
                return bad("missing parameter 'ms'");
            m_control.setLatency(static_cast<int>(ms));
            return adminReply(res, 200, "{\"ok\":true,\"latency_ms\":" + std::to_string(ms) + "}");
        }
        if (action == "manifest") {
            ManifestConfig m = m_control.manifest();
            long long build = m.build, min = m.minBuild;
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
            m_control.setManifest(m);
            return adminReply(res, 200, "{\"ok\":true,\"build\":" + std::to_string(m.build) + ",\"min\":"
                                            + std::to_string(m.minBuild) + ",\"installer\":"
                                            + (m.installerUrl ? "\"url\"" : "\"none\"") + "}");
        }
        if (action == "count") {
            std::string route;
            if (!allowOnly({"route"}) || !routeParam(false, route))
                return;
            return adminReply(res, 200, "{\"route\":" + quoted(route) + ",\"count\":" + std::to_string(m_control.count(route)) + "}");
        }
        if (action == "last") {
            std::string route;
            if (!allowOnly({"route"}) || !routeParam(false, route))
                return;
            return adminReply(res, 200, "{\"route\":" + quoted(route) + ",\"target\":" + quoted(m_control.lastTarget(route)) + "}");
        }
        if (action == "state") {
            if (!allowOnly({}))
                return;
            return adminReply(res, 200, m_control.summaryJson());
        }
        adminReply(res, 404, "{\"error\":" + quoted("unknown admin action '" + action
                                                    + "' (fault, clear, reset, latency, manifest, count, last, state)") + "}");
    }

    Options m_options;
    Services m_services;
    Control m_control;
    httplib::Server m_server;
    int m_listenSocket = -1;
    std::mutex m_gzipMutex;
    std::map<std::string, std::string> m_gzipped; // by request target
    std::string m_origin;
};

} // namespace

int main(int argc, char **argv)
{
    if (sodium_init() < 0) {
        std::cerr << "wattmere-simulator: libsodium failed to initialise\n";
        return 1;
    }
    const Options options = parseOptions(argc, argv);

    // Replies of a few hundred kilobytes are built and freed on every request:
    // keep such blocks in the heap for reuse instead of mapping fresh pages each
    // time (the page faults cost more than building the reply).
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);

    // Signals go to one waiting thread, which stops the server cleanly.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Simulator sim(options);
    sim.install();
    int port = options.port;
    if (port == 0) {
        port = sim.server().bind_to_any_port(kHost);
        if (port <= 0) {
            std::cerr << "wattmere-simulator: cannot listen on " << kHost << ": no free port\n";
            return 1;
        }
    } else if (!sim.server().bind_to_port(kHost, port)) {
        std::cerr << "wattmere-simulator: cannot listen on " << kHost << ":" << port
                  << " (is the port in use? try --port 0)\n";
        return 1;
    }
    sim.setPort(port);
    sim.lengthenListenQueue();

    std::thread([&sim, signals] {
        int sig = 0;
        sigwait(&signals, &sig);
        sim.control().stop();
        sim.server().stop();
    }).detach();

    std::printf("listening on %s:%d\n", kHost, port);
    std::fflush(stdout);
    const bool ok = sim.server().listen_after_bind();
    sim.control().stop();
    return ok ? 0 : 1;
}
