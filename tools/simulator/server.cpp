// The simulator's HTTP server (see server.h): its settings, the fault modes
// applied to a reply, and gzip for replies that never change.

#include "server.h"

#include "elastic_pool.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace wsim {

namespace {

// What a `garbage` fault sends in place of a reply: broken XML, noise the
// size of the download, or an HTML error page.
std::string garbageBody(Family family, std::size_t size)
{
    switch (family) {
    case Family::Kestrane:
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROWSET>\n  "
               "<ROW><Status>Generating</Status><Bmu>T_ALDRB-1</Status>\n";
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

} // namespace

Simulator::Simulator(const Options &o)
    : m_options(o)
    , m_services(o.seed, o.bucket, o.releaseKey, o.profile)
    , m_control(o.latencyMs, o.manifest)
{
}

void Simulator::lengthenListenQueue() const
{
    if (m_listenSocket != INVALID_SOCKET)
        ::listen(m_listenSocket, SOMAXCONN);
}

void Simulator::install()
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
    // On Windows SO_REUSEADDR would let it share the port; SO_EXCLUSIVEADDRUSE is
    // what keeps it out there (and a closed port is free at once anyway).
    m_server.set_socket_options([this](socket_t sock) {
#ifdef _WIN32
        const BOOL yes = TRUE;
        ::setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&yes), sizeof yes);
#else
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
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
    installRoutes();
}

void Simulator::route(const std::string &pattern, Builder build)
{
    m_server.Get(pattern, [this, build = std::move(build)](const httplib::Request &req, httplib::Response &res) {
        serve(req, res, build);
    });
}

void Simulator::serve(const httplib::Request &req, httplib::Response &res, const Builder &build)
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
        case FaultMode::Empty:
            shape = Shape::Empty;
            break;
        case FaultMode::Bare:
            shape = Shape::Bare;
            break;
        case FaultMode::WrongType:
            shape = Shape::WrongType;
            break;
        default:
            break;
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

void Simulator::writeGzipped(const httplib::Request &req, httplib::Response &res, Reply reply)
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

void Simulator::write(httplib::Response &res, const Reply &reply)
{
    res.status = reply.status;
    for (const auto &[k, v] : reply.headers)
        res.set_header(k, v);
    res.set_header("X-Simulated-By", "wattmere-simulator");
    res.set_content(reply.body, reply.contentType);
}

} // namespace wsim
