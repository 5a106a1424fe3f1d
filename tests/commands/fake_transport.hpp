// A transport for dispatch tests: records each call's one answer (and the thread that gave it)
// and the messages and end markers of the call's channels, in one log shared by all calls.
#pragma once

#include "commands/command_call.hpp"
#include "commands/dispatch.hpp"

#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zorvik::commands::testing {

struct Answer {
  ReplyOutcome outcome = ReplyOutcome::resolved;
  std::string json;
  std::thread::id thread;
};

class EventLog {
 public:
  void add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

class LogChannel final : public core::Channel {
 public:
  LogChannel(std::shared_ptr<EventLog> log, std::uint64_t id) : log_(std::move(log)), id_(id) {}
  ~LogChannel() override { log_->add("end " + std::to_string(id_)); }
  void send(std::string message_json) override {
    log_->add(std::to_string(id_) + " " + message_json);
  }

 private:
  std::shared_ptr<EventLog> log_;
  std::uint64_t id_;
};

// One call's answer slot. `answered_now()` tells whether the answer has already arrived.
class Recorder {
 public:
  explicit Recorder(std::shared_ptr<EventLog> log = std::make_shared<EventLog>(),
                    std::string label = "call")
      : log_(std::move(log)), label_(std::move(label)) {}

  ReplyHandle handle() {
    return ReplyHandle([this](ReplyOutcome outcome, std::string json) {
      log_->add("reply " + label_);
      promise_.set_value({outcome, std::move(json), std::this_thread::get_id()});
    });
  }
  bool answered_now() const {
    return future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }
  // Blocks until the call is answered.
  const Answer& wait() { return future_.get(); }
  const std::shared_ptr<EventLog>& log() const { return log_; }

 private:
  std::shared_ptr<EventLog> log_;
  std::string label_;
  std::promise<Answer> promise_;
  std::shared_future<Answer> future_ = promise_.get_future().share();
};

inline CommandCall make_call(std::string name, Payload payload, Recorder& recorder) {
  CommandCall call;
  call.name = std::move(name);
  call.payload = std::move(payload);
  call.reply = recorder.handle();
  call.open_channel = [log = recorder.log()](std::uint64_t id) {
    return std::make_shared<LogChannel>(log, id);
  };
  return call;
}

// Dispatches the call on `registry` and waits for its one answer; a call the registry does not
// handle would never be answered, so it throws instead.
inline Answer dispatch_and_wait(const CommandRegistry& registry, std::string name,
                                Payload payload) {
  Recorder recorder;
  if (!dispatch_command(registry, make_call(std::move(name), std::move(payload), recorder))) {
    throw std::runtime_error("the call was not dispatched");
  }
  return recorder.wait();
}

}  // namespace zorvik::commands::testing
