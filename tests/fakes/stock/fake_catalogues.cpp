#include "fakes/stock/fake_catalogues.hpp"

#include <algorithm>
#include <cctype>

namespace zorvik::fakes {

using nlohmann::json;

FakeOpenverse::FakeOpenverse() : ProviderFake(kHost, "") {
  server().get("/v1/images/", [this](const FakeRequest&, FakeResponse& response) {
    answer(
        response,
        [] {
          return WholeReply{
              200,
              json{
                  {"result_count", 0}, {"page_count", 0}, {"page", 1}, {"results", json::array()}}};
        },
        [] { return StreamScript{}; }, false);
  });
  server().get("/v1/audio/", [this](const FakeRequest&, FakeResponse& response) {
    answer(
        response,
        [] {
          return WholeReply{
              200,
              json{
                  {"result_count", 0}, {"page_count", 0}, {"page", 1}, {"results", json::array()}}};
        },
        [] { return StreamScript{}; }, false);
  });
  server().get("/v1/audio/([^/]+)/", [this](const FakeRequest& request, FakeResponse& response) {
    std::string id = request.matches[1].str();
    std::ranges::transform(id, id.begin(), [](unsigned char c) { return std::tolower(c); });
    std::lock_guard lock(items_mutex_);
    const auto found = items_.find(id);
    if (found == items_.end()) {
      write_json(response, 404, json{{"detail", "Not found."}});
      return;
    }
    write_json(response, 200, found->second);
  });
}

void FakeOpenverse::put_audio_item(const std::string& id, nlohmann::json item) {
  std::lock_guard lock(items_mutex_);
  items_.insert_or_assign(id, std::move(item));
}

std::size_t FakeOpenverse::audio_item_requests(const std::string& id) const {
  std::size_t count = 0;
  for (const auto& request : requests()) {
    count += request.path == "/v1/audio/" + id + "/" ? 1 : 0;
  }
  return count;
}

FakeWikimedia::FakeWikimedia() : ProviderFake(kHost, "") {
  server().get("/w/api.php", [this](const FakeRequest&, FakeResponse& response) {
    answer(
        response,
        [] {
          return WholeReply{200, json{{"batchcomplete", true}}};
        },
        [] { return StreamScript{}; }, false);
  });
}

}  // namespace zorvik::fakes
