// The simulated update storage: the release manifest (version.json) and the
// Linux package as storage objects, the Windows installer download, the fake
// release files and their TEST-key signatures.

#include "services_detail.h"

#include <sodium.h>

#include <cstdio>
#include <cstring>

namespace wsim {

using namespace detail;

namespace {

// TEST KEY. A fixed, publicly known seed for the Ed25519 key pair that signs
// the simulator's fake installers. It protects nothing; real releases are
// signed with a private key kept off this repository.
constexpr unsigned char kTestSigningSeed[crypto_sign_SEEDBYTES + 1] = "wattmere-simulator-TEST-key-0001";

// An Ed25519 key pair in libsodium's layout, where the 64-byte secret key also holds the public
// key, so signing needs sk alone.
struct KeyPair
{
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
};

const KeyPair &testKeyPair()
{
    // Derived once, on first use; C++ lets one thread run this while others wait. The seed is
    // fixed, so each run gives the same pair and publicKeyBase64 matches signatures made in an
    // earlier run.
    static const KeyPair keys = [] {
        KeyPair k{};
        crypto_sign_seed_keypair(k.pk, k.sk, kTestSigningSeed);
        return k;
    }();
    return keys;
}

std::string base64(const unsigned char *data, std::size_t n)
{
    // The length macro counts the closing NUL that sodium_bin2base64 writes, so the string is cut
    // back to its text afterwards: a 64-byte signature needs 89 bytes and ends up as 88
    // characters.
    std::string out(sodium_base64_ENCODED_LEN(n, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), data, n, sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Pads `bytes` to `size` with a fixed xorshift sequence started from `seed`.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the size then the seed, as in every noise helper of the simulator
void padWithNoise(std::string &bytes, std::size_t size, std::uint64_t seed)
{
    // A seed of 0 would stay 0 through each shift and pad with zero bytes only.
    std::uint64_t x = seed;
    while (bytes.size() < size) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        bytes += static_cast<char>(x & 0xFF);
    }
}

// A release file sent as an attachment named `fileName`: the bytes of `build`
// (none for Shape::Empty; for Shape::WrongType one byte changed, so that they
// no longer match the published signature).
Reply releaseFile(const char *contentType, std::string (*bytes)(int), int build, Shape shape,
                  const std::string &fileName)
{
    Reply r;
    r.contentType = contentType;
    r.body = shape == Shape::Empty ? std::string() : bytes(build);
    // The length stays as the manifest states it, so a size check still passes and it is the
    // signature that fails. XOR with a non-zero value is bound to change the byte.
    if (shape == Shape::WrongType && !r.body.empty())
        r.body[r.body.size() / 2] = static_cast<char>(r.body[r.body.size() / 2] ^ 0x5A);
    r.headers.push_back({"Content-Disposition", "attachment; filename=\"" + fileName + "\""});
    return r;
}

} // namespace

std::string Services::installerPath(int build) const
{
    return "/downloads/" + m_releaseKey + "-setup-" + std::to_string(build) + ".exe";
}

namespace {
// Holds the file given to useInstallerFile for the whole process; empty means installerBytes makes
// up its own. No lock guards it, so it has to be set before other threads ask for an installer.
std::string &installerFileBytes()
{
    static std::string bytes;
    return bytes;
}
} // namespace

void Services::useInstallerFile(std::string bytes)
{
    installerFileBytes() = std::move(bytes);
}

std::string Services::installerBytes(int build)
{
    if (!installerFileBytes().empty())
        return installerFileBytes();
    std::string bytes = "MZ";
    bytes += "\x90";
    // Added as a char, because a string literal holding just a zero byte would count as empty and
    // add nothing.
    bytes += '\0';
    bytes += "This is not a program. Wattmere simulator TEST installer, build " + std::to_string(build)
        + ". It exists only to exercise downloads and signature checks.\r\n";
    // Build 9 gives 262144 + 2 * 1024 = 264192 bytes. Builds 7 apart share a size but not their
    // bytes, as the build is also part of the text and the seed.
    const std::size_t size = 262144 + static_cast<std::size_t>(build % 7) * 1024;
    padWithNoise(bytes, size, 0xC0FFEEull + static_cast<std::uint64_t>(build));
    return bytes;
}

std::string Services::signatureBase64(const std::string &platform, int build, const std::string &bytes)
{
    unsigned char digest[crypto_hash_sha512_BYTES];
    crypto_hash_sha512(digest, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    // Platform and build are signed along with the digest, so a signature does not carry over to
    // another build even when useInstallerFile gives all builds the same bytes. The digest is raw
    // and may hold zero bytes, hence the append with a length.
    std::string message = "wattmere-installer\n" + platform + "\n" + std::to_string(build) + "\n";
    message.append(reinterpret_cast<const char *>(digest), sizeof digest);
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(message.data()), message.size(),
                         testKeyPair().sk);
    return base64(sig, sizeof sig);
}

std::string Services::linuxPackageBytes(int build)
{
    // The outline of a Debian package (an ar archive whose first member is
    // "debian-binary"), so that desktops recognise the type; not installable.
    auto member = [](const std::string &name, const std::string &data) {
        // An ar member header is 60 characters: 16 + 12 + 6 + 6 + 8 + 10 for the padded fields and
        // 2 for the end mark. The extra one takes snprintf's NUL, which must not reach the
        // archive, so only 60 are copied.
        char header[61];
        std::snprintf(header, sizeof header, "%-16s%-12s%-6s%-6s%-8s%-10zu`\n", name.c_str(), "1718000000", "0", "0",
                      "100644", data.size());
        std::string out(header, 60);
        out += data;
        // Ar members start at even offsets; the filler newline is not counted in the header's size
        // field.
        if (data.size() % 2 != 0)
            out += '\n';
        return out;
    };
    std::string note = "This is not a package. Wattmere simulator TEST package, build " + std::to_string(build)
        + ". It exists only to exercise downloads and signature checks.\n";
    const std::size_t size = 196608 + static_cast<std::size_t>(build % 5) * 1024;
    padWithNoise(note, size, 0xDEB0ull + static_cast<std::uint64_t>(build));
    return "!<arch>\n" + member("debian-binary", "2.0\n") + member("README", note);
}

std::string Services::linuxPackageObject(int build) const
{
    // storageObject takes this name apart again by the same prefix and suffix, so the two must
    // change together.
    return "releases/" + m_releaseKey + "/" + m_releaseKey + "_" + std::to_string(build) + "_amd64.deb";
}

std::string Services::publicKeyBase64()
{
    return base64(testKeyPair().pk, crypto_sign_PUBLICKEYBYTES);
}

std::string Services::manifestJson(const ManifestConfig &manifest, const std::string &origin) const
{
    // Both files are built in full so that the published sizes and signatures fit what the
    // downloads send; this relies on a build giving the same bytes each time.
    const std::string bytes = installerBytes(manifest.build);
    const std::string package = linuxPackageBytes(manifest.build);
    // With installerUrl false both this and the Linux package address are empty, while sizes and
    // signatures are still published.
    const std::string url = manifest.installerUrl ? origin + installerPath(manifest.build) : std::string();
    // The object name as one URI component: its slashes written %2F.
    std::string object;
    for (const char c : linuxPackageObject(manifest.build))
        object += c == '/' ? std::string("%2F") : std::string(1, c);
    const std::string packageUrl = manifest.installerUrl ? origin + "/v0/b/" + m_bucket + "/o/" + object + "?alt=media"
                                                         : std::string();
    const std::string build = std::to_string(manifest.build);
    return "{\n  \"webBuildNumber\": " + std::to_string(manifest.build + 3)
        + ",\n  \"minWebBuild\": 1,\n"
          "  \"androidBuildNumber\": "
        + std::to_string(manifest.build + 11) + ",\n  \"androidVersion\": \"0.1." + std::to_string(manifest.build + 11)
        + "\",\n  \"minAndroidBuild\": 1,\n  \"apkUrl\": \"" + origin + "/downloads/" + m_releaseKey
        + ".apk\",\n  \"iosAppStoreId\": \"0000000000\",\n  \"windowsBuildNumber\": " + build
        + ",\n  \"minWindowsBuild\": " + std::to_string(manifest.minBuild) + ",\n  \"windowsVersion\": \"0.1." + build
        + "\",\n  \"windowsInstallerUrl\": " + str(url)
        + ",\n  \"windowsInstallerSize\": " + std::to_string(bytes.size()) + ",\n  \"windowsInstallerSignature\": \""
        + signatureBase64("windows", manifest.build, bytes) + "\",\n  \"linuxBuildNumber\": " + build
        + ",\n  \"minLinuxBuild\": " + std::to_string(manifest.minBuild) + ",\n  \"linuxVersion\": \"0.1." + build
        + "\",\n  \"linuxPackageUrl\": " + str(packageUrl)
        + ",\n  \"linuxPackageSize\": " + std::to_string(package.size()) + ",\n  \"linuxPackageSignature\": \""
        + signatureBase64("linux", manifest.build, package) + "\",\n  \"releaseNotes\": \"Build " + build
        + ": simulated release for local testing.\"\n}\n";
}

// Answers for two kinds of object, the Linux package of whichever build is named and the manifest;
// other names get a 404. Without alt=media the reply is metadata and shape has no effect. Bare and
// Garbage change nothing here.
Reply Services::storageObject(const std::string &bucket, const std::string &object, const Params &q,
                              const ManifestConfig &manifest, const std::string &origin, Shape shape) const
{
    if (bucket != m_bucket)
        return errorReply(Family::Storage, 404, "Not Found.");
    const std::string *alt = param(q, "alt");
    // releases/{key}/{key}_{build}_amd64.deb: the Linux package of a build.
    const std::string packagePrefix = "releases/" + m_releaseKey + "/" + m_releaseKey + "_";
    const std::string packageSuffix = "_amd64.deb";
    // The strict comparison leaves room for at least one character between prefix and suffix, so
    // they cannot overlap and the substr length below cannot wrap.
    if (object.size() > packagePrefix.size() + packageSuffix.size() && object.rfind(packagePrefix, 0) == 0
        && object.compare(object.size() - packageSuffix.size(), packageSuffix.size(), packageSuffix) == 0) {
        const std::string digits = object.substr(packagePrefix.size(),
                                                 object.size() - packagePrefix.size() - packageSuffix.size());
        // Nine digits at most keep the number within int (999999999), so std::stoi cannot throw; a
        // sign or a space is refused.
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            return errorReply(Family::Storage, 404, "Not Found.");
        const int build = std::stoi(digits);
        if (!alt || *alt != "media") {
            Reply r;
            r.body = "{\n  \"name\": " + str(object) + ",\n  \"bucket\": " + str(bucket)
                + ",\n  \"contentType\": \"application/vnd.debian.binary-package\",\n  \"size\": \""
                + std::to_string(linuxPackageBytes(build).size()) + "\"\n}";
            return r;
        }
        return releaseFile("application/vnd.debian.binary-package", &Services::linuxPackageBytes, build, shape,
                           m_releaseKey + "_" + digits + "_amd64.deb");
    }
    if (object != manifestObject())
        return errorReply(Family::Storage, 404, "Not Found.");
    // Built before alt is looked at, because the metadata reply states the manifest's size.
    std::string body = manifestJson(manifest, origin);
    Reply r;
    if (!alt || *alt != "media") { // object metadata, as the storage REST API answers without alt=media
        r.body = "{\n  \"name\": " + str(object) + ",\n  \"bucket\": " + str(bucket)
            + ",\n  \"generation\": \"1718000000000000\",\n  \"metageneration\": \"1\",\n  \"contentType\": "
              "\"application/json\",\n"
              "  \"size\": \""
            + std::to_string(body.size())
            + "\",\n  \"contentEncoding\": \"identity\",\n  \"contentDisposition\": \"inline\"\n}";
        return r;
    }
    // An empty manifest is still valid JSON, unlike an empty release file, which has no bytes.
    if (shape == Shape::Empty)
        body = "{}";
    else if (shape == Shape::WrongType)
        body = corruptJsonKey(body, "windowsBuildNumber");
    r.body = std::move(body);
    r.headers.push_back({"Cache-Control", "private, max-age=0"});
    return r;
}

Reply Services::installer(int build, Shape shape) const
{
    // The attachment name carries no build number, unlike the address from installerPath.
    return releaseFile("application/octet-stream", &Services::installerBytes, build, shape,
                       m_releaseKey + "-setup.exe");
}

} // namespace wsim
