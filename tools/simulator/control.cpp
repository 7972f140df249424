// Run-time control of the simulator (see control.h): fault routes, latency,
// the published manifest and the request counters behind the admin API.

#include "control.h"
#include "services_detail.h"

#include <chrono>

namespace wsim {

using detail::plainJsonString;

// Records each request and picks the fault for it in one locked step, then lets request threads
// wait on a condition variable until time runs out or a reset, a fault's removal or a stop wakes
// them. A request's fault, the counts, the last target and the log all go through the same route
// matching, so a route string covers the same paths in each. Waiters compare a reset counter noted
// when they start, so earlier resets do not release them. The stopping flag stays set once raised
// and ends later waits at once.
const char *faultModeName(FaultMode mode)
{
    switch (mode) {
    case FaultMode::None:
        return "none";
    case FaultMode::Hang:
        return "hang";
    case FaultMode::Truncate:
        return "truncate";
    case FaultMode::Garbage:
        return "garbage";
    case FaultMode::WrongType:
        return "wrongtype";
    case FaultMode::Empty:
        return "empty";
    case FaultMode::Bare:
        return "bare";
    }
    // Every enumerator returns above, so only a value outside the enum, such as one made by a
    // cast, gets here.
    return "none";
}

bool parseFaultMode(const std::string &text, FaultMode &mode)
{
    // A new mode must be added to this list as well as to faultModeName, or its name cannot be
    // parsed. The match is case-sensitive, and mode keeps its old value on failure.
    for (FaultMode m : {FaultMode::None, FaultMode::Hang, FaultMode::Truncate, FaultMode::Garbage, FaultMode::WrongType,
                        FaultMode::Empty, FaultMode::Bare}) {
        if (text == faultModeName(m)) {
            mode = m;
            return true;
        }
    }
    return false;
}

bool routeMatches(const std::string &route, const std::string &path)
{
    if (route.empty())
        return true;
    if (path.compare(0, route.size(), route) != 0)
        return false;
    // The prefix must end at a path boundary: "/a/b" takes "/a/b/c" but not "/a/bc". The index is
    // in range because equal lengths have already returned true.
    return path.size() == route.size() || route.back() == '/' || path[route.size()] == '/';
}

Control::Control(int latencyMs, ManifestConfig manifest)
    : m_defaultLatency(latencyMs)
    , m_latency(latencyMs)
    , m_defaultManifest(manifest)
    , m_manifest(manifest)
{
}

Fault Control::onRequest(const std::string &path, const std::string &target)
{
    std::lock_guard lock(m_mutex);
    ++m_counts[path];
    m_last[path] = target;
    // Numbers start at 1, so any recorded path beats the 0 that lastTarget starts from.
    m_lastSequence[path] = ++m_sequence;
    m_log.emplace_back(path, target);
    if (m_log.size() > kLogLimit)
        m_log.pop_front();
    auto best = m_faults.end();
    // The longest matching route wins, with "" as the weakest fallback. Two matching routes are
    // both prefixes of the path, so equal length would mean the same key and ties cannot occur.
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it)
        if (routeMatches(it->first, path) && (best == m_faults.end() || it->first.size() > best->first.size()))
            best = it;
    if (best == m_faults.end())
        return {};
    // Copied before the count drops, since the erase below would leave best dangling.
    Fault f = best->second;
    // With remaining at 2, the first request leaves 1 and the second erases the fault. Zero and
    // negative counts are not touched, so such a fault stays.
    if (best->second.remaining > 0 && --best->second.remaining == 0)
        m_faults.erase(best);
    return f;
}

void Control::setFault(const std::string &route, const Fault &fault)
{
    std::lock_guard lock(m_mutex);
    m_faults[route] = fault;
}

// Removes only the exact key, not routes below it. The reset counter is shared by all waiters, so
// this also ends waits on other routes.
void Control::clearFault(const std::string &route)
{
    {
        std::lock_guard lock(m_mutex);
        m_faults.erase(route);
        ++m_resets; // release requests held by that fault
    }
    m_wake.notify_all();
}

void Control::reset()
{
    {
        std::lock_guard lock(m_mutex);
        m_faults.clear();
        m_counts.clear();
        m_last.clear();
        m_lastSequence.clear();
        m_log.clear();
        m_latency = m_defaultLatency;
        m_manifest = m_defaultManifest;
        ++m_resets;
    }
    m_wake.notify_all();
}

void Control::setLatency(int ms)
{
    std::lock_guard lock(m_mutex);
    m_latency = ms;
}

int Control::latency() const
{
    std::lock_guard lock(m_mutex);
    return m_latency;
}

void Control::setManifest(const ManifestConfig &manifest)
{
    std::lock_guard lock(m_mutex);
    m_manifest = manifest;
}

ManifestConfig Control::manifest() const
{
    std::lock_guard lock(m_mutex);
    return m_manifest;
}

std::uint64_t Control::count(const std::string &route) const
{
    std::lock_guard lock(m_mutex);
    std::uint64_t n = 0;
    for (const auto &[path, c] : m_counts)
        if (routeMatches(route, path))
            n += c;
    return n;
}

std::string Control::lastTarget(const std::string &route) const
{
    std::lock_guard lock(m_mutex);
    std::string target;
    std::uint64_t newest = 0;
    for (const auto &[path, seq] : m_lastSequence) {
        if (routeMatches(route, path) && seq > newest) {
            newest = seq;
            // onRequest writes both maps together and reset clears both, so at() finds the path.
            target = m_last.at(path);
        }
    }
    return target;
}

std::string Control::logJson(const std::string &route) const
{
    std::lock_guard lock(m_mutex);
    std::string out = "[";
    for (const auto &[path, target] : m_log) {
        if (!routeMatches(route, path))
            continue;
        if (out.size() > 1)
            out += ',';
        out += plainJsonString(target);
    }
    return out + "]";
}

std::string Control::summaryJson() const
{
    // The mutex is not recursive, so the code below reads the members directly instead of calling
    // latency() or manifest().
    std::lock_guard lock(m_mutex);
    std::uint64_t total = 0;
    std::string paths;
    for (const auto &[path, c] : m_counts) {
        total += c;
        paths += (paths.empty() ? "" : ",") + plainJsonString(path) + ":" + std::to_string(c);
    }
    std::string faults;
    for (const auto &[route, f] : m_faults) {
        faults += (faults.empty() ? "" : ",") + plainJsonString(route) + ":{\"status\":" + std::to_string(f.status)
            + ",\"delay_ms\":" + std::to_string(f.delayMs) + ",\"mode\":" + plainJsonString(faultModeName(f.mode))
            + ",\"times\":" + std::to_string(f.remaining) + "}";
    }
    return "{\"total\":" + std::to_string(total) + ",\"latency_ms\":" + std::to_string(m_latency) + ",\"paths\":{"
        + paths + "},\"faults\":{" + faults + "},\"manifest\":{\"build\":" + std::to_string(m_manifest.build)
        + ",\"min\":" + std::to_string(m_manifest.minBuild)
        + ",\"installer\":" + (m_manifest.installerUrl ? "true" : "false") + "}}";
}

void Control::sleep(int ms)
{
    if (ms <= 0)
        return;
    std::unique_lock lock(m_mutex);
    // Comparing with this value tells a real reset from a spurious wake-up.
    const std::uint64_t resets = m_resets;
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_stopping || m_resets != resets; });
}

void Control::hang()
{
    std::unique_lock lock(m_mutex);
    const std::uint64_t resets = m_resets;
    m_wake.wait_for(lock, std::chrono::minutes(10), [&] { return m_stopping || m_resets != resets; });
}

void Control::stop()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so that a waiter cannot test the flag, miss the notification and
        // then go to sleep.
        m_stopping = true;
    }
    m_wake.notify_all();
}

} // namespace wsim
