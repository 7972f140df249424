// wattmere-simulator: a local stand-in for the web services Wattmere reads
// (BMRS, the NESO portal, the Kestrane proxy and the update storage), with
// deterministic GB-like data and run-time fault injection. Loopback only.
// This file starts it: options, signals, the listening socket.

#include "options.h"
#include "server.h"

#include <sodium.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <malloc.h>
#include <pthread.h>
#include <thread>

using namespace wsim;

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
