/*
 * Signs an account in through the browser in two steps. `rorov_sign_in_start` enrols the device,
 * asks the service for a login id and a page address, and may open the page; `rorov_sign_in_poll`
 * is then called with that id until its state is no longer pending. When a poll brings an account
 * token, `complete_sign_in` replaces the local account with it and fetches the status. Replies are
 * read leniently into records and checked afterwards, so a missing member shows up as an empty
 * value, not as a read failure.
 */
#include "rorov/sign_in.hpp"

#include "rorov/sign_in_parts.hpp"

#include "core/app_error.hpp"
#include "core/desktop_open.hpp"
#include "core/utf8.hpp"
#include "rorov/account.hpp"
#include "rorov/build_settings.hpp"
#include "rorov/enrollment.hpp"
#include "rorov/errors.hpp"
#include "rorov/exchange.hpp"
#include "rorov/identity.hpp"

#include <nlohmann/json.hpp>

#include <array>

namespace zorvik::rorov {

namespace {

// The hosts whose pages are opened while the built-in service is in use: Google's account
// sign-in, LINE's sign-in and the service's own sign-in host.
constexpr std::array<std::string_view, 3> kSignInHosts = {"accounts.google.com", "access.line.me",
                                                          "signin.rorov.zorvik.app"};

// The status picks the text only when the body has no error code; a reply with a code goes to the
// general mapping. A 503 without a code becomes "rorov_sign_in_off", while a 503 with one is
// judged by `rorov_error_from_reply`. For a 429 the service's own text, if it sent one, wins over
// the fixed one.
aicore::AiError sign_in_error(std::uint16_t status, std::string_view body_text) {
  const RorovErrorBody body = read_error_body(body_text);
  if (body.code.empty()) {
    if (status == 429) {
      return rorov_error("rorov_rate",
                         body.error.empty() ? "ขอเข้าสู่ระบบถี่เกินไป พักสักครู่แล้วลองใหม่" : body.error);
    }
    if (status == 503) {
      return rorov_error("rorov_sign_in_off",
                         "ตอนนี้ยังเข้าสู่ระบบด้วย Google ไม่ได้ ลองใหม่ภายหลัง "
                         "ระหว่างนี้ใช้ API Key / บัญชี AI ในเครื่องแทนได้");
    }
    if (status == 502 || status == 504) {
      return rorov_error("rorov_server", "เซิร์ฟเวอร์ของ Rorov ขัดข้องชั่วคราว ลองใหม่อีกครั้งในอีกสักครู่");
    }
  }
  return rorov_error_from_reply(status, body_text);
}

// The profile's email wins over the one beside the profile.
std::optional<std::string> reply_email(const AuthReply& reply) {
  return reply.me.profile.email ? reply.me.profile.email : reply.me.email;
}

bool valid_login(std::string_view login) {
  // The empty test is needed here because `is_valid_login_id` accepts an empty text: its loop
  // finds no bad character.
  return !login.empty() && login.size() <= 128 && is_valid_login_id(login);
}

constexpr std::array<std::string_view, 4> kPollStateWords = {"pending", "done", "failed",
                                                             "expired"};

// For the states without an account: the status stays empty. The done reply is built in
// `rorov_sign_in_poll` itself, as it carries one.
SignInPoll poll_reply(PollState state, std::optional<std::string> message = std::nullopt) {
  return SignInPoll{state, std::move(message), std::nullopt};
}

}  // namespace

core::record::Words record_words(PollState) {
  return {kPollStateWords, 1};
}

const core::record::Table& SignInStart::fields() {
  namespace record = core::record;
  // The record serves both ways. The first three members come from the service's reply, and an
  // empty login or address is refused in `rorov_sign_in_start`; `opened` is only written, since it
  // is decided on this machine.
  static constexpr record::Field kFields[] = {
      record::defaulted<&SignInStart::login, read_text_or_empty>("login"),
      record::defaulted<&SignInStart::url, read_text_or_empty>("url"),
      record::defaulted<&SignInStart::expires_at, read_some_unsigned>("expiresAt"),
      record::written<&SignInStart::opened>("opened"),
  };
  static constexpr record::Table kTable{"RorovSignInStart", kFields};
  return kTable;
}

const core::record::Table& SignInPoll::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&SignInPoll::state>("state"),
      record::written<&SignInPoll::message>("message"),
      record::written<&SignInPoll::status>("status"),
  };
  static constexpr record::Table kTable{"RorovSignInPoll", kFields};
  return kTable;
}

const core::record::Table& AuthMe::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::defaulted<&AuthMe::profile, read_record_or_empty<Profile>>("profile"),
      record::defaulted<&AuthMe::email, read_some_text>("email"),
  };
  static constexpr record::Table kTable{"RorovAuthMe", kFields};
  return kTable;
}

const core::record::Table& AuthReply::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::defaulted<&AuthReply::pending, read_flag>("pending"),
      record::defaulted<&AuthReply::account, read_some_text>("account"),
      record::defaulted<&AuthReply::token, read_some_text>("token"),
      record::defaulted<&AuthReply::me, read_record_or_empty<AuthMe>>("me"),
  };
  static constexpr record::Table kTable{"RorovAuthReply", kFields};
  return kTable;
}

nlohmann::json machine_body(const RorovSession& session) {
  nlohmann::json body = nlohmann::json::object();
  // An id that is not well formed, the empty one included, is left out of the body rather than
  // sent.
  if (is_machine_id(session.machine_id)) {
    body["machine"] = session.machine_id;
  }
  return body;
}

// Gives back the whole text, not its payload; the payload is taken only to see that the text has
// the form of a token.
std::optional<std::string> valid_account_token(const std::optional<std::string>& text) {
  if (!text || !token_payload(*text)) {
    return std::nullopt;
  }
  return text;
}

aicore::AiResult<AccountStatus> complete_sign_in(RorovSession& session,
                                                 const aicore::ResolvedEndpoints& endpoints,
                                                 const AuthReply& reply, const std::string& account,
                                                 const std::optional<std::string>& fallback_email,
                                                 const std::function<void()>& before_store) {
  const std::string& base = endpoints.account_api;
  const RorovSecretNames names = rorov_secret_names(base);
  // The local sign-out comes first so that it acts on the previous account and not on the token
  // stored below. It is not undone if that store fails.
  sign_out_local(session, base);
  clear_sign_out_reason(session);
  // Runs after the old account is gone and before the new token is written; an empty function is
  // skipped.
  if (before_store) {
    before_store();
  }
  if (auto stored = session.store_secret(names.account, account); !stored) {
    return std::unexpected(aicore::ai_error(
        aicore::AiErrorKind::internal("บันทึกลง Keychain ไม่ได้ (" + stored.error() + ")"),
        kServiceName));
  }
  // The reply's email comes first, then the caller's fallback; with neither, nothing is written. A
  // failed write is ignored, so it does not end the sign-in as a failed token write does.
  if (const auto email = reply_email(reply).or_else([&] { return fallback_email; })) {
    (void)session.store_secret(names.email, *email);
  }
  save_profile(session, base, reply.me.profile);
  // The fetch is given no token, so it has to follow the store above. An error from it reaches the
  // caller, and nothing here takes the stored token back.
  return fetch_account_me(session, endpoints, true);
}

bool open_url_with_desktop(const std::string& url) {
  return core::open_with_desktop(url).has_value();
}

bool is_valid_login_id(std::string_view text) {
  for (const char c : text) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '_' || c == '.')) {
      return false;
    }
  }
  return true;
}

aicore::AiResult<SignInStart> rorov_sign_in_start(RorovSession& session,
                                                  const aicore::ResolvedEndpoints& endpoints,
                                                  const UrlOpener& opener) {
  const std::string& base = endpoints.account_api;
  auto device = enroll_device(session, endpoints);
  if (!device) {
    return std::unexpected(std::move(device.error()));
  }
  // Kept outside the request so that the second try after a 401 sends the same body with the new
  // device token.
  nlohmann::json body = machine_body(session);
  body["provider"] = "google";
  auto reply =
      rorov_send(rorov_request(session, base + "/auth/start", body, *device, std::nullopt, false));
  // Only one new enrolment is tried: a second 401 falls through to `sign_in_error` like other
  // failed statuses.
  if (reply && reply->status == 401) {
    // The service no longer knows this device: enrol afresh once.
    session.forget_secret(rorov_secret_names(base).device);
    device = enroll_device(session, endpoints);
    if (!device) {
      return std::unexpected(std::move(device.error()));
    }
    reply = rorov_send(
        rorov_request(session, base + "/auth/start", body, *device, std::nullopt, false));
  }
  if (!reply) {
    return std::unexpected(aicore::ai_error(std::move(reply.error()), kServiceName));
  }
  if (!is_success(reply->status)) {
    return std::unexpected(sign_in_error(reply->status, core::utf8_lossy(reply->body)));
  }
  auto started = read_reply<SignInStart>(reply->body);
  if (!started || !valid_login(started->login) || !started->url.starts_with("https://")) {
    return std::unexpected(decode_error());
  }
  bool allowed = true;
  if (base == aicore::kDefaultAccountApi) {
    const std::string_view rest = std::string_view(started->url).substr(8);
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    allowed = std::ranges::find(kSignInHosts, host) != kSignInHosts.end();
  }
  // A page that may not be opened is no error: the caller still gets the login and the address,
  // with `opened` false. The same holds for an empty opener or one that fails.
  started->opened = allowed && opener && opener(started->url);
  return std::move(*started);
}

aicore::AiResult<SignInPoll> rorov_sign_in_poll(RorovSession& session,
                                                const aicore::ResolvedEndpoints& endpoints,
                                                std::string_view login_in) {
  const std::string& base = endpoints.account_api;
  // Trimmed before the check, so blanks around the id do no harm; the trimmed form is the one
  // sent.
  const std::string login = core::trim_unicode(login_in);
  if (!valid_login(login)) {
    return poll_reply(PollState::failed, "รหัสการเข้าสู่ระบบไม่ถูกต้อง กดเข้าสู่ระบบด้วย Google อีกครั้ง");
  }
  // A poll does not enrol. Without a stored device it ends as failed, and the user has to start
  // again.
  const auto device = session.secret(rorov_secret_names(base).device);
  if (!device) {
    return poll_reply(PollState::failed, "เครื่องนี้ยังไม่ได้ลงทะเบียนกับ Rorov กดเข้าสู่ระบบด้วย Google อีกครั้ง");
  }
  nlohmann::json body = nlohmann::json::object();
  body["login"] = login;
  const auto reply =
      rorov_send(rorov_request(session, base + "/auth/poll", body, *device, std::nullopt, false));
  // No reply leaves the login pending, with the reason as its message, so a short loss of the
  // network does not end the sign-in.
  if (!reply) {
    return poll_reply(PollState::pending, aicore::ai_error(reply.error(), kServiceName).message);
  }
  const std::string text = core::utf8_lossy(reply->body);
  // This test comes before the general failure below, so a 503 means "ask again" here, while the
  // same status ends `rorov_sign_in_start` with an error.
  if (reply->status == 429 || reply->status >= 500) {
    return poll_reply(PollState::pending);
  }
  if (reply->status == 410) {
    return poll_reply(PollState::expired, rorov_error_from_reply(410, text).message);
  }
  if (!is_success(reply->status)) {
    return poll_reply(PollState::failed, sign_in_error(reply->status, text).message);
  }
  const auto parsed = parse_body(reply->body);
  if (!parsed) {
    return std::unexpected(decode_error());
  }
  // A reply that is JSON but not an object is one without an account.
  const AuthReply answer = core::record::read<AuthReply>(*parsed).value_or(AuthReply{});
  // Pending is looked at before the account, because a reply that is still pending need not carry
  // one and would otherwise count as failed. A body such as [] gives an empty answer and ends as
  // failed below.
  if (answer.pending) {
    return poll_reply(PollState::pending);
  }
  const auto account = valid_account_token(answer.account);
  if (!account) {
    return poll_reply(PollState::failed, "เข้าสู่ระบบไม่สำเร็จ ลองใหม่อีกครั้ง");
  }
  auto status = complete_sign_in(session, endpoints, answer, *account, std::nullopt);
  // Past this point the service has accepted the login, so trouble in storing the token or
  // fetching the status is returned as an error, not as a failed poll.
  if (!status) {
    return std::unexpected(std::move(status.error()));
  }
  return SignInPoll{PollState::done, std::nullopt, std::move(*status)};
}

}  // namespace zorvik::rorov
