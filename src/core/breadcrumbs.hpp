// The breadcrumb trail: the last lines of what the application did, carried by the crash
// session marker and by crash reports. Lines are added with `add_breadcrumb` at notable points
// (start-up, the file-dialog child, job starts, user actions the front end reports).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::core {

inline constexpr std::size_t kBreadcrumbLimit = 20;
inline constexpr std::size_t kBreadcrumbMaxChars = 160;

// Records one line: nothing happens until the crash session state is set. The line is scrubbed
// of secrets and personal folder names and cut to 160 characters; the trail keeps the last 20.
// Under the trail's lock the line is handed to the forwarder (when one is installed), appended,
// and the crash session marker is rewritten (failures ignored). Never fails; the marker write
// makes it too slow for tight loops.
void add_breadcrumb(std::string_view text);

// A copy of the trail, oldest first; empty while the crash session state is not set. It is kept
// whether reporting is on or off: the session marker carries it locally either way.
std::vector<std::string> crash_trail_snapshot();

// The same without waiting: nothing when the trail's lock is held (a failing thread may hold it
// itself). For the panic hook.
std::optional<std::vector<std::string>> crash_trail_try_snapshot();

// The trail under its lock, for crash reporting code that must see it in one piece.
struct CrashTrailGuard {
  std::unique_lock<std::mutex> lock;
  std::deque<std::string>& trail;
};
CrashTrailGuard crash_trail_lock();

// Hands each new line (scrubbed text, microseconds since 1970) to an out-of-process crash
// reporter, so a crash that only that reporter sees still carries it. Called under the trail's
// lock; an empty function removes the forwarder.
using BreadcrumbForwarder = std::function<void(std::string_view message, std::uint64_t micros)>;
void set_breadcrumb_forwarder(BreadcrumbForwarder forwarder);

}  // namespace zorvik::core
