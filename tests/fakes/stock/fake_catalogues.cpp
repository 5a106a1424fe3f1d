#include "fakes/stock/fake_catalogues.hpp"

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
