/*
 * Sends the queued events to the collector in passes. `analytics_send` moves the events out under
 * the lock, releases it while requests are built and posted, and takes it again to settle the
 * outcome: `put_back` after a failure, a plain save after success. Tracking can therefore go on
 * during slow network calls, and whatever it queues meanwhile is merged behind the returned events
 * or left in place.
 */
#include "analytics/delivery.hpp"

#include "analytics/analytics_config.hpp"
#include "core/ascii_text.hpp"
#include "core/clock.hpp"
#include "core/http.hpp"
#include "core/http_service.hpp"
#include "core/runtime.hpp"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

namespace zorvik::analytics {
namespace {

// Set on each request separately, so it does not bound a pass of several batches.
constexpr auto kDeliveryTimeout = std::chrono::seconds(15);
constexpr std::size_t kReplyLimitBytes = 64 * 1024;

nlohmann::json batch_body(std::span<const Queued* const> batch, std::string_view client_id) {
  nlohmann::json events = nlohmann::json::array();
  for (const Queued* event : batch) {
    // Copied, not moved: after a failed post the same events go to `put_back`.
    events.push_back(
        {{"name", event->name}, {"params", event->params}, {"timestamp_micros", event->ts}});
  }
  nlohmann::json body = {{"client_id", client_id}, {"events", std::move(events)}};
  // A batch is never empty and its events share one user id, so the first speaks for all.
  if (batch.front()->uid) {
    body["user_id"] = *batch.front()->uid;
  }
  return body;
}

// Every taken event back in front of those queued during the pass; the oldest beyond 500 go.
void put_back(std::vector<Queued> taken) {
  auto state = analytics_state_lock();
  // Taken events 1 and 2 with 3 queued meanwhile become 1, 2, 3. With 480 taken and 40 new,
  // trimming drops the 20 oldest, which are taken ones.
  std::deque<Queued> queue(std::make_move_iterator(taken.begin()),
                           std::make_move_iterator(taken.end()));
  for (auto& event : state->queue) {
    queue.push_back(std::move(event));
  }
  state->queue = std::move(queue);
  state->trim_queue();
  save_analytics_queue(*state);
}

bool post(const core::http::Client& client, const DeliveryRequest& request) {
  core::http::ServiceRequest call;
  call.method = core::http::Method::post;
  call.url = request.url;
  call.headers = {{"Content-Type", "application/json"}};
  call.timeout = kDeliveryTimeout;
  call.body = request.body;
  const auto reply = core::http::service_send(
      client, std::move(call), {}, core::http::ReplyLimits{.max_body_bytes = kReplyLimitBytes});
  // No reply counts as a failure, and so does a status outside 200 to 299, such as 302 or 500.
  return reply && reply->head.status >= 200 && reply->head.status <= 299;
}

}  // namespace

std::string delivery_url(std::string_view api_secret) {
  return analytics_collect_url() + "?measurement_id=" + analytics_measurement_id() +
         "&api_secret=" + std::string(api_secret);
}

std::vector<DeliveryRequest> delivery_requests(std::span<const Queued> events,
                                               std::string_view client_id, std::uint64_t now_micros,
                                               std::string_view api_secret) {
  // Groups in the order of their first event; events keep queue order inside a group.
  std::vector<std::pair<std::optional<std::string>, std::vector<const Queued*>>> groups;
  // Only pointers are grouped, so the events behind the span must stay in place until the bodies
  // are built. User ids A, B, A give group A with events 1 and 3, then group B with event 2.
  for (const auto& event : events) {
    // The unsigned difference wraps for an event stamped after `now_micros`; the cast turns it
    // into a small negative age, so 5 microseconds ahead reads as -5 and the event is kept. An age
    // of exactly 71 hours is kept too.
    const auto age = static_cast<std::int64_t>(now_micros - event.ts);
    if (age > kMaxEventAgeMicros) {
      continue;
    }
    // Two empty optionals compare equal, which gathers the events without a user id in one group.
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const auto& entry) { return entry.first == event.uid; });
    if (group == groups.end()) {
      groups.emplace_back(event.uid, std::vector<const Queued*>());
      // Appending may reallocate `groups`, so the iterator is taken anew.
      group = std::prev(groups.end());
    }
    group->second.push_back(&event);
  }
  const std::string url = delivery_url(api_secret);
  std::vector<DeliveryRequest> requests;
  for (const auto& [uid, members] : groups) {
    const std::span<const Queued* const> all(members);
    // 60 members give starts 0, 25 and 50 with sizes 25, 25 and 10; the minimum keeps the last
    // span inside the group.
    for (std::size_t start = 0; start < all.size(); start += kBatchSize) {
      const auto batch = all.subspan(start, std::min(kBatchSize, all.size() - start));
      requests.push_back(DeliveryRequest{url, batch_body(batch, client_id)});
    }
  }
  return requests;
}

void analytics_send() {
  std::vector<Queued> taken;
  std::string client_id;
  {
    auto state = analytics_state_lock();
    if (state->queue.empty()) {
      return;
    }
    // Moving leaves hollow events behind, hence the `clear` under the same lock. The client id is
    // copied here because the state may not be read once the lock is gone.
    taken.assign(std::make_move_iterator(state->queue.begin()),
                 std::make_move_iterator(state->queue.end()));
    state->queue.clear();
    client_id = state->client_id;
  }
  const std::uint64_t now = core::unix_micros_now();
  const std::string secret(core::trim_ascii_space(analytics_api_secret()));
  std::vector<DeliveryRequest> requests;
  if (!secret.empty()) {
    requests = delivery_requests(taken, client_id, now, secret);
  }
  const auto client = core::http::profile_client(core::http::ClientProfile::analytics_delivery);
  if (!client) {
    put_back(std::move(taken));
    return;
  }
  for (const auto& request : requests) {
    // The first failure ends the pass: later requests are not tried, and all of `taken` goes back,
    // including batches already accepted.
    if (!post(**client, request)) {
      put_back(std::move(taken));
      return;
    }
  }
  // Delivered, or too old to send: gone. The file now mirrors what was tracked meanwhile.
  auto state = analytics_state_lock();
  save_analytics_queue(*state);
}

void start_analytics_flush_task() {
  static std::once_flag once;
  std::call_once(once, [] {
    core::Runtime::instance().spawn_blocking([] {
      for (;;) {
        // Sleeping first puts the first pass 30 seconds after the start. The next wait begins when
        // a pass ends, so this task's passes do not overlap. The loop never returns and keeps its
        // blocking thread.
        std::this_thread::sleep_for(kFlushInterval);
        try {
          analytics_send();
        } catch (...) {
          // A pass never ends the task; its events stay queued.
        }
      }
    });
  });
}

}  // namespace zorvik::analytics
