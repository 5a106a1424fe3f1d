// Minisign signatures of update files (Ed25519 through OpenSSL). The public key is the key
// file's two lines encoded together in base64, as the build setting holds it; a signature is
// the signature file's four lines encoded together in base64, as the release manifest holds
// it. Both the legacy form ("Ed", the file itself signed) and the pre-hashed form ("ED", its
// BLAKE2b-512 digest signed) are checked, and so is the signed trusted comment.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace zorvik::shell {

struct MinisignPublicKey {
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 32> key{};
};

// Reads the base64 of the key file (or the key file's text itself); the error says what is
// wrong, in English.
std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view text);

// Checks the signature of the file at `file` (read in pieces; the legacy form reads it whole,
// up to `max_legacy_bytes`). The error says why it does not verify.
std::expected<void, std::string> verify_minisign_file(const MinisignPublicKey& key,
                                                      std::string_view signature_base64,
                                                      const std::filesystem::path& file,
                                                      std::uint64_t max_legacy_bytes = 1ull << 30);

// The same for bytes in memory.
std::expected<void, std::string> verify_minisign(const MinisignPublicKey& key,
                                                 std::string_view signature_base64,
                                                 std::string_view message);

}  // namespace zorvik::shell
