#include "commands/dispatch.hpp"
#include "core/asset_scope.hpp"
#include "core/jobs.hpp"
#include "fakes/loopback_http.hpp"
#include "testhost/event_hub.hpp"
#include "testhost/host_options.hpp"
#include "testhost/test_host.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

extern char** environ;

namespace zorvik::testhost {
namespace {

using nlohmann::json;

constexpr std::string_view kListening = "zorvik-testhost listening on http://127.0.0.1:";

// A fresh folder for one test's data, cache and configuration.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "testhost-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The real zorvik-testhost, started with --port 0; stopped with SIGTERM.
class RunningHost {
 public:
  explicit RunningHost(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {ZORVIK_TESTHOST_PATH, "--port", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<std::string> env;
    for (char** item = environ; *item != nullptr; ++item) {
      const std::string_view entry(*item);
      if (!entry.starts_with("XDG_DATA_HOME=") && !entry.starts_with("XDG_CACHE_HOME=") &&
          !entry.starts_with("XDG_CONFIG_HOME=")) {
        env.emplace_back(entry);
      }
    }
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
      env.push_back(std::string(name) + "=" + (folder_.path() / name).string());
    }

    int pipe_fds[2];
    EXPECT_EQ(::pipe(pipe_fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    const auto argv = pointers(args);
    const auto envp = pointers(env);
    EXPECT_EQ(::posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()),
              0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    out_ = ::fdopen(pipe_fds[0], "r");

    char line[256] = {};
    if (std::fgets(line, sizeof line, out_) != nullptr) {
      first_line_ = line;
    }
    if (first_line_.starts_with(kListening)) {
      port_ = std::atoi(first_line_.c_str() + kListening.size());
    }
  }

  ~RunningHost() {
    if (pid_ > 0) {
      stop();
    }
    if (out_ != nullptr) {
      std::fclose(out_);
    }
  }

  // Sends `signal`, then the exit status (-1 when the host did not exit normally).
  int stop(int signal = SIGTERM) {
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int port() const { return port_; }
  const std::string& first_line() const { return first_line_; }

 private:
  static std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& text : texts) {
      out.push_back(text.data());
    }
    out.push_back(nullptr);
    return out;
  }

  TempFolder folder_;
  pid_t pid_ = 0;
  FILE* out_ = nullptr;
  std::string first_line_;
  int port_ = 0;
};

// One GET /events stream on its own thread: `ready` once the host has registered it, `lines`
// are the data lines seen until `wanted` of them arrived or the stream ended.
class EventListener {
 public:
  EventListener(int port, std::size_t wanted) : port_(port) {
    thread_ = std::thread([this, wanted] {
      std::string buffer;
      fakes::loopback_stream(
          port_, "/events",
          [&](const char* data, std::size_t size) {
            buffer.append(data, size);
            for (auto end = buffer.find("\n\n"); end != std::string::npos;
                 end = buffer.find("\n\n")) {
              const std::string frame = buffer.substr(0, end);
              buffer.erase(0, end + 2);
              if (frame == ": listening") {
                ready_.set_value();
              } else if (frame.starts_with("data: ")) {
                lines_.push_back(frame.substr(6));
              }
            }
            return lines_.size() < wanted;
          },
          std::chrono::seconds(300));
      done_.set_value();
    });
  }
  ~EventListener() { thread_.join(); }

  void wait_ready() { ready_.get_future().get(); }
  // Waits until the wanted lines arrived or the stream ended.
  const std::vector<std::string>& lines() {
    done_.get_future().get();
    return lines_;
  }

 private:
  int port_;
  std::promise<void> ready_;
  std::promise<void> done_;
  std::vector<std::string> lines_;
  std::thread thread_;
};

std::string invoke(int port, const std::string& command, const std::string& body,
                   const std::string& content_type = "application/json") {
  const auto result = fakes::loopback_post(port, "/invoke/" + command, body, content_type,
                                           std::chrono::seconds(300));
  if (!result) {
    return "no answer";
  }
  EXPECT_EQ(result->status, 200);
  return result->body;
}

TEST(TestHostProcess, AnswersCommandsOverLoopbackAndStopsOnSigterm) {
  RunningHost host;
  ASSERT_GT(host.port(), 0) << host.first_line();
  const int port = host.port();

  EXPECT_EQ(invoke(port, "nope", "{}"), R"({"ok":false,"error":"Command nope not found"})");
  EXPECT_EQ(invoke(port, "Media_cancel", R"({"jobId":"x"})"),
            R"({"ok":false,"error":"Command Media_cancel not found"})");
  EXPECT_EQ(invoke(port, "media_cancel", R"({"jobId":"nobody-runs-this"})"),
            R"({"ok":true,"value":false})");
  EXPECT_EQ(invoke(port, "media_cancel", "{}"),
            R"({"ok":false,"error":"invalid args `jobId` for command `media_cancel`: command )"
            R"(media_cancel missing required key jobId"})");
  EXPECT_EQ(invoke(port, "media_cancel", "\x01\x02", "application/octet-stream"),
            R"({"ok":false,"error":"invalid args `jobId` for command `media_cancel`: command )"
            R"(media_cancel expected a value for key jobId but the IPC call used a bytes )"
            R"(payload"})");

  EXPECT_EQ(host.stop(), 0);
}

TEST(TestHostProcess, EventsReachEveryListener) {
  RunningHost host({"--test-emit"});
  ASSERT_GT(host.port(), 0) << host.first_line();
  EventListener first(host.port(), 1);
  EventListener second(host.port(), 1);
  first.wait_ready();
  second.wait_ready();

  const std::string payload = core::progress_event_json({"job-1", "download", 42.5, "ครึ่งทาง"});
  const std::string event = R"({"event":"media://progress","payload":)" + payload + "}";
  const auto emitted = fakes::loopback_post(host.port(), "/test/emit", event, "application/json",
                                            std::chrono::seconds(5));
  ASSERT_TRUE(emitted);
  EXPECT_EQ(emitted->status, 200);

  EXPECT_EQ(first.lines(), std::vector<std::string>{event});
  EXPECT_EQ(second.lines(), std::vector<std::string>{event});
  EXPECT_EQ(host.stop(), 0);
}

// The page's file dialogs answered by the test: the answer comes back to the page, and the
// back end takes its path as one the user picked (a style file may be written there, and only
// there); a dialog with no answer waiting was cancelled.
TEST(TestHostProcess, AnswersFileDialogsAsTheTestSays) {
  RunningHost host({"--test-dialogs"});
  const int port = host.port();
  ASSERT_GT(port, 0) << host.first_line();
  const TempFolder out;
  const std::string picked = (out.path() / "style.json").string();
  const auto args = [](const std::string& path) {
    return json{{"path", path}, {"text", "{}"}}.dump();
  };
  const std::string picked_answer = json{{"ok", true}, {"value", picked}}.dump();
  const std::string picked_queued = json{{"command", "save"}, {"answer", picked}}.dump();
  const auto queue = [&](const std::string& body) {
    const auto answer = fakes::loopback_post(port, "/test/dialog", body, "application/json",
                                             std::chrono::seconds(5));
    return answer ? answer->status : -1;
  };

  EXPECT_EQ(invoke(port, "plugin:dialog|save", R"({"options":{}})"), R"({"ok":true,"value":null})");
  ASSERT_EQ(queue(picked_queued), 200);
  ASSERT_EQ(queue(R"({"command":"open","answer":["/tmp/a.json","/tmp/b.json"]})"), 200);
  EXPECT_EQ(invoke(port, "plugin:dialog|open", R"({"options":{"multiple":true}})"),
            R"({"ok":true,"value":["/tmp/a.json","/tmp/b.json"]})");
  EXPECT_EQ(invoke(port, "plugin:dialog|save", R"({"options":{}})"), picked_answer);
  EXPECT_EQ(invoke(port, "plugin:dialog|save", R"({"options":{}})"), R"({"ok":true,"value":null})");

  EXPECT_EQ(invoke(port, "animation_style_export", args(picked)), R"({"ok":true,"value":null})");
  EXPECT_TRUE(std::filesystem::exists(picked));
  const std::string other = (out.path() / "other.json").string();
  EXPECT_EQ(json::parse(invoke(port, "animation_style_export", args(other)))["ok"], false);
  EXPECT_FALSE(std::filesystem::exists(other));

  for (const char* bad : {R"({"command":"message","answer":null})", R"({"command":"save"})",
                          R"({"command":"save","answer":[1]})", "[]"}) {
    EXPECT_EQ(queue(bad), 400) << bad;
  }
  EXPECT_EQ(host.stop(), 0);
}

TEST(TestHostProcess, LeavesFileDialogsAloneUnlessAsked) {
  RunningHost host;
  ASSERT_GT(host.port(), 0) << host.first_line();
  EXPECT_EQ(invoke(host.port(), "plugin:dialog|save", R"({"options":{}})"),
            R"({"ok":false,"error":"Command plugin:dialog|save not found"})");
  EXPECT_EQ(host.stop(), 0);
}

TEST(TestHostProcess, StopsOnSigintWithAnOpenStream) {
  RunningHost host;
  ASSERT_GT(host.port(), 0) << host.first_line();
  EventListener listener(host.port(), 1);
  listener.wait_ready();
  EXPECT_EQ(host.stop(SIGINT), 0);
  EXPECT_TRUE(listener.lines().empty());
}

// The full path in one process with a command that streams: HTTP call, dispatch on the host's
// main thread, a long body on the blocking pool, channel messages and end markers on /events.
TEST(TestHostInProcess, ChannelsStreamInOrderAndNeverMix) {
  commands::CommandRegistry registry;
  registry.add_long("llm_stream", [](commands::CallContext& call) -> commands::Reply {
    const auto request = call.required<json>("request");
    if (!request) {
      return request.error();
    }
    const auto stream_id = call.required<std::string>("streamId");
    if (!stream_id) {
      return stream_id.error();
    }
    const auto channel = call.required<std::shared_ptr<core::Channel>>("onEvent");
    if (!channel) {
      return channel.error();
    }
    for (int i = 0; i < request->value("count", 0); ++i) {
      (*channel)->send(json(*stream_id + std::to_string(i)).dump());
    }
    return commands::Reply::ok(*stream_id);
  });
  TestHost host(registry, {});
  const auto port = host.bind(0);
  ASSERT_TRUE(port);
  std::thread server([&] { host.serve(); });

  // 20 + 1 lines for the first stream, 1 (end only) for the second.
  EventListener listener(*port, 22);
  listener.wait_ready();
  auto first = std::async(std::launch::async, [&] {
    return invoke(*port, "llm_stream",
                  R"({"request":{"count":20},"streamId":"a","onEvent":"__CHANNEL__:5"})");
  });
  auto second = std::async(std::launch::async, [&] {
    return invoke(*port, "llm_stream",
                  R"({"request":{"count":0},"streamId":"b","onEvent":"__CHANNEL__:6"})");
  });
  EXPECT_EQ(first.get(), R"({"ok":true,"value":"a"})");
  EXPECT_EQ(second.get(), R"({"ok":true,"value":"b"})");

  std::vector<std::string> channel5;
  std::vector<std::string> channel6;
  for (const auto& line : listener.lines()) {
    const auto message = json::parse(line);
    (message["channel"] == 5 ? channel5 : channel6).push_back(line);
  }
  ASSERT_EQ(channel5.size(), 21u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(channel5[i], R"({"channel":5,"index":)" + std::to_string(i) + R"(,"message":"a)" +
                               std::to_string(i) + "\"}");
  }
  EXPECT_EQ(channel5[20], R"({"channel":5,"end":19})");
  EXPECT_EQ(channel6, std::vector<std::string>{R"({"channel":6,"end":-1})"});

  host.stop();
  server.join();
}

TEST(TestHostInProcess, StoppingDoesNotWaitForARunningLongCommand) {
  // The body outlives this test: it holds its own references.
  auto started = std::make_shared<std::promise<void>>();
  std::promise<void> release;
  commands::CommandRegistry registry;
  registry.add_long("media_probe",
                    [started, released = release.get_future().share()](
                        commands::CallContext&) -> commands::Reply {
                      started->set_value();
                      released.wait();
                      return commands::Reply::null();
                    });
  TestHost host(registry, {});
  const auto port = host.bind(0);
  ASSERT_TRUE(port);
  std::thread server([&] { host.serve(); });

  auto call = std::async(std::launch::async, [&] {
    const auto result = fakes::loopback_post(*port, "/invoke/media_probe", R"({"path":"/x"})",
                                             "application/json", std::chrono::seconds(300));
    return result ? result->status : -1;
  });
  started->get_future().get();
  host.stop();
  server.join();
  EXPECT_EQ(call.get(), 503);
  release.set_value();
}

// "/asset/" and the path percent-encoded whole, as the page's bridge writes a file's URL.
std::string asset_path(const std::filesystem::path& file) {
  std::string url = "/asset/";
  for (const unsigned char c : file.string()) {
    if (std::isalnum(c) != 0 || c == '-' || c == '_' || c == '.') {
      url += static_cast<char>(c);
    } else {
      constexpr std::string_view kHex = "0123456789ABCDEF";
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

TEST(TestHostInProcess, ServesOnlyTheFilesTheAssetScopeAllows) {
  TempFolder temp;
  const auto project = temp.path() / "โปรเจกต์ 1";
  std::filesystem::create_directories(project / "src");
  const auto write = [](const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  };
  write(project / "src" / "poster.jpg", "poster");
  write(temp.path() / "outside.png", "outside");
  std::filesystem::create_symlink(temp.path() / "outside.png", project / "src" / "link.png");

  commands::CommandRegistry registry;
  TestHost host(registry, {});
  const auto port = host.bind(0);
  ASSERT_TRUE(port);
  std::thread server([&] { host.serve(); });
  const auto get = [&](const std::string& path) {
    const auto reply = fakes::loopback_get(*port, path, std::chrono::seconds(30));
    return reply ? *reply : fakes::LoopbackReply{};
  };

  // Nothing is allowed before the folder is opened: the page's picture fails as in the app.
  EXPECT_EQ(get(asset_path(project / "src" / "poster.jpg")).status, 403);

  core::asset_scope_allow_directory(project, core::DirectoryScope::recursive);
  const auto poster = get(asset_path(project / "src" / "poster.jpg"));
  EXPECT_EQ(poster.status, 200);
  EXPECT_EQ(poster.body, "poster");
  EXPECT_EQ(poster.content_type, "image/jpeg");
  // A file made below the folder later needs no further allowance.
  write(project / "src" / "frame-1.png", "frame");
  EXPECT_EQ(get(asset_path(project / "src" / "frame-1.png")).body, "frame");

  // Outside the folder, through a link out of it, up with "..", or missing: refused.
  EXPECT_EQ(get(asset_path(temp.path() / "outside.png")).status, 403);
  EXPECT_EQ(get(asset_path(project / "src" / "link.png")).status, 403);
  EXPECT_EQ(get(asset_path(project / "src" / ".." / ".." / "outside.png")).status, 400);
  EXPECT_EQ(get(asset_path(project / "missing.jpg")).status, 404);
  // A named pipe inside is no file to serve, and its open does not wait for a writer.
  ASSERT_EQ(::mkfifo((project / "src" / "pipe.jpg").c_str(), 0600), 0);
  EXPECT_EQ(get(asset_path(project / "src" / "pipe.jpg")).status, 404);

  host.stop();
  server.join();
}

TEST(EventHub, DropsEventsWhileNobodyListens) {
  auto hub = std::make_shared<EventHub>();
  hub->emit("mcp://call", R"({"id":1})");
  auto listener = hub->listen();
  hub->emit("storage-move-progress", R"({"phase":"copy"})");
  std::string line;
  ASSERT_EQ(hub->next(*listener, line, std::chrono::seconds(0)), EventHub::Next::line);
  EXPECT_EQ(line, R"({"event":"storage-move-progress","payload":{"phase":"copy"}})");
  EXPECT_EQ(hub->next(*listener, line, std::chrono::seconds(0)), EventHub::Next::idle);
  hub->close();
  EXPECT_EQ(hub->next(*listener, line, std::chrono::seconds(0)), EventHub::Next::closed);
}

TEST(EventHub, FramesMultiLinePayloadsAsSeveralDataLines) {
  EXPECT_EQ(sse_frame(R"({"a":1})"), "data: {\"a\":1}\n\n");
  EXPECT_EQ(sse_frame("{\n  \"a\": 1\n}"), "data: {\ndata:   \"a\": 1\ndata: }\n\n");
}

TEST(HostOptions, CommandLine) {
  using Args = std::vector<std::string_view>;
  const auto parsed = parse_host_options(
      Args{"--port", "0", "--route", "api.anthropic.com:443=127.0.0.1:5123", "--route",
           "x.example:8443=127.0.0.1:1", "--ca", "/tmp/ca.pem", "--test-emit", "--test-points",
           "--test-dialogs", "--resolve", "brand.example=203.0.113.7,2001:db8::7", "--resolve",
           "b.example=1.2.3.4"});
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->port, 0);
  EXPECT_EQ(parsed->connect_to, (std::vector<std::string>{"api.anthropic.com:443:127.0.0.1:5123",
                                                          "x.example:8443:127.0.0.1:1"}));
  EXPECT_EQ(parsed->ca_file, "/tmp/ca.pem");
  EXPECT_TRUE(parsed->test_emit);
  EXPECT_TRUE(parsed->test_points);
  EXPECT_TRUE(parsed->test_dialogs);
  EXPECT_EQ(parsed->host_addresses,
            (std::map<std::string, std::vector<std::string>>{
                {"b.example", {"1.2.3.4"}}, {"brand.example", {"203.0.113.7", "2001:db8::7"}}}));
  EXPECT_EQ(parse_host_options(Args{"--port", "8080"})->port, 8080);
  EXPECT_FALSE(parse_host_options(Args{})->test_points);
  EXPECT_FALSE(parse_host_options(Args{})->test_dialogs);

  const struct {
    Args args;
    std::string failure;
  } bad[] = {
      {{"--port"}, "--port needs a value"},
      {{"--port", "65536"}, "--port 65536: not a port number"},
      {{"--port", "-1"}, "--port -1: not a port number"},
      {{"--route", "api.x:443"}, "--route api.x:443: expected HOST:PORT=127.0.0.1:PORT"},
      {{"--route", "api.x:443=10.0.0.1:80"},
       "--route api.x:443=10.0.0.1:80: expected HOST:PORT=127.0.0.1:PORT"},
      {{"--route", "api.x=127.0.0.1:80"},
       "--route api.x=127.0.0.1:80: expected HOST:PORT=127.0.0.1:PORT"},
      {{"--route", "api.x:0=127.0.0.1:80"},
       "--route api.x:0=127.0.0.1:80: expected HOST:PORT=127.0.0.1:PORT"},
      {{"--resolve", "brand.example"},
       "--resolve brand.example: expected HOST=ADDRESS[,ADDRESS]..."},
      {{"--resolve", "Brand.example=1.2.3.4"},
       "--resolve Brand.example=1.2.3.4: expected HOST=ADDRESS[,ADDRESS]..."},
      {{"--resolve", "brand.example=1.2.3.4,localhost"},
       "--resolve brand.example=1.2.3.4,localhost: expected HOST=ADDRESS[,ADDRESS]..."},
      {{"--listen"}, "unknown argument --listen"},
  };
  for (const auto& c : bad) {
    const auto result = parse_host_options(c.args);
    ASSERT_FALSE(result) << c.failure;
    EXPECT_EQ(result.error(), c.failure);
  }
}

TEST(HostOptions, TheAppLikeOptions) {
  using Args = std::vector<std::string_view>;
  const auto plain = parse_host_options(Args{});
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->setup);
  EXPECT_FALSE(plain->private_keyring);
  EXPECT_FALSE(plain->analytics_secret);

  const auto parsed =
      parse_host_options(Args{"--setup", "--private-keyring", "--analytics-secret", "s3cret"});
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_TRUE(parsed->setup);
  EXPECT_TRUE(parsed->private_keyring);
  EXPECT_EQ(parsed->analytics_secret, "s3cret");
  EXPECT_EQ(parse_host_options(Args{"--analytics-secret"}).error(),
            "--analytics-secret needs a value");
}

}  // namespace
}  // namespace zorvik::testhost
