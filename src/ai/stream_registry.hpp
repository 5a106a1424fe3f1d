// The stream registry: one process-wide map from a stream identifier to the cancel signal of the
// running call that registered it. Streamed model calls, agent turns and local-agent
// installations register here; their cancel commands reach them through `cancel_stream`.
//
// Two rules keep cancels reliable. An entry is removed only by the registration that made it,
// so a finished call never removes the entry of a newer call under the same identifier. A cancel
// that arrives before its call has registered is remembered and honoured by that registration:
// the front end may send the cancel while the call is still being prepared.
#pragma once

#include "core/cancel.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace zorvik::ai {

// The cancel signal of one running call, shared by the registry entry and the call. Set once,
// never cleared; setting it wakes every wait on `flag()` at once, and a wait that starts after
// it was set ends immediately.
class StreamCancel {
 public:
  void cancel() { source_.set(); }
  bool is_cancelled() const { return source_.flag().is_set(); }
  // What the HTTP exchanges and other waits watch.
  core::CancelFlag flag() const { return source_.flag(); }

 private:
  core::CancelSource source_;
};

class StreamRegistry;

// Held by a running call from its registration until it ends; dropping it removes the entry
// under its identifier when, and only when, that entry is still this registration's own.
class StreamGuard {
 public:
  StreamGuard() = default;
  StreamGuard(StreamGuard&& other) noexcept;
  StreamGuard& operator=(StreamGuard&& other) noexcept;
  StreamGuard(const StreamGuard&) = delete;
  StreamGuard& operator=(const StreamGuard&) = delete;
  ~StreamGuard();

  const std::string& id() const { return id_; }
  const std::shared_ptr<StreamCancel>& cancel() const { return cancel_; }

 private:
  friend class StreamRegistry;
  StreamGuard(StreamRegistry* registry, std::string id, std::shared_ptr<StreamCancel> cancel,
              std::uint64_t serial);
  void release();

  StreamRegistry* registry_ = nullptr;
  std::string id_;
  std::shared_ptr<StreamCancel> cancel_;
  std::uint64_t serial_ = 0;
};

class StreamRegistry {
 public:
  // How many early cancels and ended identifiers are remembered; the oldest are forgotten first.
  static constexpr std::size_t kRememberedIds = 256;

  // Enters `id` with a fresh signal, replacing (and releasing) an entry already held under it.
  // When a cancel for `id` arrived before this registration, the new signal starts cancelled.
  StreamGuard register_stream(std::string id);

  // Sets the signal registered under `id` and answers true; the entry stays until its call
  // ends. An identifier that is not registered answers false; unless a call under it has
  // already ended, the cancel is remembered for its coming registration.
  bool cancel_stream(std::string_view id);

  // Whether `id` is registered right now.
  bool contains(std::string_view id) const;

 private:
  friend class StreamGuard;
  struct Entry {
    std::shared_ptr<StreamCancel> cancel;
    std::uint64_t serial = 0;
  };
  void unregister(const std::string& id, std::uint64_t serial);
  static void remember(std::deque<std::string>& list, std::string id);
  static bool take(std::deque<std::string>& list, std::string_view id);

  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;  // guarded by mutex_
  std::deque<std::string> early_cancels_;              // guarded by mutex_
  std::deque<std::string> ended_;                      // guarded by mutex_
  std::uint64_t next_serial_ = 1;                      // guarded by mutex_
};

// The process-wide registry, created on first use and kept until the process ends.
StreamRegistry& stream_registry();

// The same operations on the process-wide registry.
StreamGuard register_stream(std::string id);
bool cancel_stream(std::string_view id);

}  // namespace zorvik::ai
