/*
 * Checks how a paused browser request is judged and how the judgement becomes a DevTools reply.
 * paused() builds the event parameters, decide_request() weighs them against a target and a site
 * scope, and guard_reply() turns an answer into a command. The reply test passes its answers in
 * directly, so it does not depend on the decision rules. The last test covers the list of blocked
 * origins.
 */
#include "screenrec/request_guard.hpp"

#include "core/base64.hpp"

#include <gtest/gtest.h>

namespace zorvik::screenrec {
namespace {

// The id equals the default frame of paused(), and that match makes a Document request count as
// top-level; the row with frame F2 falls out of it.
const web::TargetInfo kPage{"T1", "page"};

nlohmann::json paused(const std::string& url, const std::string& method = "GET",
                      const std::string& type = "XHR", const std::string& frame = "T1") {
  return {{"requestId", "R1"},
          {"request", {{"url", url}, {"method", method}, {"headers", nlohmann::json::object()}}},
          {"resourceType", type},
          {"frameId", frame}};
}

TEST(RequestGuard, DecidesByTheFirstRowThatApplies) {
  const SiteScope rehearsal =
      build_site_scope("https://shop.example/", {"https://pay.example"}, false);
  // Only the flag differs from the rehearsal scope, so paired rows show what the mode changes: a
  // POST to the site's api is echoed in rehearsal and proceeds in real.
  SiteScope real = rehearsal;
  real.real = true;
  struct Case {
    nlohmann::json params;
    web::TargetInfo target;
    const SiteScope* scope;
    GuardAnswer answer;
    // Not the same as answer == echo: a POST that loads a Document gets no_content and still
    // counts as echoed.
    bool echoed;
  };
  // An empty method counts as a write and is echoed, while lower-case "get" counts as a read and
  // proceeds. The local and private hosts run under the real scope, which shows that real mode
  // does not lift their refusal.
  const Case cases[] = {
      {paused("not a url"), kPage, &rehearsal, GuardAnswer::refuse, false},
      {paused("data:text/plain,hi"), kPage, &rehearsal, GuardAnswer::proceed, false},
      {paused("blob:https://shop.example/x"), kPage, &rehearsal, GuardAnswer::proceed, false},
      {paused("file:///etc/passwd"), kPage, &rehearsal, GuardAnswer::refuse, false},
      {paused("http://localhost/"), kPage, &real, GuardAnswer::refuse, false},
      {paused("http://192.168.1.1/"), kPage, &real, GuardAnswer::refuse, false},
      {paused("http://intranet/"), kPage, &real, GuardAnswer::refuse, false},
      {paused("https://other.example/", "GET", "Document"), kPage, &rehearsal,
       GuardAnswer::no_content, false},
      {paused("https://other.example/", "GET", "Document"), kPage, &real, GuardAnswer::no_content,
       false},
      // In a frame, to an extra origin, to a subdomain: continued.
      {paused("https://other.example/", "GET", "Document", "F2"), kPage, &rehearsal,
       GuardAnswer::proceed, false},
      {paused("https://pay.example/", "GET", "Document"), kPage, &rehearsal, GuardAnswer::proceed,
       false},
      {paused("https://m.shop.example/", "GET", "Document"), kPage, &rehearsal,
       GuardAnswer::proceed, false},
      // A session not among the attached targets is never a top-level document.
      {paused("https://other.example/", "GET", "Document"), web::TargetInfo{}, &rehearsal,
       GuardAnswer::proceed, false},
      {paused("wss://other.example/live", "GET", "WebSocket"), kPage, &real, GuardAnswer::proceed,
       false},
      {paused("https://shop.example/api", "POST"), kPage, &real, GuardAnswer::proceed, false},
      {paused("https://shop.example/api", "get"), kPage, &rehearsal, GuardAnswer::proceed, false},
      {paused("https://shop.example/api", "OPTIONS"), kPage, &rehearsal, GuardAnswer::proceed,
       false},
      {paused("https://shop.example/api", "POST"), kPage, &rehearsal, GuardAnswer::echo, true},
      {paused("https://shop.example/api", ""), kPage, &rehearsal, GuardAnswer::echo, true},
      {paused("https://shop.example/submit", "POST", "Document"), kPage, &rehearsal,
       GuardAnswer::no_content, true},
  };
  for (const auto& test : cases) {
    const auto decision = decide_request(test.params, test.target, *test.scope);
    EXPECT_EQ(decision.answer, test.answer) << test.params.dump();
    EXPECT_EQ(decision.echoed, test.echoed) << test.params.dump();
  }
  // The origin keeps its explicit port 8443 and loses the path.
  EXPECT_EQ(
      decide_request(paused("https://other.example:8443/a", "GET", "Document"), kPage, rehearsal)
          .blocked_origin,
      "https://other.example:8443");
}

TEST(RequestGuard, TheEchoLooksLikeASuccessToThePage) {
  auto params = paused("https://shop.example/api/save", "POST");
  // The posted members come back under data, except that the id 5 gives way to the fixed rehearsal
  // id.
  params["request"]["postData"] = R"({"id":5,"name":"ส้ม","qty":2})";
  params["request"]["headers"] = {{"Origin", "https://shop.example"}};
  auto reply = guard_reply(params, GuardAnswer::echo);
  EXPECT_EQ(reply.method, "Fetch.fulfillRequest");
  EXPECT_EQ(reply.params["responseCode"], 200);
  const auto& headers = reply.params["responseHeaders"];
  // The sixth header depends on the request. With an Origin the reply names it and allows
  // credentials; without one it answers * with five headers, since browsers reject * together with
  // credentials.
  ASSERT_EQ(headers.size(), 6U);
  EXPECT_EQ(headers[1]["value"], "https://shop.example");
  EXPECT_EQ(headers[5]["name"], "Access-Control-Allow-Credentials");
  // Compared as text rather than parsed JSON, so the order of the members is pinned too.
  EXPECT_EQ(*core::base64_decode(reply.params["body"].get<std::string>()),
            R"({"data":{"id":"zorvik-rehearsal","name":"ส้ม","qty":2},"success":true,)"
            R"("message":"Success","statusCode":200})");

  params["request"]["headers"] = nlohmann::json::object();
  // A form body is not JSON, so nothing is copied and data holds the id alone.
  params["request"]["postData"] = "name=x";
  reply = guard_reply(params, GuardAnswer::echo);
  ASSERT_EQ(reply.params["responseHeaders"].size(), 5U);
  EXPECT_EQ(reply.params["responseHeaders"][1]["value"], "*");
  EXPECT_EQ(*core::base64_decode(reply.params["body"].get<std::string>()),
            R"({"data":{"id":"zorvik-rehearsal"},"success":true,"message":"Success",)"
            R"("statusCode":200})");

  EXPECT_EQ(guard_reply(params, GuardAnswer::refuse).params["errorReason"], "BlockedByClient");
  EXPECT_EQ(guard_reply(params, GuardAnswer::no_content).params["responseCode"], 204);
}

TEST(GuardTally, ListsAnOriginOnce) {
  web::GuardTally tally;
  tally.add_blocked("https://a.example");
  tally.add_blocked("https://b.example");
  tally.add_blocked("https://a.example");
  // The order is that of first sight: the repeated origin neither adds an entry nor moves the
  // first one.
  EXPECT_EQ(tally.blocked(), (std::vector<std::string>{"https://a.example", "https://b.example"}));
}

}  // namespace
}  // namespace zorvik::screenrec
