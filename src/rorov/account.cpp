#include "rorov/account.hpp"

#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/base64.hpp"
#include "core/utf8.hpp"
#include "rorov/build_settings.hpp"
#include "rorov/enrollment.hpp"
#include "rorov/errors.hpp"
#include "rorov/exchange.hpp"
#include "rorov/identity.hpp"
#include "rorov/text.hpp"

#include <nlohmann/json.hpp>

#include <array>

namespace zorvik::rorov {

namespace {

// Google's user-content image domain (any subdomain) and LINE's two profile-image hosts.
constexpr std::string_view kPictureDomainSuffix = ".googleusercontent.com";
constexpr std::array<std::string_view, 2> kPictureHosts = {"profile.line-scdn.net",
                                                           "obs.line-scdn.net"};

RelayAccount relay_account_from(const nlohmann::json& pellacor) {
  RelayAccount out;
  out.available_mc = json_count_at(pellacor, "/availableMc");
  out.today.used_mc = json_count_at(pellacor, "/today/usedMc");
  out.today.reserved_mc = json_count_at(pellacor, "/today/reservedMc");
  out.today.cap_mc = json_count_at(pellacor, "/today/capMc");
  if (json_at(pellacor, "/today/remainingMc") != nullptr) {
    out.today.remaining_mc = json_count_at(pellacor, "/today/remainingMc");
  } else {
    out.today.remaining_mc =
        out.today.used_mc > out.today.cap_mc ? 0 : out.today.cap_mc - out.today.used_mc;
  }
  out.today.reset_at = json_text_at(pellacor, "/today/resetAt");
  return out;
}

nlohmann::ordered_json optional_text(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

AccountStatus local_account_status(RorovSession& session, const ai::ResolvedEndpoints& endpoints) {
  const RorovSecretNames names = rorov_secret_names(endpoints.account_api);
  AccountStatus status;
  if (const auto token = session.secret(names.account)) {
    status.signed_in = true;
    status.account = token_payload(*token);
    status.email = session.secret(names.email);
    if (const auto name = session.secret(names.name)) {
      status.name = clean_display_name(*name);
    }
    const auto picture = session.secret(names.picture);
    status.has_picture = picture && is_allowed_picture_url(*picture);
  } else {
    const std::lock_guard lock(session.reason_mutex);
    status.error = session.sign_out_reason;
  }
  status.machine_ok = is_machine_id(session.machine_id);
  status.device = device_state(session, endpoints.account_api);
  status.endpoints = endpoints;
  status.dev_login = dev_login_enabled();
  return status;
}

AccountStatus fetch_account_me(RorovSession& session, const ai::ResolvedEndpoints& endpoints,
                               bool force) {
  AccountStatus status = local_account_status(session, endpoints);
  const std::string& base = endpoints.account_api;
  const RorovSecretNames names = rorov_secret_names(base);
  const auto token = session.secret(names.account);
  if (!token) {
    return status;
  }
  const std::string key = base + "|" + status.account.value_or("");
  if (!force) {
    const auto now = session.clocks.monotonic();
    const std::lock_guard lock(session.status_mutex);
    if (session.account_status_cache && session.account_status_cache->key == key &&
        std::chrono::duration_cast<std::chrono::seconds>(now -
                                                         session.account_status_cache->fetched_at)
                .count() <= 59) {
      status.pellacor = session.account_status_cache->account;
      return status;
    }
  }
  const auto reply = rorov_send(
      rorov_request(session, base + "/pellacor/me", std::nullopt, std::nullopt, *token, true));
  if (!reply) {
    status.error = ai::ai_error(reply.error(), kServiceName);
    return status;
  }
  if (!is_success(reply->status)) {
    const std::string text = core::utf8_lossy(reply->body);
    if (is_signed_out_reply(reply->status, text)) {
      ai::AiError error = handle_signed_out(session, base, text);
      status = local_account_status(session, endpoints);
      status.error = std::move(error);
      return status;
    }
    status.error = account_api_error(reply->status, text);
    return status;
  }
  const auto parsed = parse_body(reply->body);
  if (!parsed) {
    status.error = decode_error();
    return status;
  }
  if (const auto renewed = json_text_at(*parsed, "/account")) {
    if (token_payload(*renewed) == status.account) {
      (void)session.store_secret(names.account, *renewed);
    }
  }
  if (const auto* profile = json_at(*parsed, "/profile");
      profile != nullptr && profile->is_object()) {
    save_profile(session, base, *profile);
    const auto name = session.secret(names.name);
    status.name = name ? clean_display_name(*name) : std::nullopt;
    const auto picture = session.secret(names.picture);
    status.has_picture = picture && is_allowed_picture_url(*picture);
  }
  const auto* pellacor = json_at(*parsed, "/pellacor");
  if (pellacor == nullptr || !pellacor->is_object()) {
    status.error = decode_error();
    return status;
  }
  status.pellacor = relay_account_from(*pellacor);
  const std::lock_guard lock(session.status_mutex);
  session.account_status_cache =
      CachedRelayAccount{key, session.clocks.monotonic(), *status.pellacor};
  return status;
}

void save_profile(RorovSession& session, std::string_view base, const nlohmann::json& profile) {
  const RorovSecretNames names = rorov_secret_names(base);
  const auto picture = json_text_at(profile, "/picture");
  if (picture && is_allowed_picture_url(*picture)) {
    if (session.secret(names.picture) != picture) {
      (void)session.store_secret(names.picture, *picture);
      const std::lock_guard lock(session.avatar_mutex);
      session.avatar_cache.reset();
    }
  } else {
    session.forget_secret(names.picture);
  }
  std::optional<std::string> name;
  if (const auto given = json_text_at(profile, "/name")) {
    name = clean_display_name(*given);
  }
  if (!name) {
    std::string joined;
    for (const char* pointer : {"/givenName", "/familyName"}) {
      if (const auto part = json_text_at(profile, pointer)) {
        joined += joined.empty() ? *part : " " + *part;
      }
    }
    name = clean_display_name(joined);
  }
  if (!name) {
    session.forget_secret(names.name);
  } else if (session.secret(names.name) != name) {
    (void)session.store_secret(names.name, *name);
  }
}

std::optional<std::string> clean_display_name(std::string_view text) {
  const std::string valid = core::utf8_lossy(text);
  std::vector<std::string> words;
  std::string word;
  for_each_code_point(valid, [&](char32_t cp, std::string_view bytes) {
    if (is_control_char(cp) || core::is_unicode_space(cp)) {
      if (!word.empty()) {
        words.push_back(std::move(word));
        word.clear();
      }
    } else {
      word.append(bytes);
    }
  });
  if (!word.empty()) {
    words.push_back(std::move(word));
  }
  if (words.empty()) {
    return std::nullopt;
  }
  std::string joined;
  for (const auto& piece : words) {
    joined += joined.empty() ? piece : " " + piece;
  }
  return first_chars(joined, 200);
}

std::string device_state(RorovSession& session, std::string_view base) {
  if (session.secret(rorov_secret_names(base).device)) {
    return "ready";
  }
  if (session.enroll_running.load()) {
    return "enrolling";
  }
  if (session.enroll_failed.load()) {
    return "failed";
  }
  return "none";
}

bool is_allowed_picture_url(std::string_view text) {
  constexpr std::string_view kScheme = "https://";
  if (!text.starts_with(kScheme) || text.size() > 2048 || !core::is_valid_utf8(text)) {
    return false;
  }
  if (has_space_or_control(text)) {
    return false;
  }
  const std::string_view rest = text.substr(kScheme.size());
  const std::string host = core::ascii_lower(rest.substr(0, rest.find_first_of("/?#:")));
  if (host.size() > kPictureDomainSuffix.size() && host.ends_with(kPictureDomainSuffix)) {
    return true;
  }
  return std::ranges::find(kPictureHosts, host) != kPictureHosts.end();
}

std::string account_status_json(const AccountStatus& status) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["signedIn"] = status.signed_in;
  out["account"] = optional_text(status.account);
  out["email"] = optional_text(status.email);
  out["name"] = optional_text(status.name);
  out["hasPicture"] = status.has_picture;
  out["machineOk"] = status.machine_ok;
  out["device"] = status.device;
  if (status.pellacor) {
    nlohmann::ordered_json today = nlohmann::ordered_json::object();
    today["usedMc"] = status.pellacor->today.used_mc;
    today["reservedMc"] = status.pellacor->today.reserved_mc;
    today["remainingMc"] = status.pellacor->today.remaining_mc;
    today["capMc"] = status.pellacor->today.cap_mc;
    today["resetAt"] = optional_text(status.pellacor->today.reset_at);
    nlohmann::ordered_json pellacor = nlohmann::ordered_json::object();
    pellacor["availableMc"] = status.pellacor->available_mc;
    pellacor["today"] = std::move(today);
    out["pellacor"] = std::move(pellacor);
  } else {
    out["pellacor"] = nullptr;
  }
  ai::serialize_resolved_endpoints(out, "endpoints", status.endpoints);
  if (status.error) {
    nlohmann::ordered_json error = nlohmann::ordered_json::object();
    error["code"] = status.error->code;
    error["message"] = status.error->message;
    out["error"] = std::move(error);
  } else {
    out["error"] = nullptr;
  }
  out["devLogin"] = status.dev_login;
  return out.dump();
}

void clear_sign_out_reason(RorovSession& session) {
  const std::lock_guard lock(session.reason_mutex);
  session.sign_out_reason.reset();
}

void clear_account_status_cache(RorovSession& session) {
  const std::lock_guard lock(session.status_mutex);
  session.account_status_cache.reset();
}

std::string rorov_status(const std::shared_ptr<RorovSession>& session,
                         const ai::ResolvedEndpoints& endpoints, bool rorov_mode_or_unknown) {
  if (rorov_mode_or_unknown) {
    const std::string state = device_state(*session, endpoints.account_api);
    if (state == "none" || state == "failed") {
      background_enroll(session, endpoints);
    }
  }
  return account_status_json(fetch_account_me(*session, endpoints, false));
}

std::string rorov_refresh(RorovSession& session, const ai::ResolvedEndpoints& endpoints) {
  return account_status_json(fetch_account_me(session, endpoints, true));
}

std::string rorov_sign_out(RorovSession& session, const ai::ResolvedEndpoints& endpoints) {
  const std::string& base = endpoints.account_api;
  const RorovSecretNames names = rorov_secret_names(base);
  if (const auto account = session.secret(names.account)) {
    const auto device = session.secret(names.device);
    // The outcome does not matter: the local sign-out runs whatever the service says.
    (void)rorov_send(rorov_request(session, base + "/auth/logout", nlohmann::json::object(), device,
                                   *account, false));
  }
  sign_out_local(session, base);
  clear_sign_out_reason(session);
  return account_status_json(fetch_account_me(session, endpoints, false));
}

std::optional<std::string> rorov_avatar(RorovSession& session,
                                        const ai::ResolvedEndpoints& endpoints) {
  const RorovSecretNames names = rorov_secret_names(endpoints.account_api);
  if (!session.secret(names.account)) {
    return std::nullopt;
  }
  const auto picture = session.secret(names.picture);
  if (!picture || !is_allowed_picture_url(*picture)) {
    return std::nullopt;
  }
  {
    const std::lock_guard lock(session.avatar_mutex);
    if (session.avatar_cache && session.avatar_cache->picture_url == *picture) {
      return session.avatar_cache->data_url;
    }
  }
  core::http::ServiceRequest request;
  request.method = core::http::Method::get;
  request.url = *picture;
  request.timeout = std::chrono::seconds(10);
  // The Rorov client follows no redirect, so a picture host cannot send the fetch elsewhere: a
  // redirect is a status outside 200..299 and gives no picture.
  // Reading stops one byte past the limit: an oversize picture never fills memory.
  const auto reply = rorov_send(request, kMaxPictureBytes);
  if (!reply || !is_success(reply->status)) {
    return std::nullopt;
  }
  const auto content_type = find_header(reply->headers, "content-type");
  if (!content_type) {
    return std::nullopt;
  }
  const std::string type = core::ascii_lower(
      core::trim_unicode(std::string_view(*content_type).substr(0, content_type->find(';'))));
  if (type != "image/png" && type != "image/jpeg" && type != "image/webp" && type != "image/gif") {
    return std::nullopt;
  }
  if (reply->body.empty() || reply->body.size() > kMaxPictureBytes) {
    return std::nullopt;
  }
  std::string data_url = "data:" + type + ";base64," + core::base64_encode(reply->body);
  const std::lock_guard lock(session.avatar_mutex);
  session.avatar_cache = CachedAvatar{*picture, data_url};
  return data_url;
}

}  // namespace zorvik::rorov
