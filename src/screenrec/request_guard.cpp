/*
 * Settles one paused browser request at a time. handle_paused_request finds the session's target,
 * decide_request turns the event into a decision, the tally notes a stopped origin or an echoed
 * write, and guard_reply builds the DevTools command that is queued on the connection. Nothing but
 * the tally carries over from one event to the next. The checks in decide_request run in a fixed
 * order and the first match settles the answer, so moving one changes what gets through.
 */
#include "screenrec/request_guard.hpp"

#include "core/ascii_text.hpp"
#include "core/base64.hpp"
#include "core/http_url.hpp"
#include "core/json.hpp"
#include "web/web_guard.hpp"

namespace zorvik::screenrec {
namespace {

// Header names are compared without regard to case, so `Origin` and `origin` both match. A missing
// or non-string header gives `*`, which guard_reply takes as "no particular origin".
std::string allowed_origin(const nlohmann::json& request) {
  const auto headers = request.find("headers");
  if (headers != request.end() && headers->is_object()) {
    for (const auto& [name, value] : headers->items()) {
      if (core::ascii_equal_nocase(name, "origin") && value.is_string()) {
        return value.get<std::string>();
      }
    }
  }
  return "*";
}

}  // namespace

GuardDecision decide_request(const nlohmann::json& params, const web::TargetInfo& target,
                             const SiteScope& scope) {
  // Must outlive `request`, which refers to it when the event has no `request` member or the
  // parameters are not an object.
  const nlohmann::json empty = nlohmann::json::object();
  const auto request_member = params.is_object() ? params.find("request") : params.end();
  const nlohmann::json& request =
      params.is_object() && request_member != params.end() ? *request_member : empty;
  const std::string url(web::json_str(request, "url"));
  const auto scheme = leading_scheme(url);
  if (!scheme) {
    return {GuardAnswer::refuse, std::nullopt, false};
  }
  // These schemes name no host, so they have to pass before the host check below, which refuses a
  // URL without one.
  if (*scheme == "data" || *scheme == "blob" || *scheme == "about") {
    return {GuardAnswer::proceed, std::nullopt, false};
  }
  if (*scheme != "http" && *scheme != "https" && *scheme != "ws" && *scheme != "wss") {
    return {GuardAnswer::refuse, std::nullopt, false};
  }
  const auto parts = core::http::parse_url(url, core::http::UrlSchemes::any);
  // Stands ahead of the split between real and rehearsal, so a local host is refused in both, for
  // web sockets as well as for pages.
  if (!parts || parts->host.empty() || web::host_is_local(parts->host)) {
    return {GuardAnswer::refuse, std::nullopt, false};
  }
  // A page's main frame shares its id with the target, so the document of an iframe does not count
  // as top level. The emptiness test keeps a missing frame id from matching an empty target id.
  const std::string_view frame_id = web::json_str(params, "frameId");
  const bool top_level = web::json_str(params, "resourceType") == "Document" &&
                         target.type == "page" && !frame_id.empty() && frame_id == target.target_id;
  if (top_level && !scope_allows(scope, url)) {
    return {GuardAnswer::no_content, origin_text(url), false};
  }
  // A real run sends its writes; the host and site checks above have already applied to it.
  if (scope.real) {
    return {GuardAnswer::proceed, std::nullopt, false};
  }
  const std::string method = core::ascii_lower(web::json_str(request, "method"));
  if (method == "get" || method == "head" || method == "options") {
    return {GuardAnswer::proceed, std::nullopt, false};
  }
  // A form post that loads a document gets 204, which leaves the current page standing, where a
  // JSON body would replace it on screen. Other writes, such as a POST by fetch, get the echo.
  // Both are counted.
  const bool document = web::json_str(params, "resourceType") == "Document";
  return {document ? GuardAnswer::no_content : GuardAnswer::echo, std::nullopt, true};
}

// The fixed id goes in first and a posted one is skipped: `{"id":7,"name":"A"}` gives data
// `{"id":"zorvik-rehearsal","name":"A"}`. A post that is not a JSON object, such as form-encoded
// text, leaves the id alone in data.
std::string echo_body(const nlohmann::json& post_data) {
  nlohmann::ordered_json inner = nlohmann::ordered_json::object();
  inner["id"] = "zorvik-rehearsal";
  if (post_data.is_string()) {
    if (auto posted = core::parse_ordered_json(post_data.get_ref<const std::string&>());
        posted && posted->is_object()) {
      for (auto& [key, value] : posted->items()) {
        if (key != "id") {
          inner[key] = std::move(value);
        }
      }
    }
  }
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["data"] = std::move(inner);
  body["success"] = true;
  body["message"] = "Success";
  body["statusCode"] = 200;
  // With `replace`, invalid UTF-8 in the posted text becomes a replacement character instead of
  // making dump throw.
  return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

GuardReply guard_reply(const nlohmann::json& params, GuardAnswer answer) {
  const std::string request_id(web::json_str(params, "requestId"));
  switch (answer) {
    case GuardAnswer::proceed:
      return {"Fetch.continueRequest", {{"requestId", request_id}}};
    case GuardAnswer::refuse:
      return {"Fetch.failRequest", {{"requestId", request_id}, {"errorReason", "BlockedByClient"}}};
    case GuardAnswer::no_content:
      return {"Fetch.fulfillRequest",
              {{"requestId", request_id},
               {"responseCode", 204},
               {"responseHeaders", nlohmann::json::array()}}};
    // The echo needs headers and a body, so it is built after the switch.
    case GuardAnswer::echo:
      break;
  }
  const nlohmann::json empty = nlohmann::json::object();
  const auto request_member = params.find("request");
  const nlohmann::json& request = request_member != params.end() ? *request_member : empty;
  const std::string origin = allowed_origin(request);
  nlohmann::json headers = nlohmann::json::array({
      {{"name", "Content-Type"}, {"value", "application/json; charset=utf-8"}},
      {{"name", "Access-Control-Allow-Origin"}, {"value", origin}},
      {{"name", "Access-Control-Allow-Headers"}, {"value", "*"}},
      {{"name", "Access-Control-Allow-Methods"},
       {"value", "GET, POST, PUT, PATCH, DELETE, OPTIONS"}},
      {{"name", "X-Zorvik"}, {"value", "rehearsal"}},
  });
  // Browsers reject a credentialed response whose allowed origin is `*`, so this header goes out
  // only beside a concrete origin.
  if (origin != "*") {
    headers.push_back({{"name", "Access-Control-Allow-Credentials"}, {"value", "true"}});
  }
  const auto post_data = request.find("postData");
  const std::string body = echo_body(post_data != request.end() ? *post_data : nlohmann::json());
  // Fetch.fulfillRequest takes its body as base64.
  return {"Fetch.fulfillRequest",
          {{"requestId", request_id},
           {"responseCode", 200},
           {"responseHeaders", std::move(headers)},
           {"body", core::base64_encode(body)}}};
}

void handle_paused_request(const web::CdpEvent& event, web::CdpConnection& connection,
                           const SiteScope& scope, const web::TargetTable& targets,
                           web::GuardTally& tally) {
  const web::TargetInfo target =
      event.session_id ? targets.lookup(*event.session_id) : web::TargetInfo{};
  const auto decision = decide_request(event.params, target, scope);
  if (decision.blocked_origin) {
    tally.add_blocked(*decision.blocked_origin);
  }
  if (decision.echoed) {
    tally.echoed_writes.fetch_add(1);
  }
  auto reply = guard_reply(event.params, decision.answer);
  // Fire and forget: the reply is dropped with its receiver; a closed connection is ignored.
  (void)web::cdp_enqueue(connection, reply.method, std::move(reply.params), event.session_id);
}

}  // namespace zorvik::screenrec
