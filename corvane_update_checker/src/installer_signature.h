#pragma once

// The message that signs an installer or package, shared by the update
// checker and the release makers' signing tool. Plain C++ and libsodium only.
//
// Layout (bytes, no terminator):
//   "wattmere-installer\n" {platform} "\n" {build} "\n" {SHA-512 of the file, 64 raw bytes}
// where {platform} is "windows" or "linux" and {build} the decimal build number
// the manifest publishes for that file (no sign, no leading zeros). The
// signature is the Ed25519 detached signature (libsodium crypto_sign_detached)
// of that message, written in the manifest as standard base64 (88 characters).
// Binding the platform and build number keeps an old signed file from being
// offered as a newer build, and a Windows installer from being offered to Linux.

#include <sodium.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::signing {

inline constexpr std::string_view kMessagePrefix = "wattmere-installer\n";
inline constexpr std::size_t kDigestBytes = crypto_hash_sha512_BYTES; // 64

inline std::string message(std::string_view platform, long long build, std::string_view sha512Digest)
{
    std::string text(kMessagePrefix);
    text += platform;
    text += '\n';
    text += std::to_string(build);
    text += '\n';
    text += sha512Digest;
    return text;
}

} // namespace corvane::signing
