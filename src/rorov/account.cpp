/*
 * Answers who is signed in, what the account service reports for them, and their profile picture.
 * A status is first put together from the session's stored secrets and then completed by a request
 * to the service, whose relay counts are reused for just under a minute. The account service's
 * address selects the names of the secrets, so each function derives them from the endpoints or
 * base it is given. The sign-out reason, the status cache and the picture cache are shared through
 * the session, each behind a mutex of its own that is not held during requests. Signing out tells
 * the service first, then clears the local side.
 */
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

namespace record = core::record;

// Google's user-content image domain (any subdomain) and LINE's two profile-image hosts.
constexpr std::string_view kPictureDomainSuffix = ".googleusercontent.com";
// Compared as whole names against a lower-cased host, so entries here must be lower case.
constexpr std::array<std::string_view, 2> kPictureHosts = {"profile.line-scdn.net",
                                                           "obs.line-scdn.net"};

constexpr std::array<std::string_view, 4> kDeviceStateWords = {"ready", "enrolling", "none",
                                                               "failed"};

// The relay part of GET /pellacor/me: counts as the service gives them; without `remainingMc`
// the day's remainder is the cap less the use.
struct MeToday {
  std::uint64_t used_mc = 0;
  std::uint64_t reserved_mc = 0;
  std::uint64_t cap_mc = 0;
  // Kept optional so that a 0 sent by the service stays 0, while an absent value is computed in
  // relay_account_from.
  std::optional<std::uint64_t> remaining_mc{};
  std::optional<std::string> reset_at{};

  // The table is a static constant, so the reference handed out stays valid for the whole run.
  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::defaulted<&MeToday::used_mc, read_count>("usedMc"),
        record::defaulted<&MeToday::reserved_mc, read_count>("reservedMc"),
        record::defaulted<&MeToday::cap_mc, read_count>("capMc"),
        record::defaulted<&MeToday::remaining_mc, read_given_count>("remainingMc"),
        record::defaulted<&MeToday::reset_at, read_some_text>("resetAt"),
    };
    static constexpr record::Table kTable{"MeToday", kFields};
    return kTable;
  }
};

struct MeRelay {
  std::uint64_t available_mc = 0;
  MeToday today{};

  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::defaulted<&MeRelay::available_mc, read_count>("availableMc"),
        record::defaulted<&MeRelay::today, read_record_or_empty<MeToday>>("today"),
    };
    static constexpr record::Table kTable{"MeRelay", kFields};
    return kTable;
  }
};

// The reply of GET /pellacor/me: a renewed account token, the profile and the relay part.
struct MeReply {
  std::optional<std::string> account{};
  std::optional<Profile> profile{};
  // All three parts may be absent, with different results: without a token or a profile the stored
  // ones stay as they are, but without this part fetch_account_me reports an error.
  std::optional<MeRelay> pellacor{};

  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::defaulted<&MeReply::account, read_some_text>("account"),
        record::defaulted<&MeReply::profile, read_some_record<Profile>>("profile"),
        record::defaulted<&MeReply::pellacor, read_some_record<MeRelay>>("pellacor"),
    };
    static constexpr record::Table kTable{"MeReply", kFields};
    return kTable;
  }
};

RelayAccount relay_account_from(const MeRelay& pellacor) {
  const MeToday& today = pellacor.today;
  RelayAccount out;
  out.available_mc = pellacor.available_mc;
  out.today.used_mc = today.used_mc;
  out.today.reserved_mc = today.reserved_mc;
  out.today.cap_mc = today.cap_mc;
  // A cap of 100 with 30 used leaves 70. With 120 used the result is 0, because the unsigned
  // subtraction would otherwise wrap round to a huge number. Reserved amounts are not taken off
  // here.
  out.today.remaining_mc =
      today.remaining_mc.value_or(today.used_mc > today.cap_mc ? 0 : today.cap_mc - today.used_mc);
  out.today.reset_at = today.reset_at;
  return out;
}

// The status's endpoints and error as the page reads them.
struct StatusEndpoints {
  std::string account_api;
  std::string relay;
  // The two sources are views, not copies, so the text they point to has to outlive this record.
  std::string_view account_api_source;
  std::string_view relay_source;

  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::written<&StatusEndpoints::account_api>("accountApi"),
        record::written<&StatusEndpoints::relay>("relay"),
        record::written<&StatusEndpoints::account_api_source>("accountApiSource"),
        record::written<&StatusEndpoints::relay_source>("relaySource"),
    };
    static constexpr record::Table kTable{"RorovEndpointsInUse", kFields};
    return kTable;
  }
};

struct StatusError {
  std::string code;
  std::string message;

  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::written<&StatusError::code>("code"),
        record::written<&StatusError::message>("message"),
    };
    static constexpr record::Table kTable{"RorovStatusError", kFields};
    return kTable;
  }
};

// Runs when a status is written out, through the computed "endpoints" entry of its field table,
// and turns the source values into their text ids.
StatusEndpoints status_endpoints(const AccountStatus& status) {
  return {status.endpoints.account_api, status.endpoints.relay,
          aicore::endpoint_source_id(status.endpoints.account_api_source),
          aicore::endpoint_source_id(status.endpoints.relay_source)};
}

// Passes on just the code and the message of the error; a status without an error stays without
// one.
std::optional<StatusError> status_error(const AccountStatus& status) {
  if (!status.error) {
    return std::nullopt;
  }
  return StatusError{status.error->code, status.error->message};
}

}  // namespace

// The argument is unnamed because only its type matters: it selects this overload for DeviceState.
record::Words record_words(DeviceState) {
  return {kDeviceStateWords, 1};
}

// Endpoints and error go through functions because the page's form of them differs from the stored
// one; the other fields are written as they are.
const record::Table& AccountStatus::fields() {
  static constexpr record::Field kFields[] = {
      record::written<&AccountStatus::signed_in>("signedIn"),
      record::written<&AccountStatus::account>("account"),
      record::written<&AccountStatus::email>("email"),
      record::written<&AccountStatus::name>("name"),
      record::written<&AccountStatus::has_picture>("hasPicture"),
      record::written<&AccountStatus::machine_ok>("machineOk"),
      record::written<&AccountStatus::device>("device"),
      record::written<&AccountStatus::pellacor>("pellacor"),
      record::computed<&status_endpoints>("endpoints"),
      record::computed<&status_error>("error"),
      record::written<&AccountStatus::dev_login>("devLogin"),
  };
  static constexpr record::Table kTable{"RorovAccountStatus", kFields};
  return kTable;
}

const record::Table& Profile::fields() {
  static constexpr record::Field kFields[] = {
      record::defaulted<&Profile::picture, read_some_text>("picture"),
      record::defaulted<&Profile::name, read_some_text>("name"),
      record::defaulted<&Profile::given_name, read_some_text>("givenName"),
      record::defaulted<&Profile::family_name, read_some_text>("familyName"),
      record::defaulted<&Profile::email, read_some_text>("email"),
  };
  static constexpr record::Table kTable{"RorovProfile", kFields};
  return kTable;
}

// Uses stored secrets and session state only and sends no request. The profile fields are filled
// just for a signed-in account, and the sign-out reason just when there is no account token.
AccountStatus local_account_status(RorovSession& session,
                                   const aicore::ResolvedEndpoints& endpoints) {
  const RorovSecretNames names = rorov_secret_names(endpoints.account_api);
  AccountStatus status;
  if (const auto token = session.secret(names.account)) {
    status.signed_in = true;
    // Being signed in depends on the token being there, not on its payload, so `account` may be
    // empty while `signed_in` is true.
    status.account = token_payload(*token);
    status.email = session.secret(names.email);
    if (const auto name = session.secret(names.name)) {
      status.name = clean_display_name(*name);
    }
    const auto picture = session.secret(names.picture);
    // The status carries only whether there is a usable picture, not its address; rorov_avatar
    // delivers the image itself.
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

// Starts from the local status and adds the service's answer. Every failure returns that status
// with `error` set, so the caller still learns what is known locally. Without a token it returns
// before any request is made.
AccountStatus fetch_account_me(RorovSession& session, const aicore::ResolvedEndpoints& endpoints,
                               bool force) {
  AccountStatus status = local_account_status(session, endpoints);
  const std::string& base = endpoints.account_api;
  const RorovSecretNames names = rorov_secret_names(base);
  const auto token = session.secret(names.account);
  if (!token) {
    return status;
  }
  // The address and the account together form the key, so counts fetched for another account or
  // another service are not shown after a switch.
  const std::string key = base + "|" + status.account.value_or("");
  // A forced call skips only this lookup; its answer still goes into the cache at the end.
  if (!force) {
    const auto now = session.clocks.monotonic();
    // The lock ends with this block, so a slow request below does not hold up others who need the
    // cache.
    const std::lock_guard lock(session.status_mutex);
    // The age is cut down to whole seconds: 59.9 s counts as 59 and is still used, while 60 s is
    // not.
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
    status.error = aicore::ai_error(reply.error(), kServiceName);
    return status;
  }
  if (!is_success(reply->status)) {
    const std::string text = core::utf8_lossy(reply->body);
    // A reply that means the account is signed out takes a path of its own, since the session's
    // local state has to follow.
    if (is_signed_out_reply(reply->status, text)) {
      aicore::AiError error = handle_signed_out(session, base, text);
      // The earlier status still describes a signed-in account, so it is built again. The error is
      // set afterwards because this assignment replaces the whole status.
      status = local_account_status(session, endpoints);
      status.error = std::move(error);
      return status;
    }
    status.error = account_api_error(reply->status, text);
    return status;
  }
  const auto parsed = read_reply<MeReply>(reply->body);
  if (!parsed) {
    status.error = decode_error();
    return status;
  }
  // A renewed token is stored only when its payload matches that of the account in use, so a token
  // with a different payload does not replace it. The result of storing is ignored and the status
  // goes on either way.
  if (parsed->account && token_payload(*parsed->account) == status.account) {
    (void)session.store_secret(names.account, *parsed->account);
  }
  if (parsed->profile) {
    // The name and picture are read back from the session rather than taken from the reply,
    // because save_profile cleans them, may build the name from its parts and may drop them.
    save_profile(session, base, *parsed->profile);
    const auto name = session.secret(names.name);
    status.name = name ? clean_display_name(*name) : std::nullopt;
    const auto picture = session.secret(names.picture);
    status.has_picture = picture && is_allowed_picture_url(*picture);
  }
  // Checked after the token and the profile have been stored, so a reply lacking only the relay
  // part still renews those two.
  if (!parsed->pellacor) {
    status.error = decode_error();
    return status;
  }
  status.pellacor = relay_account_from(*parsed->pellacor);
  // Reached only after a complete answer. Failures are not cached, so the call after one asks the
  // service again.
  const std::lock_guard lock(session.status_mutex);
  session.account_status_cache =
      CachedRelayAccount{key, session.clocks.monotonic(), *status.pellacor};
  return status;
}

// Makes the stored picture and name follow the given profile: a value that is missing or not
// acceptable removes the stored one instead of leaving it.
void save_profile(RorovSession& session, std::string_view base, const Profile& profile) {
  const RorovSecretNames names = rorov_secret_names(base);
  if (profile.picture && is_allowed_picture_url(*profile.picture)) {
    // An unchanged address leaves the secret and the cached image alone, which spares the image a
    // new download.
    if (session.secret(names.picture) != profile.picture) {
      (void)session.store_secret(names.picture, *profile.picture);
      const std::lock_guard lock(session.avatar_mutex);
      session.avatar_cache.reset();
    }
  } else {
    session.forget_secret(names.picture);
  }
  std::optional<std::string> name;
  if (profile.name) {
    name = clean_display_name(*profile.name);
  }
  // Also reached when the full name holds nothing but spaces, since cleaning then gives none. The
  // given and family names are joined with one space, or the one that exists is used alone; if
  // both are missing, cleaning the empty text gives none again.
  if (!name) {
    std::string joined;
    for (const auto* part : {&profile.given_name, &profile.family_name}) {
      if (*part) {
        joined += joined.empty() ? **part : " " + **part;
      }
    }
    name = clean_display_name(joined);
  }
  // With no usable name at all, the old one is forgotten rather than shown for a profile that no
  // longer has it.
  if (!name) {
    session.forget_secret(names.name);
  } else if (session.secret(names.name) != name) {
    (void)session.store_secret(names.name, *name);
  }
}

// Splits the text at Unicode spaces and control characters and joins the pieces with single
// spaces, so a tab between two words and a line break at the end become one space and nothing.
// Text without words gives none; the rest is limited to 200 characters.
std::optional<std::string> clean_display_name(std::string_view text) {
  // Invalid byte sequences are replaced first, so the walk over the code points gets valid UTF-8.
  const std::string valid = core::utf8_lossy(text);
  std::vector<std::string> words;
  std::string word;
  for_each_code_point(valid, [&](char32_t cp, std::string_view bytes) {
    if (is_control_char(cp) || core::is_unicode_space(cp)) {
      if (!word.empty()) {
        words.push_back(std::move(word));
        // A moved-from string has no specified content, so it is cleared before the next word is
        // collected in it.
        word.clear();
      }
    } else {
      word.append(bytes);
    }
  });
  // The loop stores a word only when a separator follows it, so a word at the very end is stored
  // here.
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

// The order of the checks decides: a stored device secret wins over both flags, and a running
// enrolment wins over an earlier failure, so a retry shows as enrolling and not as failed.
DeviceState device_state(RorovSession& session, std::string_view base) {
  if (session.secret(rorov_secret_names(base).device)) {
    return DeviceState::ready;
  }
  if (session.enroll_running.load()) {
    return DeviceState::enrolling;
  }
  if (session.enroll_failed.load()) {
    return DeviceState::failed;
  }
  return DeviceState::none;
}

bool is_allowed_picture_url(std::string_view text) {
  constexpr std::string_view kScheme = "https://";
  // The scheme is matched in lower case only, and the limit of 2048 counts bytes.
  if (!text.starts_with(kScheme) || text.size() > 2048 || !core::is_valid_utf8(text)) {
    return false;
  }
  if (has_space_or_control(text)) {
    return false;
  }
  const std::string_view rest = text.substr(kScheme.size());
  const std::string host = core::ascii_lower(rest.substr(0, rest.find_first_of("/?#:")));
  // The host must be longer than the suffix, which begins with a dot, so something has to stand
  // before that dot.
  if (host.size() > kPictureDomainSuffix.size() && host.ends_with(kPictureDomainSuffix)) {
    return true;
  }
  return std::ranges::find(kPictureHosts, host) != kPictureHosts.end();
}

void clear_sign_out_reason(RorovSession& session) {
  const std::lock_guard lock(session.reason_mutex);
  session.sign_out_reason.reset();
}

// The next fetch_account_me finds no entry and asks the service even without `force`.
void clear_account_status_cache(RorovSession& session) {
  const std::lock_guard lock(session.status_mutex);
  session.account_status_cache.reset();
}

// Starts an enrolment only when the device has none or the last one failed, so a finished or
// running one is not started again. The session comes as a shared pointer because it is handed on
// to the background enrolment.
AccountStatus rorov_status(const std::shared_ptr<RorovSession>& session,
                           const aicore::ResolvedEndpoints& endpoints, bool rorov_mode_or_unknown) {
  if (rorov_mode_or_unknown) {
    const DeviceState state = device_state(*session, endpoints.account_api);
    if (state == DeviceState::none || state == DeviceState::failed) {
      background_enroll(session, endpoints);
    }
  }
  return fetch_account_me(*session, endpoints, false);
}

// Goes past the cached counts and renews them when the service answers in full.
AccountStatus rorov_refresh(RorovSession& session, const aicore::ResolvedEndpoints& endpoints) {
  return fetch_account_me(session, endpoints, true);
}

AccountStatus rorov_sign_out(RorovSession& session, const aicore::ResolvedEndpoints& endpoints) {
  const std::string& base = endpoints.account_api;
  const RorovSecretNames names = rorov_secret_names(base);
  // The service is told first because the request needs the account token, which the local
  // sign-out is about to clear. Without a token there is nothing to tell it.
  if (const auto account = session.secret(names.account)) {
    const auto device = session.secret(names.device);
    // The outcome does not matter: the local sign-out runs whatever the service says.
    (void)rorov_send(rorov_request(session, base + "/auth/logout", nlohmann::json::object(), device,
                                   *account, false));
  }
  sign_out_local(session, base);
  // Follows the local sign-out so that the status returned below shows no reason for a sign-out
  // the user asked for.
  clear_sign_out_reason(session);
  return fetch_account_me(session, endpoints, false);
}

// Gives the picture as a data: URL, or none for any reason it cannot be had, without saying which.
// The sign-in and address checks come before the cache, so a cached image is not returned once the
// account is signed out.
std::optional<std::string> rorov_avatar(RorovSession& session,
                                        const aicore::ResolvedEndpoints& endpoints) {
  const RorovSecretNames names = rorov_secret_names(endpoints.account_api);
  if (!session.secret(names.account)) {
    return std::nullopt;
  }
  const auto picture = session.secret(names.picture);
  if (!picture || !is_allowed_picture_url(*picture)) {
    return std::nullopt;
  }
  {
    // The braces end the lock before the download, which may take 10 seconds. Two calls at once
    // may therefore both fetch, and the one that finishes last stays in the cache.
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
  // Drops parameters after the semicolon and evens out case and spaces: "Image/PNG; q=1" becomes
  // "image/png". Without a semicolon the whole value is taken.
  const std::string type = core::ascii_lower(
      core::trim_unicode(std::string_view(*content_type).substr(0, content_type->find(';'))));
  // The type is copied into the data: URL, so only these four image types get through.
  if (type != "image/png" && type != "image/jpeg" && type != "image/webp" && type != "image/gif") {
    return std::nullopt;
  }
  // A body of exactly the limit is accepted; the one extra byte that may be read is what reveals a
  // larger one.
  if (reply->body.empty() || reply->body.size() > kMaxPictureBytes) {
    return std::nullopt;
  }
  std::string data_url = "data:" + type + ";base64," + core::base64_encode(reply->body);
  const std::lock_guard lock(session.avatar_mutex);
  // Stored with its address, so a new picture address misses the cache. Failed attempts store
  // nothing and are tried again at the next call.
  session.avatar_cache = CachedAvatar{*picture, data_url};
  return data_url;
}

}  // namespace zorvik::rorov
