#include "core/open_sessions.hpp"

namespace zorvik::core {

OpenSessionRegistry& OpenSessionRegistry::instance() {
  static auto* registry = new OpenSessionRegistry();  // never destroyed: workers may outlive exit
  return *registry;
}

bool OpenSessionRegistry::add(std::string id, std::shared_ptr<OpenSession> session,
                              OpenSessionCancel owner_cancel) {
  std::lock_guard lock(mutex_);
  // Looked up first so that `session` stays with the caller when the id is taken: dropped here,
  // under the lock, its owner's state could take this lock again.
  const auto it = sessions_.lower_bound(id);
  if (it != sessions_.end() && it->first == id) {
    return false;
  }
  sessions_.emplace_hint(it, std::move(id), Held{std::move(session), owner_cancel});
  return true;
}

std::shared_ptr<OpenSession> OpenSessionRegistry::find(std::string_view id) const {
  std::lock_guard lock(mutex_);
  const auto it = sessions_.find(id);
  return it == sessions_.end() ? nullptr : it->second.session;
}

std::shared_ptr<OpenSession> OpenSessionRegistry::remove(std::string_view id) {
  std::lock_guard lock(mutex_);
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) {
    return nullptr;
  }
  auto session = std::move(it->second.session);
  sessions_.erase(it);
  return session;  // dropped, if last, after the lock is released
}

std::vector<OpenSessionEntry> OpenSessionRegistry::snapshot() const {
  std::lock_guard lock(mutex_);
  std::vector<OpenSessionEntry> entries;
  entries.reserve(sessions_.size());
  for (const auto& [id, held] : sessions_) {
    entries.emplace_back(id, held.session);
  }
  return entries;
}

std::size_t OpenSessionRegistry::size() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

bool OpenSessionRegistry::cancel(std::string_view id) {
  OpenSessionCancel held_cancel = nullptr;
  {
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(id);
    if (it == sessions_.end()) {
      return false;
    }
    held_cancel = it->second.cancel;
  }
  return held_cancel(id);  // outside the lock: the owner's cancel removes the entry
}

}  // namespace zorvik::core
