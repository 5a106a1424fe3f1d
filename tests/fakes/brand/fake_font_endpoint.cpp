/*
 * Serves a font index and font files from the fake HTTPS server, and builds the text of a
 * one-family index to put there. A test usually makes the catalogue with the file's hash and size,
 * sets it as the index, puts the bytes under the same name and then looks at which requests came
 * in.
 */
#include "fakes/brand/fake_font_endpoint.hpp"

#include <nlohmann/json.hpp>

namespace zorvik::fakes {

FakeFontEndpoint::FakeFontEndpoint() : server_({kHost}) {
  // Starts with a valid index that has no families and no ETag, so it is sent in full each time.
  set_index(R"({"schema":1,"generated":"2026-01-01","families":[]})", std::nullopt);
}

void FakeFontEndpoint::set_index(std::string body, std::optional<std::string> etag) {
  server_.get(kIndexPath, [body = std::move(body), etag = std::move(etag)](
                              const FakeRequest& request, FakeResponse& response) {
    // A matching If-None-Match gets 304 and no body; without an ETag this branch is never taken.
    if (etag && request.get_header_value("If-None-Match") == *etag) {
      response.status = 304;
      return;
    }
    if (etag) {
      response.set_header("ETag", *etag);
    }
    response.status = 200;
    response.set_content(body, "application/json");
  });
}

void FakeFontEndpoint::put(const std::string& name, std::string bytes) {
  server_.get("/zorvik/fonts/" + name, FakeHttpsServer::ranged(std::move(bytes)));
}

std::vector<RecordedRequest> FakeFontEndpoint::requests_of(std::string_view path) const {
  std::vector<RecordedRequest> out;
  for (auto& request : server_.requests()) {
    if (request.path == path) {
      out.push_back(std::move(request));
    }
  }
  return out;
}

std::string font_catalogue(std::string_view file, std::string_view sha256, std::size_t bytes) {
  // Ordered JSON keeps the keys as written here, so equal arguments give the same text.
  nlohmann::ordered_json weight = {
      {"weight", 400}, {"file", file}, {"bytes", bytes}, {"sha256", sha256}};
  nlohmann::ordered_json family = {
      {"family", "Sarabun"},
      {"slug", "sarabun"},
      {"nameTh", "สารบรรณ"},
      {"note", ""},
      {"category", "readable"},
      {"thai", true},
      {"core", true},
      {"weights", {weight}},
      {"copyright", ""},
      {"designer", ""},
      {"source", ""},
      {"license",
       {{"id", "OFL-1.1"}, {"url", "https://example.org"}, {"file", "sarabun/OFL.txt"}}}};
  return nlohmann::ordered_json{{"schema", 1}, {"generated", "2026-01-01"}, {"families", {family}}}
      .dump();
}

}  // namespace zorvik::fakes
