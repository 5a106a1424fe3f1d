/*
 * Converts GTK's drag data into what the page can read: a URI list into UTF-8 paths, and a widget
 * position into JSON.
 */
#include "shell/drag_payload.hpp"

#include <glib.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace zorvik::shell {

std::vector<std::string> paths_from_uri_list(std::string_view uri_list) {
  std::vector<std::string> paths;
  // The copy supplies the terminating NUL that GLib needs and a string_view does not promise.
  const std::string text(uri_list);
  gchar** uris = g_uri_list_extract_uris(text.c_str());
  for (gchar** uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
    gchar* path = g_filename_from_uri(*uri, nullptr, nullptr);
    if (path != nullptr) {
      // Bytes that are not UTF-8 are replaced, so such a path no longer matches the file's name on
      // disk.
      gchar* valid = g_utf8_make_valid(path, -1);
      paths.emplace_back(valid);
      g_free(valid);
      g_free(path);
    }
  }
  g_strfreev(uris);
  return paths;
}

std::string drag_payload(const std::vector<std::string>* paths, double x, double y,
                         double scale_factor) {
  nlohmann::ordered_json payload;
  if (paths != nullptr) {
    payload["paths"] = *paths;
  }
  // At scale factor 2, a position of 10.5 becomes 21.
  payload["position"] = {{"x", std::lround(x * scale_factor)},
                         {"y", std::lround(y * scale_factor)}};
  return payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zorvik::shell
