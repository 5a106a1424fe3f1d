/*
 * Verifies minisign signatures over a message in memory or a file on disk. Both entry points parse
 * the signature, compare its key id with the key's and verify the trusted comment before they
 * touch the content. The algorithm mark in the signature then decides whether Ed25519 runs over
 * the BLAKE2b-512 digest of the content or over the content itself. The first step that fails ends
 * the check with its error text; an expected without an error means every step passed.
 */
#include "shell/minisign.hpp"

#include "core/ascii_text.hpp"
#include "core/base64.hpp"

#include <openssl/evp.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

namespace zorvik::shell {
namespace {

// These deleters let unique_ptr free the OpenSSL objects on every early return.
struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The lines are views into `text`, which must outlive them. A final newline adds no empty line:
// "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    if (end == std::string_view::npos) {
      break;
    }
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Ed25519 takes its message in one piece, so the caller passes all of it, or its digest, at once.
bool ed25519_verify(const MinisignPublicKey& key, std::string_view signature,
                    std::string_view message) {
  std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.key.data(), key.key.size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
  if (!pkey || !context ||
      EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
    return false;
  }
  // OpenSSL returns 1 for a valid signature, 0 for a mismatch and possibly a negative value for
  // other errors, hence the comparison with 1 instead of a test for non-zero.
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                          signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                          message.size()) == 1;
}

// Holds copies, since the decoded text it is cut from ends with parse_signature().
struct ParsedSignature {
  bool prehashed = false;
  std::string key_id;     // 8 bytes
  std::string signature;  // 64 bytes
  std::string trusted_comment;
  std::string global_signature;  // 64 bytes
};

// The input is base64 around the whole signature file, and two of the lines inside are base64
// again, so decoding happens at two levels.
std::expected<ParsedSignature, std::string> parse_signature(std::string_view signature_base64) {
  auto text = core::base64_decode(core::trim_ascii_space(signature_base64));
  if (!text) {
    return std::unexpected("the signature is not base64");
  }
  const auto lines = split_lines(*text);
  // The order is fixed: untrusted comment, signature, trusted comment, global signature. Lines
  // after the fourth are ignored.
  if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:")) {
    return std::unexpected("the signature is not a minisign signature");
  }
  constexpr std::string_view kTrusted = "trusted comment: ";
  if (!lines[2].starts_with(kTrusted)) {
    return std::unexpected("the signature has no trusted comment");
  }
  auto raw = core::base64_decode(core::trim_ascii_space(lines[1]));
  auto global = core::base64_decode(core::trim_ascii_space(lines[3]));
  // 74 bytes are 2 of algorithm, 8 of key id and 64 of signature. The exact size keeps the fixed
  // offsets below in range.
  if (!raw || raw->size() != 74 || !global || global->size() != 64) {
    return std::unexpected("the signature is malformed");
  }
  ParsedSignature parsed;
  const std::string_view algorithm = std::string_view(*raw).substr(0, 2);
  // The two marks differ only in case: "ED" signs the digest, "Ed" the content itself.
  if (algorithm == "ED") {
    parsed.prehashed = true;
  } else if (algorithm != "Ed") {
    return std::unexpected("the signature uses an unknown algorithm");
  }
  parsed.key_id = raw->substr(2, 8);
  parsed.signature = raw->substr(10, 64);
  parsed.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  parsed.global_signature = std::move(*global);
  return parsed;
}

// Checks everything but the signature over the file's content.
std::expected<void, std::string> check_key_and_comment(const MinisignPublicKey& key,
                                                       const ParsedSignature& signature) {
  // The id only tells which key was meant; comparing it first gives a clearer error than a failed
  // verification would.
  if (std::memcmp(signature.key_id.data(), key.key_id.data(), key.key_id.size()) != 0) {
    return std::unexpected("the signature was made with another key");
  }
  // The global signature covers the 64 signature bytes followed by the comment without its prefix.
  // This ties the comment to this signature: one copied from another signature fails here.
  if (!ed25519_verify(key, signature.global_signature,
                      signature.signature + signature.trusted_comment)) {
    return std::unexpected("the trusted comment of the signature does not verify");
  }
  return {};
}

// Hashes in 64 KiB pieces, so memory use does not grow with the file. Nothing is returned when
// opening, reading or hashing fails.
std::optional<std::string> blake2b512_of_file(const std::filesystem::path& file) {
  std::ifstream input(file, std::ios::binary);
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
  if (!input || !context || EVP_DigestInit_ex(context.get(), EVP_blake2b512(), nullptr) != 1) {
    return std::nullopt;
  }
  std::vector<char> buffer(1 << 16);
  while (input) {
    // The last read usually comes up short and sets the stream's fail state, yet its bytes still
    // count, so gcount() decides what is hashed. A file of 150000 bytes arrives as 65536, 65536
    // and 18928.
    input.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    if (input.gcount() > 0 && EVP_DigestUpdate(context.get(), buffer.data(),
                                               static_cast<std::size_t>(input.gcount())) != 1) {
      return std::nullopt;
    }
  }
  // The loop also ends on a read error; without this test the digest of a partly read file would
  // be returned.
  if (!input.eof()) {
    return std::nullopt;
  }
  std::string digest(64, '\0');
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char*>(digest.data()), &length) !=
          1 ||
      length != 64) {
    return std::nullopt;
  }
  return digest;
}

// Gives the same 64 raw bytes as the file version does for equal content, so both entry points
// accept the same signatures.
std::optional<std::string> blake2b512(std::string_view message) {
  std::string digest(64, '\0');
  unsigned int length = 0;
  if (EVP_Digest(message.data(), message.size(), reinterpret_cast<unsigned char*>(digest.data()),
                 &length, EVP_blake2b512(), nullptr) != 1 ||
      length != 64) {
    return std::nullopt;
  }
  return digest;
}

constexpr const char* kMismatch = "the signature does not match the file";

}  // namespace

// Takes the key file as plain text or wrapped once more in base64, told apart by its opening
// comment.
std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view text) {
  std::string key_file(core::trim_ascii_space(text));
  if (!key_file.starts_with("untrusted comment:")) {
    auto decoded = core::base64_decode(key_file);
    if (!decoded) {
      return std::unexpected("the public key is not base64");
    }
    key_file = std::move(*decoded);
  }
  const auto lines = split_lines(key_file);
  if (lines.size() < 2) {
    return std::unexpected("the public key is not a minisign key file");
  }
  const auto raw = core::base64_decode(core::trim_ascii_space(lines[1]));
  // 42 bytes are 2 of algorithm, 8 of key id and 32 of key. The mark is "Ed" here even for keys
  // whose signatures say "ED".
  if (!raw || raw->size() != 42 || raw->substr(0, 2) != "Ed") {
    return std::unexpected("the public key is malformed");
  }
  MinisignPublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

std::expected<void, std::string> verify_minisign(const MinisignPublicKey& key,
                                                 std::string_view signature_base64,
                                                 std::string_view message) {
  auto signature = parse_signature(signature_base64);
  if (!signature) {
    return std::unexpected(signature.error());
  }
  if (auto checked = check_key_and_comment(key, *signature); !checked) {
    return checked;
  }
  // Declared outside the branch because the view passed to the verification below borrows from it.
  std::optional<std::string> digest;
  if (signature->prehashed) {
    digest = blake2b512(message);
    if (!digest) {
      return std::unexpected("the file could not be hashed");
    }
  }
  if (!ed25519_verify(key, signature->signature, digest ? std::string_view(*digest) : message)) {
    return std::unexpected(kMismatch);
  }
  return {};
}

// Only a signature over the content itself needs the whole file in memory, so `max_legacy_bytes`
// limits that case alone; a prehashed one is read in pieces whatever its size.
std::expected<void, std::string> verify_minisign_file(const MinisignPublicKey& key,
                                                      std::string_view signature_base64,
                                                      const std::filesystem::path& file,
                                                      std::uint64_t max_legacy_bytes) {
  auto signature = parse_signature(signature_base64);
  if (!signature) {
    return std::unexpected(signature.error());
  }
  if (auto checked = check_key_and_comment(key, *signature); !checked) {
    return checked;
  }
  if (signature->prehashed) {
    const auto digest = blake2b512_of_file(file);
    if (!digest) {
      return std::unexpected("the downloaded file could not be read");
    }
    if (!ed25519_verify(key, signature->signature, *digest)) {
      return std::unexpected(kMismatch);
    }
    return {};
  }
  std::error_code error;
  // With the error code a missing file does not throw. It gets the same message as a file over the
  // limit.
  const auto size = std::filesystem::file_size(file, error);
  if (error || size > max_legacy_bytes) {
    return std::unexpected("the downloaded file could not be read");
  }
  std::ifstream input(file, std::ios::binary);
  std::string bytes(size, '\0');
  // read() fails if the file yields fewer than `size` bytes, so a shortened file is never verified
  // with zero padding.
  if (!input.read(bytes.data(), static_cast<std::streamsize>(size))) {
    return std::unexpected("the downloaded file could not be read");
  }
  if (!ed25519_verify(key, signature->signature, bytes)) {
    return std::unexpected(kMismatch);
  }
  return {};
}

}  // namespace zorvik::shell
