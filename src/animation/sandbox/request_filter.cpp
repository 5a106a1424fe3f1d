/*
 * Answers what the browser reports over its DevTools connection so that the page document is
 * served from memory and other requests fail. One loop reads the events: an attach is recorded in
 * the shared target table and handed to a blocking thread for setup, a detach removes the entry,
 * and a paused request is decided and answered in the loop itself. The decision relies on that
 * table, so a session has to be recorded before its requests are judged.
 */
#include "animation/sandbox/request_filter.hpp"

#include "core/base64.hpp"
#include "core/runtime.hpp"

#include <chrono>

namespace zorvik::animation {
namespace {

using namespace std::chrono_literals;
using web::json_str;
// Applies to each call separately, so the three calls of one attach can take up to 90 s together.
constexpr auto kAttachCallLimit = 30s;

// With flatten, child sessions share this connection and are told apart by session id, so one
// event loop serves them all.
nlohmann::json auto_attach_paused() {
  return {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}};
}

nlohmann::json header(std::string_view name, std::string_view value) {
  return {{"name", name}, {"value", value}};
}

}  // namespace

FilterAnswer decide_paused_request(const web::CdpEvent& event, const web::TargetTable& targets) {
  if (!event.session_id) {
    return FilterAnswer::refuse;
  }
  // A JSON value that is no object has no keys to find, so such params yield end() and the URL
  // stays empty, which is refused below.
  const auto request = event.params.is_object() ? event.params.find("request") : event.params.end();
  const std::string_view url =
      event.params.is_object() && request != event.params.end() ? json_str(*request, "url") : "";
  if (url != kPageUrl || json_str(event.params, "resourceType") != "Document") {
    return FilterAnswer::refuse;
  }
  const web::TargetInfo target = targets.lookup(*event.session_id);
  // A page target's id is also the id of its main frame, so an iframe asking for the very same
  // address has another frameId and is refused. The empty check keeps a missing frameId from
  // matching a target recorded without an id.
  if (target.type != "page" || target.target_id.empty() ||
      json_str(event.params, "frameId") != target.target_id) {
    return FilterAnswer::refuse;
  }
  return FilterAnswer::serve;
}

nlohmann::json served_page_params(std::string_view request_id, std::string_view document) {
  nlohmann::json params = nlohmann::json::object();
  params["requestId"] = request_id;
  params["responseCode"] = 200;
  params["responseHeaders"] = nlohmann::json::array({
      header("Content-Type", "text/html; charset=utf-8"),
      header("Content-Security-Policy", kPagePolicy),
      header("Cache-Control", "no-store"),
      header("X-Content-Type-Options", "nosniff"),
  });
  params["body"] = core::base64_encode(document);
  return params;
}

void answer_paused_request(const web::CdpEvent& event, web::CdpConnection& connection,
                           FilterState& state) {
  const std::string request_id(json_str(event.params, "requestId"));
  if (decide_paused_request(event, state.targets) == FilterAnswer::serve) {
    (void)web::cdp_enqueue(connection, "Fetch.fulfillRequest",
                           served_page_params(request_id, state.document), event.session_id);
    return;
  }
  state.blocked.fetch_add(1);
  // A navigation refused as blocked would commit the browser's error page in place of the scene;
  // one that is aborted leaves the scene where it is.
  const bool document = json_str(event.params, "resourceType") == "Document";
  (void)web::cdp_enqueue(
      connection, "Fetch.failRequest",
      {{"requestId", request_id}, {"errorReason", document ? "Aborted" : "BlockedByClient"}},
      event.session_id);
}

void attach_session(web::CdpConnection& connection, web::TargetTable& targets,
                    const std::string& session_id, const std::string& target_id) {
  const auto call = [&](std::string_view method, nlohmann::json params) {
    return web::cdp_call(connection, method, std::move(params), session_id, kAttachCallLimit);
  };
  if (!call("Fetch.enable",
            {{"patterns",
              nlohmann::json::array({{{"urlPattern", "*"}, {"requestStage", "Request"}}})}})) {
    return;
  }
  (void)call("Target.setAutoAttach", auto_attach_paused());
  (void)call("Runtime.runIfWaitingForDebugger", nlohmann::json::object());
  targets.mark_ready(target_id, session_id);
}

void run_request_filter(const std::weak_ptr<web::CdpConnection>& connection,
                        std::shared_ptr<FilterState> state, web::CdpEvents events) {
  while (auto next = events.next()) {
    const web::CdpEvent& event = **next;
    if (event.method == "Target.attachedToTarget") {
      const std::string session_id(json_str(event.params, "sessionId"));
      const auto info =
          event.params.is_object() ? event.params.find("targetInfo") : event.params.end();
      web::TargetInfo target;
      if (event.params.is_object() && info != event.params.end()) {
        target.target_id = json_str(*info, "targetId");
        target.type = json_str(*info, "type");
      }
      // Copied before the move below empties the target; the task needs it.
      const std::string target_id = target.target_id;
      state->targets.attach(session_id, std::move(target));
      // Setup waits for replies, which would hold up this loop. The task shares ownership of the
      // state but holds the connection weakly until it starts, so a queued task does not prolong
      // the connection's life.
      core::Runtime::instance().spawn_blocking([connection, state, session_id, target_id] {
        if (const auto live = connection.lock()) {
          attach_session(*live, state->targets, session_id, target_id);
        }
      });
    } else if (event.method == "Target.detachedFromTarget") {
      state->targets.detach(std::string(json_str(event.params, "sessionId")));
    } else if (event.method == "Fetch.requestPaused") {
      if (const auto live = connection.lock()) {
        answer_paused_request(event, *live, *state);
      }
    }
  }
}

}  // namespace zorvik::animation
