/*
 * Builds the address of a release's version.json, holds the application-wide configuration, and
 * parses the downloaded JSON into a RemoteVersionInfo, from which release() picks one platform's
 * values. Parsing tolerates absence but not wrong types: a missing or null key becomes 0 or an
 * empty string, while a mistyped or out-of-range value throws UpdateError and yields no partial
 * result. The configuration and the origin override are separate statics joined only in builtIn(),
 * so their setters may run in either order.
 */
#include "update_config.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace corvane {

// The base class gets a UTF-8 copy for what(), while m_message keeps the QString.
UpdateError::UpdateError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

namespace {

// Encodes text as one URI component: everything but A-Z a-z 0-9 - _ . ! ~ * ' ( )
// is percent-encoded, "/" included.
QString uriComponent(const QString &text)
{
    // Qt already leaves letters, digits and - . _ ~ alone; the second argument adds the other
    // exceptions. "releases/a" becomes "releases%2Fa".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!*'()"));
}

// Scans the whole object because simdjson keeps repeated keys. The null test follows the loop, so
// {"k":5,"k":null} counts as absent. The returned element points into the parser's memory and must
// not outlive it.
std::optional<simdjson::dom::element> member(const simdjson::dom::object &object, std::string_view key)
{
    std::optional<simdjson::dom::element> found;
    for (const auto field : object) {
        if (field.key == key)
            found = field.value; // the last one wins when a key repeats
    }
    if (found && found->is_null())
        return std::nullopt;
    return found;
}

qint64 buildNumber(const simdjson::dom::object &object, std::string_view key)
{
    const auto value = member(object, key);
    if (!value)
        return 0;
    const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
    switch (value->type()) {
    case simdjson::dom::element_type::INT64:
        // value_unsafe skips the error check, which holds here because the case has already
        // matched the type.
        return value->get_int64().value_unsafe();
    // simdjson reports this type only for integers above the signed 64-bit maximum, so none of
    // them fits a qint64.
    case simdjson::dom::element_type::UINT64:
        throw UpdateError(QStringLiteral("%1 is out of range").arg(name));
    case simdjson::dom::element_type::DOUBLE: {
        // Drops the fraction towards zero: 42.9 gives 42, and 1e3 gives 1000.
        const double number = std::trunc(value->get_double().value_unsafe());
        // 2^63 is exactly representable; every double below it in magnitude fits.
        constexpr double limit = 9223372036854775808.0;
        // Written as a negated range so that NaN would be refused too. The check must precede the
        // cast, since converting a double outside the qint64 range is undefined behaviour.
        if (!(number > -limit && number < limit))
            throw UpdateError(QStringLiteral("%1 is out of range").arg(name));
        return static_cast<qint64>(number);
    }
    default:
        throw UpdateError(QStringLiteral("%1 is not a number").arg(name));
    }
}

QString text(const simdjson::dom::object &object, std::string_view key)
{
    const auto value = member(object, key);
    if (!value)
        return {};
    std::string_view string;
    if (value->get_string().get(string) != simdjson::SUCCESS)
        throw UpdateError(
            QStringLiteral("%1 is not a string").arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
    return QString::fromUtf8(string.data(), qsizetype(string.size()));
}

} // namespace

QString UpdateConfig::versionJsonUrl() const
{
    QString origin = storageOrigin.trimmed();
    // The path appended below starts with "/", so "host//" is cut to "host" to avoid doubled
    // slashes.
    while (origin.endsWith(u'/'))
        origin.chop(1);
    // The object name is encoded as a single component, so its own slashes become %2F and do not
    // split the path.
    const QString object = QStringLiteral("releases/%1/version.json").arg(releaseKey);
    return origin + QStringLiteral("/v0/b/") + uriComponent(storageBucket) + QStringLiteral("/o/")
        + uriComponent(object) + QStringLiteral("?alt=media");
}

namespace {
UpdateConfig &applicationConfig()
{
    // Constructed on the first call, so it is ready even when used during another file's static
    // initialisation.
    static UpdateConfig config;
    return config;
}

QString &storageOriginOverride()
{
    static QString origin;
    return origin;
}
} // namespace

void UpdateConfig::setBuiltIn(const UpdateConfig &config)
{
    applicationConfig() = config;
}

void UpdateConfig::setStorageOrigin(const QString &origin)
{
    storageOriginOverride() = origin;
}

UpdateConfig UpdateConfig::builtIn()
{
    UpdateConfig config = applicationConfig();
    // An empty override means none, so passing an empty string to setStorageOrigin brings the
    // configured origin back. Only the local copy is changed.
    if (const QString &origin = storageOriginOverride(); !origin.isEmpty())
        config.storageOrigin = origin;
    return config;
}

UpdatePlatform currentPlatform()
{
#if defined(Q_OS_WIN)
    return UpdatePlatform::Windows;
#elif defined(Q_OS_LINUX)
    return UpdatePlatform::Linux;
#else
    return UpdatePlatform::Other;
#endif
}

QString platformName(UpdatePlatform platform)
{
    switch (platform) {
    case UpdatePlatform::Windows:
        return QStringLiteral("windows");
    case UpdatePlatform::Linux:
        return QStringLiteral("linux");
    case UpdatePlatform::Other:
        break;
    }
    return QStringLiteral("other");
}

PlatformRelease RemoteVersionInfo::release(UpdatePlatform platform) const
{
    switch (platform) {
    case UpdatePlatform::Windows:
        // Values are matched by position: build, address, minimum build, signature, size. Swapping
        // two of the same type would still compile.
        return {windowsBuildNumber, windowsInstallerUrl, minWindowsBuild, windowsInstallerSignature,
                windowsInstallerSize};
    case UpdatePlatform::Linux:
        return {linuxBuildNumber, linuxPackageUrl, minLinuxBuild, linuxPackageSignature, linuxPackageSize};
    case UpdatePlatform::Other:
        break;
    }
    return {};
}

RemoteVersionInfo RemoteVersionInfo::fromJson(QByteArrayView json)
{
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    // simdjson reads a little past the end of its input, so the bytes are copied into a buffer
    // with the padding it needs.
    const simdjson::padded_string padded(json.data(), size_t(json.size()));
    if (const auto error = parser.parse(padded).get(root); error != simdjson::SUCCESS)
        throw UpdateError(
            QStringLiteral("version.json is not JSON: %1").arg(QString::fromUtf8(simdjson::error_message(error))));
    simdjson::dom::object object;
    if (root.get_object().get(object) != simdjson::SUCCESS)
        throw UpdateError(QStringLiteral("version.json is not a JSON object"));

    // Each value is copied into info before the parser, which owns the parsed strings, goes out of
    // scope.
    RemoteVersionInfo info;
    info.windowsBuildNumber = buildNumber(object, "windowsBuildNumber");
    info.windowsInstallerUrl = text(object, "windowsInstallerUrl");
    info.minWindowsBuild = buildNumber(object, "minWindowsBuild");
    info.windowsInstallerSignature = text(object, "windowsInstallerSignature");
    // A negative size becomes 0, the same as a missing one; build numbers are kept as given.
    info.windowsInstallerSize = std::max<qint64>(0, buildNumber(object, "windowsInstallerSize"));
    info.linuxBuildNumber = buildNumber(object, "linuxBuildNumber");
    info.linuxPackageUrl = text(object, "linuxPackageUrl");
    info.minLinuxBuild = buildNumber(object, "minLinuxBuild");
    info.linuxPackageSignature = text(object, "linuxPackageSignature");
    info.linuxPackageSize = std::max<qint64>(0, buildNumber(object, "linuxPackageSize"));
    return info;
}

} // namespace corvane
