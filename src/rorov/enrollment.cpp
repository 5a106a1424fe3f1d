#include "rorov/enrollment.hpp"

#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "rorov/errors.hpp"
#include "rorov/exchange.hpp"
#include "rorov/identity.hpp"

#include <openssl/evp.h>

#include <array>
#include <charconv>
#include <memory>

namespace zorvik::rorov {

namespace {

struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

bool has_leading_zero_bits(const unsigned char* digest, std::uint32_t bits) {
  const std::uint32_t whole = bits / 8;
  for (std::uint32_t i = 0; i < whole; ++i) {
    if (digest[i] != 0) {
      return false;
    }
  }
  const std::uint32_t rest = bits % 8;
  return rest == 0 || (digest[whole] >> (8 - rest)) == 0;
}

// The replies of POST /enroll: the challenge with its difficulty, then the device token.
struct EnrolReply {
  std::optional<std::string> challenge{};
  std::optional<std::uint64_t> bits{};
  std::optional<std::string> token{};

  static const core::record::Table& fields() {
    namespace record = core::record;
    static constexpr record::Field kFields[] = {
        record::defaulted<&EnrolReply::challenge, read_some_text>("challenge"),
        record::defaulted<&EnrolReply::bits, read_some_unsigned>("bits"),
        record::defaulted<&EnrolReply::token, read_some_text>("token"),
    };
    static constexpr record::Table kTable{"EnrolReply", kFields};
    return kTable;
  }
};

// One POST /enroll: the reply, or the error of the exchange.
aicore::AiResult<EnrolReply> enroll_exchange(RorovSession& session, const std::string& base,
                                             nlohmann::json body) {
  auto reply = rorov_send(
      rorov_request(session, base + "/enroll", std::move(body), std::nullopt, std::nullopt, false));
  if (!reply) {
    return std::unexpected(aicore::ai_error(std::move(reply.error()), kServiceName));
  }
  if (!is_success(reply->status)) {
    return std::unexpected(rorov_error_from_reply(reply->status, core::utf8_lossy(reply->body)));
  }
  auto parsed = read_reply<EnrolReply>(reply->body);
  if (!parsed) {
    return std::unexpected(decode_error());
  }
  return std::move(*parsed);
}

aicore::AiResult<std::string> talk_to_service(RorovSession& session, const std::string& base) {
  auto challenge_reply = enroll_exchange(session, base, nlohmann::json::object());
  if (!challenge_reply) {
    return std::unexpected(std::move(challenge_reply.error()));
  }
  const auto& challenge = challenge_reply->challenge;
  if (!challenge) {
    return std::unexpected(decode_error());
  }
  std::uint32_t bits = 20;
  if (const auto given = challenge_reply->bits) {
    bits = static_cast<std::uint32_t>(std::min<std::uint64_t>(*given, 64));
  }
  const auto nonce =
      solve_pow(PowJob{*challenge, bits, session.pow_max_attempts, session.pow_cancel});
  if (!nonce) {
    return std::unexpected(rorov_error(
        "rorov_device", "ลงทะเบียนเครื่องนี้กับ Rorov ไม่สำเร็จ ตรวจการเชื่อมต่ออินเทอร์เน็ตแล้วลองใหม่ในอีกสักครู่"));
  }
  nlohmann::json answer = nlohmann::json::object();
  answer["challenge"] = *challenge;
  answer["nonce"] = *nonce;
  auto token_reply = enroll_exchange(session, base, std::move(answer));
  if (!token_reply) {
    return std::unexpected(std::move(token_reply.error()));
  }
  if (!token_reply->token) {
    return std::unexpected(decode_error());
  }
  return std::move(*token_reply->token);
}

}  // namespace

std::optional<std::string> solve_pow(const PowJob& job) {
  if (job.challenge.empty() || job.bits == 0) {
    return "0";
  }
  if (job.bits > 64 || job.max_attempts == 0) {
    return std::nullopt;
  }
  const DigestContext base(EVP_MD_CTX_new());
  const DigestContext candidate(EVP_MD_CTX_new());
  if (!base || !candidate || EVP_DigestInit_ex(base.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(base.get(), job.challenge.data(), job.challenge.size()) != 1) {
    return std::nullopt;
  }
  std::array<char, 20> digits{};
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  for (std::uint64_t n = 0;; ++n) {
    if ((n & 0xFFFF) == 0 && job.cancel && job.cancel->load(std::memory_order_relaxed)) {
      return std::nullopt;
    }
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), n);
    const auto length = static_cast<std::size_t>(written.ptr - digits.data());
    unsigned int digest_length = 0;
    if (EVP_MD_CTX_copy_ex(candidate.get(), base.get()) != 1 ||
        EVP_DigestUpdate(candidate.get(), digits.data(), length) != 1 ||
        EVP_DigestFinal_ex(candidate.get(), digest.data(), &digest_length) != 1) {
      return std::nullopt;
    }
    if (has_leading_zero_bits(digest.data(), job.bits)) {
      return std::string(digits.data(), length);
    }
    if (n + 1 == job.max_attempts) {
      return std::nullopt;
    }
  }
}

aicore::AiResult<std::string> enroll_device(RorovSession& session,
                                            const aicore::ResolvedEndpoints& endpoints) {
  const std::string& base = endpoints.account_api;
  const std::string entry = rorov_secret_names(base).device;
  if (auto stored = session.secret(entry)) {
    return std::move(*stored);
  }
  const std::lock_guard lock(session.enroll_lock);
  if (auto stored = session.secret(entry)) {
    return std::move(*stored);
  }
  session.enroll_running.exchange(true);
  auto result = talk_to_service(session, base);
  session.enroll_running.exchange(false);
  session.enroll_failed.exchange(!result.has_value());
  if (result) {
    if (auto stored = session.store_secret(entry, *result); !stored) {
      return std::unexpected(aicore::ai_error(
          aicore::AiErrorKind::internal("บันทึกลง Keychain ไม่ได้ (" + stored.error() + ")"),
          kServiceName));
    }
  }
  return result;
}

void background_enroll(std::shared_ptr<RorovSession> session, aicore::ResolvedEndpoints endpoints) {
  core::Runtime::instance().spawn_blocking(
      [session = std::move(session), endpoints = std::move(endpoints)] {
        (void)enroll_device(*session, endpoints);
      });
}

}  // namespace zorvik::rorov
