/*
 * Puts the social settings fixed at build time behind plain functions, so callers need not use the
 * ZORVIK_SOCIAL_ macros and a change requires a rebuild.
 */
#include "social/build_settings.hpp"

namespace zorvik::social {

bool build_social_live() {
  return ZORVIK_SOCIAL_LIVE != 0;
}

std::string_view build_google_client_id() {
  return ZORVIK_SOCIAL_GOOGLE_CLIENT_ID;
}

std::string_view build_google_client_secret() {
  return ZORVIK_SOCIAL_GOOGLE_CLIENT_SECRET;
}

std::string_view build_tiktok_client_key() {
  return ZORVIK_SOCIAL_TIKTOK_CLIENT_KEY;
}

std::string_view build_broker_base() {
  return ZORVIK_SOCIAL_BROKER_BASE;
}

}  // namespace zorvik::social
