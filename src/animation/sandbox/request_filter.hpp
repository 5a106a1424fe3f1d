// What stands between the render sandbox's browser and the network. Every target the browser
// creates is attached paused and let run only once all of its requests are intercepted; the one
// request for the page document (the tab's main frame asking for the page address) is answered
// from memory with a locked-down content policy, and every other request is refused and counted
// (a document as an aborted navigation, so the tab stays on the scene).
// The browser's targets, and which of them are ready, are kept in a `web::TargetTable` that
// the page session waits on.
#pragma once

#include "web/cdp.hpp"
#include "web/session_state.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zorvik::animation {

// The one address the page lives at: under ".invalid", so it can never resolve anywhere.
inline constexpr std::string_view kPageUrl = "https://scene.zorvik.invalid/";

// The policy the page is served with: scripts and styles of the page itself, pictures, media and
// fonts from data: (and blob:) addresses, nothing fetched, framed, worked or submitted.
inline constexpr std::string_view kPagePolicy =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data: "
    "blob:; font-src data:; media-src data: blob:; connect-src 'none'; frame-src 'none'; "
    "child-src 'none'; worker-src 'none'; object-src 'none'; manifest-src 'none'; base-uri "
    "'none'; form-action 'none'";

// What the filter shares with the page session.
struct FilterState {
  std::string document;  // read-only once the filter runs
  web::TargetTable targets;
  std::atomic<std::uint64_t> blocked{0};
};

enum class FilterAnswer : std::uint8_t { serve = 1, refuse };

// Serve only the page address, asked for as a document by the main frame of an attached page.
FilterAnswer decide_paused_request(const web::CdpEvent& event, const web::TargetTable& targets);

// The parameters of the answer that serves the document (status 200, the four headers, the
// document in standard base64).
nlohmann::json served_page_params(std::string_view request_id, std::string_view document);

// Handles one paused request: serves or refuses it (counting a refusal); the answer is queued
// without waiting for its reply.
void answer_paused_request(const web::CdpEvent& event, web::CdpConnection& connection,
                           FilterState& state);

// Prepares one attached target before it may run: interception, then auto-attach of what it
// opens, then release, then ready. A target whose interception cannot be switched on is never
// released nor marked ready, so nothing of it runs unfiltered.
void attach_session(web::CdpConnection& connection, web::TargetTable& targets,
                    const std::string& session_id, const std::string& target_id);

// Reads the subscription (attach, detach and paused-request events) until the connection ends;
// each attached target is prepared on a thread of its own, so paused requests keep being
// answered meanwhile.
void run_request_filter(const std::weak_ptr<web::CdpConnection>& connection,
                        std::shared_ptr<FilterState> state, web::CdpEvents events);

}  // namespace zorvik::animation
