#include "testhost/test_host.hpp"

#include "commands/dispatch.hpp"
#include "core/asset_scope_set.hpp"
#include "core/dialog_paths.hpp"
#include "core/json.hpp"
#include "core/number_text.hpp"
#include "core/raw_body.hpp"
#include "core/read_file.hpp"
#include "core/test_points.hpp"
#include "testhost/event_hub.hpp"
#include "testhost/main_thread.hpp"
#include "webassets/mime_types.hpp"

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace zorvik::testhost {
namespace {

constexpr auto kListenerPing = std::chrono::seconds(15);

// Enough for many open event streams plus concurrent calls waiting on long commands.
constexpr std::size_t kServerThreads = 64;
constexpr std::size_t kRequestsPerConnection = 10'000;

struct Outcome {
  commands::ReplyOutcome outcome;
  std::string json;
};

// Where calls wait for their answers. Stopping wakes every waiting call, so that a long command
// still running cannot hold the server's threads (its late answer is dropped).
struct AnswerBoard {
  std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;  // guarded by mutex
};

// Wraps the reply where it lies: a listing of every project is not copied again.
std::string envelope(bool ok, std::string json) {
  json.insert(0, ok ? R"({"ok":true,"value":)" : R"({"ok":false,"error":)");
  json += '}';
  return json;
}

constexpr std::string_view kTestPointEvent = "test://point";

// The point a /test/pause or /test/resume request names; nothing, with the answer set to a
// refusal, when the body is not {"point":<name>}.
std::optional<std::string> point_of(const httplib::Request& request, httplib::Response& response) {
  const auto parsed = core::parse_json(request.body);
  if (!parsed || !parsed->is_object() || !parsed->contains("point") ||
      !(*parsed)["point"].is_string()) {
    response.status = 400;
    response.set_content(R"(expected {"point":<name>})", "text/plain");
    return std::nullopt;
  }
  response.set_content("{}", "application/json");
  return (*parsed)["point"].get<std::string>();
}

constexpr std::string_view kDialogPrefix = "plugin:dialog|";

// Whether `answer` is what a file dialog answers: a path, a list of paths, or null.
bool is_dialog_answer(const nlohmann::json& answer) {
  if (answer.is_null() || answer.is_string()) {
    return true;
  }
  if (!answer.is_array()) {
    return false;
  }
  for (const auto& entry : answer) {
    if (!entry.is_string()) {
      return false;
    }
  }
  return true;
}

// The answers the test gave for the file dialogs the page opens next, per command, oldest first.
struct DialogAnswers {
  std::mutex mutex;
  std::map<std::string, std::deque<nlohmann::json>, std::less<>> next;  // guarded by mutex

  // The test's answer for `command`, taken; null when none waits. Its paths are recorded as the
  // shell's dialog plug-in records what the user picked.
  nlohmann::json take(std::string_view command) {
    nlohmann::json answer;
    {
      std::lock_guard lock(mutex);
      if (auto found = next.find(command); found != next.end() && !found->second.empty()) {
        answer = std::move(found->second.front());
        found->second.pop_front();
      }
    }
    std::vector<std::string> paths;
    if (answer.is_string()) {
      paths.push_back(answer.get<std::string>());
    } else if (answer.is_array()) {
      for (const auto& entry : answer) {
        paths.push_back(entry.get<std::string>());
      }
    }
    core::record_dialog_paths(
        paths, command == "save" ? core::DialogKind::saved : core::DialogKind::opened);
    return answer;
  }
};

// Test media are small; a file is read whole, so one past this is refused rather than held.
constexpr std::uint64_t kMaxAssetBytes = 256ULL << 20;

// GET /asset/<percent-encoded absolute path>: a local file, when the asset scope allows it, with
// the scope's own resolution and refusals, as the shell serves the page's pictures and media.
void serve_asset(const core::AssetScopeSet& scope, const httplib::Request& request,
                 httplib::Response& response) {
  const auto file = scope.open(request.matches[1].str());
  if (!file) {
    response.status = file.error() == core::AssetRefusal::forbidden   ? 403
                      : file.error() == core::AssetRefusal::not_found ? 404
                                                                      : 400;
    return;
  }
  auto bytes = core::read_open_file(file->fd.get(), kMaxAssetBytes);
  if (!bytes) {
    response.status = 404;
    return;
  }
  response.set_header("Cache-Control", "no-store");
  response.set_content("", 0, std::string(webassets::mime_type_for(file->path.string())));
  response.body = std::move(*bytes);
}

bool is_raw_body(const httplib::Request& request) {
  return request.get_header_value("Content-Type").starts_with("application/octet-stream");
}

}  // namespace

struct TestHost::Impl {
  const commands::CommandRegistry& registry;
  std::shared_ptr<EventHub> hub = std::make_shared<EventHub>();
  std::shared_ptr<AnswerBoard> board = std::make_shared<AnswerBoard>();
  MainThread main_thread;
  httplib::Server server;
  // The page's local files, installed as the process's asset scope for the host's life.
  std::shared_ptr<core::AssetScopeSet> scope = std::make_shared<core::AssetScopeSet>();
  // Set with --test-dialogs: the shell's file dialogs, answered by the test.
  std::unique_ptr<DialogAnswers> dialogs;

  explicit Impl(const commands::CommandRegistry& commands) : registry(commands) {
    core::install_asset_scope(scope);
  }
  ~Impl() { core::install_asset_scope(nullptr); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // A file dialog of the page, answered as the test said; false for any other call.
  bool answer_dialog(const std::string& name, httplib::Response& response) {
    if (!dialogs || !name.starts_with(kDialogPrefix)) {
      return false;
    }
    const std::string_view command = std::string_view(name).substr(kDialogPrefix.size());
    if (command != "save" && command != "open") {
      return false;
    }
    response.set_content(envelope(true, dialogs->take(command).dump()), "application/json");
    return true;
  }

  void queue_dialog(const httplib::Request& request, httplib::Response& response) {
    const auto parsed = core::parse_json(request.body);
    const nlohmann::json* command = nullptr;
    const nlohmann::json* answer = nullptr;
    if (parsed && parsed->is_object()) {
      if (auto found = parsed->find("command"); found != parsed->end())
        command = &*found;
      if (auto found = parsed->find("answer"); found != parsed->end())
        answer = &*found;
    }
    if (command == nullptr || !(*command == "save" || *command == "open") || answer == nullptr ||
        !is_dialog_answer(*answer)) {
      response.status = 400;
      response.set_content(R"(expected {"command":"save"|"open","answer":<path, paths or null>})",
                           "text/plain");
      return;
    }
    {
      std::lock_guard lock(dialogs->mutex);
      dialogs->next[command->get<std::string>()].push_back(*answer);
    }
    response.set_content("{}", "application/json");
  }

  // Reads the body as the shell does: a body stops being read once it passes its kind's ceiling
  // (raw frames, or JSON arguments; a declared length past it is refused before anything is
  // read), and is refused in the envelope; the connection is closed, since the rest of the body
  // is never read.
  void invoke_reading(const httplib::Request& request, httplib::Response& response,
                      const httplib::ContentReader& reader) {
    const bool raw = is_raw_body(request);
    const std::size_t limit = raw ? core::kMaxRawBodyBytes : core::kMaxCommandBodyBytes;
    bool within = true;
    if (const auto declared =
            core::parse_whole_integer<std::uint64_t>(request.get_header_value("Content-Length"));
        declared && *declared > limit) {
      within = false;
    }
    std::string body;
    if (within) {
      reader([&](const char* data, std::size_t length) {
        if (body.size() + length > limit) {
          within = false;
          return false;
        }
        body.append(data, length);
        return true;
      });
    }
    if (!within) {
      response.set_header("Connection", "close");
      const std::string_view refusal = raw ? core::kRawBodyTooLarge : core::kCommandBodyTooLarge;
      response.set_content(envelope(false, nlohmann::json(std::string(refusal)).dump()),
                           "application/json");
      return;
    }
    invoke(request, std::move(body), response);
  }

  void invoke(const httplib::Request& request, std::string body_in, httplib::Response& response) {
    if (answer_dialog(request.matches[1], response)) {
      return;
    }
    commands::CommandCall call;
    call.name = request.matches[1];
    // Arguments that cannot be read are refused like any other call: in the envelope.
    if (auto set = commands::set_payload(call, std::move(body_in), is_raw_body(request)); !set) {
      response.set_content(envelope(false, set.error()), "application/json");
      return;
    }
    for (const auto& [name, value] : request.headers) {
      call.headers.emplace(name, value);
    }
    auto answer = std::make_shared<std::optional<Outcome>>();  // guarded by board->mutex
    call.reply = commands::ReplyHandle(
        [board = board, answer](commands::ReplyOutcome outcome, std::string json) {
          {
            std::lock_guard lock(board->mutex);
            answer->emplace(Outcome{outcome, std::move(json)});
          }
          board->changed.notify_all();
        });
    call.events = hub;
    call.open_channel = [hub = hub](std::uint64_t id) { return hub->open_channel(id); };

    const std::string name = call.name;
    bool handled = false;
    main_thread.run([&] { handled = commands::dispatch_command(registry, std::move(call)); });
    std::string body;
    if (!handled) {
      body = envelope(false, commands::command_not_found_json(name));
    } else {
      std::unique_lock lock(board->mutex);
      board->changed.wait(lock, [&] { return answer->has_value() || board->stopping; });
      if (!answer->has_value()) {
        response.status = 503;
        response.set_content("the test host is stopping", "text/plain");
        return;
      }
      if ((*answer)->outcome == commands::ReplyOutcome::resolved_bytes) {
        // Raw bytes go out as they are, outside the envelope.
        response.set_content("", 0, "application/octet-stream");
        response.body = std::move((*answer)->json);
        return;
      }
      body = envelope((*answer)->outcome == commands::ReplyOutcome::resolved,
                      std::move((*answer)->json));
    }
    response.set_content("", 0, "application/json");
    response.body = std::move(body);
  }

  void events(httplib::Response& response) {
    auto listener = hub->listen();
    response.set_header("Cache-Control", "no-cache");
    response.set_chunked_content_provider(
        "text/event-stream",
        [hub = hub, listener, greeted = false](std::size_t, httplib::DataSink& sink) mutable {
          // A comment first: once the client reads it, it is registered and sees every event.
          if (!greeted) {
            greeted = true;
            const std::string_view hello = ": listening\n\n";
            return sink.write(hello.data(), hello.size());
          }
          std::string line;
          switch (hub->next(*listener, line, kListenerPing)) {
            case EventHub::Next::line: {
              const std::string frame = sse_frame(line);
              return sink.write(frame.data(), frame.size());
            }
            case EventHub::Next::idle: {
              // Also finds out when the client went away.
              const std::string_view ping = ": ping\n\n";
              return sink.write(ping.data(), ping.size());
            }
            case EventHub::Next::closed:
              break;
          }
          sink.done();
          return true;
        },
        [hub = hub, listener](bool) { hub->unlisten(listener); });
  }

  void emit(const httplib::Request& request, httplib::Response& response) {
    // Ordered, so that a record's members go out in the order the caller wrote them.
    auto parsed = core::parse_ordered_json(request.body);
    if (!parsed || !parsed->is_object() || !(*parsed)["event"].is_string()) {
      response.status = 400;
      response.set_content(R"(expected {"event":<name>,"payload":<value>})", "text/plain");
      return;
    }
    hub->emit((*parsed)["event"].get<std::string>(), (*parsed)["payload"].dump());
    response.set_content("{}", "application/json");
  }
};

TestHost::TestHost(const commands::CommandRegistry& registry, TestRoutes test_routes)
    : impl_(std::make_unique<Impl>(registry)) {
  auto& server = impl_->server;
  server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  // Small replies written as header then body would otherwise wait on Nagle and delayed ACK, and
  // the library's default of five requests per connection makes every fifth call reconnect.
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(kRequestsPerConnection);
  server.Post(R"(/invoke/(.*))",
              [this](const httplib::Request& request, httplib::Response& response,
                     const httplib::ContentReader& reader) {
                impl_->invoke_reading(request, response, reader);
              });
  server.Get("/events", [this](const httplib::Request&, httplib::Response& response) {
    impl_->events(response);
  });
  server.Get(R"(/asset/(.*))",
             [this](const httplib::Request& request, httplib::Response& response) {
               serve_asset(*impl_->scope, request, response);
             });
  if (test_routes.emit) {
    server.Post("/test/emit", [this](const httplib::Request& request, httplib::Response& response) {
      impl_->emit(request, response);
    });
  }
  if (test_routes.dialogs) {
    impl_->dialogs = std::make_unique<DialogAnswers>();
    server.Post("/test/dialog",
                [this](const httplib::Request& request, httplib::Response& response) {
                  impl_->queue_dialog(request, response);
                });
  }
  if (test_routes.points) {
    // The listener holds the hub, not the host: a thread may reach a point while the host stops.
    core::testing::on_test_point([hub = impl_->hub](std::string_view point) {
      hub->emit(kTestPointEvent, nlohmann::json{{"point", point}}.dump());
    });
    server.Post("/test/pause", [](const httplib::Request& request, httplib::Response& response) {
      if (const auto point = point_of(request, response)) {
        core::testing::pause_at(*point);
      }
    });
    server.Post("/test/resume", [](const httplib::Request& request, httplib::Response& response) {
      if (const auto point = point_of(request, response)) {
        core::testing::resume(*point);
      }
    });
  }
}

TestHost::~TestHost() = default;

std::expected<int, std::string> TestHost::bind(int port) {
  auto& server = impl_->server;
  if (port == 0) {
    const int bound = server.bind_to_any_port("127.0.0.1");
    if (bound <= 0) {
      return std::unexpected(std::string("cannot bind 127.0.0.1 to any port"));
    }
    return bound;
  }
  if (!server.bind_to_port("127.0.0.1", port)) {
    return std::unexpected("cannot bind 127.0.0.1:" + std::to_string(port));
  }
  return port;
}

void TestHost::serve() {
  impl_->server.listen_after_bind();
}

std::shared_ptr<core::EventSink> TestHost::events() const {
  return impl_->hub;
}

void TestHost::stop() {
  // Waiting calls and streams first: their threads must be free before the server joins its
  // pool.
  {
    std::lock_guard lock(impl_->board->mutex);
    impl_->board->stopping = true;
  }
  impl_->board->changed.notify_all();
  impl_->hub->close();
  impl_->server.stop();
}

}  // namespace zorvik::testhost
