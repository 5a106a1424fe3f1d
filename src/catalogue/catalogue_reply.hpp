// The one way a catalogue's API reply is read (the stock searches, Openverse audio's search and
// single items): its first `keep_bytes` as text, and no more. A longer body is marked `cut` and
// the rest is never fetched, so an 82 MB answer costs neither the memory nor the wait, and it is
// the catalogue's own unreadable reply, never a broken connection to be retried as one.
#pragma once

#include "core/app_error.hpp"
#include "core/http.hpp"
#include "core/http_service.hpp"

#include <cstddef>
#include <memory>
#include <string>

namespace zorvik::catalogue {

struct CatalogueReply {
  core::http::ResponseHead head;
  // At most `keep_bytes`, invalid UTF-8 replaced, cut back to a character boundary.
  std::string body;
  bool cut = false;  // the body went on past `keep_bytes`
};

// Sends `request` on `client` and reads its reply. Only a failed transfer is an error: `timeout`
// or `network` (core's `http_error_to_app`).
core::Result<CatalogueReply> catalogue_send(std::shared_ptr<const core::http::Client> client,
                                            core::http::ServiceRequest request,
                                            std::size_t keep_bytes);

}  // namespace zorvik::catalogue
