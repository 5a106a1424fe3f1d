/*
 * Serves a test's pages over the fake HTTPS server and supplies the made-up addresses of its host
 * names. The same address table feeds both the resolver inside this process, through
 * ScopedBrandSite, and the command line of a test host, through host_args, so the two agree.
 */
#include "fakes/brand/fake_brand_site.hpp"

#include "core/http_test_routing.hpp"

namespace zorvik::fakes {

FakeBrandSite::FakeBrandSite() : server_({kHost, kCdn, kHalfPrivate}) {}

std::string FakeBrandSite::url(std::string_view path, std::string_view host) {
  return "https://" + std::string(host) + std::string(path);
}

void FakeBrandSite::serve(const std::string& path, std::string body, std::string content_type,
                          bool declare_length) {
  if (declare_length) {
    server_.get(path, FakeHttpsServer::reply(200, std::move(body), std::move(content_type)));
    return;
  }
  server_.get(path, [body = std::move(body), content_type = std::move(content_type)](
                        const FakeRequest&, FakeResponse& response) {
    response.set_chunked_content_provider(
        content_type, [body](std::size_t offset, FakeDataSink& sink) {
          // Pieces of 64 KiB, so the reader meets the cap
          // inside a piece.
          const std::size_t size = std::min<std::size_t>(65'536, body.size() - offset);
          if (size > 0) {
            sink.write(body.data() + offset, size);
          }
          // Also true on the first call for an empty body, which ends the stream without a write.
          if (offset + size == body.size()) {
            sink.done();
          }
          return true;
        });
  });
}

void FakeBrandSite::redirect(const std::string& path, std::string location, int status) {
  server_.get(path, FakeHttpsServer::redirect(std::move(location), status));
}

std::map<std::string, std::vector<std::string>> FakeBrandSite::addresses() {
  return {{kHost, {"203.0.113.10", "2001:db8::10"}},
          {kCdn, {"198.51.100.20"}},
          {kHalfPrivate, {"203.0.113.30", "10.0.0.30"}}};
}

std::vector<std::string> FakeBrandSite::host_args() {
  std::vector<std::string> args;
  for (const auto& [name, list] : addresses()) {
    std::string joined;
    for (const auto& address : list) {
      joined += (joined.empty() ? "" : ",") + address;
    }
    args.push_back("--resolve");
    args.push_back(name + "=" + joined);
  }
  return args;
}

ScopedBrandSite::ScopedBrandSite(const FakeBrandSite& site) : routing_(site.server()) {
  // The routing member is already set up at this point. On the way out the addresses are cleared
  // first and the routing goes after them.
  core::http::testing::set_test_host_addresses(FakeBrandSite::addresses());
}

ScopedBrandSite::~ScopedBrandSite() {
  core::http::testing::clear_test_host_addresses();
}

}  // namespace zorvik::fakes
