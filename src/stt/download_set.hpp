// The items (models and engine packs) whose download runs right now, one process-wide set.
#pragma once

#include "core/app_error.hpp"

#include <string>
#include <string_view>

namespace zorvik::stt {

// Owns one entry of the set; destroying it (on every way out of a download) removes the id.
class DownloadGuard {
 public:
  explicit DownloadGuard(std::string id) : id_(std::move(id)) {}
  DownloadGuard(DownloadGuard&& other) noexcept : id_(std::move(other.id_)) { other.id_.clear(); }
  DownloadGuard& operator=(DownloadGuard&&) = delete;
  DownloadGuard(const DownloadGuard&) = delete;
  DownloadGuard& operator=(const DownloadGuard&) = delete;
  ~DownloadGuard();

 private:
  std::string id_;
};

// `busy` "กำลังดาวน์โหลดรายการนี้อยู่แล้ว" when the id is in the set already.
core::Result<DownloadGuard> begin_download(std::string_view id);
bool is_downloading(std::string_view id);

}  // namespace zorvik::stt
