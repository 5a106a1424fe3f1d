/*
 * Matches requests sent over a socket with the replies that come back, and hands the browser's
 * events to subscribers. A request gets a number and an entry in the pending map before it is
 * sent; the socket's handlers parse incoming text and use that number to fill the waiting caller's
 * slot. Messages without a usable number but with a method name go to the queues of listeners
 * whose prefixes match. Callers and the reader side meet in one shared record that both hold, so
 * it lives until the later of them lets go. When the socket ends, open calls fail and
 * subscriptions are marked ended, so no waiter is left hanging.
 */
#include "web/cdp.hpp"

#include "core/json.hpp"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace zorvik::web {

namespace detail {

// One call's meeting point: the pending entry and the caller's CdpReply both hold it, so either
// may go first. It takes at most one value.
struct ReplySlot {
  std::mutex mutex;
  std::condition_variable filled;
  std::optional<CdpResult> value;  // guarded by mutex
  bool receiver_gone = false;      // guarded by mutex
};

// One subscription's backlog, with no upper limit: events pile up until the subscriber takes them
// or goes.
struct EventQueue {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<CdpEventPtr> events;  // guarded by mutex
  bool ended = false;              // guarded by mutex
  bool receiver_gone = false;      // guarded by mutex
};

// The method name is kept so that an error can say which call failed, since a reply carries just
// the number.
struct PendingCall {
  std::string method;
  std::shared_ptr<ReplySlot> slot;
};

struct Listener {
  std::vector<std::string> prefixes;
  std::shared_ptr<EventQueue> queue;
};

// What the reader side shares with the connection; it outlives the connection while the socket
// still delivers.
struct CdpShared {
  // Goes from false to true once and never back. It is atomic because callers read it without a
  // lock.
  std::atomic<bool> closed{false};
  mutable std::mutex pending_mutex;
  std::map<std::uint64_t, PendingCall> pending;  // guarded by pending_mutex
  std::mutex listeners_mutex;
  std::vector<Listener> listeners;  // guarded by listeners_mutex
};

}  // namespace detail

namespace {

using detail::CdpShared;
using detail::EventQueue;
using detail::ReplySlot;

// False when the receiver has gone, so the value was dropped.
bool fill_slot(ReplySlot& slot, CdpResult value) {
  std::lock_guard lock(slot.mutex);
  // The first value wins: a second one is dropped, yet the answer is still true because the
  // receiver is there.
  if (slot.receiver_gone || slot.value) {
    return !slot.receiver_gone;
  }
  slot.value = std::move(value);
  slot.filled.notify_all();
  return true;
}

// False when the subscriber has gone.
bool deliver(EventQueue& queue, const CdpEventPtr& event) {
  std::lock_guard lock(queue.mutex);
  if (queue.receiver_gone) {
    return false;
  }
  queue.events.push_back(event);
  queue.changed.notify_all();
  return true;
}

bool receiver_gone(EventQueue& queue) {
  std::lock_guard lock(queue.mutex);
  return queue.receiver_gone;
}

// A request id: a JSON integer that is not negative.
std::optional<std::uint64_t> reply_id(const nlohmann::json& message) {
  const auto found = message.find("id");
  if (found == message.end()) {
    return std::nullopt;
  }
  // Floating-point numbers and strings do not count as ids, and neither does -1; such a message
  // can still be taken as an event if it has a method.
  if (found->is_number_unsigned()) {
    return found->get<std::uint64_t>();
  }
  if (found->is_number_integer() && found->get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(found->get<std::int64_t>());
  }
  return std::nullopt;
}

void handle_reply(CdpShared& shared, std::uint64_t id, const nlohmann::json& message) {
  detail::PendingCall call;
  {
    std::lock_guard lock(shared.pending_mutex);
    const auto found = shared.pending.find(id);
    if (found == shared.pending.end()) {
      return;  // a reply for nobody: its call timed out or never was
    }
    // The entry is moved out and erased under the lock, so a second reply with the same number
    // finds nothing. The slot is filled after the lock is released, which keeps the two mutexes
    // from nesting.
    call = std::move(found->second);
    shared.pending.erase(found);
  }
  if (const auto error = message.find("error"); error != message.end()) {
    // This plain word stands in when the error is not an object or has no text message.
    std::string text = "error";
    if (error->is_object()) {
      if (const auto text_member = error->find("message");
          text_member != error->end() && text_member->is_string()) {
        text = text_member->get<std::string>();
      }
    }
    fill_slot(*call.slot, std::unexpected(CdpError{call.method, std::move(text)}));
    return;
  }
  const auto result = message.find("result");
  // A reply with neither error nor result still counts as success and yields a JSON null.
  fill_slot(*call.slot, result == message.end() ? nlohmann::json() : *result);
}

// Takes the params out of the message rather than copying them, so the message is spent
// afterwards. The caller must have checked that "method" is a string.
void handle_event(CdpShared& shared, nlohmann::json& message) {
  auto event = std::make_shared<CdpEvent>();
  event->method = message["method"].get<std::string>();
  if (auto params = message.find("params"); params != message.end()) {
    event->params = std::move(*params);
  }
  if (const auto session = message.find("sessionId");
      session != message.end() && session->is_string()) {
    event->session_id = session->get<std::string>();
  }
  // The queues share this one event object; a further subscriber costs a pointer, not a copy of
  // the params.
  const CdpEventPtr shared_event = std::move(event);
  std::lock_guard lock(shared.listeners_mutex);
  // Delivery and clean-up happen in one pass: a listener whose subscriber has gone is erased here,
  // at the next event, not when the subscriber leaves. The queue's mutex is taken inside the
  // listeners' mutex, so code holding a queue's mutex must not ask for the listeners' one.
  std::erase_if(shared.listeners, [&](const detail::Listener& listener) {
    for (const auto& prefix : listener.prefixes) {
      if (shared_event->method.starts_with(prefix)) {
        // Returning at the first match means a subscription with prefixes "Page." and "Page.load"
        // gets "Page.loadEventFired" once, not twice.
        return !deliver(*listener.queue, shared_event);
      }
    }
    return receiver_gone(*listener.queue);
  });
}

void handle_message(CdpShared& shared, const std::string& text) {
  auto parsed = core::parse_json(text);
  if (!parsed || !parsed->is_object()) {
    return;
  }
  // The id is looked at first, so a message with both an id and a method is treated as a reply.
  if (const auto id = reply_id(*parsed)) {
    handle_reply(shared, *id, *parsed);
    return;
  }
  if (const auto method = parsed->find("method"); method != parsed->end() && method->is_string()) {
    handle_event(shared, *parsed);
  }
}

// The socket is finished: every waiting call and every subscription ends.
void shut_down(CdpShared& shared) {
  // Must come before the maps are emptied: a caller that adds its entry after the swap is then
  // sure to see the flag in its second check.
  shared.closed.store(true);
  std::map<std::uint64_t, detail::PendingCall> pending;
  {
    std::lock_guard lock(shared.pending_mutex);
    pending.swap(shared.pending);
  }
  for (auto& [id, call] : pending) {
    fill_slot(*call.slot, std::unexpected(CdpError{call.method, std::string(kBrowserClosed)}));
  }
  std::vector<detail::Listener> listeners;
  {
    std::lock_guard lock(shared.listeners_mutex);
    listeners.swap(shared.listeners);
  }
  for (auto& listener : listeners) {
    std::lock_guard lock(listener.queue->mutex);
    // Events already queued stay, and the subscriber can still read them before it is told of the
    // end.
    listener.queue->ended = true;
    listener.queue->changed.notify_all();
  }
}

}  // namespace

std::string CdpError::text() const {
  return method + ": " + message;
}

CdpReply::CdpReply(std::shared_ptr<detail::ReplySlot> slot) : slot_(std::move(slot)) {}

CdpReply::~CdpReply() {
  // The slot is null once the reply has been moved from.
  if (slot_) {
    std::lock_guard lock(slot_->mutex);
    slot_->receiver_gone = true;
  }
}

std::optional<CdpResult> CdpReply::wait_until(
    std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock lock(slot_->mutex);
  slot_->filled.wait_until(lock, deadline, [&] { return slot_->value.has_value(); });
  if (!slot_->value) {
    return std::nullopt;
  }
  // Copied, not moved out, so a later wait on the same reply gives the same value.
  return *slot_->value;
}

CdpEvents::CdpEvents(std::shared_ptr<detail::EventQueue> queue) : queue_(std::move(queue)) {}

CdpEvents::~CdpEvents() {
  if (queue_) {
    std::lock_guard lock(queue_->mutex);
    queue_->receiver_gone = true;
    queue_->events.clear();
  }
}

std::optional<CdpEventPtr> CdpEvents::next() {
  std::unique_lock lock(queue_->mutex);
  // Events come before the end: nothing is returned only when the queue is both ended and empty.
  queue_->changed.wait(lock, [&] { return !queue_->events.empty() || queue_->ended; });
  if (queue_->events.empty()) {
    return std::nullopt;
  }
  auto event = std::move(queue_->events.front());
  queue_->events.pop_front();
  return event;
}

std::optional<CdpEventPtr> CdpEvents::next_until(std::chrono::steady_clock::time_point deadline,
                                                 bool& timed_out) {
  std::unique_lock lock(queue_->mutex);
  // With no event returned, timed_out tells the two cases apart: true means the deadline passed,
  // false means the subscription has ended.
  timed_out = !queue_->changed.wait_until(lock, deadline,
                                          [&] { return !queue_->events.empty() || queue_->ended; });
  if (timed_out || queue_->events.empty()) {
    return std::nullopt;
  }
  auto event = std::move(queue_->events.front());
  queue_->events.pop_front();
  return event;
}

std::shared_ptr<CdpConnection> CdpConnection::create(std::unique_ptr<CdpSocket> socket) {
  std::shared_ptr<CdpConnection> connection(new CdpConnection(std::move(socket)));
  // The reader side holds only the shared records, never the connection: releasing the last
  // holder of the connection is what closes the socket.
  auto reader_end = connection->shared_;
  connection->socket_->start(CdpSocket::Handlers{
      [shared = connection->shared_](std::string text) { handle_message(*shared, text); },
      [reader_end]() mutable {
        shut_down(*reader_end);
        reader_end.reset();
      }});
  return connection;
}

CdpConnection::CdpConnection(std::unique_ptr<CdpSocket> socket)
    : shared_(std::make_shared<CdpShared>()), socket_(std::move(socket)) {}

CdpConnection::~CdpConnection() {
  socket_->close();
}

bool CdpConnection::closed() const {
  return shared_->closed.load();
}

// Counts calls still without an outcome. Dropping a CdpReply does not remove its entry; a reply, a
// timeout in call or the shut-down does.
std::size_t CdpConnection::pending_count() const {
  std::lock_guard lock(shared_->pending_mutex);
  return shared_->pending.size();
}

// Returns without waiting, so several requests can be under way at once; the caller sets the
// deadline when it waits on the reply.
std::expected<CdpReply, CdpError> CdpConnection::enqueue(
    std::string_view method, nlohmann::json params, const std::optional<std::string>& session_id) {
  auto queued = queue_request(method, std::move(params), session_id);
  if (!queued) {
    return std::unexpected(std::move(queued.error()));
  }
  return std::move(queued->second);
}

std::expected<std::pair<std::uint64_t, CdpReply>, CdpError> CdpConnection::queue_request(
    std::string_view method, nlohmann::json params, const std::optional<std::string>& session_id) {
  if (closed()) {
    return std::unexpected(CdpError{std::string(method), std::string(kBrowserClosed)});
  }
  const std::uint64_t id = next_id_.fetch_add(1);
  auto slot = std::make_shared<ReplySlot>();
  {
    std::lock_guard lock(shared_->pending_mutex);
    // Entered before the send, because the reply may arrive on the reader side before send returns
    // and would otherwise find no entry.
    shared_->pending.insert_or_assign(id, detail::PendingCall{std::string(method), slot});
  }
  nlohmann::json request = nlohmann::json::object();
  request["id"] = id;
  request["method"] = method;
  request["params"] = std::move(params);
  if (session_id) {
    request["sessionId"] = *session_id;
  }
  socket_->send(request.dump());
  // The socket may have finished between the check above and the entry: its shut-down then
  // took every entry already, or the entry would wait for nobody.
  if (closed()) {
    std::lock_guard lock(shared_->pending_mutex);
    // Erasing nothing means the entry was already taken by a reply or the shut-down, which fills
    // the slot, so the reply is handed out as usual.
    if (shared_->pending.erase(id) != 0) {
      return std::unexpected(CdpError{std::string(method), std::string(kBrowserClosed)});
    }
  }
  return std::pair<std::uint64_t, CdpReply>(id, CdpReply(std::move(slot)));
}

CdpResult CdpConnection::call(std::string_view method, nlohmann::json params,
                              const std::optional<std::string>& session_id,
                              std::chrono::milliseconds limit) {
  // Set before the request is queued, so sending counts against the limit: with 500 ms and a send
  // of 100 ms, about 400 ms remain for the reply.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto queued = queue_request(method, std::move(params), session_id);
  if (!queued) {
    return std::unexpected(std::move(queued.error()));
  }
  auto& [id, reply] = *queued;
  if (auto value = reply.wait_until(deadline)) {
    return std::move(*value);
  }
  // No reply will be waited for: the entry goes, and a late reply is one for nobody.
  {
    std::lock_guard lock(shared_->pending_mutex);
    shared_->pending.erase(id);
  }
  // It may have come between the wait and the removal.
  if (auto value = reply.wait_until(std::chrono::steady_clock::now())) {
    return std::move(*value);
  }
  return std::unexpected(CdpError{std::string(method), std::string(kCallTimeout)});
}

CdpEvents CdpConnection::subscribe(std::vector<std::string> prefixes) {
  auto queue = std::make_shared<EventQueue>();
  if (closed()) {
    queue->ended = true;
    return CdpEvents(std::move(queue));
  }
  {
    std::lock_guard lock(shared_->listeners_mutex);
    shared_->listeners.push_back(detail::Listener{std::move(prefixes), queue});
  }
  // The shut-down may have emptied the listeners just before this one was added; without this
  // second check next() would wait forever.
  if (closed()) {
    std::lock_guard lock(queue->mutex);
    queue->ended = true;
  }
  return CdpEvents(std::move(queue));
}

std::expected<CdpReply, CdpError> cdp_enqueue(CdpConnection& connection, std::string_view method,
                                              nlohmann::json params,
                                              const std::optional<std::string>& session_id) {
  return connection.enqueue(method, std::move(params), session_id);
}

CdpResult cdp_call(CdpConnection& connection, std::string_view method, nlohmann::json params,
                   const std::optional<std::string>& session_id, std::chrono::milliseconds limit) {
  return connection.call(method, std::move(params), session_id, limit);
}

CdpEvents cdp_subscribe(CdpConnection& connection, std::vector<std::string> prefixes) {
  return connection.subscribe(std::move(prefixes));
}

// The view points into the given value and is good only while that value lives unchanged. A
// missing member, one that is not a string and an empty string all look the same to the caller.
std::string_view json_str(const nlohmann::json& value, std::string_view name) {
  if (!value.is_object()) {
    return {};
  }
  const auto found = value.find(name);
  if (found == value.end() || !found->is_string()) {
    return {};
  }
  return found->get_ref<const std::string&>();
}

}  // namespace zorvik::web
