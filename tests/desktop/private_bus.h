#pragma once

// A D-Bus session of a test's own (Linux): a dbus-daemon started for it with
// a configuration that lets every client own any name and starts no service
// by itself, so that nothing of the user's session (their notification
// server, their tray) is ever reached or started.
//
//     PrivateBus bus;
//     QVERIFY2(bus.start(), qPrintable(bus.error()));
//     QDBusConnection app = bus.connect(u"app"_s);      // one client
//     QDBusConnection server = bus.connect(u"server"_s); // another

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace wattmere::test {

class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Starts the daemon; false (and error()) when it could not be.
    bool start();
    QString error() const { return m_error; }
    QString address() const { return m_address; }

    // A new client of the bus, as another process would be; `name` must be
    // new to this bus. Its connection ends with the bus or disconnect().
    QDBusConnection connect(const QString &name);
    void disconnect(const QString &name);

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
    QStringList m_connections;
};

// Sends `call` on `connection` and waits for its answer (on the event loop,
// so that objects of this thread on other connections can answer it). A
// guard ends the wait if nothing comes: the answer is then an error.
QDBusMessage callAndWait(const QDBusConnection &connection, const QDBusMessage &call);

} // namespace wattmere::test
