// What the voice features take from the process and a test replaces: the wall clock (the voice
// list cache's age, clone sample names), the wait between Gemini attempts, and the Rorov session
// relay speech draws its tickets from.
#pragma once

#include "core/cancel.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace zorvik::rorov {
struct RorovSession;
}  // namespace zorvik::rorov

namespace zorvik::voice {

struct VoiceContext {
  std::function<std::uint64_t()> unix_secs;              // core::now_unix_secs in the app
  std::function<void(std::chrono::milliseconds)> sleep;  // a real wait in the app
  std::shared_ptr<rorov::RorovSession> rorov_session;    // null: the process's session
  // Set when the page cancels the call's job: no further line is spoken or saved, and a
  // request to the provider that is under way is closed.
  core::CancelFlag cancel;

  // The process's clock, waits and session.
  static VoiceContext for_app();
  rorov::RorovSession& session() const;
};

}  // namespace zorvik::voice
