// zorvik-bench-media-server --work DIR: the local media server over loopback against reading
// the same file from the page cache with pread: a whole file (1 GiB; 256 MiB when quick), 64 KiB
// ranges, and small ranges against the floor server's round trip.
#include "common/floor_server.hpp"
#include "common/http_client.hpp"
#include "common/stats.hpp"
#include "core/asset_scope_set.hpp"
#include "shell/media_server.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorvik::bench {
namespace {

namespace fs = std::filesystem;

// Letters, digits, '.', '-' and '_' stay as they are and each other byte becomes %XX, the slashes
// included, so the whole path travels as one URL segment: "/a b" becomes "%2Fa%20b".
std::string encode(std::string_view path) {
  std::string out;
  // The byte must be unsigned: std::isalnum is undefined for negative values other than EOF, and
  // 0xE0 has to print as %E0 instead of being sign-extended.
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two hex digits and the terminating zero.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    }
  }
  return out;
}

// Writes whole 1 MiB blocks, so `bytes` has to be a multiple of 1 MiB for the file to get exactly
// that length. 256 MiB takes 256 writes; a size in between would be rounded up, and the length
// check on the whole-file reply would then fail.
void make_file(const fs::path& file, std::size_t bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::vector<char> block(1 << 20);
  for (std::size_t i = 0; i < block.size(); ++i) {
    block[i] = static_cast<char>(i * 31 + 7);
  }
  for (std::size_t done = 0; done < bytes; done += block.size()) {
    if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) {
      throw std::runtime_error("cannot write the test file");
    }
  }
  ::close(fd);
}

// Reads [first, first + length) with pread in 64 KiB pieces, as the server does.
std::size_t pread_range(int fd, std::size_t first, std::size_t length) {
  // One buffer serves each call, so the timed reads pay for no allocation. Its contents are
  // overwritten and dropped, and two threads must not call this at once.
  static char buffer[64 * 1024];
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = ::pread(fd, buffer, std::min(sizeof buffer, length - done),
                                static_cast<off_t>(first + done));
    // Zero is the end of the file and a negative value an error; both end the loop, and the caller
    // gets the count read so far.
    if (got <= 0) {
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// HTTP ranges include their last byte, hence the minus one: first 4096 and length 1024 give
// "bytes=4096-5119". The length must be at least 1.
std::string range_header(std::size_t first, std::size_t length) {
  return "Range: bytes=" + std::to_string(first) + "-" + std::to_string(first + length - 1) +
         "\r\n";
}

int run(const fs::path& work) {
  const std::size_t size = quick() ? (256u << 20) : (1u << 30);
  fs::create_directories(work);
  // `canonical` fails on a folder that does not exist, so the folder is created first. The scope
  // and the request target below both use this one resolved path.
  const fs::path file = fs::canonical(work) / "clip.mp4";
  make_file(file, size);
  auto scope = std::make_shared<core::AssetScopeSet>();
  scope->allow_file(file);
  auto server = shell::MediaServer::start(scope);
  if (!server) {
    throw std::runtime_error(server.error());
  }
  // The port follows the last colon of the origin; searching from the end skips the colon after
  // the scheme.
  const int port = std::stoi((*server)->origin().substr((*server)->origin().rfind(':') + 1));
  // The client takes the port separately, so the target is the base URL with the origin cut off,
  // followed by the encoded path.
  const std::string target =
      (*server)->base_url().substr((*server)->origin().size()) + encode(file.string());
  HttpClient client(port);
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  pread_range(fd, 0, size);  // into the page cache

  std::vector<double> ours;
  std::vector<double> base;
  for (int r = 0; r < (quick() ? 3 : 5); ++r) {
    auto t = Clock::now();
    const auto reply = client.request("GET", target, {}, {}, 0);
    ours.push_back(millis_since(t));
    // Checked after the time is taken, so the check costs nothing in the sample. A refused or cut
    // reply stops the run instead of counting as a fast one.
    if (reply.status != 200 || reply.body_bytes != size) {
      throw std::runtime_error("the whole file answered " + std::to_string(reply.status));
    }
    t = Clock::now();
    pread_range(fd, 0, size);
    base.push_back(millis_since(t));
  }
  const std::string whole =
      "media server, whole file " + std::string(quick() ? "256 MiB" : "1 GiB");
  log_samples(whole + " ours", ours, "ms");
  log_samples(whole + " floor", base, "ms");
  row(whole, median(ours), median(base), "ms", "-");

  std::mt19937_64 random(12);
  // Offsets count 4 KiB blocks, and the 17 keeps the longest range, 16 blocks, inside the file.
  // With 256 MiB there are 65536 blocks; the highest start is 65519, so a 64 KiB range ends with
  // block 65534. The fixed seed repeats the same offsets on each run.
  std::uniform_int_distribution<std::size_t> offset(0, size / 4096 - 17);
  const int requests = quick() ? 500 : 2000;
  for (const std::size_t length : {std::size_t{64 * 1024}, std::size_t{1024}}) {
    ours.clear();
    base.clear();
    for (int i = 0; i < requests; ++i) {
      const std::size_t first = offset(random) * 4096;
      const std::string header = range_header(first, length);
      auto t = Clock::now();
      const auto reply = client.request("GET", target, {}, header, 0);
      // Range times are kept in microseconds, as a single range is too short to read well in
      // milliseconds.
      ours.push_back(millis_since(t) * 1000);
      if (reply.status != 206 || reply.body_bytes != length) {
        throw std::runtime_error("a range answered " + std::to_string(reply.status));
      }
      t = Clock::now();
      pread_range(fd, first, length);
      base.push_back(millis_since(t) * 1000);
    }
    if (length == 1024) {
      // Small replies against the least an HTTP server can do with the same bytes.
      FloorServer floor(std::string(length, 'x'));
      HttpClient floor_client(floor.port());
      std::vector<double> trivial;
      for (int i = 0; i < requests; ++i) {
        const std::string header = range_header(0, length);
        const auto t = Clock::now();
        floor_client.request("GET", target, {}, header, 0);
        trivial.push_back(millis_since(t) * 1000);
      }
      log_samples("1 KiB range ours", ours, "us");
      log_samples("1 KiB range, trivial server", trivial, "us");
      row("media server, 1 KiB range p50 vs trivial server", percentile(ours, 0.5),
          percentile(trivial, 0.5), "us", "<= 6x");
    } else {
      log_samples("64 KiB range ours", ours, "us");
      log_samples("64 KiB range pread", base, "us");
      row("media server, 64 KiB range p50", percentile(ours, 0.5), percentile(base, 0.5), "us",
          "-");
    }
  }
  std::fprintf(stderr, "media server: %d reconnects\n", client.reconnects());
  ::close(fd);
  fs::remove(file);
  return 0;
}

}  // namespace
}  // namespace zorvik::bench

// Exit codes: 0 for a finished run, 1 for a failure thrown inside it, 2 for wrong arguments. The
// count is tested first, so argv[1] is read only when it exists.
int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "--work") {
    std::fprintf(stderr, "usage: %s --work DIR\n", argv[0]);
    return 2;
  }
  try {
    return zorvik::bench::run(argv[2]);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "zorvik-bench-media-server: %s\n", failure.what());
    return 1;
  }
}
