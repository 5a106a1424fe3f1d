/*
 * Generates an Ed25519 key pair and produces public keys and signatures in the minisign text
 * format. The constructor makes the key and a random key id, and both outputs carry that id so a
 * verifier can match them. Each output is a complete minisign file encoded in base64 once more, so
 * a reader must decode twice.
 */
#include "shell/minisign_signer.hpp"

#include "shell/minisign.hpp"

#include "core/base64.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace zorvik::shell::testing {
namespace {

std::string ed25519_sign(EVP_PKEY* key, std::string_view message) {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  std::string signature(64, '\0');
  std::size_t length = signature.size();
  // Ed25519 takes no separate digest, so the digest type must be null and the message is signed in
  // one call. length goes in as the buffer size of 64 and comes back as the bytes written.
  if (EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key) != 1 ||
      EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
    // The context is a raw pointer, so it is freed by hand before the throw as well.
    EVP_MD_CTX_free(context);
    throw std::runtime_error("signing failed");
  }
  EVP_MD_CTX_free(context);
  return signature;
}

std::string blake2b(std::string_view message) {
  std::string digest(64, '\0');
  unsigned int length = 0;
  EVP_Digest(message.data(), message.size(), reinterpret_cast<unsigned char*>(digest.data()),
             &length, EVP_blake2b512(), nullptr);
  return digest;
}

}  // namespace

MinisignSigner::MinisignSigner() : key_(nullptr), key_id_(8, '\0') {
  EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
  EVP_PKEY* key = nullptr;
  if (context == nullptr || EVP_PKEY_keygen_init(context) != 1 ||
      EVP_PKEY_keygen(context, &key) != 1) {
    throw std::runtime_error("key generation failed");
  }
  EVP_PKEY_CTX_free(context);
  key_ = key;
  RAND_bytes(reinterpret_cast<unsigned char*>(key_id_.data()), 8);
}

MinisignSigner::~MinisignSigner() {
  EVP_PKEY_free(static_cast<EVP_PKEY*>(key_));
}

std::string MinisignSigner::public_key_base64() const {
  std::string raw(32, '\0');
  std::size_t length = raw.size();
  EVP_PKEY_get_raw_public_key(static_cast<EVP_PKEY*>(key_),
                              reinterpret_cast<unsigned char*>(raw.data()), &length);
  // The inner block is 2 + 8 + 32 = 42 bytes: algorithm tag, key id and raw key. The tag is "Ed"
  // whichever way messages are signed later.
  const std::string file =
      "untrusted comment: minisign public key\n" + core::base64_encode("Ed" + key_id_ + raw) + "\n";
  return core::base64_encode(file);
}

std::string MinisignSigner::sign(std::string_view message, bool prehashed,
                                 std::string_view trusted_comment) const {
  auto* key = static_cast<EVP_PKEY*>(key_);
  // The digest is a temporary that lives until the end of this full statement, so the view of it
  // stays valid during signing.
  const std::string signature =
      ed25519_sign(key, prehashed ? std::string_view(blake2b(message)) : message);
  // The second signature covers the 64 raw signature bytes followed by the trusted comment,
  // without its "trusted comment: " label. Changing the comment therefore breaks it.
  const std::string global = ed25519_sign(key, signature + std::string(trusted_comment));
  // "ED" marks a signature over the BLAKE2b digest and "Ed" one over the message itself, so the
  // tag must follow the same flag as the signing above.
  const std::string file =
      "untrusted comment: signature from minisign secret key\n" +
      core::base64_encode(std::string(prehashed ? "ED" : "Ed") + key_id_ + signature) + "\n" +
      "trusted comment: " + std::string(trusted_comment) + "\n" + core::base64_encode(global) +
      "\n";
  return core::base64_encode(file);
}

}  // namespace zorvik::shell::testing
