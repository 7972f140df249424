// wattmere-sign: makes the signing key pair and the manifest's signature keys.
//
//   wattmere-sign keygen SECRET_FILE
//   wattmere-sign public-key SECRET_FILE
//   wattmere-sign sign --key SECRET_FILE --platform windows|linux --build N [--signature-only] FILE
//   wattmere-sign verify --public-key BASE64 --platform windows|linux --build N --signature BASE64 FILE
//
// The secret file holds the base64 of the 32-byte Ed25519 seed on one line.
// The signed message is described in installer_signature.h.

#include "installer_signature.h"

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shared by two paths: usage() prints it on standard error after a bad command line, and --help
// prints it on standard output with exit code 0.
const char *const kUsage =
    "usage:\n"
    "  wattmere-sign keygen SECRET_FILE\n"
    "      make a new key pair; writes the secret seed (base64) to SECRET_FILE, which\n"
    "      must not exist, with mode 0600, and prints the public key (base64) to build\n"
    "      with: -DWATTMERE_SIGNING_PUBLIC_KEY=...\n"
    "  wattmere-sign public-key SECRET_FILE\n"
    "      print the public key of SECRET_FILE\n"
    "  wattmere-sign sign --key SECRET_FILE --platform windows|linux --build N [--signature-only] FILE\n"
    "      print the manifest keys for FILE published as build N: the signature\n"
    "      (windowsInstallerSignature or linuxPackageSignature) and the size\n"
    "      (windowsInstallerSize or linuxPackageSize); with --signature-only just\n"
    "      the base64 signature\n"
    "  wattmere-sign verify --public-key BASE64 --platform windows|linux --build N --signature BASE64 FILE\n"
    "      exit 0 when the signature is good for FILE as build N, 1 otherwise\n";

// Returns the exit code so that callers can write "return usage(...)". The value 2 keeps a
// malformed command line apart from 1, which means that the work itself failed or a signature was
// bad. Without a problem text just the usage is printed.
int usage(const std::string &problem = {})
{
    if (!problem.empty())
        std::cerr << "wattmere-sign: " << problem << "\n";
    std::cerr << kUsage;
    return 2;
}

std::string toBase64(const unsigned char *data, std::size_t size)
{
    // The macro's length includes the terminating NUL, which the strlen below cuts off again: 32
    // bytes need 45 characters here and leave a string of 44.
    std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Succeeds just when the text decodes to exactly the given number of bytes. Blanks and line ends
// are skipped, so pasted keys and lines ending in a carriage return still work. Text that decodes
// to more bytes than expected does not fit the buffer and fails in libsodium.
std::optional<std::string> fromBase64(const std::string &text, std::size_t size)
{
    std::string out(size, '\0');
    std::size_t length = 0;
    const char *end = nullptr;
    // Because an end pointer is passed, libsodium stops at the first character it cannot use and
    // still returns 0. Comparing that pointer with the end of the text is what refuses trailing
    // rubbish, and the length check is what refuses short input.
    if (sodium_base642bin(reinterpret_cast<unsigned char *>(out.data()), out.size(), text.data(), text.size(),
                          " \t\r\n", &length, &end, sodium_base64_VARIANT_ORIGINAL)
            != 0
        || length != size || end != text.data() + text.size())
        return std::nullopt;
    return out;
}

// Uses the first line of the file and ignores the rest. An empty file counts as unreadable.
// Problems are reported here, so callers just return 1.
std::optional<std::string> readSeed(const std::string &path)
{
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) {
        std::cerr << "wattmere-sign: cannot read " << path << "\n";
        return std::nullopt;
    }
    auto seed = fromBase64(line, crypto_sign_SEEDBYTES);
    if (!seed)
        std::cerr << "wattmere-sign: " << path << " does not hold a base64 32-byte seed\n";
    return seed;
}

// SHA-512 of a file, read in pieces.
std::optional<std::string> digestOf(const std::string &path, unsigned long long &size)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "wattmere-sign: cannot read " << path << "\n";
        return std::nullopt;
    }
    crypto_hash_sha512_state state;
    crypto_hash_sha512_init(&state);
    std::vector<char> buffer(1 << 20);
    // The caller's variable is reset and then counts the bytes actually hashed, so the printed
    // size and the digest describe the same data.
    size = 0;
    while (in) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        // The last read usually comes up short and puts the stream in a failed state, yet its
        // bytes still have to be hashed. A file of 1.5 MiB gives pieces of 1048576 and 524288
        // bytes before the loop ends.
        const auto n = in.gcount();
        if (n <= 0)
            break;
        size += static_cast<unsigned long long>(n);
        crypto_hash_sha512_update(&state, reinterpret_cast<const unsigned char *>(buffer.data()),
                                  static_cast<unsigned long long>(n));
    }
    // The loop ends in the same way at the end of the file and on a read error. Without this check
    // the digest of a truncated read could be signed as if it were the whole file.
    if (in.bad()) {
        std::cerr << "wattmere-sign: error reading " << path << "\n";
        return std::nullopt;
    }
    // Holds raw bytes, not hex. SHA-512 writes 64 of them, so the constant must not be smaller
    // than that.
    std::string digest(corvane::signing::kDigestBytes, '\0');
    crypto_hash_sha512_final(&state, reinterpret_cast<unsigned char *>(digest.data()));
    return digest;
}

struct Arguments
{
    // Keyed by the option's name with its dashes, as in "--key". When an option is repeated, the
    // last value wins.
    std::map<std::string, std::string> options;
    std::vector<std::string> files;
    bool signatureOnly = false;
};

// Sorts the arguments from index "from" on into options and files, in any order. It fails for an
// unknown option or one without a value; whether the needed options are present is left to sign()
// and verify(). Names must match in full, so "--build=42" is unknown while "--build 42" works.
std::optional<Arguments> parse(int argc, char **argv, int from, const std::vector<std::string> &valued)
{
    Arguments a;
    for (int i = from; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--signature-only") {
            a.signatureOnly = true;
        } else if (arg.rfind("--", 0) == 0) {
            bool known = false;
            for (const auto &name : valued)
                known = known || arg == name;
            if (!known || i + 1 >= argc)
                return std::nullopt;
            // Takes the next argument as the value whatever it looks like, even if it starts with
            // dashes, and steps over it.
            a.options[arg] = argv[++i];
        } else {
            a.files.push_back(arg);
        }
    }
    return a;
}

// The name becomes part of the signed message, so just these exact lower-case spellings are
// accepted.
bool validPlatform(const std::string &platform)
{
    return platform == "windows" || platform == "linux";
}

std::optional<long long> parseBuild(const std::string &text)
{
    // Eighteen digits at most, so the largest value is 999999999999999999, below the long long
    // limit of 9223372036854775807, and stoll cannot overflow. Refusing a leading zero rules out 0
    // itself and spellings such as 042.
    if (text.empty() || text.size() > 18 || text[0] == '0')
        return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    return std::stoll(text);
}

int keygen(const std::string &path)
{
    unsigned char seed[crypto_sign_SEEDBYTES];
    randombytes_buf(seed, sizeof seed);
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(pk, sk, seed);
    // O_EXCL makes creation fail if the path exists, so an earlier secret is never overwritten,
    // and O_NOFOLLOW refuses a symbolic link. The mode is given at creation, so there is no moment
    // at which the file has wider permissions.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd < 0) {
        std::cerr << "wattmere-sign: cannot create " << path << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    const std::string line = toBase64(seed, sizeof seed) + "\n";
    // A short write counts as a failure too, since part of a seed is useless.
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    // Must come after the seed has been encoded above. sodium_memzero is used because a compiler
    // may drop a plain memset on arrays that are not read again.
    sodium_memzero(seed, sizeof seed);
    sodium_memzero(sk, sizeof sk);
    if (!written) {
        std::cerr << "wattmere-sign: cannot write " << path << "\n";
        return 1;
    }
    // Printed after the write has succeeded, so nobody builds with a public key whose seed was not
    // stored.
    std::cout << toBase64(pk, sizeof pk) << "\n";
    return 0;
}

// The key pair follows entirely from the seed, so this gives the same public key that keygen
// printed. The secret key is a by-product of the call and is wiped unused.
int publicKey(const std::string &path)
{
    auto seed = readSeed(path);
    if (!seed)
        return 1;
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(pk, sk, reinterpret_cast<const unsigned char *>(seed->data()));
    sodium_memzero(sk, sizeof sk);
    std::cout << toBase64(pk, sizeof pk) << "\n";
    return 0;
}

int sign(const Arguments &a)
{
    // The command line is checked in full before any file is opened, so mistakes in it end with 2
    // and file problems with 1.
    if (a.files.size() != 1 || !a.options.count("--key") || !a.options.count("--platform")
        || !a.options.count("--build"))
        return usage("sign needs --key, --platform, --build and one FILE");
    const std::string platform = a.options.at("--platform");
    const auto build = parseBuild(a.options.at("--build"));
    if (!validPlatform(platform))
        return usage("--platform must be windows or linux");
    if (!build)
        return usage("--build must be a positive decimal number");
    auto seed = readSeed(a.options.at("--key"));
    if (!seed)
        return 1;
    unsigned long long size = 0;
    const auto digest = digestOf(a.files.front(), size);
    if (!digest)
        return 1;
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(pk, sk, reinterpret_cast<const unsigned char *>(seed->data()));
    // The platform and build are signed together with the digest. A signature made for build 42 on
    // Windows therefore does not verify for build 43 or for Linux, even with the same file.
    const std::string message = corvane::signing::message(platform, *build, *digest);
    unsigned char signature[crypto_sign_BYTES];
    // No length is asked for, because a detached Ed25519 signature always has crypto_sign_BYTES
    // bytes.
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char *>(message.data()), message.size(),
                         sk);
    sodium_memzero(sk, sizeof sk);
    const std::string text = toBase64(signature, sizeof signature);
    if (a.signatureOnly) {
        std::cout << text << "\n";
        return 0;
    }
    const bool isLinux = platform == "linux";
    // Prints two JSON members without braces and without a comma after the second, to be pasted
    // into the manifest. The key names depend on the platform; the size is a plain number, not a
    // string.
    std::cout << "\"" << (isLinux ? "linuxPackageSignature" : "windowsInstallerSignature") << "\": \"" << text
              << "\",\n"
              << "\"" << (isLinux ? "linuxPackageSize" : "windowsInstallerSize") << "\": " << size << "\n";
    return 0;
}

// Needs no secret: it rebuilds the message from the options and the file, then checks the
// signature against it. The exit code is 0 for a good signature, 1 for a bad one or an unreadable
// file, and 2 for malformed options.
int verify(const Arguments &a)
{
    if (a.files.size() != 1 || !a.options.count("--public-key") || !a.options.count("--platform")
        || !a.options.count("--build") || !a.options.count("--signature"))
        return usage("verify needs --public-key, --platform, --build, --signature and one FILE");
    const std::string platform = a.options.at("--platform");
    const auto build = parseBuild(a.options.at("--build"));
    const auto key = fromBase64(a.options.at("--public-key"), crypto_sign_PUBLICKEYBYTES);
    const auto signature = fromBase64(a.options.at("--signature"), crypto_sign_BYTES);
    if (!validPlatform(platform) || !build || !key || !signature)
        return usage("malformed --platform, --build, --public-key or --signature");
    unsigned long long size = 0;
    const auto digest = digestOf(a.files.front(), size);
    if (!digest)
        return 1;
    const std::string message = corvane::signing::message(platform, *build, *digest);
    const bool good = crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature->data()),
                                                  reinterpret_cast<const unsigned char *>(message.data()),
                                                  message.size(), reinterpret_cast<const unsigned char *>(key->data()))
        == 0;
    std::cout << (good ? "good signature\n" : "BAD signature\n");
    return good ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to run before the other libsodium calls. It returns 1 when the library was already
    // initialised, so just a negative value is a failure.
    if (sodium_init() < 0) {
        std::cerr << "wattmere-sign: libsodium failed to initialise\n";
        return 1;
    }
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "keygen" || command == "public-key") {
        // These two commands take no options: the count of 3 is the program, the command and the
        // path.
        if (argc != 3)
            return usage(command + " needs SECRET_FILE");
        return command == "keygen" ? keygen(argv[2]) : publicKey(argv[2]);
    }
    if (command == "sign" || command == "verify") {
        // Both commands share one list of options that take a value; each of them then checks for
        // the ones it needs.
        const auto a = parse(argc, argv, 2, {"--key", "--platform", "--build", "--public-key", "--signature"});
        if (!a)
            return usage("unknown or incomplete option");
        return command == "sign" ? sign(*a) : verify(*a);
    }
    if (command == "-h" || command == "--help") {
        std::cout << kUsage;
        return 0;
    }
    return usage("unknown command " + command);
}
