// What a build fixes about the Rorov client: the application key the service knows this build
// by, whether the developer sign-in is compiled in, and the version it reports.
#pragma once

#include <string_view>

namespace zorvik::rorov {

// The 32 letters and digits of the build's application key (the CMake cache variable
// ZORVIK_ROROV_APP_KEY).
std::string_view application_key();

// True only in builds configured with ZORVIK_ROROV_DEV_LOGIN=ON.
bool dev_login_enabled();

// The application version sent as `x-rorov-app`.
std::string_view client_version();

}  // namespace zorvik::rorov
