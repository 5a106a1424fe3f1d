// A one-way cancel signal: a `CancelSource` sets it once, any number of `CancelFlag` copies
// observe it. Once set it is never cleared. Safe from any thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace zorvik::core {

namespace detail {
struct CancelState;
}

// Keeps a callback registered with `CancelFlag::on_cancel`; destroying it unregisters the
// callback (waiting for it to finish if it is running on another thread).
class CancelSubscription {
 public:
  CancelSubscription() = default;
  CancelSubscription(std::shared_ptr<detail::CancelState> state, std::uint64_t id);
  CancelSubscription(CancelSubscription&& other) noexcept;
  CancelSubscription& operator=(CancelSubscription&& other) noexcept;
  CancelSubscription(const CancelSubscription&) = delete;
  CancelSubscription& operator=(const CancelSubscription&) = delete;
  ~CancelSubscription();

 private:
  void reset();
  std::shared_ptr<detail::CancelState> state_;
  std::uint64_t id_ = 0;
};

class CancelFlag {
 public:
  // A flag with no source: it is never set.
  CancelFlag();
  explicit CancelFlag(std::shared_ptr<detail::CancelState> state);

  bool is_set() const;

  // Blocks until the flag is set or `timeout` passes; answers whether it is set. A flag whose
  // source is gone simply waits out the time-out, so racing it lets the other side win.
  bool wait_for(std::chrono::milliseconds timeout) const;

  // Runs `callback` once when the flag is set: at once on this thread when it already is,
  // otherwise on the thread that sets it. Keep the subscription while the callback matters.
  [[nodiscard]] CancelSubscription on_cancel(std::function<void()> callback) const;

 private:
  std::shared_ptr<detail::CancelState> state_;
};

class CancelSource {
 public:
  CancelSource();
  void set();
  CancelFlag flag() const;

 private:
  std::shared_ptr<detail::CancelState> state_;
};

}  // namespace zorvik::core
