#pragma once

// Shared pieces of the update checker's tests: running a void task to its end,
// a signing key pair, and a service wired to fakes for the opener and the exit.

#include "coro_wait.h"
#include "update_service.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <sodium.h>

#include <memory>

namespace corvane::test {

inline QCoro::Task<bool> completed(QCoro::Task<> task)
{
    co_await task;
    co_return true;
}

// Runs a void task on the event loop until it ends (or the guard expires).
inline bool run(QCoro::Task<> task, std::chrono::milliseconds guard = std::chrono::seconds(20))
{
    return wattmere::test::awaitTask(completed(std::move(task)), guard).succeeded();
}

// Every file under `folder`, in its subfolders too (hidden and system ones
// included): what a download left behind.
inline QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

struct SigningKey
{
    QByteArray publicKey;
    QByteArray secretKey;

    static SigningKey generate()
    {
        if (sodium_init() < 0)
            qFatal("libsodium failed to initialise");
        SigningKey key;
        key.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
        key.secretKey.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(key.publicKey.data()),
                            reinterpret_cast<unsigned char *>(key.secretKey.data()));
        return key;
    }

    QString publicBase64() const { return QString::fromLatin1(publicKey.toBase64()); }

    // The Ed25519 signature of the bytes themselves (no platform, no build).
    QString signRaw(const QByteArray &data) const
    {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(data.constData()),
                             static_cast<unsigned long long>(data.size()),
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return QString::fromLatin1(signature.toBase64());
    }

    // A release's signature: over "wattmere-installer\n{platform}\n{build}\n"
    // and the SHA-512 of the file, written out here rather than taken from the
    // code under test.
    QString sign(const QByteArray &data, qint64 build = 42, const QByteArray &platform = "windows") const
    {
        QByteArray digest(crypto_hash_sha512_BYTES, '\0');
        crypto_hash_sha512(reinterpret_cast<unsigned char *>(digest.data()),
                           reinterpret_cast<const unsigned char *>(data.constData()),
                           static_cast<unsigned long long>(data.size()));
        return signRaw("wattmere-installer\n" + platform + "\n" + QByteArray::number(build) + "\n" + digest);
    }
};

// Records what the service asked the operating system to do.
struct Launches
{
    struct Open
    {
        QString path;
        QByteArray bytes; // the file's content when it was opened
        qint64 atMs = 0;
    };
    QList<Open> opens;
    QList<QUrl> browsed; // addresses given to the browser
    bool browserOpens = true;
    QList<int> exitCodes;
    QList<qint64> exitAtMs;
    OpenResult answer = OpenResult::done();
    QElapsedTimer clock;

    Launches() { clock.start(); }

    void wire(NativeUpdater::Options &options)
    {
        options.opener = [this](QString path) -> QCoro::Task<OpenResult> {
            QFile file(path);
            QByteArray bytes;
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
            opens.append({path, bytes, clock.elapsed()});
            co_return answer;
        };
        options.browser = [this](const QUrl &url) {
            browsed.append(url);
            return browserOpens;
        };
        options.exitProcess = [this](int code) {
            exitCodes.append(code);
            exitAtMs.append(clock.elapsed());
        };
    }
};

} // namespace corvane::test
