/*
 * Reads a reply piece by piece into one bounded text and stops the transfer as soon as the bound
 * is passed. Failures to open and failures while reading are turned into app errors by separate
 * core functions.
 */
#include "catalogue/catalogue_reply.hpp"

#include "core/core_errors.hpp"
#include "core/utf8.hpp"

namespace zorvik::catalogue {

core::Result<CatalogueReply> catalogue_send(std::shared_ptr<const core::http::Client> client,
                                            core::http::ServiceRequest request,
                                            std::size_t keep_bytes) {
  auto opened = core::http::service_open(std::move(client), std::move(request));
  if (!opened) {
    return std::unexpected(core::http::service_error_to_app(opened.error(), core::errors::network(),
                                                            core::http::kMaxServiceReplyBytes));
  }
  CatalogueReply reply{.head = std::move(opened->head), .body = {}, .cut = false};
  while (true) {
    auto piece = opened->body->next_chunk();
    if (!piece) {
      return std::unexpected(core::http::http_error_to_app(piece.error()));
    }
    if (!*piece) {
      break;
    }
    // Cannot wrap below zero, as the body never exceeds `keep_bytes`. With a bound of 10 and 8
    // held, a piece of 5 adds 2 and sets `cut`.
    const std::size_t room = keep_bytes - reply.body.size();
    if ((*piece)->size() > room) {
      reply.body.append(**piece, 0, room);
      reply.cut = true;
      break;  // dropping the body closes the transfer: the rest is never fetched
    }
    reply.body.append(**piece);
  }
  opened->body.reset();
  // Replacing an invalid byte can lengthen the text, so it is cut to the bound again.
  reply.body = core::cut_at_char_boundary(core::utf8_lossy(reply.body), keep_bytes);
  return reply;
}

}  // namespace zorvik::catalogue
