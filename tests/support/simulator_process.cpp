/*
 * Launches the simulator executable as a child process, learns its port from the line it prints,
 * and then steers it with blocking HTTP requests to its admin routes. The constructor returns only
 * once the port is known or the start has failed, and a failure is left in m_error for the caller
 * to check. Fault, latency, manifest and reset calls go through adminOk, which wants status 200,
 * while the queries read the JSON body of the reply from admin. The process lives as long as the
 * object, whose destructor ends it.
 */
#include "simulator_process.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>

#include <optional>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace wattmere {

namespace {

constexpr int kStartTimeoutMs = 30000; // generous: sanitizer builds on a busy machine
// Applied separately to connecting, to writing and to reading, so one admin call can block for
// longer than this in total.
constexpr int kAdminTimeoutMs = 15000;

} // namespace

QString SimulatorProcess::executablePath()
{
    return QStringLiteral(WATTMERE_SIMULATOR_EXECUTABLE);
}

namespace {

// The profile the arguments name, if they name one.
std::optional<SimulatorProfile> namedProfile(const QStringList &arguments)
{
    // The first mention wins. Both spellings are understood: "--profile live" takes the next
    // argument, and "--profile=live" drops the 10 characters of the prefix. A trailing "--profile"
    // with nothing after it gives an empty value, which counts as Spec like any other word than
    // "live".
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString value;
        if (arguments[i] == QStringLiteral("--profile"))
            value = arguments.value(i + 1);
        else if (arguments[i].startsWith(QStringLiteral("--profile=")))
            value = arguments[i].mid(10);
        else
            continue;
        return value == QStringLiteral("live") ? SimulatorProfile::Live : SimulatorProfile::Spec;
    }
    return std::nullopt;
}

QStringList withProfile(SimulatorProfile profile, const QStringList &arguments)
{
    // Arguments that already name a profile pass unchanged, so the option is not given twice.
    if (namedProfile(arguments))
        return arguments;
    return QStringList{QStringLiteral("--profile"),
                       profile == SimulatorProfile::Live ? QStringLiteral("live") : QStringLiteral("spec")}
    + arguments;
}

} // namespace

SimulatorProcess::SimulatorProcess(const QStringList &extraArguments)
    : SimulatorProcess(SimulatorProfile::Spec, extraArguments)
{
}

std::unique_ptr<SimulatorProcess> SimulatorProcess::live(const QStringList &extraArguments)
{
    return std::make_unique<SimulatorProcess>(SimulatorProfile::Live, extraArguments);
}

// A profile named in the arguments beats the parameter, both in m_profile and on the command line:
// live({"--profile=spec"}) runs and reports Spec.
SimulatorProcess::SimulatorProcess(SimulatorProfile profile, const QStringList &requestedArguments)
    : m_profile(namedProfile(requestedArguments).value_or(profile))
{
    const QStringList extraArguments = withProfile(profile, requestedArguments);
    // Standard error goes straight to the test's own, leaving only standard output to be searched
    // for the port.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_LINUX
    // Should the test process die without running destructors, the simulator goes too.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    m_process.start(executablePath(), QStringList{QStringLiteral("--port"), QStringLiteral("0")} + extraArguments);
    if (!m_process.waitForStarted(kStartTimeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(executablePath(), m_process.errorString());
        return;
    }
    static const QRegularExpression listening(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)\\s*$"));
    QDeadlineTimer deadline(kStartTimeoutMs);
    QByteArray seen;
    while (!deadline.hasExpired()) {
        // Only whole lines are matched; a line that arrived in pieces could otherwise yield a
        // cut-off port, such as 49 for 49152. Lines still buffered are read before the process
        // state is looked at, so output printed just before an exit is not lost.
        if (!m_process.canReadLine()) {
            if (m_process.state() != QProcess::Running)
                break;
            // At least 1 ms, because the deadline may run out after the loop's check; a negative
            // timeout would mean waiting without limit.
            m_process.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
            continue;
        }
        const QByteArray line = m_process.readLine();
        seen += line;
        const auto match = listening.match(QString::fromUtf8(line));
        if (match.hasMatch()) {
            m_port = static_cast<quint16>(match.captured(1).toUInt());
            return;
        }
    }
    // The output is filled in last, so that a "%1" within it is not taken for a placeholder.
    m_error = QStringLiteral("the simulator did not report its port (state %1, exit code %2, output: %3)")
                  .arg(int(m_process.state()))
                  .arg(m_process.exitCode())
                  .arg(QString::fromUtf8(seen + m_process.readAll()));
}

SimulatorProcess::~SimulatorProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
#ifdef Q_OS_WIN
    // A console program gets no message to close on: end it at once (it keeps
    // nothing that needs a clean stop).
    m_process.kill();
    m_process.waitForFinished(5000);
    return;
#endif
    // Asks for a clean stop first and kills only after 10 seconds. The wait after the kill lets
    // the process be gone before m_process is destroyed.
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool SimulatorProcess::isRunning() const
{
    // A process that is up but never reported its port does not count as running.
    return m_port != 0 && m_process.state() == QProcess::Running;
}

QString SimulatorProcess::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

SimulatorProcess::AdminReply SimulatorProcess::admin(const QString &action, const QList<QPair<QString, QString>> &query)
{
    AdminReply reply;
    if (m_port == 0) {
        m_error = QStringLiteral("the simulator is not running");
        return reply;
    }
    QByteArray target = "/__admin/" + action.toUtf8();
    for (qsizetype i = 0; i < query.size(); ++i) {
        // Encoding keeps a '&', '=' or '/' inside a value from being read as part of the target:
        // route "/a" and status 404 become "?route=%2Fa&status=404".
        target += (i == 0 ? '?' : '&') + QUrl::toPercentEncoding(query[i].first) + '='
            + QUrl::toPercentEncoding(query[i].second);
    }
    // A blocking socket: no event loop runs, so no other test code resumes meanwhile.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
    if (!socket.waitForConnected(kAdminTimeoutMs)) {
        m_error = QStringLiteral("admin %1: %2").arg(action, socket.errorString());
        return reply;
    }
    // "Connection: close" matters: the read loop below takes the disconnect as the end of the
    // answer and does not look at Content-Length.
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port)
                 + "\r\nConnection: close\r\n\r\n");
    socket.waitForBytesWritten(kAdminTimeoutMs);
    QByteArray raw;
    QDeadlineTimer deadline(kAdminTimeoutMs);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        if (socket.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))))
            raw += socket.readAll();
    }
    // Picks up bytes that arrived together with the disconnect, which ends the loop before they
    // are read.
    raw += socket.readAll();
    const qsizetype split = raw.indexOf("\r\n\r\n");
    // "HTTP/1.1 200 OK" splits into three parts, with the status at index 1.
    const QList<QByteArray> statusLine = raw.left(raw.indexOf("\r\n")).split(' ');
    if (split < 0 || statusLine.size() < 2) {
        m_error = QStringLiteral("admin %1: no complete answer").arg(action);
        return reply;
    }
    reply.status = statusLine[1].toInt();
    reply.body = raw.mid(split + 4);
    return reply;
}

bool SimulatorProcess::adminOk(const QString &action, const QList<QPair<QString, QString>> &query)
{
    const AdminReply reply = admin(action, query);
    if (reply.status == 200)
        return true;
    // Status 0 means that no answer came; admin has then already set m_error, and its more exact
    // message is kept.
    if (reply.status != 0)
        m_error = QStringLiteral("admin %1 answered %2: %3")
                      .arg(action)
                      .arg(reply.status)
                      .arg(QString::fromUtf8(reply.body.trimmed()));
    return false;
}

bool SimulatorProcess::setFault(const QString &route, int status)
{
    return adminOk(QStringLiteral("fault"),
                   {{QStringLiteral("route"), route}, {QStringLiteral("status"), QString::number(status)}});
}

bool SimulatorProcess::setFault(const QString &route, const SimulatorFault &fault)
{
    // Only fields that are set are sent: status 503 with times 2 gives route, status and times.
    QList<QPair<QString, QString>> query{{QStringLiteral("route"), route}};
    if (fault.status != 0)
        query.append({QStringLiteral("status"), QString::number(fault.status)});
    if (fault.delayMs != 0)
        query.append({QStringLiteral("delay_ms"), QString::number(fault.delayMs)});
    if (!fault.mode.isEmpty())
        query.append({QStringLiteral("mode"), fault.mode});
    if (fault.times > 0)
        query.append({QStringLiteral("times"), QString::number(fault.times)});
    // Nothing but the route means an empty fault, which removes the one in place.
    if (query.size() == 1)
        return clearFault(route);
    return adminOk(QStringLiteral("fault"), query);
}

bool SimulatorProcess::setFaultMode(const QString &route, const QString &mode)
{
    SimulatorFault fault;
    fault.mode = mode;
    return setFault(route, fault);
}

bool SimulatorProcess::clearFault(const QString &route)
{
    return adminOk(QStringLiteral("clear"), {{QStringLiteral("route"), route}});
}

bool SimulatorProcess::setLatency(int ms)
{
    return adminOk(QStringLiteral("latency"), {{QStringLiteral("ms"), QString::number(ms)}});
}

bool SimulatorProcess::setManifest(int build, int minBuild, bool installerUrl)
{
    return adminOk(QStringLiteral("manifest"),
                   {{QStringLiteral("build"), QString::number(build)},
                    {QStringLiteral("min"), QString::number(minBuild)},
                    {QStringLiteral("installer"), installerUrl ? QStringLiteral("url") : QStringLiteral("none")}});
}

bool SimulatorProcess::reset()
{
    return adminOk(QStringLiteral("reset"), {});
}

// Returns -1 when the request fails or the reply holds no whole-number count, so 0 really means no
// requests. An empty route sends no filter.
qint64 SimulatorProcess::requestCount(const QString &route)
{
    QList<QPair<QString, QString>> query;
    if (!route.isEmpty())
        query.append({QStringLiteral("route"), route});
    const AdminReply reply = admin(QStringLiteral("count"), query);
    if (reply.status != 200)
        return -1;
    return QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("count")).toInteger(-1);
}

QString SimulatorProcess::lastRequest(const QString &route)
{
    QList<QPair<QString, QString>> query;
    if (!route.isEmpty())
        query.append({QStringLiteral("route"), route});
    const AdminReply reply = admin(QStringLiteral("last"), query);
    // The status is not checked: an empty or unparsable body simply ends up as an empty string.
    return QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("target")).toString();
}

std::optional<QStringList> SimulatorProcess::requestLog(const QString &route)
{
    QList<QPair<QString, QString>> query;
    if (!route.isEmpty())
        query.append({QStringLiteral("route"), route});
    const AdminReply reply = admin(QStringLiteral("log"), query);
    // nullopt marks a failed request, as distinct from an empty list of targets.
    if (reply.status != 200)
        return std::nullopt;
    QStringList targets;
    for (const QJsonValue &target :
         QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("targets")).toArray())
        targets.append(target.toString());
    return targets;
}

} // namespace wattmere
