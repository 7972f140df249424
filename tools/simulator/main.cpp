// wattmere-simulator: a local stand-in for the web services Wattmere reads
// (BMRS, the NESO portal, the Kestrane proxy and the update storage), with
// deterministic GB-like data and run-time fault injection. Loopback only.
// This file starts it: options, signals, the listening socket.

#include "options.h"
#include "time_util.h"
#include "server.h"

#include <sodium.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <malloc.h>
#include <pthread.h>
#endif

using namespace wsim;

int main(int argc, char **argv)
{
    if (sodium_init() < 0) {
        std::cerr << "wattmere-simulator: libsodium failed to initialise\n";
        return 1;
    }
    const Options options = parseOptions(argc, argv);
    if (options.clockStart)
        setClockStart(*options.clockStart);
    if (!options.installerFile.empty()) {
        std::ifstream in(options.installerFile, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::cerr << "wattmere-simulator: cannot read the installer " << options.installerFile << "\n";
            return 2;
        }
        if (bytes.empty()) {
            std::cerr << "wattmere-simulator: the installer " << options.installerFile << " is missing or empty\n";
            return 2;
        }
        Services::useInstallerFile(std::move(bytes));
    }

#ifdef __GLIBC__
    // Replies of a few hundred kilobytes are built and freed on every request:
    // keep such blocks in the heap for reuse instead of mapping fresh pages each
    // time (the page faults cost more than building the reply).
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif

#ifndef _WIN32
    // Signals go to one waiting thread, which stops the server cleanly.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
#endif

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

#ifdef _WIN32
    // Ctrl+C, Ctrl+Break and a closed console stop the server cleanly; Windows
    // calls the handler on a thread of its own.
    static Simulator *running = nullptr;
    running = &sim;
    SetConsoleCtrlHandler(
        [](DWORD) -> BOOL {
            running->control().stop();
            running->server().stop();
            return TRUE;
        },
        TRUE);
#else
    std::thread([&sim, signals] {
        int sig = 0;
        sigwait(&signals, &sig);
        sim.control().stop();
        sim.server().stop();
    }).detach();
#endif

    std::printf("listening on %s:%d\n", kHost, port);
    std::fflush(stdout);
    const bool ok = sim.server().listen_after_bind();
    sim.control().stop();
    return ok ? 0 : 1;
}
