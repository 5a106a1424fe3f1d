// The request filter fed recorded DevTools events through an in-memory socket: what it answers,
// what it counts, and the set-up of each attached target.
#include "animation/sandbox/request_filter.hpp"

#include "core/base64.hpp"
#include "web/fake_cdp_socket.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace zorvik::animation {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using web::testing::FakeCdpSocket;
using web::testing::FakeSocketState;

// Runs the filter loop on its own thread while the test plays the browser: deliver_json feeds
// events and answers in, next_sent takes out what the filter sent. The socket is declared before
// the connection because the connection's initializer uses it.
struct FilterRun {
  std::shared_ptr<FakeSocketState> socket = std::make_shared<FakeSocketState>();
  std::shared_ptr<web::CdpConnection> connection =
      web::CdpConnection::create(std::make_unique<FakeCdpSocket>(socket));
  std::shared_ptr<FilterState> state = std::make_shared<FilterState>();
  std::thread loop;

  explicit FilterRun(std::string document) {
    // Set before the thread starts, so the loop can read it without a lock.
    state->document = std::move(document);
    // Subscribing here rather than inside the thread means an event delivered right after
    // construction already has a subscriber.
    auto events = web::cdp_subscribe(
        *connection,
        {"Target.attachedToTarget", "Target.detachedFromTarget", "Fetch.requestPaused"});
    // The loop gets a weak pointer, so the thread does not keep the connection alive, but it
    // shares ownership of the state the test reads.
    loop = std::thread(
        [weak = std::weak_ptr(connection), state = state, events = std::move(events)]() mutable {
          run_request_filter(weak, state, std::move(events));
        });
  }
  ~FilterRun() {
    // Ending the socket comes first, as join waits for the loop to return. Leaving the thread
    // unjoined would terminate the program when it is destroyed.
    socket->end();
    loop.join();
  }

  // The browser answers the request it was sent, with a result or an error.
  void reply(const json& request, const json& result = json::object()) {
    // The id is copied from the request because that is how a DevTools answer is matched to its
    // call.
    socket->deliver_json({{"id", request["id"]}, {"result", result}});
  }
  void fail(const json& request) {
    socket->deliver_json(
        {{"id", request["id"]}, {"error", {{"code", -32000}, {"message", "Fetch disabled"}}}});
  }
  // The new session's id sits inside params here, whereas a paused request carries its session
  // beside the method name. waitingForDebugger says the target stands still until it is resumed.
  void attach(const std::string& session, const std::string& target, const std::string& type) {
    socket->deliver_json({{"method", "Target.attachedToTarget"},
                          {"params",
                           {{"sessionId", session},
                            {"targetInfo", {{"targetId", target}, {"type", type}}},
                            {"waitingForDebugger", true}}}});
  }
  void paused(const std::string& session, const std::string& id, const std::string& url,
              const std::string& type, const std::string& frame) {
    socket->deliver_json({{"method", "Fetch.requestPaused"},
                          {"sessionId", session},
                          {"params",
                           {{"requestId", id},
                            {"request", {{"url", url}, {"method", "GET"}}},
                            {"resourceType", type},
                            {"frameId", frame}}}});
  }
};

TEST(RequestFilter, ReleasesATargetOnlyAfterItsInterceptionIsOn) {
  FilterRun run("<p>scene</p>");
  run.attach("S1", "T1", "page");
  // The three set-up commands are answered one by one, in order: Fetch.enable,
  // Target.setAutoAttach, Runtime.runIfWaitingForDebugger. Resuming earlier would let the target
  // send requests before they are intercepted.
  const json enable = run.socket->next_sent();
  EXPECT_EQ(enable["method"], "Fetch.enable");
  EXPECT_EQ(enable["sessionId"], "S1");
  // The whole object is compared, so an added or missing field fails too. The "*" pattern at the
  // Request stage pauses requests before they leave the browser.
  EXPECT_EQ(enable["params"],
            json::parse(R"({"patterns":[{"urlPattern":"*","requestStage":"Request"}]})"));
  run.reply(enable);
  const json attach = run.socket->next_sent();
  EXPECT_EQ(attach["method"], "Target.setAutoAttach");
  EXPECT_EQ(attach["params"], json::parse(R"({"autoAttach":true,"waitForDebuggerOnStart":true,)"
                                          R"("flatten":true})"));
  run.reply(attach);
  const json resume = run.socket->next_sent();
  EXPECT_EQ(resume["method"], "Runtime.runIfWaitingForDebugger");
  run.reply(resume);
  // The wait is keyed by target id and yields the session id; 10 s is an upper bound, not a delay.
  EXPECT_EQ(run.state->targets.wait_ready("T1", 10s), "S1");

  // A target whose interception cannot be switched on is never let run nor marked ready.
  run.attach("S2", "T2", "iframe");
  const json refused = run.socket->next_sent();
  EXPECT_EQ(refused["method"], "Fetch.enable");
  EXPECT_EQ(refused["sessionId"], "S2");
  run.fail(refused);
  // This short wait also gives the loop time to send something wrong before the queue is checked.
  EXPECT_FALSE(run.state->targets.wait_ready("T2", 300ms));
  // The loop thread writes to the same queue, so it is read under the mutex. Empty means that
  // neither auto-attach nor resume followed the refused command.
  std::lock_guard lock(run.socket->mutex);
  EXPECT_TRUE(run.socket->sent.empty());
}

TEST(RequestFilter, ServesOnlyThePageDocumentAndCountsEveryRefusal) {
  const std::string document = "<p>ฉากแรก</p>";
  FilterRun run(document);
  run.attach("S1", "T1", "page");
  // Answers the same three set-up commands as above, whose content is not checked again.
  for (int i = 0; i < 3; ++i) {
    run.reply(run.socket->next_sent());
  }
  ASSERT_TRUE(run.state->targets.wait_ready("T1", 10s));

  // The one request that is served: the exact page address, as a Document, from an attached
  // session, in the frame whose id equals the target's.
  run.paused("S1", "R1", std::string(kPageUrl), "Document", "T1");
  const json served = run.socket->next_sent();
  EXPECT_EQ(served["method"], "Fetch.fulfillRequest");
  EXPECT_EQ(served["sessionId"], "S1");
  EXPECT_EQ(served["params"]["requestId"], "R1");
  EXPECT_EQ(served["params"]["responseCode"], 200);
  // The body travels as base64, and the Thai text shows that multi-byte characters survive it.
  EXPECT_EQ(core::base64_decode(served["params"]["body"].get<std::string>()), document);
  const json headers = served["params"]["responseHeaders"];
  // Stops the test on a different count, since the lines below index the array.
  ASSERT_EQ(headers.size(), 4u);
  EXPECT_EQ(headers[0],
            json::parse(R"({"name":"Content-Type","value":"text/html; charset=utf-8"})"));
  EXPECT_EQ(headers[1]["name"], "Content-Security-Policy");
  EXPECT_NE(headers[1]["value"].get<std::string>().find("img-src data: blob:;"), std::string::npos);
  EXPECT_EQ(headers[2], json::parse(R"({"name":"Cache-Control","value":"no-store"})"));
  EXPECT_EQ(headers[3], json::parse(R"({"name":"X-Content-Type-Options","value":"nosniff"})"));
  EXPECT_EQ(run.state->blocked.load(), 0u);

  struct Refused {
    std::string session;
    std::string url;
    std::string type;
    std::string frame;
  };
  const std::string page(kPageUrl);
  // Each row departs from the served request in its address, type, frame or session, to show that
  // a match on the others is not enough.
  const Refused refused[] = {
      {"S1", "https://cdn.example/x.png", "Image", "T1"},         // a picture from elsewhere
      {"S1", page + "x.png", "Image", "T1"},                      // beside the page
      {"S1", page, "Script", "T1"},                               // the page as a script
      {"S1", page, "Document", "F9"},                             // in a sub-frame
      {"S1", page.substr(0, page.size() - 1), "Document", "T1"},  // without its "/"
      {"S9", page, "Document", "T1"},                             // from no attached target
      {"S1", "chrome-extension://abc/x.js", "Script", "T1"},
  };
  std::uint64_t count = 0;
  for (const auto& request : refused) {
    run.paused(request.session, "R" + std::to_string(count), request.url, request.type,
               request.frame);
    const json answer = run.socket->next_sent();
    EXPECT_EQ(answer["method"], "Fetch.failRequest") << request.url;
    // A refused document is an aborted navigation, so the tab stays on the page it shows.
    EXPECT_EQ(answer["params"],
              json({{"requestId", "R" + std::to_string(count)},
                    {"errorReason", request.type == "Document" ? "Aborted" : "BlockedByClient"}}));
    EXPECT_EQ(answer["sessionId"], request.session);
    // Read right after the answer arrives, so the filter has to count a refusal before it sends
    // it. The count is raised only here, so the first request is "R0" and leaves the total at 1.
    EXPECT_EQ(run.state->blocked.load(), ++count);
  }

  // A detached target's document is no longer served.
  run.socket->deliver_json(
      {{"method", "Target.detachedFromTarget"}, {"params", {{"sessionId", "S1"}}}});
  run.paused("S1", "R-late", page, "Document", "T1");
  EXPECT_EQ(run.socket->next_sent()["method"], "Fetch.failRequest");
  // No waiting is needed: the answer to R-late shows that the earlier detach event has already
  // been handled.
  EXPECT_FALSE(run.state->targets.wait_ready("T1", 0ms));
}

}  // namespace
}  // namespace zorvik::animation
