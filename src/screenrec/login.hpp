// The login browser: a visible browser on a channel's profile where the user signs in to a site
// by hand. Its session cookies (those without an expiry, which the browser forgets when it
// closes) are saved every two seconds while it is open, and once more when the user finishes,
// for the page sessions that later run hidden on the same profile.
#pragma once

#include "core/app_error.hpp"

#include <filesystem>
#include <string_view>

namespace zorvik::core::record {
struct Table;
}

namespace zorvik::screenrec {

struct LoginState {
  bool open = false;
  bool has_profile = false;
  static const core::record::Table& fields();
};

core::Status login_open(std::string_view profile, std::string_view url);
core::Result<LoginState> login_state(std::string_view profile);
core::Status login_finish(std::string_view profile);
core::Status profile_clear(std::string_view profile);

// Whether the channel's login browser is registered (explore and recordings refuse then).
bool login_browser_registered(const std::filesystem::path& profile_dir);

}  // namespace zorvik::screenrec
