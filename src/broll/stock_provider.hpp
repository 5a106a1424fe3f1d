// The catalogue-client interface of the stock search: everything that differs between the
// catalogues (the request, the reply's reading, the mapping of statuses to errors, the least
// spacing between two requests) sits behind it. A client does no input or output of its own;
// the search dispatcher (search.hpp) sends its request and hands it the reply.
#pragma once

#include "broll/stock_records.hpp"
#include "core/app_error.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::broll {

struct ProviderRequest {
  std::string url;  // the whole address with its query string
  std::vector<std::pair<std::string, std::string>> headers;
};

struct ProviderReply {
  std::optional<std::uint64_t> rate_limit_remaining;  // from `x-ratelimit-remaining`
  std::string body;                                   // UTF-8, at most 4 MiB of the body
  std::uint16_t status = 0;
};

class StockProvider {
 public:
  virtual ~StockProvider() = default;
  virtual std::string_view provider_id() const = 0;
  // From the normalised query; cannot fail.
  virtual ProviderRequest build_search_request(const SearchQuery& query) const = 0;
  // Called for every status; the client decides what each means.
  virtual core::Result<SearchPage> parse_search_reply(const SearchQuery& query,
                                                      const ProviderReply& reply) const = 0;
  virtual std::chrono::milliseconds min_request_interval() const = 0;
};

std::unique_ptr<StockProvider> pexels_client(std::string key);
std::unique_ptr<StockProvider> pixabay_client(std::string key);
std::unique_ptr<StockProvider> openverse_image_client();
std::unique_ptr<StockProvider> wikimedia_client();

}  // namespace zorvik::broll
