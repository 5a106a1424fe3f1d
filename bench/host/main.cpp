// zorvik-bench-host: the test host's command path against its floors.
//   rtt   --testhost BIN --work DIR   quick command round trip, 1 and 8 keep-alive clients
//   store --testhost BIN --work DIR   store_list_projects, store_read_project, store_write_project
//   store-write --testhost BIN --work DIR   store_write_project alone
//   memory --testhost BIN --work DIR --no-release LIB
//                                     the host's resident size over a series of large requests,
//                                     with its memory release and without (LIB preloaded, which
//                                     makes the release do nothing)
// Prints ROW lines on stdout (see scripts/bench.sh); progress and min/median on stderr.
#include "common/floor_server.hpp"
#include "common/host_process.hpp"
#include "common/http_client.hpp"
#include "common/stats.hpp"
#include "common/thai_project.hpp"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <latch>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zorvik::bench {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    throw std::runtime_error("cannot open " + path.string());
  }
  std::string bytes;
  char chunk[256 * 1024];
  ssize_t got;
  while ((got = ::read(fd, chunk, sizeof chunk)) > 0) {
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put <= 0) {
      throw std::runtime_error(std::string("write: ") + std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

// The cheapest durable replace: a sibling file written and flushed, renamed over the target, the
// folder flushed so the rename survives a crash.
void replace_file(const fs::path& target, std::string_view bytes) {
  const fs::path temp = target.parent_path() / ("." + target.filename().string() + ".tmp");
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    throw std::runtime_error("cannot create " + temp.string());
  }
  write_all(fd, bytes);
  ::fsync(fd);
  ::close(fd);
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    throw std::runtime_error("rename failed");
  }
  const int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ::fsync(folder);
  ::close(folder);
}

std::uint64_t now_millis() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

void expect_ok(const HttpReply& reply, std::string_view what) {
  if (reply.status != 200 || !reply.body.starts_with(R"({"ok":true)")) {
    throw std::runtime_error(std::string(what) + " failed: " + reply.body.substr(0, 300));
  }
}

// ---- quick command round trip ----

struct Batch {
  std::vector<double> micros;
  int reconnects = 0;
};

// `clients` connections at once, each `requests` calls after a short warm-up; a batch stops early
// once it has run for `budget`.
Batch round_trips(int port, int clients, int requests, std::chrono::seconds budget) {
  Batch batch;
  std::mutex mutex;
  std::latch ready(clients);
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&] {
      HttpClient client(port);
      for (int i = 0; i < 20; ++i) {
        invoke(client, "app_version", "{}");
      }
      ready.arrive_and_wait();
      std::vector<double> mine;
      mine.reserve(static_cast<std::size_t>(requests));
      const auto started = Clock::now();
      for (int i = 0; i < requests && Clock::now() - started < budget; ++i) {
        const auto t = Clock::now();
        const auto reply = invoke(client, "app_version", "{}");
        mine.push_back(millis_since(t) * 1000);
        if (reply.status != 200) {
          throw std::runtime_error("round trip answered " + std::to_string(reply.status));
        }
      }
      std::lock_guard lock(mutex);
      batch.micros.insert(batch.micros.end(), mine.begin(), mine.end());
      batch.reconnects += client.reconnects();
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  return batch;
}

void rtt(const fs::path& testhost, const fs::path& work) {
  HostProcess host(testhost, host_env(work / "rtt"));
  HttpClient probe(host.port());
  const auto answer = invoke(probe, "app_version", "{}");
  expect_ok(answer, "app_version");
  // The floor answers the very bytes the host does.
  FloorServer floor(answer.body);
  const int rounds = quick() ? 3 : 5;
  for (const int clients : {1, 8}) {
    const int requests = (quick() ? 500 : 2000) / (clients == 1 ? 1 : 2);
    Batch ours;
    Batch base;
    for (int r = 0; r < rounds; ++r) {
      auto a = round_trips(host.port(), clients, requests, std::chrono::seconds(10));
      auto b = round_trips(floor.port(), clients, requests, std::chrono::seconds(10));
      ours.micros.insert(ours.micros.end(), a.micros.begin(), a.micros.end());
      ours.reconnects += a.reconnects;
      base.micros.insert(base.micros.end(), b.micros.begin(), b.micros.end());
    }
    const std::string name = "quick command round trip, " + std::to_string(clients) +
                             (clients == 1 ? " client" : " clients");
    std::fprintf(stderr, "%s: %zu calls, %d reconnects\n", name.c_str(), ours.micros.size(),
                 ours.reconnects);
    row(name + " p50", percentile(ours.micros, 0.5), percentile(base.micros, 0.5), "us", "<= 6x");
    row(name + " p99", percentile(ours.micros, 0.99), percentile(base.micros, 0.99), "us", "-");
  }
}

// ---- the store ----

constexpr std::size_t kProjectBytes = 200 * 1024;

std::string project_id(std::size_t i) {
  char id[32];
  std::snprintf(id, sizeof id, "bench-%05zu", i);
  return id;
}

// Projects 0..count-1 in the host's store, each a ~200 KB project.json; a handful of distinct
// documents are shared out, which changes nothing for a reader.
void fill_store(const fs::path& projects, std::size_t from, std::size_t count,
                const std::vector<nlohmann::json>& documents) {
  for (std::size_t i = from; i < count; ++i) {
    const fs::path folder = projects / project_id(i);
    fs::create_directories(folder / "media");
    const auto bytes = project_file_bytes(documents[i % documents.size()], 1'700'000'000'000 + i);
    replace_file(folder / "project.json", bytes);
  }
}

// The floor of a listing: every project.json read, parsed and written out compact into one
// reply, in this process.
std::size_t list_floor(const fs::path& projects) {
  std::string out = R"({"projects":[)";
  for (const auto& entry : fs::directory_iterator(projects)) {
    const auto text = read_file(entry.path() / "project.json");
    const auto parsed = nlohmann::json::parse(text);
    out += parsed.dump();
    out += ',';
  }
  out += "]}";
  return out.size();
}

double mib(double kib) {
  return kib / 1024;
}

void store_list(const fs::path& testhost, const fs::path& work) {
  const fs::path root = work / "store";
  const fs::path projects = host_projects_root(root);
  std::vector<nlohmann::json> documents;
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    documents.push_back(thai_project_data(kProjectBytes, seed));
  }
  std::fprintf(stderr, "project.json: %zu bytes\n",
               project_file_bytes(documents[0], 1'700'000'000'000).size());
  const int runs = quick() ? 2 : 3;
  std::size_t have = 0;
  std::vector<std::size_t> counts{100, 500};
  if (!quick()) {
    counts.push_back(2000);
  }
  for (const std::size_t count : counts) {
    fill_store(projects, have, count, documents);
    have = count;
    std::vector<double> ours;
    std::vector<double> base;
    std::vector<double> growth;
    std::size_t reply_bytes = 0;
    for (int r = 0; r < runs; ++r) {
      {
        // A new host each run: its peak resident size counts from its start.
        HostProcess host(testhost, host_env(root));
        HttpClient client(host.port());
        const auto idle = proc_status_kib(host.pid(), "VmRSS");
        const auto t = Clock::now();
        const auto reply = invoke(client, "store_list_projects", "{}", 256);
        ours.push_back(millis_since(t));
        expect_ok(reply, "store_list_projects");
        reply_bytes = reply.body_bytes;
        const auto peak = proc_status_kib(host.pid(), "VmHWM");
        growth.push_back(mib(static_cast<double>(peak - std::min(peak, idle))));
        std::fprintf(stderr, "  host idle %.1f MiB, peak %.1f MiB, reply %.1f MiB\n",
                     mib(static_cast<double>(idle)), mib(static_cast<double>(peak)),
                     static_cast<double>(reply_bytes) / (1 << 20));
      }
      const auto t = Clock::now();
      list_floor(projects);
      base.push_back(millis_since(t));
    }
    const std::string name = "store_list_projects " + std::to_string(count) + " projects";
    log_samples(name + " ours", ours, "ms");
    log_samples(name + " floor", base, "ms");
    std::fprintf(stderr, "  per project: ours %.2f ms, floor %.2f ms\n",
                 median(ours) / static_cast<double>(count),
                 median(base) / static_cast<double>(count));
    row(name, median(ours), median(base), "ms", "<= 1.3x");
    row(name + ", peak RSS growth vs reply", median(growth),
        static_cast<double>(reply_bytes) / (1 << 20), "MiB", "<= 2x");
  }

  // One project read back whole.
  HostProcess host(testhost, host_env(root));
  HttpClient client(host.port());
  const std::string body = R"({"id":")" + project_id(0) + R"("})";
  const fs::path file = projects / project_id(0) / "project.json";
  std::vector<double> ours;
  std::vector<double> base;
  for (int r = 0; r < (quick() ? 10 : 30); ++r) {
    auto t = Clock::now();
    expect_ok(invoke(client, "store_read_project", body, 64), "store_read_project");
    ours.push_back(millis_since(t));
    t = Clock::now();
    const auto parsed = nlohmann::json::parse(read_file(file));
    const auto dumped = parsed.dump();
    base.push_back(millis_since(t));
  }
  log_samples("store_read_project ours", ours, "ms");
  log_samples("store_read_project floor", base, "ms");
  row("store_read_project 200 KB", median(ours), median(base), "ms", "-");
}

// The floor of a write: the same body over the same loopback HTTP (the same library, no Nagle,
// keep-alive), parsed, written with two-space indentation, replaced durably.
class WriteFloor {
 public:
  explicit WriteFloor(fs::path root) : root_(std::move(root)) {
    server_.set_tcp_nodelay(true);
    server_.set_keep_alive_max_count(10'000);
    server_.Post(
        R"(/invoke/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
          auto body = nlohmann::json::parse(request.body);
          const std::string id = body["id"].get<std::string>();
          nlohmann::json envelope;
          envelope["schemaVersion"] = body["schemaVersion"];
          envelope["envelopeVersion"] = 1;
          envelope["kind"] = "project";
          envelope["savedAt"] = now_millis();
          envelope["data"] = std::move(body["data"]);
          const std::string bytes = envelope.dump(2);
          const fs::path folder = root_ / id;
          fs::create_directories(folder / "media");
          replace_file(folder / "project.json", bytes);
          nlohmann::json reply = {
              {"id", id}, {"dir", folder.string()}, {"savedAt", envelope["savedAt"]}};
          response.set_content(R"({"ok":true,"value":)" + reply.dump() + "}", "application/json");
        });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~WriteFloor() {
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }

 private:
  fs::path root_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

void store_write(const fs::path& testhost, const fs::path& work) {
  const fs::path root = work / "write";
  HostProcess host(testhost, host_env(root));
  WriteFloor floor(work / "write-floor");
  HttpClient ours_client(host.port());
  HttpClient floor_client(floor.port());
  struct Size {
    const char* label;
    std::size_t bytes;
    int runs;
  };
  for (const Size size : {Size{"200 KB", kProjectBytes, quick() ? 10 : 20},
                          Size{"5 MB", 5u << 20, quick() ? 4 : 8}}) {
    nlohmann::json body = {
        {"id", "bench-write"}, {"schemaVersion", 3}, {"data", thai_project_data(size.bytes, 7)}};
    const std::string text = body.dump();
    std::vector<double> ours;
    std::vector<double> base;
    for (int r = 0; r < size.runs + 1; ++r) {
      auto t = Clock::now();
      expect_ok(invoke(ours_client, "store_write_project", text, 256), "store_write_project");
      const double a = millis_since(t);
      t = Clock::now();
      expect_ok(invoke(floor_client, "store_write_project", text, 256), "the write floor");
      const double b = millis_since(t);
      if (r > 0) {  // the first run creates the folders
        ours.push_back(a);
        base.push_back(b);
      }
    }
    const std::string name = std::string("store_write_project ") + size.label;
    std::fprintf(stderr, "%s: body %zu bytes, file %ju bytes (floor's %ju)\n", name.c_str(),
                 text.size(),
                 static_cast<std::uintmax_t>(
                     fs::file_size(host_projects_root(root) / "bench-write" / "project.json")),
                 static_cast<std::uintmax_t>(
                     fs::file_size(work / "write-floor" / "bench-write" / "project.json")));
    log_samples(name + " ours", ours, "ms");
    log_samples(name + " floor", base, "ms");
    row(name, median(ours), median(base), "ms", "<= 1.2x");
  }
}

// ---- memory after large requests ----

// A `media_snap_range` body of `words` timed words (refused for its length once read) and a
// `media_timeline_words` list of `ranges` ranges over as many sources (run on the blocking pool).
std::string snap_body(std::size_t words) {
  nlohmann::json list = nlohmann::json::array();
  for (std::size_t i = 0; i < words; ++i) {
    const double at = static_cast<double>(i) * 0.3;
    list.push_back({{"text", "คำพูด"}, {"start", at}, {"end", at + 0.25}, {"type", "word"}});
  }
  return nlohmann::json{{"words", list}, {"start", 0}, {"end", 1}}.dump();
}

std::string words_body(const fs::path& project, std::size_t ranges) {
  nlohmann::json sources = nlohmann::json::object();
  nlohmann::json list = nlohmann::json::array();
  for (std::size_t i = 0; i < ranges; ++i) {
    const std::string key = "source-" + std::to_string(i);
    sources[key] = "/media/missing/clip-" + std::to_string(i) + ".mp4";
    list.push_back({{"source", key}, {"start", 0}, {"end", 1.5}, {"label", "ช่วงที่พูดถึงสินค้า"}});
  }
  const nlohmann::json edl = {{"version", 1},
                              {"sources", sources},
                              {"ranges", list},
                              {"output", {{"width", 1080}, {"height", 1920}, {"fps", 30}}}};
  return nlohmann::json{{"projectDir", project.string()}, {"edl", edl}}.dump();
}

struct MemoryFigures {
  double peak_mib = 0;   // VmHWM over the series
  double after_mib = 0;  // VmRSS once the series is over
};

// One large request of a series: `media_snap_range` (refused for its length once read when it
// holds many words) or `media_timeline_words`.
struct LargeRequest {
  std::string command;
  std::string body;
};

// `rounds` rounds of `clients` connections at once on a fresh host, request n of the series
// sending `requests[n % size]`.
MemoryFigures large_request_series(const fs::path& testhost, const fs::path& root,
                                   const std::map<std::string, std::string>& extra_env, int rounds,
                                   int clients, const std::vector<LargeRequest>& requests) {
  auto env = host_env(root);
  env.insert(extra_env.begin(), extra_env.end());
  HostProcess host(testhost, env);
  const auto idle = proc_status_kib(host.pid(), "VmRSS");
  for (int r = 0; r < rounds; ++r) {
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
      const auto& request = requests[static_cast<std::size_t>(r * clients + c) % requests.size()];
      threads.emplace_back([&] {
        // A new connection each round: the host serves it on whichever thread is free. With
        // dozens of clients on a loaded machine one may not send its request within the host's
        // one-second wait for it, and is closed; it connects again, as any client would.
        HttpClient client(host.port());
        HttpReply reply;
        for (int attempt = 1;; ++attempt) {
          try {
            reply = invoke(client, request.command, request.body, 256);
            break;
          } catch (const std::runtime_error&) {
            if (attempt == 5) {
              throw;
            }
          }
        }
        if (request.command == "media_snap_range") {
          // Answered, or refused for its length once read: either way the body was parsed.
          if (reply.status != 200 || !reply.body.starts_with(R"({"ok":)")) {
            throw std::runtime_error("media_snap_range: " + reply.body.substr(0, 200));
          }
        } else {
          expect_ok(reply, request.command);
        }
      });
    }
    for (auto& thread : threads) {
      thread.join();
    }
  }
  MemoryFigures figures;
  figures.peak_mib = mib(static_cast<double>(proc_status_kib(host.pid(), "VmHWM")));
  figures.after_mib = mib(static_cast<double>(proc_status_kib(host.pid(), "VmRSS")));
  std::fprintf(stderr, "  idle %.1f MiB, peak %.1f MiB, after %.1f MiB\n",
               mib(static_cast<double>(idle)), figures.peak_mib, figures.after_mib);
  return figures;
}

// The series with the release and without it (the trim preloaded away), alternating, and the
// rows of its peak and settled resident size.
void memory_rows(const fs::path& testhost, const fs::path& root, const fs::path& no_release,
                 int rounds, int clients, const std::vector<LargeRequest>& requests,
                 const std::string& what) {
  const std::map<std::string, std::string> without = {{"LD_PRELOAD", no_release.string()}};
  std::vector<double> ours_peak;
  std::vector<double> ours_after;
  std::vector<double> base_peak;
  std::vector<double> base_after;
  for (int run = 0; run < (quick() ? 1 : 2); ++run) {
    std::fprintf(stderr, "%s, with the release:\n", what.c_str());
    const auto ours = large_request_series(testhost, root, {}, rounds, clients, requests);
    std::fprintf(stderr, "%s, without it:\n", what.c_str());
    const auto base = large_request_series(testhost, root, without, rounds, clients, requests);
    ours_peak.push_back(ours.peak_mib);
    ours_after.push_back(ours.after_mib);
    base_peak.push_back(base.peak_mib);
    base_after.push_back(base.after_mib);
  }
  const std::string series =
      std::to_string(rounds * clients) + " " + what + ", " + std::to_string(clients) + " at once";
  row("test host peak RSS over " + series + " (floor: without the release)", median(ours_peak),
      median(base_peak), "MiB", "-");
  row("test host RSS after " + series + " (floor: without the release)", median(ours_after),
      median(base_after), "MiB", "-");
}

// A `media_snap_range` body of at most `bytes` bytes and nearly that.
std::string snap_body_of_size(std::size_t bytes) {
  constexpr std::size_t kSample = 16'000;
  std::size_t words = bytes * kSample / snap_body(kSample).size();
  std::string body = snap_body(words);
  while (body.size() > bytes && words > 100) {
    words -= 100;
    body = snap_body(words);
  }
  return body;
}

void memory(const fs::path& testhost, const fs::path& work, const fs::path& no_release) {
  const fs::path root = work / "memory";
  const fs::path project = host_projects_root(root) / "bench-memory";
  fs::create_directories(project);
  const std::vector<LargeRequest> large = {
      {"media_snap_range", snap_body(quick() ? 40'000 : 100'000)},
      {"media_timeline_words", words_body(project, 9'000)}};
  std::fprintf(stderr, "bodies: media_snap_range %zu bytes, media_timeline_words %zu bytes\n",
               large[0].body.size(), large[1].body.size());
  const int rounds = quick() ? 3 : 6;
  const int clients = 8;
  memory_rows(testhost, root, no_release, rounds, clients, large, "large requests");

  // Bodies under the size that counted as large on its own: 0.5 to 1 MiB, spread evenly.
  std::vector<LargeRequest> middling;
  for (int i = 0; i < 10; ++i) {
    const std::size_t bytes = (512u << 10) + static_cast<std::size_t>(i) * (511u << 10) / 9;
    middling.push_back({"media_snap_range", snap_body_of_size(bytes)});
  }
  std::fprintf(stderr, "bodies: media_snap_range %zu to %zu bytes\n", middling.front().body.size(),
               middling.back().body.size());
  memory_rows(testhost, root, no_release, 6, 10, middling, "requests of 0.5-1 MiB");

  // A hostile-style series: the same bodies on many threads at once, each connection served by
  // a thread of its own, as a peer that opens dozens at a time makes the host do. The floor is
  // the allocator's own arena count (eight per core) instead of the host's bound.
  const std::map<std::string, std::string> unbounded = {
      {"GLIBC_TUNABLES",
       "glibc.malloc.arena_max=" + std::to_string(8 * std::thread::hardware_concurrency())}};
  const int wide_clients = 64;
  const int wide_rounds = quick() ? 2 : 4;
  std::vector<double> bounded_peak;
  std::vector<double> bounded_after;
  std::vector<double> free_peak;
  std::vector<double> free_after;
  for (int run = 0; run < (quick() ? 1 : 2); ++run) {
    std::fprintf(stderr, "requests of 0.5-1 MiB, %d at once, arenas bounded:\n", wide_clients);
    const auto bounded =
        large_request_series(testhost, root, {}, wide_rounds, wide_clients, middling);
    std::fprintf(stderr, "requests of 0.5-1 MiB, %d at once, the allocator's arenas:\n",
                 wide_clients);
    const auto unbound =
        large_request_series(testhost, root, unbounded, wide_rounds, wide_clients, middling);
    bounded_peak.push_back(bounded.peak_mib);
    bounded_after.push_back(bounded.after_mib);
    free_peak.push_back(unbound.peak_mib);
    free_after.push_back(unbound.after_mib);
  }
  const std::string wide = std::to_string(wide_rounds * wide_clients) + " requests of 0.5-1 MiB, " +
                           std::to_string(wide_clients) + " at once";
  row("test host peak RSS over " + wide + " (floor: the allocator's own arena count)",
      median(bounded_peak), median(free_peak), "MiB", "-");
  row("test host RSS after " + wide + " (floor: the allocator's own arena count)",
      median(bounded_after), median(free_after), "MiB", "-");

  // For the choice of the release: the same series with the arenas limited instead.
  const std::map<std::string, std::string> arenas = {
      {"LD_PRELOAD", no_release.string()}, {"GLIBC_TUNABLES", "glibc.malloc.arena_max=2"}};
  std::fprintf(stderr, "without the release, two arenas (glibc tunable):\n");
  (void)large_request_series(testhost, root, arenas, rounds, clients, large);
  (void)large_request_series(testhost, root, arenas, 6, 10, middling);
}

int run(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s rtt|store|store-write|memory --testhost BIN --work DIR\n",
                 argv[0]);
    return 2;
  }
  const std::string what = argv[1];
  fs::path testhost;
  fs::path work;
  fs::path no_release;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--testhost") {
      testhost = argv[i + 1];
    } else if (std::string(argv[i]) == "--work") {
      work = argv[i + 1];
    } else if (std::string(argv[i]) == "--no-release") {
      no_release = argv[i + 1];
    }
  }
  if (what == "rtt") {
    rtt(testhost, work);
  } else if (what == "store") {
    store_write(testhost, work);
    store_list(testhost, work);
  } else if (what == "store-write") {
    store_write(testhost, work);
  } else if (what == "memory") {
    memory(testhost, work, no_release);
  } else {
    std::fprintf(stderr, "unknown benchmark %s\n", what.c_str());
    return 2;
  }
  return 0;
}

}  // namespace
}  // namespace zorvik::bench

int main(int argc, char** argv) {
  try {
    return zorvik::bench::run(argc, argv);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "zorvik-bench-host: %s\n", failure.what());
    return 1;
  }
}
