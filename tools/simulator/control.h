#pragma once

// Run-time control of the simulator: injected faults, added latency, the
// published manifest and request counters. Shared by the server's worker
// threads, so every member is guarded by one mutex.

#include "services.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace wsim {

enum class FaultMode { None, Hang, Truncate, Garbage, WrongType, Empty, Bare };

const char *faultModeName(FaultMode mode);
bool parseFaultMode(const std::string &text, FaultMode &mode);

struct Fault
{
    int status = 0;  // 0: the normal status
    int delayMs = 0; // before answering
    FaultMode mode = FaultMode::None;
    int remaining = -1; // requests left to affect; -1: until reset
};

// A route names a path or a folder of paths: "/a/b" matches "/a/b" and "/a/b/c".
bool routeMatches(const std::string &route, const std::string &path);

class Control
{
public:
    Control(int latencyMs, ManifestConfig manifest);

    // Counts the request and returns the fault that applies to it (the most
    // specific matching route), using up one of its remaining uses.
    Fault onRequest(const std::string &path, const std::string &target);

    void setFault(const std::string &route, const Fault &fault);
    void clearFault(const std::string &route);
    void reset();
    void setLatency(int ms);
    int latency() const;
    void setManifest(const ManifestConfig &manifest);
    ManifestConfig manifest() const;

    std::uint64_t count(const std::string &route) const; // "" counts every request
    std::string lastTarget(const std::string &route) const;
    // Path and query of every request on the route since start or reset, in
    // the order they came (the newest kLogLimit), as a JSON array of strings.
    std::string logJson(const std::string &route) const;
    static constexpr std::size_t kLogLimit = 20000;
    std::string summaryJson() const;

    // Waits for ms milliseconds, or less when the simulator stops or is reset.
    void sleep(int ms);
    // Holds a request until the simulator stops or is reset (at most ten minutes).
    void hang();
    void stop();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::uint64_t m_resets = 0;
    const int m_defaultLatency;
    int m_latency;
    const ManifestConfig m_defaultManifest;
    ManifestConfig m_manifest;
    std::map<std::string, Fault> m_faults;
    std::map<std::string, std::uint64_t> m_counts;
    std::map<std::string, std::string> m_last;
    std::uint64_t m_sequence = 0;
    std::map<std::string, std::uint64_t> m_lastSequence;
    std::deque<std::pair<std::string, std::string>> m_log; // path, target
};

} // namespace wsim
