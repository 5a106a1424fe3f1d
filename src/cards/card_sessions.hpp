// The card-encode sessions that are open: each registered in core's registry of open sessions
// (where the storage move and the project deletion see it), the take and the cancel that end a
// session, the claim that keeps two sessions from writing one card, and the watch that cancels a
// session nobody has fed for a while.
#pragma once

#include "core/open_sessions.hpp"
#include "core/subprocess.hpp"
#include "core/temp_output.hpp"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::cards {

// The tail of an encoder's standard error, appended to by the child's reader thread. Once more
// than 32,768 bytes are held only the last 16,384 are kept.
class EncoderErrors {
 public:
  void append(std::string_view chunk);
  // What was collected, invalid UTF-8 replaced.
  std::string text() const;

 private:
  mutable std::mutex mutex_;
  std::string bytes_;  // guarded by mutex_
};

// A card output that a session is writing. While a claim is held no other session may begin on
// the same output; dropping it lets the output go.
class OutputClaim {
 public:
  OutputClaim(OutputClaim&& other) noexcept;
  OutputClaim& operator=(OutputClaim&& other) noexcept;
  OutputClaim(const OutputClaim&) = delete;
  OutputClaim& operator=(const OutputClaim&) = delete;
  ~OutputClaim();

 private:
  friend class CardSessionRegistry;
  explicit OutputClaim(std::filesystem::path output) : output_(std::move(output)) {}
  std::filesystem::path output_;  // empty once moved from
};

// The running encoder of one session. Dropping it closes the encoder's input and kills the
// encoder if it still runs (the subprocess handle does both).
struct CardSessionState {
  core::Subprocess encoder;                 // fed raw RGBA frames on its standard input
  std::filesystem::path part_path{};        // the temporary file the encoder writes
  std::optional<core::TempOutput> part{};   // owns `part_path` when the session created it
  std::filesystem::path out_path{};         // the card file, once the encode is complete
  std::optional<OutputClaim> claim{};       // the output, held until the state is dropped
  std::shared_ptr<EncoderErrors> errors{};  // the encoder's standard error, when collected
  std::string last_frame{};                 // the last frame a body push wrote; empty before
  bool stdin_open = true;                   // false once the encoder's input was closed
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::uint32_t frames = 0;  // the exact number the session must receive
  bool alpha = false;
  std::uint32_t received = 0;  // frames written into the encoder so far
};

// One session. Its state is guarded by the session's own lock, which a push holds for its whole
// write; the state is present while the encode runs and empty once the session has been
// finished or cancelled. The handle may outlive its registry entry while a command holds it.
class CardSession final : public core::OpenSession {
 public:
  explicit CardSession(CardSessionState state);

  // The card file the session writes while its encode runs; nothing once it has ended. Never
  // waits for a push.
  std::optional<std::filesystem::path> running_output() const override;

  // The session's lock with its state, for one step of a command.
  struct Locked {
    std::unique_lock<std::mutex> lock;
    std::optional<CardSessionState>& state;
  };
  Locked lock();

  // Takes the state out, leaving the session ended; nothing when it had ended already. Waits for
  // a step that holds the lock.
  std::optional<CardSessionState> take_state();

  // A command works on the session: the idle watch leaves it alone until `end_step`, and the
  // idle time counts from then.
  void begin_step();
  void end_step();
  // How long the session has gone without a step; zero while one runs.
  std::chrono::steady_clock::duration idle_for(std::chrono::steady_clock::time_point now) const;

 private:
  const std::filesystem::path output_;
  std::atomic<bool> ended_{false};
  std::atomic<int> steps_{0};
  std::atomic<std::chrono::steady_clock::rep> last_step_;
  mutable std::mutex mutex_;
  std::optional<CardSessionState> state_;  // guarded by mutex_
};

// Holds a session's step for a scope (see `CardSession::begin_step`).
class SessionStep {
 public:
  explicit SessionStep(std::shared_ptr<CardSession> session);
  SessionStep(const SessionStep&) = delete;
  SessionStep& operator=(const SessionStep&) = delete;
  ~SessionStep();
  CardSession& operator*() const { return *session_; }
  CardSession* operator->() const { return session_.get(); }

 private:
  std::shared_ptr<CardSession> session_;
};

using CardSessionEntry = std::pair<std::string, std::shared_ptr<CardSession>>;

// The card sessions among core's open sessions, and the claims on card files. Created empty on
// first use and never destroyed. Its lock is held only for one set operation.
class CardSessionRegistry {
 public:
  static CardSessionRegistry& instance();

  // False when a session with that id is open already. Registers the session in core's registry
  // with `cards_cancel_session` as its cancel; starts the idle watch on first use.
  bool add(std::string id, std::shared_ptr<CardSession> session);
  // The card session of that id; null when no card session has it.
  std::shared_ptr<CardSession> find(std::string_view id) const;
  // `cards_take_session`: removes the entry; null when no card session has that id.
  std::shared_ptr<CardSession> remove(std::string_view id);

  // Every open card session, as core's registry holds them.
  std::vector<CardSessionEntry> snapshot() const;
  std::size_t size() const;

  // Claims `output` for a new session; nothing while another session holds it.
  std::optional<OutputClaim> claim_output(const std::filesystem::path& output);

 private:
  friend class OutputClaim;
  CardSessionRegistry() = default;
  void release_output(const std::filesystem::path& output);

  mutable std::mutex mutex_;
  std::set<std::filesystem::path> writing_;  // guarded by mutex_
};

// Removes the session; false when no session has that id. Otherwise waits for a step that holds
// the session, takes its state out, closes the encoder's input, kills the encoder's process
// group, waits for it to end and deletes the temporary file it was writing, then answers true
// (also when the session had already ended and there was nothing to stop). Never fails.
bool cards_cancel_session(std::string_view id);

// A session with no push, finish or cancel for this long is cancelled as `cards_cancel_session`
// does: it would otherwise keep its encoder and hold off every storage move.
inline constexpr std::chrono::seconds kCardIdleLimit{600};

// The test point the idle watch reaches after each session it cancelled.
inline constexpr std::string_view kIdleCancelPoint = "cards.idle_cancelled";

// Tests only: the idle limit in place of `kCardIdleLimit` (takes effect at once).
void set_card_idle_limit_for_testing(std::chrono::milliseconds limit);

}  // namespace zorvik::cards
