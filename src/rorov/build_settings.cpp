#include "rorov/build_settings.hpp"

namespace zorvik::rorov {

static_assert(sizeof(ZORVIK_ROROV_APP_KEY) == 33, "the application key has 32 characters");

std::string_view application_key() {
  return ZORVIK_ROROV_APP_KEY;
}

bool dev_login_enabled() {
  return ZORVIK_ROROV_DEV_LOGIN != 0;
}

std::string_view client_version() {
  return ZORVIK_VERSION;
}

}  // namespace zorvik::rorov
