// The media type served for an embedded file, chosen by its extension when the table is built.
#pragma once

#include "core/ascii_text.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace zorvik::webassets {

// Used both for a path without an extension and for an extension the table does not list.
constexpr std::string_view k_default_mime_type = "application/octet-stream";

// Goes by the last extension and ignores case: "/assets/app.min.JS" is looked up as ".JS" and
// gives the JavaScript type.
constexpr std::string_view mime_type_for(std::string_view path) {
  constexpr std::array<std::pair<std::string_view, std::string_view>, 22> k_types{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},
      {".gif", "image/gif"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".mp4", "video/mp4"},
      {".webm", "video/webm"},
      {".mp3", "audio/mpeg"},
      {".wasm", "application/wasm"},
  }};
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder name. In "/a.b/readme" the dot is at 2 and the
  // slash at 4, so the file has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return k_default_mime_type;
  }
  // The extension keeps its dot, as the table's keys do; a path ending in "." matches none of
  // them.
  const std::string_view extension = path.substr(dot);
  for (const auto& [known, type] : k_types) {
    if (core::ascii_equal_nocase(extension, known)) {
      return type;
    }
  }
  return k_default_mime_type;
}

}  // namespace zorvik::webassets
