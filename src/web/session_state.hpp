// The records a page session shares with its background tasks: what the request guard did, the
// targets auto-attach brought in (and which are ready), and the tab's main frame. Each has its
// own short lock, never held across a wait.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::web {

struct GuardTally {
  // Adds the origin of a stopped navigation unless it is listed already.
  void add_blocked(const std::string& origin);
  std::vector<std::string> blocked() const;
  std::atomic<std::uint64_t> echoed_writes{0};

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> blocked_offsite_;  // guarded by mutex_, in order of first stop
};

struct TargetInfo {
  std::string target_id;
  std::string type;
};

class TargetTable {
 public:
  void attach(const std::string& session_id, TargetInfo info);
  // Removes the session and, when it was attached, its target from the ready map.
  void detach(const std::string& session_id);
  // Empty members when the session is not attached.
  TargetInfo lookup(const std::string& session_id) const;

  void mark_ready(const std::string& target_id, const std::string& session_id);
  // The session the target is ready under, waiting up to `limit` for it.
  std::optional<std::string> wait_ready(const std::string& target_id,
                                        std::chrono::milliseconds limit) const;

 private:
  mutable std::mutex attached_mutex_;
  std::map<std::string, TargetInfo> attached_;  // guarded by attached_mutex_
  mutable std::mutex ready_mutex_;
  mutable std::condition_variable ready_signal_;
  std::map<std::string, std::string> ready_;  // guarded by ready_mutex_
};

struct MainFrameState {
  void set_url(std::string url);
  std::string url() const;  // empty until the first main-frame navigation
  std::atomic<std::uint64_t> loads_started{0};
  std::atomic<std::uint64_t> loads_stopped{0};

 private:
  mutable std::mutex mutex_;
  std::string url_;  // guarded by mutex_
};

}  // namespace zorvik::web
