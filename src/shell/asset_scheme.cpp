// Local files under asset://localhost/<percent-encoded absolute path>, for the main web view
// only, when the asset scope allows them. Byte ranges are served (206), so video can seek; the
// file is mapped, never read whole.
#include "shell/byte_range.hpp"
#include "shell/media_server.hpp"
#include "shell/percent_decode.hpp"
#include "shell/scheme_response.hpp"
#include "shell/shell_core.hpp"

#include "webassets/csp.hpp"

namespace zorvik::shell {

// Each check ends the request with its own reply: first the calling view and its page, then the
// address, the scope, and finally the byte range.
void handle_asset_request(ShellCore& core, WebKitURISchemeRequest* request) {
  const ResponseHeaders cors = {
      {"Access-Control-Allow-Origin", std::string(webassets::k_page_origin)}};
  // This is the one refusal sent without the cross-origin header; the later replies carry it.
  if (webkit_uri_scheme_request_get_web_view(request) != core.main_view ||
      !core.page_at_embedded_origin()) {
    finish_request(request, 403, "text/plain", "forbidden");
    return;
  }
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  const std::string prefix = std::string(webassets::k_asset_origin) + "/";
  if (!uri.starts_with(prefix)) {
    finish_request(request, 400, "text/plain", "bad request", cors);
    return;
  }
  // The slash after the host belongs to the prefix, so the path's own leading slash must be in the
  // remainder: "%2Fhome%2Fa.mp4" decodes to "/home/a.mp4".
  std::string_view encoded = uri.substr(prefix.size());
  // Cut before decoding, so that an encoded "%3F" or "%23" remains part of the file name.
  encoded = encoded.substr(0, encoded.find_first_of("?#"));
  const auto decoded = percent_decode(encoded);
  if (!decoded) {
    finish_request(request, 400, "text/plain", "bad request", cors);
    return;
  }
  const auto file = core.scope->open(*decoded);
  if (!file) {
    switch (file.error()) {
      case core::AssetRefusal::bad_path:
        finish_request(request, 400, "text/plain", "bad request", cors);
        return;
      case core::AssetRefusal::not_found:
        finish_request(request, 404, "text/plain", "not found", cors);
        return;
      case core::AssetRefusal::forbidden:
        finish_request(request, 403, "text/plain", "forbidden", cors);
        return;
    }
  }

  GError* error = nullptr;
  // Mapped from the descriptor the scope checked, never opened again by its name.
  GMappedFile* mapped = g_mapped_file_new_from_fd(file->fd.get(), FALSE, &error);
  if (mapped == nullptr) {
    g_clear_error(&error);
    finish_request(request, 404, "text/plain", "not found", cors);
    return;
  }
  // The bytes hold their own reference to the mapping, so it survives the unref on the next line.
  GBytes* whole = g_mapped_file_get_bytes(mapped);
  g_mapped_file_unref(mapped);
  // Taken from the mapping itself, so the lengths and ranges below describe the bytes that are
  // served.
  const std::uint64_t size = g_bytes_get_size(whole);
  const std::string type(local_media_type(file->path.string()));

  ResponseHeaders headers = cors;
  headers.emplace_back("Accept-Ranges", "bytes");
  const ByteRange range = parse_byte_range(request_header(request, "Range"), size);
  switch (range.kind) {
    case ByteRange::Kind::whole:
      headers.emplace_back("Content-Length", std::to_string(size));
      // Unlike the other two cases there is no unref here; the reference goes along with the
      // reply.
      finish_request_bytes(request, 200, type, whole, headers);
      return;
    case ByteRange::Kind::unsatisfiable:
      g_bytes_unref(whole);
      headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
      finish_request(request, 416, "text/plain", "", headers);
      return;
    case ByteRange::Kind::partial: {
      // Both ends are inclusive: 0 to 99 of a 1000-byte file gives a length of 100 and "bytes
      // 0-99/1000".
      const std::uint64_t length = range.last - range.first + 1;
      // The slice shares the mapped memory and keeps `whole` alive, so no data is copied and the
      // local reference can be dropped.
      GBytes* part = g_bytes_new_from_bytes(whole, range.first, length);
      g_bytes_unref(whole);
      headers.emplace_back("Content-Length", std::to_string(length));
      headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                std::to_string(range.last) + "/" +
                                                std::to_string(size));
      finish_request_bytes(request, 206, type, part, headers);
      return;
    }
  }
}

}  // namespace zorvik::shell
