/*
 * Runs the life of an open card encode, from registration to its end by a cancel or an idle
 * timeout. Sessions live in core's shared registry, while the set of outputs being written is kept
 * here under its own lock. Whoever ends a session calls `take_state`, which hands the encoder over
 * once, so a cancel that comes second finds nothing to stop. A detached thread scans the sessions
 * and cancels idle ones by the same route as any other caller.
 */
#include "cards/card_sessions.hpp"

#include "core/test_point.hpp"
#include "core/utf8.hpp"

#include <unistd.h>

#include <condition_variable>
#include <thread>

namespace zorvik::cards {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kErrorsHighBytes = 32'768;
constexpr std::size_t kErrorsKeptBytes = 16'384;

// The thread that cancels sessions left idle. It sleeps until the earliest moment a session
// could pass the limit, or until the limit changes.
class IdleWatch {
 public:
  static IdleWatch& instance() {
    static auto* watch = new IdleWatch();  // never destroyed, like the registry
    return *watch;
  }

  void start() {
    std::call_once(started_, [this] { std::thread([this] { run(); }).detach(); });
  }

  void set_limit(std::chrono::milliseconds limit) {
    {
      std::lock_guard lock(mutex_);
      limit_ = limit;
    }
    changed_.notify_all();
  }

 private:
  // The limit is copied and the lock dropped before the scan, since a cancel can wait on a running
  // push and would otherwise block `set_limit`. With a limit of 600 s, a session idle for 590 s
  // sets the next wake 10 s ahead. Waking after one full limit is enough when none is closer,
  // because a session created after the scan cannot pass it sooner.
  void run() {
    auto& registry = CardSessionRegistry::instance();
    for (;;) {
      std::chrono::milliseconds limit;
      {
        std::lock_guard lock(mutex_);
        limit = limit_;
      }
      const auto now = Clock::now();
      auto wake = now + limit;
      for (const auto& [id, session] : registry.snapshot()) {
        const auto idle = session->idle_for(now);
        if (idle >= limit) {
          cards_cancel_session(id);
          core::test_point(kIdleCancelPoint);
        } else {
          wake = std::min(wake, now + (limit - idle));
        }
      }
      std::unique_lock lock(mutex_);
      // The predicate is tested before sleeping, so a limit changed during the scan starts a new
      // round at once.
      changed_.wait_until(lock, wake, [&] { return limit_ != limit; });
    }
  }

  std::once_flag started_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::chrono::milliseconds limit_ = kCardIdleLimit;  // guarded by mutex_
};

}  // namespace

void EncoderErrors::append(std::string_view chunk) {
  std::lock_guard lock(mutex_);
  bytes_.append(chunk);
  // Two marks keep the costly erase at the front rare: 32,700 bytes plus a chunk of 100 drops the
  // first 16,416, and the next erase waits for over 16,384 more.
  if (bytes_.size() > kErrorsHighBytes) {
    bytes_.erase(0, bytes_.size() - kErrorsKeptBytes);
  }
}

std::string EncoderErrors::text() const {
  std::lock_guard lock(mutex_);
  // The trim can split a character, so the text may begin with stray bytes that must be replaced.
  return core::utf8_lossy(bytes_);
}

// The source is emptied explicitly, because a moved-from path has no specified value and the
// destructor releases whatever is not empty.
OutputClaim::OutputClaim(OutputClaim&& other) noexcept
    : output_(std::exchange(other.output_, {})) {}

OutputClaim& OutputClaim::operator=(OutputClaim&& other) noexcept {
  if (this != &other) {
    if (!output_.empty()) {
      CardSessionRegistry::instance().release_output(output_);
    }
    output_ = std::exchange(other.output_, {});
  }
  return *this;
}

OutputClaim::~OutputClaim() {
  if (!output_.empty()) {
    CardSessionRegistry::instance().release_output(output_);
  }
}

// `output_` is declared before `state_`, so the path is copied before the state is moved away.
// Idle time counts from here.
CardSession::CardSession(CardSessionState state)
    : output_(state.out_path),
      last_step_(Clock::now().time_since_epoch().count()),
      state_(std::move(state)) {}

// Reads just an atomic flag and a constant path, so it needs no lock.
std::optional<std::filesystem::path> CardSession::running_output() const {
  if (ended_.load()) {
    return std::nullopt;
  }
  return output_;
}

// The caller must test `state` after locking: a cancel may have emptied it meanwhile.
CardSession::Locked CardSession::lock() {
  return Locked{std::unique_lock(mutex_), state_};
}

std::optional<CardSessionState> CardSession::take_state() {
  std::lock_guard lock(mutex_);
  ended_.store(true);
  // A plain move would leave the optional engaged, and a second caller would receive a hollow
  // state.
  return std::exchange(state_, std::nullopt);
}

void CardSession::begin_step() {
  steps_.fetch_add(1);
}

void CardSession::end_step() {
  // The time is stored before the count drops. In the other order the watch could see no step
  // running and an old time, and cancel a session whose 700 s push had just ended.
  last_step_.store(Clock::now().time_since_epoch().count());
  steps_.fetch_sub(1);
}

Clock::duration CardSession::idle_for(Clock::time_point now) const {
  if (steps_.load() > 0) {
    return Clock::duration::zero();
  }
  const auto last = Clock::time_point(Clock::duration(last_step_.load()));
  // `now` is taken before the scan, so a step that ends during it can be later than `now`; that
  // counts as zero.
  return now > last ? now - last : Clock::duration::zero();
}

SessionStep::SessionStep(std::shared_ptr<CardSession> session) : session_(std::move(session)) {
  session_->begin_step();
}

SessionStep::~SessionStep() {
  session_->end_step();
}

CardSessionRegistry& CardSessionRegistry::instance() {
  static auto* registry = new CardSessionRegistry();  // never destroyed: workers may outlive exit
  return *registry;
}

bool CardSessionRegistry::add(std::string id, std::shared_ptr<CardSession> session) {
  IdleWatch::instance().start();
  return core::OpenSessionRegistry::instance().add(std::move(id), std::move(session),
                                                   &cards_cancel_session);
}

std::shared_ptr<CardSession> CardSessionRegistry::find(std::string_view id) const {
  // Null also when the id belongs to another kind of session.
  return std::dynamic_pointer_cast<CardSession>(core::OpenSessionRegistry::instance().find(id));
}

std::shared_ptr<CardSession> CardSessionRegistry::remove(std::string_view id) {
  auto& open = core::OpenSessionRegistry::instance();
  // Only a card session is taken: another owner's entry of that id stays with its owner.
  if (!find(id)) {
    return nullptr;
  }
  return std::dynamic_pointer_cast<CardSession>(open.remove(id));
}

std::vector<CardSessionEntry> CardSessionRegistry::snapshot() const {
  std::vector<CardSessionEntry> cards;
  for (auto& [id, session] : core::OpenSessionRegistry::instance().snapshot()) {
    if (auto card = std::dynamic_pointer_cast<CardSession>(session)) {
      cards.emplace_back(id, std::move(card));
    }
  }
  return cards;
}

std::size_t CardSessionRegistry::size() const {
  return snapshot().size();
}

std::optional<OutputClaim> CardSessionRegistry::claim_output(const std::filesystem::path& output) {
  std::lock_guard lock(mutex_);
  if (!writing_.insert(output).second) {
    return std::nullopt;
  }
  // The temporary is destroyed while `mutex_` is still held. Its move into the result must leave
  // it empty, or its destructor would call `release_output` and lock the same mutex again.
  return OutputClaim(output);
}

void CardSessionRegistry::release_output(const std::filesystem::path& output) {
  std::lock_guard lock(mutex_);
  writing_.erase(output);
}

bool cards_cancel_session(std::string_view id) {
  // Removed first, so that no later command can find the session while it is being stopped.
  const auto session = CardSessionRegistry::instance().remove(id);
  if (!session) {
    return false;
  }
  auto state = session->take_state();
  if (!state) {
    return true;
  }
  // Killed at once: a half-written card is thrown away, so there is nothing to let ffmpeg finish.
  state->encoder.close_stdin();
  state->encoder.kill_group(core::KillMode::immediate);
  // The encoder must have ended before the unlink, or it could still create the file afterwards.
  // The claim goes when `state` is dropped on return, after the deletion.
  state->encoder.wait();
  ::unlink(state->part_path.c_str());  // a file ffmpeg never created is already gone
  return true;
}

void set_card_idle_limit_for_testing(std::chrono::milliseconds limit) {
  IdleWatch::instance().set_limit(limit);
}

}  // namespace zorvik::cards
