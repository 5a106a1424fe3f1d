// The maker's download endpoint as the font library meets it: the catalogue at
// "/zorvik/fonts/index.json" with an entity tag (304 when the request's If-None-Match names it),
// and font and preview files a test puts below "/zorvik/fonts/" (ranged, as downloads resume).
#pragma once

#include "fakes/fake_https_server.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::fakes {

class FakeFontEndpoint {
 public:
  static constexpr const char* kHost = "download.zorvik.app";
  static constexpr const char* kIndexPath = "/zorvik/fonts/index.json";

  FakeFontEndpoint();

  FakeHttpsServer& server() { return server_; }
  const FakeHttpsServer& server() const { return server_; }

  // The catalogue served with 200 and the entity tag, when one is given.
  void set_index(std::string body, std::optional<std::string> etag);
  // The file at its catalogue name ("folder/file").
  void put(const std::string& name, std::string bytes);
  // The requests of `path` so far.
  std::vector<RecordedRequest> requests_of(std::string_view path) const;

 private:
  FakeHttpsServer server_;
};

// A small catalogue of one family with one weight and a preview, as the maker writes it.
std::string font_catalogue(std::string_view file, std::string_view sha256, std::size_t bytes);

}  // namespace zorvik::fakes
