#include "single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include <memory>

namespace wattmere {

namespace {

constexpr int kConnectTimeoutMs = 2000;
constexpr int kAnswerTimeoutMs = 3000;
constexpr int kLockTimeoutMs = 5000;
// A peer has this long to say what it wants, and may say no more than this.
constexpr int kPeerTimeoutMs = 2000;
constexpr qsizetype kLongestMessage = 64;

QString userName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    QString safe;
    for (const QChar c : user)
        safe += c.isLetterOrNumber() || c == u'-' || c == u'_' ? c : u'_';
    return safe.isEmpty() ? QStringLiteral("user") : safe;
}

} // namespace

SingleInstance::SingleInstance(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::sessionName()
{
#ifdef Q_OS_WIN
    QString session = qEnvironmentVariable("SESSIONNAME");
    return QStringLiteral("wattmere-%1-%2").arg(userName(), session.isEmpty() ? QStringLiteral("0") : session);
#else
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QStringLiteral("wattmere-instance"));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("wattmere-instance-%1").arg(userName()));
#endif
}

bool SingleInstance::askRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(kActivate);
    if (!socket.waitForBytesWritten(kAnswerTimeoutMs))
        return false;
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(kAnswerTimeoutMs))
        answer += socket.readAll();
    return answer == kActivated;
}

SingleInstance::Outcome SingleInstance::handOverOrListen()
{
    // Two launches at once must not both decide to be the first: the one
    // holding the lock asks, and listens if nobody answered.
    QLockFile lock(
#ifdef Q_OS_WIN
        QDir(QDir::tempPath()).filePath(m_name + QStringLiteral(".lock"))
#else
        m_name + QStringLiteral(".lock")
#endif
    );
    lock.tryLock(kLockTimeoutMs); // and if it cannot be had, on without it
    if (askRunningInstance())
        return HandedOver;

    auto server = std::make_unique<QLocalServer>();
    // Only this user may connect (the socket file's mode, the pipe's access list).
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        // A socket left by an instance that did not end cleanly answers
        // nobody: remove it and listen again.
        QLocalServer::removeServer(m_name);
        if (!server->listen(m_name))
            return Alone;
    }
    m_server = std::move(server);
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return Listening;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *peer = m_server->nextPendingConnection()) {
        peer->setParent(this);
        auto said = std::make_shared<QByteArray>();
        QTimer::singleShot(kPeerTimeoutMs, peer, &QLocalSocket::abort);
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer, said] {
            // What fits in a message; anything longer, or anything else, is ignored.
            *said += peer->read(kLongestMessage + 1 - said->size());
            if (said->size() > kLongestMessage) {
                peer->abort();
                return;
            }
            if (!said->contains('\n'))
                return;
            if (*said == kActivate) {
                peer->write(kActivated);
                peer->flush();
                Q_EMIT activationRequested();
            }
            peer->disconnectFromServer();
        });
    }
}

} // namespace wattmere
