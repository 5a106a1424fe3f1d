/*
 * Builds WebKit responses from a status, a content type, headers and a body. `finish_request`
 * wraps a string as bytes without copying it again and passes it to `finish_request_bytes`, which
 * does the actual work and releases the references it made.
 */
#include "shell/scheme_response.hpp"

namespace zorvik::shell {

void finish_request_bytes(WebKitURISchemeRequest* request, int status,
                          std::string_view content_type, GBytes* bytes,
                          const ResponseHeaders& headers) {
  // The size is read while `bytes` is still held. The stream takes a reference of its own, so the
  // caller's can be dropped right after.
  const gsize size = g_bytes_get_size(bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  // The C interface needs a terminating NUL, which a string view does not guarantee.
  const std::string type(content_type);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers) {
    soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
  }
  // The response takes the headers over.
  webkit_uri_scheme_response_set_http_headers(response, soup_headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void finish_request(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                    std::string body, const ResponseHeaders& headers) {
  // The string moves to the heap because WebKit may read the body after this function has
  // returned; the free function deletes it with the last reference to the bytes.
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
      owned);
  finish_request_bytes(request, status, content_type, bytes, headers);
}

std::string request_header(WebKitURISchemeRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  if (headers == nullptr) {
    return {};
  }
  const char* value = soup_message_headers_get_one(headers, name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace zorvik::shell
