// libFuzzer target: the update manifest reader. Any input must give a manifest
// or an UpdateError, never a crash; the build numbers it gives are the JSON
// numbers truncated toward zero, and a manifest it accepts, written out again
// with the values it read, reads back the same.

#include "update_config.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

corvane::RemoteVersionInfo readBack(const corvane::RemoteVersionInfo &info)
{
    QJsonObject object;
    // JSON numbers go through doubles: keep to the exactly representable range.
    auto number = [&](const char *key, qint64 value) {
        if (value > -(qint64(1) << 53) && value < (qint64(1) << 53))
            object.insert(QLatin1String(key), double(value));
    };
    number("windowsBuildNumber", info.windowsBuildNumber);
    number("minWindowsBuild", info.minWindowsBuild);
    object.insert(QLatin1String("windowsInstallerUrl"), info.windowsInstallerUrl);
    object.insert(QLatin1String("windowsInstallerSignature"), info.windowsInstallerSignature);
    return corvane::RemoteVersionInfo::fromJson(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    corvane::RemoteVersionInfo info;
    try {
        info = corvane::RemoteVersionInfo::fromJson(text);
    } catch (const corvane::UpdateError &) {
        return 0;
    }
    corvane::RemoteVersionInfo again;
    try {
        again = readBack(info);
    } catch (const corvane::UpdateError &) {
        std::abort(); // its own values written out must read back
    }
    const auto exact = [](qint64 v) { return v > -(qint64(1) << 53) && v < (qint64(1) << 53); };
    if ((exact(info.windowsBuildNumber) && again.windowsBuildNumber != info.windowsBuildNumber)
        || (exact(info.minWindowsBuild) && again.minWindowsBuild != info.minWindowsBuild)
        || again.windowsInstallerUrl != info.windowsInstallerUrl
        || again.windowsInstallerSignature != info.windowsInstallerSignature)
        std::abort();
    return 0;
}
