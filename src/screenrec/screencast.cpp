/*
 * Turns the browser's irregular screencast frames into a constant-rate stream on the encoder's
 * standard input. The pump, on one pool task, times each frame with FrameSlots and passes batches
 * through the bounded FrameChannel to the writer on another. The pump keeps the newest frame back,
 * because how long it lasts is known only when the next frame or the stop arrives. Either side can
 * end first: closing its end of the channel wakes the other, so neither is left waiting.
 */
#include "screenrec/screencast.hpp"

#include "core/base64.hpp"
#include "core/clock.hpp"
#include "core/subprocess.hpp"
#include "screenrec/pool_task.hpp"

#include <cerrno>
#include <cmath>
#include <limits>
#include <system_error>

namespace zorvik::screenrec {
namespace {

using namespace std::chrono_literals;
// How often the pump looks at the stop while no frame comes.
constexpr auto kPumpPoll = 20ms;

// Converting an out-of-range double to an integer is undefined, so the ends are cut off first. The
// negated test also sends NaN to 0. The maximum rounds up to 2^64 as a double, hence `>=`.
std::uint64_t saturate(double value) {
  if (!(value > 0)) {
    return 0;
  }
  if (value >= static_cast<double>(std::numeric_limits<std::uint64_t>::max())) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return static_cast<std::uint64_t>(value);
}

// A failed write that left errno at 0 is reported as a broken pipe.
std::string write_error_text(int error) {
  return std::error_code(error == 0 ? EPIPE : error, std::generic_category()).message();
}

}  // namespace

// Counts in units of 100 ns before scaling: 1,500,000,000 ns is 15,000,000 units, or 1.5 s.
double unix_seconds_now() {
  return static_cast<double>(core::unix_nanos_now() / 100) / 1e7;
}

FrameSlots::FrameSlots(std::uint32_t fps) : fps_(fps == 0 ? 1.0 : static_cast<double>(fps)) {}

// The first picture of a batch is the original and the rest are repeats, so a batch of 4 adds 3
// duplicates.
void FrameSlots::add_written(std::uint64_t count) {
  written_ += count;
  if (count >= 2) {
    duplicated_ += count - 1;
  }
}

// At 30 fps with the first frame at 10.0, a frame at 10.1 lands on slot 3, so the held frame fills
// 3 pictures. One at 10.11 gives 3.3, rounded up to 4, and fills 1 more; one at 10.12 also gives 4
// and returns 0. The small subtraction keeps rounding noise on a boundary from opening an extra
// slot, and a time before the first frame counts as 0.
std::uint64_t FrameSlots::frame(double time) {
  ++received_;
  if (!first_) {
    first_ = time;
    return 0;
  }
  const double target = std::ceil(std::max(time - *first_, 0.0) * fps_ - 0.000001);
  const std::uint64_t slot = saturate(target);
  const std::uint64_t count = slot > written_ ? slot - written_ : 0;
  add_written(count);
  return count;
}

std::uint64_t FrameSlots::stop(double time) {
  if (!first_) {
    return 0;
  }
  // std::round takes halves away from zero.
  std::uint64_t final_slot = saturate(std::round(std::max(time - *first_, 0.0) * fps_));
  // Guarantees the last frame one picture: with 3 written and the stop on slot 3, the final slot
  // becomes 4. At the maximum, adding 1 would wrap to 0, so the step is skipped.
  if (written_ != std::numeric_limits<std::uint64_t>::max()) {
    final_slot = std::max(final_slot, written_ + 1);
  }
  const std::uint64_t count = final_slot > written_ ? final_slot - written_ : 0;
  add_written(count);
  return count;
}

ScreencastStats FrameSlots::stats() const {
  return ScreencastStats{first_, fps_, written_, received_, duplicated_};
}

// The wait also ends when the receiver closes; otherwise a pump blocked on a full queue would hang
// after a failed write. Capacity counts batches, so a long run of repeats takes one place.
bool FrameChannel::send(FrameBatch batch) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return receiver_closed_ || queue_.size() < kCapacity; });
  if (receiver_closed_) {
    return false;
  }
  queue_.push_back(std::move(batch));
  changed_.notify_all();
  return true;
}

void FrameChannel::close_sender() {
  std::lock_guard lock(mutex_);
  sender_closed_ = true;
  changed_.notify_all();
}

std::optional<FrameBatch> FrameChannel::receive() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return sender_closed_ || !queue_.empty(); });
  // Tested after the wait so that batches queued before the sender closed are still handed out.
  if (queue_.empty()) {
    return std::nullopt;
  }
  FrameBatch batch = std::move(queue_.front());
  queue_.pop_front();
  // Wakes a sender waiting for room.
  changed_.notify_all();
  return batch;
}

void FrameChannel::close_receiver() {
  std::lock_guard lock(mutex_);
  receiver_closed_ = true;
  queue_.clear();
  changed_.notify_all();
}

void FrameSignal::raise() {
  std::lock_guard lock(mutex_);
  raised_ = true;
  changed_.notify_all();
}

// The flag stays raised, so a wait that begins after the first frame returns true at once. False
// means the limit passed.
bool FrameSignal::wait_for(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return raised_; });
}

void PumpStop::send(double stop_time) {
  std::lock_guard lock(mutex_);
  // The first stop time stands; later ones, and any sent after a drop, are ignored.
  if (!time_ && !dropped_) {
    time_ = stop_time;
  }
}

void PumpStop::drop() {
  std::lock_guard lock(mutex_);
  dropped_ = true;
}

std::optional<double> PumpStop::taken() {
  std::lock_guard lock(mutex_);
  // A sent time wins over a later drop, so the recording ends at the moment asked for.
  if (time_) {
    return time_;
  }
  if (dropped_) {
    return unix_seconds_now();
  }
  return std::nullopt;
}

// Each round looks at the stop first, so a steady flow of frames cannot put it off. When the
// browser goes away the held frame is not sent, since there is no stop time to measure it against.
PumpResult frame_pump(web::CdpEvents& events, web::CdpConnection& connection,
                      const std::string& page_session, std::uint32_t fps, FrameChannel& channel,
                      FrameSignal& frames, PumpStop& stop) {
  FrameSlots slots(fps);
  Frame held;
  // The channel's sending end goes with the pump, whatever way it ends.
  struct CloseSender {
    FrameChannel& channel;
    // Runs on every return; without it the writer would wait in receive for good.
    ~CloseSender() { channel.close_sender(); }
  } close_sender{channel};

  while (true) {
    if (const auto stop_time = stop.taken()) {
      if (const std::uint64_t count = slots.stop(*stop_time); count > 0 && held) {
        (void)channel.send({std::move(held), count});
      }
      return slots.stats();
    }
    bool timed_out = false;
    const auto next = events.next_until(std::chrono::steady_clock::now() + kPumpPoll, timed_out);
    if (!next) {
      if (timed_out) {
        continue;
      }
      return std::unexpected("browser closed");
    }
    const web::CdpEvent& event = **next;
    if (event.session_id != page_session || !event.params.is_object()) {
      continue;
    }
    const nlohmann::json& params = event.params;
    // This `sessionId` belongs to the frame and is not the page session that the command is
    // addressed to. Acknowledging comes before decoding, so a frame that cannot be decoded does
    // not stall the browser.
    if (const auto ack = params.find("sessionId"); ack != params.end()) {
      nlohmann::json ack_params = nlohmann::json::object();
      ack_params["sessionId"] = *ack;
      (void)web::cdp_enqueue(connection, "Page.screencastFrameAck", std::move(ack_params),
                             page_session);
    }
    const auto data = params.find("data");
    if (data == params.end() || !data->is_string()) {
      continue;
    }
    auto bytes = core::base64_decode(data->get_ref<const std::string&>());
    if (!bytes) {
      continue;
    }
    double time = 0;
    bool timed = false;
    if (const auto metadata = params.find("metadata");
        metadata != params.end() && metadata->is_object()) {
      if (const auto stamp = metadata->find("timestamp");
          stamp != metadata->end() && stamp->is_number()) {
        time = stamp->get<double>();
        timed = true;
      }
    }
    if (!timed) {
      time = unix_seconds_now();
    }
    // A count of 0 means the held frame is replaced below without being sent.
    const std::uint64_t count = slots.frame(time);
    if (count > 0 && held) {
      if (!channel.send({std::move(held), count})) {
        return std::unexpected("encoder stopped");
      }
    }
    held = std::make_shared<const std::string>(std::move(*bytes));
    frames.raise();
  }
}

PumpHandle start_frame_pump(const std::shared_ptr<web::CdpConnection>& connection,
                            std::string page_session, std::uint32_t fps,
                            std::shared_ptr<FrameChannel> channel) {
  // Subscribed here rather than inside the task, so frames that arrive before the pool runs the
  // pump are already collected.
  auto events =
      std::make_shared<web::CdpEvents>(web::cdp_subscribe(*connection, {"Page.screencastFrame"}));
  PumpHandle handle{std::make_shared<FrameSignal>(), std::make_shared<PumpStop>(), {}};
  handle.done = run_on_pool<PumpResult>(
      [events, connection = connection, page_session = std::move(page_session), fps,
       channel = std::move(channel), frames = handle.frames, stop = handle.stop]() mutable {
        auto result = frame_pump(*events, *connection, page_session, fps, *channel, *frames, *stop);
        // Released here rather than with the task: the subscription and the connection are not
        // kept past the pump's end.
        events.reset();
        connection.reset();
        return result;
      });
  return handle;
}

std::future<std::expected<std::uint64_t, std::string>> spawn_frame_writer(
    core::Subprocess& encoder, std::shared_ptr<FrameChannel> channel) {
  using WriterResult = std::expected<std::uint64_t, std::string>;
  return run_on_pool<WriterResult>([&encoder, channel = std::move(channel)]() -> WriterResult {
    std::uint64_t written = 0;
    while (auto batch = channel->receive()) {
      for (std::uint64_t i = 0; i < batch->count; ++i) {
        // Cleared so that an old error is not reported for this write.
        errno = 0;
        if (!encoder.write_stdin(*batch->frame)) {
          // Saved before the closing calls, which may change errno. Closing the receiver then
          // makes the pump's next send return false, and the pump ends with "encoder stopped".
          const int error = errno;
          encoder.close_stdin();
          channel->close_receiver();
          return std::unexpected(write_error_text(error));
        }
        ++written;
      }
    }
    // End of input tells the encoder that no more pictures follow.
    encoder.close_stdin();
    return written;
  });
}

nlohmann::json screencast_params(std::uint32_t width, std::uint32_t height, double dpr) {
  // A width of 1280 at scale 1.5 gives 1920. A NaN, zero or negative result gives 0, and large
  // ones stop at the 32-bit maximum.
  const auto scaled = [dpr](std::uint32_t size) -> std::uint64_t {
    const double value = std::round(static_cast<double>(size) * dpr);
    if (!(value > 0)) {
      return 0;
    }
    return static_cast<std::uint64_t>(std::min(value, 4294967295.0));
  };
  nlohmann::json params = nlohmann::json::object();
  params["format"] = "jpeg";
  params["quality"] = 90;
  params["maxWidth"] = scaled(width);
  params["maxHeight"] = scaled(height);
  params["everyNthFrame"] = 1;
  return params;
}

}  // namespace zorvik::screenrec
