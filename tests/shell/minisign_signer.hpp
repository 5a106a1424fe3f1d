// A minisign signer for tests: a fresh Ed25519 key pair and signatures in both forms, written
// the way the release tool writes them, so the verifier meets real key and signature files.
#pragma once

#include <string>
#include <string_view>

namespace zorvik::shell::testing {

class MinisignSigner {
 public:
  MinisignSigner();  // a new key pair and key id
  ~MinisignSigner();
  MinisignSigner(const MinisignSigner&) = delete;
  MinisignSigner& operator=(const MinisignSigner&) = delete;

  // The key file's two lines, base64-encoded together (the build setting's form).
  std::string public_key_base64() const;
  // The signature file's four lines, base64-encoded together (the manifest's form).
  std::string sign(std::string_view message, bool prehashed = true,
                   std::string_view trusted_comment = "timestamp:1700000000") const;

 private:
  void* key_;  // EVP_PKEY
  std::string key_id_;
};

}  // namespace zorvik::shell::testing
