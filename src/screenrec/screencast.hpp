// The page filmed through the DevTools screencast: the browser sends a JPEG whenever the page
// changes, at irregular moments, and waits for each to be acknowledged; the encoder wants
// pictures at a constant rate. Between the two: the frame pump (acknowledges every picture,
// decodes it and spreads the pictures over the slots of a constant-rate time line, a picture
// repeated for every slot in which the page did not change), a bounded frame channel, and the
// frame writer that feeds the encoder's standard input. A run of repeats travels as one batch
// with a count; picture bytes are shared, never copied or re-encoded.
#pragma once

#include "web/cdp.hpp"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zorvik::core {
class Subprocess;
}

namespace zorvik::screenrec {

// Seconds since 1970 from the precise system clock (0 before 1970): the scale of the browser's
// frame timestamps, and of every moment a recording notes.
double unix_seconds_now();

struct ScreencastStats {
  std::optional<double> first_frame_time;
  double fps = 1;
  std::uint64_t written = 0;
  std::uint64_t received = 0;
  std::uint64_t duplicated = 0;
};

// The slot arithmetic of the pump. Output picture k shows the latest frame whose time is at or
// before first + k / fps (a frame exactly on a boundary opens that slot); a frame that another
// takes over before its slot is written is dropped.
class FrameSlots {
 public:
  explicit FrameSlots(std::uint32_t fps);  // 0 works as 1

  // A decoded frame at `time`: how many pictures the frame held until now fills (0 for the
  // first frame, and when the new frame takes over a slot that was not written yet).
  std::uint64_t frame(double time);
  // The end at `time`: how many pictures the held frame fills, at least one (0 when no frame
  // ever came).
  std::uint64_t stop(double time);

  bool has_frame() const { return first_.has_value(); }
  ScreencastStats stats() const;

 private:
  double fps_;
  std::optional<double> first_;
  std::uint64_t written_ = 0;
  std::uint64_t received_ = 0;
  std::uint64_t duplicated_ = 0;
  void add_written(std::uint64_t count);
};

using Frame = std::shared_ptr<const std::string>;

struct FrameBatch {
  Frame frame;
  std::uint64_t count = 0;
};

// The bounded queue between the pump (its one sender) and the writer (its one receiver).
class FrameChannel {
 public:
  static constexpr std::size_t kCapacity = 240;

  // Waits while the channel is full; false once the receiver has closed (nothing is queued).
  bool send(FrameBatch batch);
  void close_sender();
  // The next batch, waiting while the channel is empty; none once the sender has closed and
  // every batch was taken.
  std::optional<FrameBatch> receive();
  void close_receiver();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<FrameBatch> queue_;  // guarded by mutex_
  bool sender_closed_ = false;    // guarded by mutex_
  bool receiver_closed_ = false;  // guarded by mutex_
};

// Raised by the pump at every frame it keeps; the run waits on it for the first.
class FrameSignal {
 public:
  void raise();
  bool wait_for(std::chrono::milliseconds limit);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;  // guarded by mutex_
};

// The stop of the capture, sent once with its time. Dropping the sender without sending counts as
// a stop at the moment the pump notices.
class PumpStop {
 public:
  void send(double stop_time);
  void drop();
  // The stop time once sent (or the current time once dropped); nothing before.
  std::optional<double> taken();

 private:
  std::mutex mutex_;
  std::optional<double> time_;  // guarded by mutex_
  bool dropped_ = false;        // guarded by mutex_
};

// The pump's end: its stats, or "browser closed" / "encoder stopped".
using PumpResult = std::expected<ScreencastStats, std::string>;

struct PumpHandle {
  std::shared_ptr<FrameSignal> frames;
  std::shared_ptr<PumpStop> stop;
  std::future<PumpResult> done;
};

// Subscribes to the page's screencast frames and starts the pump on the blocking pool. The
// screencast itself is started by the caller afterwards, so no frame is missed.
PumpHandle start_frame_pump(const std::shared_ptr<web::CdpConnection>& connection,
                            std::string page_session, std::uint32_t fps,
                            std::shared_ptr<FrameChannel> channel);

// The pump's loop over a subscription (the testable part of `start_frame_pump`).
PumpResult frame_pump(web::CdpEvents& events, web::CdpConnection& connection,
                      const std::string& page_session, std::uint32_t fps, FrameChannel& channel,
                      FrameSignal& frames, PumpStop& stop);

// Writes every batch into the encoder's standard input, its count times, and closes the input
// when the channel ends. Answers how many pictures it wrote, or the failed write's error text.
// The encoder must outlive the writer's end.
std::future<std::expected<std::uint64_t, std::string>> spawn_frame_writer(
    core::Subprocess& encoder, std::shared_ptr<FrameChannel> channel);

// The parameters of `Page.startScreencast` for a viewport of `width` × `height` CSS pixels at
// device scale `dpr`.
nlohmann::json screencast_params(std::uint32_t width, std::uint32_t height, double dpr);

}  // namespace zorvik::screenrec
