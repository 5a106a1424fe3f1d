// SHA-256 through OpenSSL, as lower-case hexadecimal: a running digest for bytes that arrive in
// pieces (downloads) and the digest of a whole file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct evp_md_ctx_st;  // OpenSSL's EVP_MD_CTX

namespace zorvik::core {

class Sha256 {
 public:
  // Throws std::bad_alloc when OpenSSL cannot set up a digest.
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  // A moved-from hasher may only be destroyed or assigned to.
  Sha256(Sha256&& other) noexcept;
  Sha256& operator=(Sha256&& other) noexcept;

  void update(std::string_view bytes);
  // The digest of everything given so far; the object is spent afterwards.
  std::string hex();

 private:
  evp_md_ctx_st* context_;
};

class CancelFlag;

// The digest of the file's bytes, or nothing when it cannot be opened or read to its end.
std::optional<std::string> sha256_file_hex(const std::filesystem::path& path);
// The same, also nothing once `cancel` is set (it is looked at before every piece read).
std::optional<std::string> sha256_file_hex(const std::filesystem::path& path,
                                           const CancelFlag& cancel);

}  // namespace zorvik::core
