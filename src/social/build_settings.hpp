// What a build fixes about social publishing: whether direct posting is on (`social_live`), and
// the OAuth clients it signs in with. Only build_settings.cpp sees the CMake settings; none of
// these values is ever logged or shown.
#pragma once

#include <string_view>

namespace zorvik::social {

// ZORVIK_SOCIAL_LIVE (off unless the build sets it).
bool build_social_live();

// The raw texts of the settings, untrimmed; empty when the build leaves them unset.
std::string_view build_google_client_id();      // ZORVIK_SOCIAL_GOOGLE_CLIENT_ID
std::string_view build_google_client_secret();  // ZORVIK_SOCIAL_GOOGLE_CLIENT_SECRET
std::string_view build_tiktok_client_key();     // ZORVIK_SOCIAL_TIKTOK_CLIENT_KEY
std::string_view build_broker_base();           // ZORVIK_SOCIAL_BROKER_BASE

}  // namespace zorvik::social
