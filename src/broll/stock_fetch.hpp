// One stock file fetched into place: the shared download of core (status 200, size cap, declared
// length, "<target>.part", rename) through a client that follows no redirects, each redirect
// followed here only to https addresses on the hit's own domains and refused with the caller's
// link message (its detail the hop's target) before anything is asked of another host.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "core/download.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace zorvik::broll {

struct StockFetch {
  std::span<const std::string_view> domains;  // the hit's provider's
  std::string_view refusal_message;           // `invalid_request` for a hop off the domains
  std::uint64_t cap_bytes = 0;
  core::DownloadReport report{};
  core::CancelFlag cancel{};
  // The download ends by then with `timeout`, however slowly its host sends (none: no limit).
  std::optional<std::chrono::steady_clock::time_point> deadline{};
};

core::Status fetch_stock_file(std::string_view link, const std::filesystem::path& target,
                              const StockFetch& fetch);

}  // namespace zorvik::broll
