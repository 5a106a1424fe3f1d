// The sessions that stay open between commands, each writing one output until it is finished or
// cancelled (a card encode). Their owner registers each one here when it opens, so that the
// layers below the owner (the storage move, the project deletion) can see what is open and stop
// it without knowing what kind of session it is.
#pragma once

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

namespace zorvik::core {

// One open session, as the registry sees it.
class OpenSession {
 public:
  OpenSession() = default;
  OpenSession(const OpenSession&) = delete;
  OpenSession& operator=(const OpenSession&) = delete;
  virtual ~OpenSession() = default;

  // The file the session writes while it runs; nothing once it has ended. Never blocks.
  virtual std::optional<std::filesystem::path> running_output() const = 0;
};

// The owner's cancel of the session registered under `id`: removes it, stops what it runs and
// answers false when no session has that id. Never fails.
using OpenSessionCancel = bool (*)(std::string_view id);

using OpenSessionEntry = std::pair<std::string, std::shared_ptr<OpenSession>>;

// The process-wide registry, created empty on first use and never destroyed (workers may outlive
// exit). Its lock is held only for one map operation, so a session is never dropped under it.
class OpenSessionRegistry {
 public:
  static OpenSessionRegistry& instance();

  // False when a session with that id is open already (`session` is then left with the caller).
  bool add(std::string id, std::shared_ptr<OpenSession> session, OpenSessionCancel owner_cancel);
  std::shared_ptr<OpenSession> find(std::string_view id) const;
  // Removes the entry; null when no session has that id.
  std::shared_ptr<OpenSession> remove(std::string_view id);

  // Every open session, taken under the lock and handed out after it is released.
  std::vector<OpenSessionEntry> snapshot() const;
  std::size_t size() const;

  // Cancels the session through its owner's cancel; false when no session has that id.
  bool cancel(std::string_view id);

 private:
  OpenSessionRegistry() = default;

  struct Held {
    std::shared_ptr<OpenSession> session;
    OpenSessionCancel cancel = nullptr;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Held, std::less<>> sessions_;  // guarded by mutex_
};

}  // namespace zorvik::core
