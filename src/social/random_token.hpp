// Bytes from the operating system's cryptographically secure random source, for connection ids,
// job ids, the PKCE verifier and the sign-in state. The source is not expected to fail; when it
// does, that is a fatal internal error: std::runtime_error("os random"), which the command
// dispatch reports as `internal`.
#pragma once

#include <cstddef>
#include <string>

namespace zorvik::social {

std::string os_random_bytes(std::size_t count);

// `count` random bytes as URL-safe base64 without padding.
std::string oauth_random_token(std::size_t count);

}  // namespace zorvik::social
