/*
 * Fills a string with random bytes from OpenSSL and encodes it as text, throwing on failure so the
 * zero-filled buffer is not returned.
 */
#include "social/random_token.hpp"

#include "core/base64.hpp"

#include <openssl/rand.h>

#include <stdexcept>

namespace zorvik::social {

std::string os_random_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  if (count > 0 &&
      RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
    throw std::runtime_error("os random");
  }
  return bytes;
}

// Every 3 bytes become 4 characters, so 32 bytes give 43.
std::string oauth_random_token(std::size_t count) {
  return core::base64url_encode_unpadded(os_random_bytes(count));
}

}  // namespace zorvik::social
