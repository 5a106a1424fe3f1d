/*
 * Wraps one OpenSSL digest context per object and feeds it bytes in the order of the update calls.
 * The file functions open a regular file, read it piece by piece into such an object and finish
 * with its hex text. A failed open, a failed read or a set cancel flag yields nothing, never a
 * partial digest.
 */
#include "core/sha256.hpp"

#include "core/cancel.hpp"
#include "core/clock.hpp"
#include "core/read_file.hpp"

#include <openssl/evp.h>

#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <new>
#include <span>
#include <utility>

namespace zorvik::core {

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  if (context_ == nullptr || EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) {
    // The destructor doesn't run when a constructor throws, so the context is freed here; freeing
    // null does nothing.
    EVP_MD_CTX_free(context_);
    throw std::bad_alloc();
  }
}

Sha256::~Sha256() {
  EVP_MD_CTX_free(context_);
}

Sha256::Sha256(Sha256&& other) noexcept : context_(std::exchange(other.context_, nullptr)) {}

Sha256& Sha256::operator=(Sha256&& other) noexcept {
  // Without this check, self-assignment would free the context and then keep null.
  if (this != &other) {
    EVP_MD_CTX_free(context_);
    context_ = std::exchange(other.context_, nullptr);
  }
  return *this;
}

void Sha256::update(std::string_view bytes) {
  EVP_DigestUpdate(context_, bytes.data(), bytes.size());
}

std::string Sha256::hex() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_, digest.data(), &length);
  // Only the bytes written count: SHA-256 fills 32, giving 64 hex digits.
  return to_hex(std::span<const unsigned char>(digest.data(), length));
}

std::optional<std::string> sha256_file_hex(const std::filesystem::path& path) {
  return sha256_file_hex(path, CancelFlag());
}

std::optional<std::string> sha256_file_hex(const std::filesystem::path& path,
                                           const CancelFlag& cancel) {
  // Opened as core's reader opens a file: a named pipe in its place answers at once.
  const auto file = open_regular_file(AT_FDCWD, path, LastLink::follow);
  if (!file) {
    return std::nullopt;
  }
  Sha256 sha;
  std::array<char, 65536> buffer{};
  for (;;) {
    if (cancel.is_set()) {
      return std::nullopt;
    }
    const ssize_t got = ::read(file->get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::nullopt;
    }
    // Zero means end of file, so an empty file still gets a digest.
    if (got == 0) {
      return sha.hex();
    }
    sha.update(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
}

}  // namespace zorvik::core
