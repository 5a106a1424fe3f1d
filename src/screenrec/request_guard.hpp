// The answer to every request a page of a page session makes, paused at the request stage:
// local addresses and unusual schemes never load; a page's top-level navigation off the allowed
// sites is stopped (204) and its origin listed; in rehearsal a page's writes are answered here
// with a made-up success and counted, never sent. Answers are queued without waiting.
#pragma once

#include "screenrec/layout.hpp"
#include "web/cdp.hpp"
#include "web/session_state.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace zorvik::screenrec {

enum class GuardAnswer : std::uint8_t { proceed = 1, refuse, no_content, echo };

struct GuardDecision {
  GuardAnswer answer = GuardAnswer::refuse;
  std::optional<std::string> blocked_origin;  // a stopped navigation's origin
  bool echoed = false;                        // a write answered here (counted)
};

// The decision for one `Fetch.requestPaused` event's parameters, from the session's target.
GuardDecision decide_request(const nlohmann::json& params, const web::TargetInfo& target,
                             const SiteScope& scope);

// The method and parameters of the answer.
struct GuardReply {
  std::string method;
  nlohmann::json params;
};
GuardReply guard_reply(const nlohmann::json& params, GuardAnswer answer);

// The body of the made-up success: {"data":{"id":"zorvik-rehearsal",…posted members},
// "success":true,"message":"Success","statusCode":200}, compact.
std::string echo_body(const nlohmann::json& post_data);

void handle_paused_request(const web::CdpEvent& event, web::CdpConnection& connection,
                           const SiteScope& scope, const web::TargetTable& targets,
                           web::GuardTally& tally);

}  // namespace zorvik::screenrec
