/*
 * Holds one process-wide relay call behind a mutex; reading returns a copy, so the caller runs it
 * without holding the lock.
 */
#include "ai/llm/relay_hook.hpp"

#include <mutex>

namespace zorvik::ai {

namespace {

std::mutex& relay_mutex() {
  static std::mutex mutex;
  return mutex;
}

RelayCall& relay_slot() {
  static RelayCall call;
  return call;
}

}  // namespace

void install_relay_call(RelayCall call) {
  const std::lock_guard lock(relay_mutex());
  relay_slot() = std::move(call);
}

RelayCall installed_relay_call() {
  const std::lock_guard lock(relay_mutex());
  return relay_slot();
}

}  // namespace zorvik::ai
