// The way back to the page: scripts run in the main web view, callbacks, events (from any
// thread, through the main thread) and per-call channels.
#include "shell/bridge_script.hpp"
#include "shell/main_thread.hpp"
#include "shell/shell_core.hpp"

#include "core/json.hpp"
#include "webassets/csp.hpp"

#include <mutex>

namespace zorvik::shell {
namespace {

struct Evaluation {
  std::weak_ptr<ShellCore> core;
  std::function<void()> done;
};

void on_evaluated(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Evaluation> evaluation(static_cast<Evaluation*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value != nullptr) {
    g_object_unref(value);
  }
  // A callback that throws is the page's own failure; it does not stop later deliveries.
  g_clear_error(&error);
  if (auto core = evaluation->core.lock()) {
    --core->evaluations_in_flight;
  }
  if (evaluation->done) {
    evaluation->done();
  }
}

// JSON texts from other threads are checked before they become part of a script.
bool is_json(std::string_view text) {
  return core::parse_json(text).has_value();
}

class ShellEventSink final : public core::EventSink {
 public:
  explicit ShellEventSink(std::weak_ptr<ShellCore> core) : core_(std::move(core)) {}

  void emit(std::string_view event, std::string payload_json) override {
    if (payload_json.empty()) {
      payload_json = "null";
    }
    if (!is_json(payload_json)) {
      return;
    }
    post_to_main([core = core_, event = std::string(event), payload = std::move(payload_json)] {
      if (auto shared = core.lock()) {
        shared->emit(event, std::nullopt, payload);
      }
    });
  }

 private:
  std::weak_ptr<ShellCore> core_;
};

class WebChannel final : public core::Channel {
 public:
  WebChannel(std::weak_ptr<ShellCore> core, std::uint64_t id) : core_(std::move(core)), id_(id) {}

  ~WebChannel() override {
    std::lock_guard lock(mutex_);
    deliver(channel_end_json(next_index_ - 1));
  }

  void send(std::string message_json) override {
    if (message_json.empty()) {
      message_json = "null";
    }
    if (!is_json(message_json)) {
      return;
    }
    // Numbering and posting under one lock keeps the page's deliveries in index order.
    std::lock_guard lock(mutex_);
    deliver(channel_message_json(next_index_, message_json));
    ++next_index_;
  }

 private:
  void deliver(std::string payload) {
    post_to_main([core = core_, id = id_, payload = std::move(payload)] {
      if (auto shared = core.lock()) {
        shared->run_callback(id, payload);
      }
    });
  }

  std::weak_ptr<ShellCore> core_;
  std::uint64_t id_;
  std::mutex mutex_;
  std::int64_t next_index_ = 0;  // guarded by mutex_
};

}  // namespace

bool ShellCore::has_plugin(Plugin plugin) const {
  return std::ranges::find(plugins, plugin) != plugins.end();
}

bool ShellCore::page_at_embedded_origin() const {
  if (main_view == nullptr) {
    return false;
  }
  const char* uri = webkit_web_view_get_uri(main_view);
  return uri != nullptr &&
         std::string_view(uri).starts_with(std::string(webassets::k_page_origin) + "/");
}

void ShellCore::evaluate(std::string script, std::function<void()> done) {
  if (!page_at_embedded_origin()) {
    if (done) {
      done();
    }
    return;
  }
  ++evaluations_in_flight;
  webkit_web_view_evaluate_javascript(main_view, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, on_evaluated,
                                      new Evaluation{weak_from_this(), std::move(done)});
}

void ShellCore::after_sent_scripts(std::function<void()> work) {
  if (evaluations_in_flight == 0) {
    work();
    return;
  }
  // Scripts run in the order sent, so an empty one finishes after all earlier ones.
  evaluate("void 0;", std::move(work));
}

void ShellCore::run_callback(std::uint64_t id, std::string_view payload_json) {
  evaluate(callback_script(id, payload_json));
}

void ShellCore::emit(std::string_view event, std::optional<std::string_view> to_label,
                     std::string_view payload_json) {
  for (const auto& delivery : events.deliveries(event, to_label, payload_json)) {
    run_callback(delivery.handler, delivery.payload_json);
  }
}

std::shared_ptr<core::EventSink> ShellCore::event_sink() {
  return std::make_shared<ShellEventSink>(weak_from_this());
}

std::shared_ptr<core::Channel> ShellCore::open_channel(std::uint64_t channel_id) {
  return std::make_shared<WebChannel>(weak_from_this(), channel_id);
}

}  // namespace zorvik::shell
