#include "screenrec/session_cookies.hpp"

#include "core/json.hpp"
#include "core/sha256.hpp"
#include "secrets/keychain.hpp"

#include <array>

namespace zorvik::screenrec {

std::string session_cookie_entry(const std::filesystem::path& profile_dir) {
  core::Sha256 digest;
  digest.update(profile_dir.lexically_normal().filename().string());
  return "screenrec.cookies." + digest.hex().substr(0, 32);
}

std::string session_cookie_text(const nlohmann::json& get_cookies_result) {
  static constexpr std::array<const char*, 8> kKept = {
      "name", "value", "domain", "path", "secure", "httpOnly", "sameSite", "priority"};
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  const auto cookies = get_cookies_result.is_object() ? get_cookies_result.find("cookies")
                                                      : get_cookies_result.end();
  if (get_cookies_result.is_object() && cookies != get_cookies_result.end() &&
      cookies->is_array()) {
    for (const auto& cookie : *cookies) {
      if (!cookie.is_object()) {
        continue;
      }
      const auto session = cookie.find("session");
      if (session == cookie.end() || !session->is_boolean() || !session->get<bool>()) {
        continue;
      }
      nlohmann::ordered_json kept = nlohmann::ordered_json::object();
      for (const char* member : kKept) {
        if (const auto found = cookie.find(member); found != cookie.end()) {
          kept[member] = *found;
        }
      }
      out.push_back(std::move(kept));
    }
  }
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void store_session_cookies(const std::filesystem::path& profile_dir, const std::string& text) {
  (void)secrets::keychain_set(session_cookie_entry(profile_dir), text);
}

std::optional<nlohmann::json> load_session_cookies(const std::filesystem::path& profile_dir) {
  auto saved = secrets::keychain_get(session_cookie_entry(profile_dir));
  if (!saved || !*saved) {
    return std::nullopt;
  }
  auto parsed = core::parse_json(**saved);
  if (!parsed || !parsed->is_array() || parsed->empty()) {
    return std::nullopt;
  }
  return std::move(*parsed);
}

void forget_session_cookies(const std::filesystem::path& profile_dir) {
  (void)secrets::keychain_delete(session_cookie_entry(profile_dir));
}

}  // namespace zorvik::screenrec
