/*
 * Turns a typed address into its normal form, host, origin and passed addresses, or into a
 * `url_refused` error carrying the web guard's own text. check_url runs the same check but keeps
 * just the three texts its field table lists, so the addresses and the bare host name do not reach
 * the reply.
 */
#include "screenrec/url_guard.hpp"

#include "core/record.hpp"
#include "screenrec/layout.hpp"
#include "web/web_guard.hpp"

namespace zorvik::screenrec {

core::Result<GuardedUrl> url_guard_check(std::string_view text) {
  auto guarded = web::guard_link(text);
  if (!guarded) {
    return std::unexpected(core::app_error_new("url_refused", std::move(guarded.error().text)));
  }
  GuardedUrl out;
  out.url = guarded->link.text;
  out.host_name = guarded->link.host;
  // The brackets keep the colons of an IPv6 host apart from a port. This is set before the origin,
  // whose fall-back is built from it.
  out.host = guarded->link.ip && guarded->link.ip->v6 ? "[" + guarded->link.host + "]"
                                                      : guarded->link.host;
  out.origin = origin_text(out.url).value_or(guarded->link.scheme + "://" + out.host);
  out.addresses = std::move(guarded->addresses);
  return out;
}

const core::record::Table& CheckedUrl::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&CheckedUrl::url>("url"),
      record::written<&CheckedUrl::host>("host"),
      record::written<&CheckedUrl::origin>("origin"),
  };
  static constexpr record::Table kTable{"CheckedUrl", kFields};
  return kTable;
}

core::Result<CheckedUrl> check_url(std::string_view text) {
  auto guarded = url_guard_check(text);
  if (!guarded) {
    return std::unexpected(std::move(guarded.error()));
  }
  return CheckedUrl{guarded->url, guarded->host, guarded->origin};
}

}  // namespace zorvik::screenrec
