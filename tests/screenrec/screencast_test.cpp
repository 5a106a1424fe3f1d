// The screencast capture: the pump's duplicate and slot arithmetic as a table, the pump over an
// in-memory DevTools socket (acknowledgement before decoding, foreign and broken frames, the stop
// flush, the browser going away), the bounded channel and the writer into a real child.
#include "screenrec/screencast.hpp"

#include "core/base64.hpp"
#include "core/subprocess.hpp"
#include "web/fake_cdp_socket.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>
#include <vector>

namespace zorvik::screenrec {
namespace {

using web::testing::FakeCdpSocket;
using web::testing::FakeSocketState;

// In each row written is the sum of counts, and duplicated is written less the frames whose count
// is not zero. For "spread" that is 2+0+4+2 = 8 written, and 8-3 = 5 duplicated, because B got no
// slot.
struct SlotCase {
  const char* name;
  std::uint32_t fps;
  std::vector<double> frames;         // seconds after the first frame (the first is 0)
  std::optional<double> stop;         // seconds after the first frame; none: no frame at all
  std::vector<std::uint64_t> counts;  // per frame after the first, then the stop flush
  std::uint64_t written;
  std::uint64_t received;
  std::uint64_t duplicated;
};

TEST(ScreencastPump, SlotsAndDuplicatesFollowTheFrameTimes) {
  // A start other than 0 shows that slots are measured from the first frame. Sums such as 1000 +
  // 0.2 are also inexact in binary, so the boundary rows must hold despite tiny rounding
  // differences.
  const double t0 = 1000.0;
  // A frame fills the slots that begin before its successor arrives: at rate 1 a successor at 2.2
  // s leaves slots 0, 1 and 2, hence 3. At the stop the last frame gets at least one slot in each
  // row, even when both share the same time.
  const SlotCase cases[] = {
      // A twice, B never, C four times, D twice.
      {"spread", 30, {0, 0.050, 0.060, 0.200}, 0.250, {2, 0, 4, 2}, 8, 4, 5},
      {"on a slot boundary", 30, {0, 1.0 / 30}, 1.0 / 30, {1, 1}, 2, 2, 0},
      {"stop with the first frame", 30, {0}, 0, {1}, 1, 1, 0},
      {"earlier than the first", 30, {0, -0.5, 0.1}, 0.1, {0, 3, 1}, 4, 3, 2},
      {"rate 0 works as 1", 0, {0, 2.2}, 3.0, {3, 1}, 4, 2, 2},
      {"halves at the stop round up", 10, {0}, 0.25, {3}, 3, 1, 2},
  };
  for (const auto& c : cases) {
    FrameSlots slots(c.fps);
    std::vector<std::uint64_t> counts;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      // The returned count belongs to the frame before this one, whose length is known only now.
      // The first call has no predecessor and must return 0.
      const std::uint64_t n = slots.frame(t0 + c.frames[i]);
      if (i == 0) {
        EXPECT_EQ(n, 0U) << c.name;
      } else {
        counts.push_back(n);
      }
    }
    counts.push_back(slots.stop(t0 + *c.stop));
    EXPECT_EQ(counts, c.counts) << c.name;
    const ScreencastStats stats = slots.stats();
    EXPECT_EQ(stats.written, c.written) << c.name;
    EXPECT_EQ(stats.received, c.received) << c.name;
    EXPECT_EQ(stats.duplicated, c.duplicated) << c.name;
    // The start stays at the first frame received, even in the row where a later arrival carries a
    // time half a second earlier.
    EXPECT_EQ(stats.first_frame_time, t0) << c.name;
  }
  FrameSlots none(30);
  EXPECT_EQ(none.stop(t0), 0U);
  EXPECT_FALSE(none.stats().first_frame_time);
  EXPECT_EQ(none.stats().written, 0U);
}

class PumpTest : public ::testing::Test {
 protected:
  // The members are initialised in declaration order, so state_ must precede connection_ and
  // connection_ must precede events_. Subscribing here, before run() starts a thread, gives even a
  // frame delivered before the pump reads a subscriber.
  PumpTest()
      : state_(std::make_shared<FakeSocketState>()),
        connection_(web::CdpConnection::create(std::make_unique<FakeCdpSocket>(state_))),
        events_(web::cdp_subscribe(*connection_, {"Page.screencastFrame"})) {}

  // Two different ids share a name: this outer sessionId is the string that names the page's
  // session, while the one inside params is the number that the acknowledgement sends back.
  void frame(const std::string& session, nlohmann::json params) {
    state_->deliver_json({{"method", "Page.screencastFrame"},
                          {"params", std::move(params)},
                          {"sessionId", session}});
  }

  static nlohmann::json params(int id, const std::string& bytes, std::optional<double> time) {
    nlohmann::json out = {{"sessionId", id}, {"data", core::base64_encode(bytes)}};
    if (time) {
      out["metadata"] = {{"timestamp", *time}};
    }
    return out;
  }

  // The pump works on the fixture's own members from another thread. The future of std::async
  // waits in its destructor, so the pump cannot outlive them.
  std::future<PumpResult> run() {
    return std::async(std::launch::async, [this] {
      return frame_pump(events_, *connection_, "page", 30, channel_, signal_, stop_);
    });
  }

  // Call this after the pump's future is ready: the loop ends only when receive() comes back
  // empty, which needs the sending side to be closed.
  std::vector<std::pair<std::string, std::uint64_t>> drain() {
    std::vector<std::pair<std::string, std::uint64_t>> out;
    while (auto batch = channel_.receive()) {
      out.emplace_back(*batch->frame, batch->count);
    }
    return out;
  }

  std::shared_ptr<FakeSocketState> state_;
  std::shared_ptr<web::CdpConnection> connection_;
  web::CdpEvents events_;
  FrameChannel channel_;
  FrameSignal signal_;
  PumpStop stop_;
};

TEST_F(PumpTest, EveryFrameIsAcknowledgedFirstAndOnlyThePagesDecodedFramesCount) {
  auto done = run();
  frame("page", params(1, "A", 100.0));
  EXPECT_EQ(state_->next_sent(),
            nlohmann::json::parse(R"({"id":1,"method":"Page.screencastFrameAck",)"
                                  R"("params":{"sessionId":1},"sessionId":"page"})"));
  ASSERT_TRUE(signal_.wait_for(std::chrono::seconds(10)));
  // Broken data is acknowledged and not counted; another session's frame is neither.
  frame("page",
        {{"sessionId", 2}, {"data", "@@not base64"}, {"metadata", {{"timestamp", 100.01}}}});
  EXPECT_EQ(state_->next_sent()["params"]["sessionId"], 2);
  frame("other", params(3, "X", 100.02));
  // An integer timestamp counts like the float.
  frame("page",
        {{"sessionId", 4}, {"data", core::base64_encode("B")}, {"metadata", {{"timestamp", 101}}}});
  // The next message sent is the acknowledgement of 4, which proves that frame 3 of the other
  // session got none.
  EXPECT_EQ(state_->next_sent()["params"]["sessionId"], 4);
  // The stop time is on the same clock as the frame timestamps. A holds from 100 to 101, which is
  // 30 slots at 30 fps, and B for the last 0.1 s, which is 3.
  stop_.send(101.1);
  const auto result = done.get();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->received, 2U);
  EXPECT_EQ(result->written, 33U);  // A for 30 slots, B for 3
  EXPECT_EQ(result->duplicated, 31U);
  EXPECT_EQ(drain(), (std::vector<std::pair<std::string, std::uint64_t>>{{"A", 30}, {"B", 3}}));
}

TEST_F(PumpTest, AStopBeforeAnyFrameWritesNothingAndADroppedStopStopsNow) {
  auto done = run();
  // Dropping the stop gives the pump no end time; the run still counts as a success, not an error.
  stop_.drop();
  const auto result = done.get();
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->first_frame_time);
  EXPECT_EQ(result->written, 0U);
  EXPECT_TRUE(drain().empty());
}

TEST_F(PumpTest, TheBrowserGoingAwayEndsThePumpAndTheHeldFrameIsNotWritten) {
  auto done = run();
  frame("page", params(1, "A", std::nullopt));  // timed by the local clock
  // The wait makes sure that A is already held when the socket ends, so the empty channel below
  // shows a held frame being discarded and not one that never arrived.
  ASSERT_TRUE(signal_.wait_for(std::chrono::seconds(10)));
  state_->end();
  const auto result = done.get();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "browser closed");
  EXPECT_TRUE(drain().empty());
}

TEST_F(PumpTest, AClosedChannelEndsThePumpWithEncoderStopped) {
  auto done = run();
  channel_.close_receiver();
  frame("page", params(1, "A", 10.0));
  // One frame would not do: the first is only held, and it is this second one that makes the pump
  // send A and meet the closed channel.
  frame("page", params(2, "B", 11.0));
  const auto result = done.get();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "encoder stopped");
}

TEST(FrameWriter, WritesEveryBatchItsCountTimesAndClosesTheInput) {
  core::SubprocessOptions options;
  options.program = "wc";
  options.args = {"-c"};
  options.stdin_mode = core::StdinMode::pipe;
  options.stdout_options = core::OutputOptions::captured();
  auto child = core::Subprocess::start(std::move(options));
  ASSERT_TRUE(child);
  auto channel = std::make_shared<FrameChannel>();
  auto writer = spawn_frame_writer(*child, channel);
  // Larger than the default Linux pipe buffer of 64 KiB, so one frame cannot pass in a single
  // write without the child reading.
  const Frame big = std::make_shared<const std::string>(100'000, 'j');
  ASSERT_TRUE(channel->send({big, 3}));
  ASSERT_TRUE(channel->send({std::make_shared<const std::string>("xy"), 0}));
  ASSERT_TRUE(channel->send({std::make_shared<const std::string>("z"), 2}));
  // Closing the sender lets the writer finish the queued batches and then end; without it
  // writer.get() would keep waiting.
  channel->close_sender();
  const auto written = writer.get();
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(*written, 5U);
  // 3 × 100,000 + 0 × 2 + 2 × 1 = 300,002 bytes, while the writer's own result counts frames: 3 +
  // 0 + 2 = 5. wc prints its total only at end of input, so this also proves that the writer
  // closed the pipe.
  EXPECT_EQ(std::stoul(child->wait().stdout_text), 300'002U);
}

TEST(FrameWriter, AnEncoderThatStopsReadingEndsTheWriterWithTheSystemsText) {
  core::SubprocessOptions options;
  options.program = "true";
  options.stdin_mode = core::StdinMode::pipe;
  auto child = core::Subprocess::start(std::move(options));
  ASSERT_TRUE(child);
  // Waiting first means that the child has exited and the read end is gone before the writer
  // starts, so the write fails every time instead of racing the exit.
  child->wait();
  auto channel = std::make_shared<FrameChannel>();
  auto writer = spawn_frame_writer(*child, channel);
  ASSERT_TRUE(channel->send({std::make_shared<const std::string>(1 << 20, 'j'), 2}));
  const auto written = writer.get();
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "Broken pipe");
  // The pump's next send sees the closed channel.
  EXPECT_FALSE(channel->send({std::make_shared<const std::string>("x"), 1}));
}

TEST(FrameChannel, HoldsAtMost240BatchesAndWaitsForRoom) {
  FrameChannel channel;
  const Frame frame = std::make_shared<const std::string>("f");
  for (std::size_t i = 0; i < FrameChannel::kCapacity; ++i) {
    ASSERT_TRUE(channel.send({frame, 1}));
  }
  std::atomic<bool> sent{false};
  // Batch 241 has to block. Its count of 7 marks it among the ones, so the last batch received
  // shows that the order was kept.
  std::thread sender([&] { sent = channel.send({frame, 7}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(sent.load());
  ASSERT_TRUE(channel.receive());
  sender.join();
  EXPECT_TRUE(sent.load());
  channel.close_sender();
  std::size_t left = 0;
  std::uint64_t last = 0;
  while (auto batch = channel.receive()) {
    ++left;
    last = batch->count;
  }
  // 241 batches went in and one was taken to make room, which leaves 240.
  EXPECT_EQ(left, FrameChannel::kCapacity);
  EXPECT_EQ(last, 7U);
}

TEST(ScreencastRequest, AsksForTheViewportAtItsDeviceScale) {
  // The limits are the viewport times the scale: 1280 × 1.2 = 1536 and 720 × 1.2 = 864.
  EXPECT_EQ(screencast_params(1280, 720, 1.2),
            nlohmann::json::parse(R"({"format":"jpeg","quality":90,"maxWidth":1536,)"
                                  R"("maxHeight":864,"everyNthFrame":1})"));
  EXPECT_EQ(screencast_params(390, 844, 2.0)["maxHeight"], 1688);
}

}  // namespace
}  // namespace zorvik::screenrec
