#pragma once

// One Wattmere per user session. The first to start listens on a local
// socket (a named pipe on Windows) that only its user may open; a later launch
// asks it to show its window and ends, so no second window doubles every
// load. `--new-window` starts another one regardless.
//
//     SingleInstance instance;
//     if (instance.handOverOrListen() == SingleInstance::HandedOver)
//         return 0;
//     QObject::connect(&instance, &SingleInstance::activationRequested, ...);

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace wattmere {

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum Outcome {
        Listening,  // this is the first: later launches reach it
        HandedOver, // another one runs and was asked to show its window
        Alone,      // neither (the socket could not be made): runs without the rule
    };

    // `name`: the socket's path (or the pipe's name on Windows); by default
    // sessionName().
    explicit SingleInstance(QString name = sessionName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    Outcome handOverOrListen();
    QString name() const { return m_name; }

    // The user session's socket: in $XDG_RUNTIME_DIR (private to the user's
    // session) on Linux, else in the temporary directory under the user's
    // name; on Windows a pipe named after the user and the session.
    static QString sessionName();

    // What a later launch sends, and the first answers.
    static constexpr char kActivate[] = "activate\n";
    static constexpr char kActivated[] = "ok\n";

Q_SIGNALS:
    // A later launch asked for the window.
    void activationRequested();

private:
    bool askRunningInstance();
    void acceptConnections();

    QString m_name;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace wattmere
