// A brand's web site as the guarded fetch meets it: one HTTPS server answering for a few host
// names. The guard looks every name up before anything connects, so each name is given a
// public-looking documentation address through the resolver's test seam (`ScopedBrandSite`, or
// the test host's --resolve from `host_args`), and the routing hook then sends the connection
// pinned to that address to the fake's loopback port. One more name resolves to a public and a
// private address, which the guard must refuse. Pages and files are whatever a test serves.
#pragma once

#include "fakes/fake_https_server.hpp"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::fakes {

class FakeBrandSite {
 public:
  static constexpr const char* kHost = "brand.example";
  static constexpr const char* kCdn = "cdn.brand.example";
  // Resolves to 203.0.113.30 and 10.0.0.30: never fetched.
  static constexpr const char* kHalfPrivate = "intranet.brand.example";

  FakeBrandSite();

  FakeHttpsServer& server() { return server_; }
  const FakeHttpsServer& server() const { return server_; }
  // "https://<host><path>".
  static std::string url(std::string_view path, std::string_view host = kHost);

  // `body` at `path` on every host, with its length declared (or chunked, without one).
  void serve(const std::string& path, std::string body, std::string content_type,
             bool declare_length = true);
  // `path` redirects to `location` with `status`.
  void redirect(const std::string& path, std::string location, int status = 302);

  // The addresses the resolver gives each name of the site.
  static std::map<std::string, std::vector<std::string>> addresses();
  // The test host's options for them ("--resolve", "NAME=ADDRESS,...", ...).
  static std::vector<std::string> host_args();

  // The requests that reached the site.
  std::vector<RecordedRequest> requests() const { return server_.requests(); }

 private:
  FakeHttpsServer server_;
};

// Routes the site's names to it, trusts its CA and gives its names their addresses, until it
// goes out of scope.
class ScopedBrandSite {
 public:
  explicit ScopedBrandSite(const FakeBrandSite& site);
  ~ScopedBrandSite();
  ScopedBrandSite(const ScopedBrandSite&) = delete;
  ScopedBrandSite& operator=(const ScopedBrandSite&) = delete;

 private:
  ScopedTestRouting routing_;
};

}  // namespace zorvik::fakes
