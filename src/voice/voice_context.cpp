/*
 * Supplies the real clock, sleep and process-wide session for the app, while a context that
 * carries its own session hands out that one instead.
 */
#include "voice/voice_context.hpp"

#include "core/clock.hpp"
#include "rorov/session.hpp"

#include <thread>

namespace zorvik::voice {

VoiceContext VoiceContext::for_app() {
  return VoiceContext{
      .unix_secs = [] { return core::now_unix_secs(); },
      .sleep = [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); },
      .rorov_session = nullptr,
      .cancel = {},
  };
}

rorov::RorovSession& VoiceContext::session() const {
  return rorov_session ? *rorov_session : *rorov::rorov_session();
}

}  // namespace zorvik::voice
