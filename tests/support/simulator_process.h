#pragma once

// Runs the local service simulator (tools/simulator) for end-to-end tests.
//
//     wattmere::SimulatorProcess sim;               // starts on a free port
//     QVERIFY2(sim.isRunning(), qPrintable(sim.errorString()));
//     BmrsService bmrs(sim.origin());               // e.g. http://127.0.0.1:40123
//     sim.setFault("/bmrs/api/v1/datasets/FUELINST", 500);
//     ... run the client ...
//     QCOMPARE(sim.requestCount("/bmrs/api/v1/datasets/FUELINST"), 1);
//     sim.reset();
//
// The simulator answers in one of two profiles. Tests get `spec` (the
// idealised replies: UTC settlement days, one reply per settlement date)
// unless they ask for `live`, the shapes the real services use:
//
//     wattmere::SimulatorProcess live(wattmere::SimulatorProfile::Live);
//     auto sim = wattmere::SimulatorProcess::live({"--seed", "7"});
//
// Extra arguments that name a profile themselves ("--profile", "live") win.
//
// Routes are decoded request paths; a route also covers the paths below it
// ("/bmrs" covers every BMRS dataset). Admin calls are blocking and never
// enter the event loop, so they are safe between co_awaits. The process is
// stopped in the destructor.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace wattmere {

enum class SimulatorProfile { Spec, Live };

struct SimulatorFault
{
    int status = 0;  // HTTP status to answer with; 0 keeps the normal one
    int delayMs = 0; // extra delay before the reply
    QString mode;    // "", "hang", "truncate", "garbage", "wrongtype", "empty" or "bare"
    int times = 0;   // number of requests affected; 0: until reset
};

class SimulatorProcess
{
public:
    // Starts the simulator on a free port and waits until it listens.
    // extraArguments go to the simulator, e.g. {"--seed", "7"}; the profile is
    // spec unless they name one.
    explicit SimulatorProcess(const QStringList &extraArguments = {});
    explicit SimulatorProcess(SimulatorProfile profile, const QStringList &extraArguments = {});
    // A simulator answering in the live profile.
    static std::unique_ptr<SimulatorProcess> live(const QStringList &extraArguments = {});
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess &) = delete;
    SimulatorProcess &operator=(const SimulatorProcess &) = delete;

    bool isRunning() const;
    QString errorString() const { return m_error; }
    quint16 port() const { return m_port; }
    SimulatorProfile profile() const { return m_profile; }

    // "http://127.0.0.1:PORT": the origin of every simulated service.
    QString origin() const;
    QUrl url(const QString &pathAndQuery) const { return QUrl(origin() + pathAndQuery); }

    // Fault injection; each returns false (and sets errorString) when the
    // simulator refused or did not answer.
    bool setFault(const QString &route, int status);
    bool setFault(const QString &route, const SimulatorFault &fault);
    bool setFaultMode(const QString &route, const QString &mode);
    bool clearFault(const QString &route);
    bool setLatency(int ms);
    // Publishes a manifest naming `build` with minimum `minBuild`; with
    // installerUrl false its "windowsInstallerUrl" is empty.
    bool setManifest(int build, int minBuild, bool installerUrl = true);
    // Clears faults, counters and latency and restores the manifest.
    bool reset();

    // Requests counted on a route since start or the last reset (every route
    // when empty); -1 if the simulator did not answer.
    qint64 requestCount(const QString &route = {});
    // Path and query of the newest request on a route ("" if none).
    QString lastRequest(const QString &route = {});
    // Path and query of every request on a route (all routes when empty) since
    // start or the last reset, oldest first; none if the simulator did not
    // answer.
    std::optional<QStringList> requestLog(const QString &route = {});

    struct AdminReply
    {
        int status = 0; // 0: no answer
        QByteArray body;
    };
    // Raw call of /__admin/{action}; values are percent-encoded here.
    AdminReply admin(const QString &action, const QList<QPair<QString, QString>> &query = {});

    static QString executablePath();
    // Storage path of the manifest under the default bucket and release key.
    static QString manifestPath() { return QStringLiteral("/v0/b/wattmere-demo/o/releases%2Fwattmere%2Fversion.json"); }

private:
    bool adminOk(const QString &action, const QList<QPair<QString, QString>> &query);

    QProcess m_process;
    SimulatorProfile m_profile = SimulatorProfile::Spec;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace wattmere
