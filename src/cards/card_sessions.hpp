// The card-encode sessions that are open: a process-wide map from session id to session, and
// the cancel that stops a session's ffmpeg encoder and removes the file it was writing.
#pragma once

#include "core/subprocess.hpp"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::cards {

// What a running encode owns: the ffmpeg child fed with frames and the file it writes.
struct CardEncoder {
  core::Subprocess ffmpeg;
  std::filesystem::path output;  // the file being written, inside the project's `cards` folder
};

// One session. Its encoder state is guarded by the session's own lock; it is present while the
// encode runs and empty once the session has finished or been cancelled.
class CardSession {
 public:
  explicit CardSession(CardEncoder encoder);
  CardSession(const CardSession&) = delete;
  CardSession& operator=(const CardSession&) = delete;

  // The file being written while the encode runs; nothing once it has ended.
  std::optional<std::filesystem::path> running_output() const;

  // Takes the encoder out, leaving the session ended; nothing when it had ended already.
  std::optional<CardEncoder> take_encoder();

 private:
  mutable std::mutex mutex_;
  std::optional<CardEncoder> encoder_;
};

using CardSessionEntry = std::pair<std::string, std::shared_ptr<CardSession>>;

// The process-wide registry, created empty on first use and never destroyed. Its lock is held
// only for one map operation.
class CardSessionRegistry {
 public:
  static CardSessionRegistry& instance();

  // False when a session with that id is open already.
  bool add(std::string id, std::shared_ptr<CardSession> session);
  std::shared_ptr<CardSession> find(std::string_view id) const;
  // Null when no session has that id.
  std::shared_ptr<CardSession> remove(std::string_view id);

  // Every open session, taken under the lock and handed out after it is released.
  std::vector<CardSessionEntry> snapshot() const;
  std::size_t size() const;

 private:
  CardSessionRegistry() = default;

  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<CardSession>, std::less<>> sessions_;
};

// Removes the session; false when no session has that id. Otherwise kills the encoder's process
// group, waits for it to end and deletes the file it was writing, then answers true (also when
// the session had already ended and there was nothing to stop). Never fails.
bool cards_cancel_session(std::string_view id);

}  // namespace zorvik::cards
