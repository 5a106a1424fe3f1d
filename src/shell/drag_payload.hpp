// What the page receives of a file drag: the dropped files' native paths and the pointer's
// position in physical pixels.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zorvik::shell {

inline constexpr std::string_view kDragEnterEvent = "zorvik://drag-enter";
inline constexpr std::string_view kDragOverEvent = "zorvik://drag-over";
inline constexpr std::string_view kDragDropEvent = "zorvik://drag-drop";
inline constexpr std::string_view kDragLeaveEvent = "zorvik://drag-leave";

// The local paths of a text/uri-list (file: URIs only; comments, other schemes and invalid
// entries are skipped), in order.
std::vector<std::string> paths_from_uri_list(std::string_view uri_list);

// {"paths":[...],"position":{"x":..,"y":..}} (enter, drop) and {"position":...} (over), with
// the widget position scaled to physical pixels.
std::string drag_payload(const std::vector<std::string>* paths, double x, double y,
                         double scale_factor);

}  // namespace zorvik::shell
