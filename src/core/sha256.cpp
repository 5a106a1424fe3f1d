#include "core/sha256.hpp"

#include "core/cancel.hpp"
#include "core/clock.hpp"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <new>
#include <span>
#include <utility>

namespace zorvik::core {

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  if (context_ == nullptr || EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) {
    EVP_MD_CTX_free(context_);
    throw std::bad_alloc();
  }
}

Sha256::~Sha256() {
  EVP_MD_CTX_free(context_);
}

Sha256::Sha256(Sha256&& other) noexcept : context_(std::exchange(other.context_, nullptr)) {}

Sha256& Sha256::operator=(Sha256&& other) noexcept {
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
  return to_hex(std::span<const unsigned char>(digest.data(), length));
}

std::optional<std::string> sha256_file_hex(const std::filesystem::path& path) {
  return sha256_file_hex(path, CancelFlag());
}

std::optional<std::string> sha256_file_hex(const std::filesystem::path& path,
                                           const CancelFlag& cancel) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  Sha256 sha;
  std::array<char, 65536> buffer{};
  while (in) {
    if (cancel.is_set()) {
      return std::nullopt;
    }
    in.read(buffer.data(), buffer.size());
    sha.update(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
  }
  if (in.bad()) {
    return std::nullopt;
  }
  return sha.hex();
}

}  // namespace zorvik::core
