/*
 * Runs a dbus-daemon as a child process on a socket in a temporary directory and hands out named
 * client connections to it. start() has to succeed before connect(), which uses the address the
 * daemon printed. The names are kept so that the destructor can drop the connections before it
 * ends the daemon.
 */
#include "private_bus.h"

#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

namespace wattmere::test {

namespace {

// Bounds each single wait, not their sum: the destructor may spend it twice, 20 s, on a daemon
// that ignores terminate().
constexpr int kStartGuardMs = 10000;
constexpr int kCallGuardMs = 10000;

// QtDBus keeps connections by name for the whole process; the prefix keeps a test's "app"
// ("wattmere-test-app") clear of names used elsewhere.
QString prefixedName(const QString &name)
{
    return QStringLiteral("wattmere-test-") + name;
}

} // namespace

PrivateBus::PrivateBus() = default;

PrivateBus::~PrivateBus()
{
    // This frees the names too: connectToBus() returns an existing connection of the same name, so
    // the next bus's "app" would otherwise still be tied to this daemon.
    for (const QString &name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(prefixedName(name));
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(kStartGuardMs))
            m_daemon.kill();
        m_daemon.waitForFinished(kStartGuardMs);
    }
}

bool PrivateBus::start()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        m_error = QStringLiteral("no dbus-daemon on the PATH (scripts/install-deps.sh installs it)");
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary directory: ") + m_dir.errorString();
        return false;
    }
    // No <servicedir>: nothing is started on demand.
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write ") + config;
        return false;
    }
    file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                   .arg(m_dir.filePath(QStringLiteral("bus")))
                   .toUtf8());
    // Closed before the start, so that the daemon doesn't read a file whose text is still buffered
    // here.
    file.close();

    m_daemon.setProgram(daemon);
    // --nofork keeps the daemon our own child, which terminate() can reach.
    m_daemon.setArguments(
        {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.start();
    if (!m_daemon.waitForStarted(kStartGuardMs)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_daemon.errorString();
        return false;
    }
    // The address may come in pieces, hence the loop up to the newline. A daemon that exits early
    // leaves the line empty, and its stderr gives the reason.
    QByteArray line;
    while (!line.contains('\n') && m_daemon.waitForReadyRead(kStartGuardMs))
        line += m_daemon.readAllStandardOutput();
    m_address = QString::fromUtf8(line).trimmed();
    if (m_address.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon printed no address: ")
            + QString::fromUtf8(m_daemon.readAllStandardError());
        return false;
    }
    return true;
}

QDBusConnection PrivateBus::connect(const QString &name)
{
    m_connections.append(name);
    return QDBusConnection::connectToBus(m_address, prefixedName(name));
}

void PrivateBus::disconnect(const QString &name)
{
    m_connections.removeAll(name);
    QDBusConnection::disconnectFromBus(prefixedName(name));
}

QDBusMessage callAndWait(const QDBusConnection &connection, const QDBusMessage &call)
{
    QDBusPendingCall pending = connection.asyncCall(call);
    if (!pending.isFinished()) {
        QDBusPendingCallWatcher watcher(pending);
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        // With the loop as its context, the timer dies with it when the answer comes first.
        QTimer::singleShot(kCallGuardMs, &loop, &QEventLoop::quit);
        if (!pending.isFinished())
            loop.exec();
    }
    return pending.reply();
}

} // namespace wattmere::test
