// The developer sign-in. Its body is compiled only into builds configured with
// ZORVIK_ROROV_DEV_LOGIN=ON; every other build answers the refusal and holds no code that could
// sign in without the browser.
#include "rorov/sign_in.hpp"

#include "rorov/errors.hpp"

#if ZORVIK_ROROV_DEV_LOGIN
#include "core/app_error.hpp"
#include "core/utf8.hpp"
#include "rorov/exchange.hpp"
#include "rorov/identity.hpp"
#include "rorov/sign_in_parts.hpp"
#include "rorov/text.hpp"
#endif

namespace zorvik::rorov {

aicore::AiResult<AccountStatus> rorov_dev_sign_in(RorovSession& session,
                                                  const aicore::ResolvedEndpoints& endpoints,
                                                  std::string_view email_in) {
#if ZORVIK_ROROV_DEV_LOGIN
  const std::string& base = endpoints.account_api;
  const RorovSecretNames names = rorov_secret_names(base);
  const std::string email = core::trim_unicode(email_in);
  if (email.size() > 254 || email.find('@') == std::string::npos || !core::is_valid_utf8(email) ||
      has_space_or_control(email)) {
    return std::unexpected(rorov_error("rorov_bad_request", "อีเมลทดสอบไม่ถูกต้อง"));
  }
  const auto device = session.secret(names.device);
  nlohmann::json body = machine_body(session);
  body["email"] = email;
  const auto reply =
      rorov_send(rorov_request(session, base + "/auth/dev", body, device, std::nullopt, false));
  if (!reply) {
    return std::unexpected(aicore::ai_error(reply.error(), kServiceName));
  }
  if (!is_success(reply->status)) {
    return std::unexpected(rorov_error_from_reply(reply->status, core::utf8_lossy(reply->body)));
  }
  const auto parsed = read_reply<AuthReply>(reply->body);
  const auto account = parsed ? valid_account_token(parsed->account) : std::nullopt;
  if (!account) {
    return std::unexpected(decode_error());
  }
  const auto new_device = device ? std::nullopt : parsed->token;
  auto status = complete_sign_in(session, endpoints, *parsed, *account, email, [&] {
    if (new_device) {
      (void)session.store_secret(names.device, *new_device);
    }
  });
  return status;
#else
  (void)session;
  (void)endpoints;
  (void)email_in;
  return std::unexpected(rorov_error(
      "rorov_dev_login_off", "ล็อกอินทดสอบใช้ได้เฉพาะแอปรุ่นพัฒนาที่ชี้ไปเซิร์ฟเวอร์ทดสอบ (staging) เท่านั้น"));
#endif
}

}  // namespace zorvik::rorov
