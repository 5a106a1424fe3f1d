/*
 * Turns one link into a file on disk by building a client, packing the caller's domains and limits
 * into a redirect rule and options, and running core's downloader. An error from the client or the
 * download is passed up unchanged.
 */
#include "broll/stock_fetch.hpp"

#include "core/http.hpp"
#include "core/http_redirect.hpp"

namespace zorvik::broll {

core::Status fetch_stock_file(std::string_view link, const std::filesystem::path& target,
                              const StockFetch& fetch) {
  auto client = core::http::http_client(core::http::ClientProfile::general_no_redirect);
  if (!client) {
    return std::unexpected(std::move(client.error()));
  }
  // The options below keep only this rule's address, so it must stay alive until download_file
  // returns.
  const core::http::RedirectRule rule{
      .domains = fetch.domains,
      .refusal = core::app_error_new("invalid_request", std::string(fetch.refusal_message))};
  const core::DownloadOptions options{.cap_bytes = fetch.cap_bytes,
                                      .report = fetch.report,
                                      .redirects = &rule,
                                      .cancel = fetch.cancel,
                                      .deadline = fetch.deadline};
  auto downloaded = core::download_file(**client, link, target, options);
  if (!downloaded) {
    return std::unexpected(std::move(downloaded.error()));
  }
  return {};
}

}  // namespace zorvik::broll
