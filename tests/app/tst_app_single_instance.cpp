// One Wattmere per user session: a second launch shows the first one's
// window and ends, without loading anything; --new-window starts another.
// The rule on its own (a socket in a private folder per test), then the real
// application started twice against the simulator.
#include "app/single_instance.h"
#include "simulator_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using wattmere::SimulatorProcess;
using wattmere::SingleInstance;

namespace {

QString socketIn(const QTemporaryDir &dir)
{
#ifdef Q_OS_WIN
    return QStringLiteral("wattmere-test-%1").arg(QFileInfo(dir.path()).fileName());
#else
    return dir.filePath(QStringLiteral("instance"));
#endif
}

// What a peer gets back for `message`, or "" when nothing came.
QByteArray answerTo(const QString &name, const QByteArray &message)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(3000))
        return "not connected";
    socket.write(message);
    socket.flush();
    QByteArray answer;
    QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            return answer.contains('\n') || socket.state() != QLocalSocket::ConnectedState;
        },
        3000);
    return answer + socket.readAll();
}

} // namespace

class TestAppSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondLaunchHandsOver()
    {
        QTemporaryDir dir;
        SingleInstance first(socketIn(dir));
        QCOMPARE(first.handOverOrListen(), SingleInstance::Listening);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);

        // What a second launch sends, from a socket driven on this thread.
        QCOMPARE(answerTo(first.name(), SingleInstance::kActivate), QByteArray(SingleInstance::kActivated));
        QTRY_COMPARE(asked.size(), 1);
    }

    // Only the one message is answered; anything else, or too long, is not,
    // and shows nothing.
    void otherMessagesAreIgnored_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("another word") << QByteArray("quit\n");
        QTest::newRow("no line end") << QByteArray("activate");
        QTest::newRow("too long") << QByteArray(4096, 'a') + "\n";
        QTest::newRow("activate twice") << QByteArray("activate\nactivate\n");
    }
    void otherMessagesAreIgnored()
    {
        QFETCH(QByteArray, message);
        QTemporaryDir dir;
        SingleInstance first(socketIn(dir));
        QCOMPARE(first.handOverOrListen(), SingleInstance::Listening);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        QCOMPARE(answerTo(first.name(), message), QByteArray());
        QTest::qWait(100);
        QCOMPARE(asked.size(), 0);
    }

#ifndef Q_OS_WIN
    // A socket left behind by an instance that did not end cleanly is taken
    // over; the socket is the user's alone.
    void staleSocketIsReplaced()
    {
        QTemporaryDir dir;
        const QString name = socketIn(dir);
        {
            QFile stale(name);
            QVERIFY(stale.open(QIODevice::WriteOnly));
        }
        SingleInstance instance(name);
        QCOMPARE(instance.handOverOrListen(), SingleInstance::Listening);
        QSignalSpy asked(&instance, &SingleInstance::activationRequested);
        QCOMPARE(answerTo(name, SingleInstance::kActivate), QByteArray(SingleInstance::kActivated));
        QTRY_COMPARE(asked.size(), 1);
        QCOMPARE(QFileInfo(name).permissions()
                     & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
    }
#endif

    void endedInstanceLeavesTheWayFree()
    {
        QTemporaryDir dir;
        {
            SingleInstance first(socketIn(dir));
            QCOMPARE(first.handOverOrListen(), SingleInstance::Listening);
        }
        SingleInstance next(socketIn(dir));
        QCOMPARE(next.handOverOrListen(), SingleInstance::Listening);
    }

    // The application itself: the second launch ends at once with 0 and sends
    // nothing; the first keeps running. --new-window runs a second one.
    void applicationLaunchedTwice()
    {
        SimulatorProcess sim;
        QVERIFY2(sim.isRunning(), qPrintable(sim.errorString()));
        QTemporaryDir session;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), session.path());
        for (const char *variable :
             {"WATTMERE_BMRS_ORIGIN", "WATTMERE_NESO_ORIGIN", "WATTMERE_KESTRANE_ORIGIN", "WATTMERE_STORAGE_ORIGIN"})
            environment.insert(QString::fromLatin1(variable), sim.origin());
        auto launch = [&](QProcess &process, const QStringList &arguments) {
            process.setProcessEnvironment(environment);
            process.setProcessChannelMode(QProcess::ForwardedChannels);
            process.start(QStringLiteral(WATTMERE_APP_EXECUTABLE), arguments);
            return process.waitForStarted(30000);
        };
        const QString frequency = QStringLiteral("/bmrs/api/v1/datasets/FREQ"); // the Dashboard's first load

        QProcess first;
        QVERIFY(launch(first, {}));
        QTRY_VERIFY_WITH_TIMEOUT(sim.requestCount(frequency) >= 1, 60000);

        QProcess second;
        QVERIFY(launch(second, {}));
        QVERIFY2(second.waitForFinished(60000), "the second launch did not end");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(sim.requestCount(frequency), 1);

        QProcess third;
        QVERIFY(launch(third, {QStringLiteral("--new-window")}));
        QTRY_VERIFY_WITH_TIMEOUT(sim.requestCount(frequency) == 2, 60000);
        QCOMPARE(third.state(), QProcess::Running);

        for (QProcess *process : {&first, &third}) {
            process->kill();
            process->waitForFinished(10000);
        }
    }
};

QTEST_GUILESS_MAIN(TestAppSingleInstance)
#include "tst_app_single_instance.moc"
