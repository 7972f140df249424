#pragma once

// Reply bodies of the simulated services. Each builder is a pure function of
// the model, the request and the clock, so tests can ask for the same day twice
// and get the same bytes.
//
// The builders of each service live in a file of their own: bmrs_datasets.cpp,
// neso_datastore.cpp, kestrane_xml.cpp and update_storage.cpp; services.cpp
// holds what they share.

#include "grid_model.h"

#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace wsim {

struct Reply
{
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    // Every request for the same target gets this same reply (it depends on
    // nothing that changes with time), so its encoded form may be kept.
    bool immutable = false;
};

// How a route is asked to shape an otherwise normal reply (fault modes that
// change content rather than transport).
enum class Shape { Normal, Empty, Bare, WrongType, Garbage };

// The service family of a path; decides the style of error bodies.
enum class Family { Bmrs, Neso, Kestrane, Storage, Download, Other };
Family familyOf(const std::string &path);
Reply errorReply(Family family, int status, const std::string &detail);
const char *reasonPhrase(int status);

using Params = std::multimap<std::string, std::string>;

// Which picture of the services to answer in. Live: the shapes the real
// services use today (Europe/London settlement days, FREQ's "frequency" rows
// newest first, NDF and WINDFOR ignoring settlementDate, the portal's current
// field names, Kestrane XML without a charset, occasional nulls). Spec: the
// idealised picture (UTC days, a reply per settlement date).
enum class Profile { Live, Spec };

struct ManifestConfig
{
    int build = 1;
    int minBuild = 1;
    bool installerUrl = true; // false: publish an empty installer address
};

class Services
{
public:
    Services(std::uint64_t seed, std::string bucket, std::string releaseKey, Profile profile = Profile::Live);

    const GridModel &model() const { return m_model; }
    Profile profile() const { return m_profile; }
    bool live() const { return m_profile == Profile::Live; }
    const std::string &bucket() const { return m_bucket; }
    const std::string &releaseKey() const { return m_releaseKey; }
    std::string manifestObject() const { return "releases/" + m_releaseKey + "/version.json"; }
    std::string installerPath(int build) const;

    // BMRS (paths below /bmrs/api/v1)
    Reply fuelHh(const Params &q, Secs now, Shape shape) const;
    Reply fuelInst(const Params &q, Secs now, Shape shape) const;
    Reply frequency(const Params &q, Secs now, Shape shape) const;
    Reply ndf(const Params &q, Secs now, Shape shape) const;
    Reply windForecast(const Params &q, Secs now, Shape shape) const;
    Reply systemPrices(const std::string &date, Secs now, Shape shape) const;
    Reply marketIndex(const Params &q, Secs now, Shape shape) const;
    // The latest forecast of each period or hour in a window of start times
    // (/forecast/demand/day-ahead/latest, /forecast/generation/wind/latest).
    Reply demandForecastLatest(const Params &q, Secs now, Shape shape) const;
    Reply windForecastLatest(const Params &q, Secs now, Shape shape) const;
    // Solar and wind outturn estimates by publish time (/datasets/AGWS).
    Reply windSolarOutturn(const Params &q, Secs now, Shape shape) const;
    // System warnings: /system/warnings (with each warning's type) and
    // /datasets/SYSWARN (the dataset's rows, without it).
    Reply systemWarnings(const Params &q, Secs now, Shape shape, bool datasetRows) const;
    // NESO portal
    Reply datastoreSearch(const Params &q, Secs now, Shape shape) const;
    // Kestrane proxy
    Reply sipModel(const Params &q, Secs now, Shape shape) const;
    Reply bmuStatus(Secs now, Shape shape) const;
    // Storage and downloads
    Reply storageObject(const std::string &bucket, const std::string &object, const Params &q,
                        const ManifestConfig &manifest, const std::string &origin, Shape shape) const;
    Reply installer(int build, Shape shape) const;

    // The fake Windows installer and Linux package of a build. With
    // useInstallerFile (--installer), every build's Windows installer is the
    // bytes of that file instead: a real program, for the Windows update test.
    static std::string installerBytes(int build);
    static void useInstallerFile(std::string bytes);
    static std::string linuxPackageBytes(int build);
    // The base64 Ed25519 signature of a release file as the update checker
    // checks it: over "wattmere-installer\n{platform}\n{build}\n" followed by
    // the file's SHA-512 (64 raw bytes), made with the TEST key.
    static std::string signatureBase64(const std::string &platform, int build, const std::string &bytes);
    static std::string publicKeyBase64();
    // The storage object that holds a build's Linux package.
    std::string linuxPackageObject(int build) const;

private:
    std::string manifestJson(const ManifestConfig &manifest, const std::string &origin) const;

    std::string fuelRecord(const char *dataset, Secs publish, Secs start, const FuelValue &f) const;
    Reply ndfLive(Secs now, Shape shape) const;
    Reply windForecastLive(Secs now, Shape shape) const;
    // The portal's demand data update table (neso_datastore.cpp).
    Reply demandDataUpdate(const std::map<std::string, std::string> &filters, long long limit, long long offset,
                           Secs now, Shape shape) const;

    GridModel m_model;
    Profile m_profile;
    SettlementCalendar m_calendar;
    std::string m_bucket;
    std::string m_releaseKey;

    // FUELHH replies for windows that ended before the time of the request never
    // change: the latest few dozen are kept, so days asked for again (every
    // screen's start) are answered without being built anew. The profile is
    // fixed for the process, so kept replies are always the profile's. Any thread.
    using FuelHhKey = std::tuple<Secs, Secs, Shape>;
    mutable std::mutex m_fuelHhMutex;
    mutable std::map<FuelHhKey, Reply> m_fuelHhReplies;
};

// Puts a value of the wrong JSON type in the first (or last) occurrence of "key".
std::string corruptJsonKey(const std::string &body, const std::string &key, bool last = false);

} // namespace wsim
