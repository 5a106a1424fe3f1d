/*
 * Keeps the ids of running downloads in one mutex-guarded set: begin_download adds an id and
 * returns the guard whose destructor erases it.
 */
#include "stt/download_set.hpp"

#include <mutex>
#include <set>

namespace zorvik::stt {
namespace {

std::mutex& set_lock() {
  static std::mutex lock;
  return lock;
}
std::set<std::string, std::less<>>& running() {
  static std::set<std::string, std::less<>> ids;
  return ids;
}

}  // namespace

DownloadGuard::~DownloadGuard() {
  // A guard that was moved from has an empty id and erases nothing, so the entry stays until the
  // guard that took it over goes.
  if (!id_.empty()) {
    const std::lock_guard lock(set_lock());
    running().erase(id_);
  }
}

core::Result<DownloadGuard> begin_download(std::string_view id) {
  const std::lock_guard lock(set_lock());
  if (!running().emplace(id).second) {
    return std::unexpected(core::app_error_new("busy", "กำลังดาวน์โหลดรายการนี้อยู่แล้ว"));
  }
  return DownloadGuard(std::string(id));
}

bool is_downloading(std::string_view id) {
  const std::lock_guard lock(set_lock());
  return running().contains(id);
}

}  // namespace zorvik::stt
