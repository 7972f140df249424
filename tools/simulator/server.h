#pragma once

// The simulator's HTTP server: the services behind their routes, with the
// run-time control applied to every request (latency, faults, counting) and
// replies that never change sent gzip-compressed once.

#include "control.h"
#include "options.h"
#include "services.h"

#include <httplib.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace wsim {

constexpr const char *kHost = "127.0.0.1";

class Simulator
{
public:
    explicit Simulator(const Options &o);

    httplib::Server &server() { return m_server; }

    // The HTTP library listens with a queue of 5 pending connections. A client
    // that opens a few dozen at once (every screen loading at start) would see
    // the rest dropped and retried a second later, so lengthen the queue once
    // the socket is bound.
    void lengthenListenQueue() const;
    Control &control() { return m_control; }
    void setPort(int port) { m_origin = std::string("http://") + kHost + ":" + std::to_string(port); }

    // Sets the server up and installs every route.
    void install();

private:
    using Builder = std::function<Reply(const httplib::Request &, Shape, Secs)>;

    // The route table: each service path and the call that builds its reply
    // (routes.cpp).
    void installRoutes();
    // Serves GET `pattern` with the reply `build` makes.
    void route(const std::string &pattern, Builder build);
    // Counts the request, waits the latency and any fault delay, then answers
    // with the fault's status or the reply `build` makes, shaped by the fault.
    void serve(const httplib::Request &req, httplib::Response &res, const Builder &build);
    // A reply that never changes, compressed once and then sent as it is: the
    // library would compress it anew for every request, which costs the
    // simulator more than building it.
    void writeGzipped(const httplib::Request &req, httplib::Response &res, Reply reply);
    static void write(httplib::Response &res, const Reply &reply);

    Options m_options;
    Services m_services;
    Control m_control;
    httplib::Server m_server;
    socket_t m_listenSocket = INVALID_SOCKET;
    std::mutex m_gzipMutex;
    std::map<std::string, std::string> m_gzipped; // by request target
    std::string m_origin;
};

} // namespace wsim
