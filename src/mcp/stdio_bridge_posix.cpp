/*
 * Relays JSON-RPC lines between a client's standard streams and the application's HTTP endpoint on
 * the loopback address. LineReader cuts the input into lines, run_stdio_bridge checks and parses
 * them, and mcp_forward sends each message over a connection of its own and returns the body of
 * the reply. When forwarding fails, for whatever reason, mcp_stdio_handle_line answers in the
 * application's place. One message is handled at a time, so answers leave in the order of the
 * lines, and a failed write ends the bridge.
 */
#include "mcp/stdio_bridge.hpp"

#include "core/app_error.hpp"
#include "core/data_folder.hpp"
#include "core/number_text.hpp"
#include "core/unique_fd.hpp"
#include "core/utf8.hpp"
#include "mcp/jsonrpc.hpp"
#include "mcp/mcp_config.hpp"
#include "mcp/mcp_texts.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace zorvik::mcp {
namespace {

// The application's replies are bounded by what the page may answer; this only stops a runaway.
constexpr std::size_t kMaxReplyBytes = 256 * 1024 * 1024;

std::string errno_text(int error) {
  return std::system_category().message(error);
}

// 2,500 ms becomes 2 s and 500,000 µs. A span of 0 gives {0, 0}, which the socket options take as
// no time limit at all.
timeval as_timeval(std::chrono::milliseconds span) {
  return {static_cast<time_t>(span.count() / 1000),
          static_cast<suseconds_t>((span.count() % 1000) * 1000)};
}

std::expected<core::UniqueFd, std::string> connect_loopback(std::uint16_t port,
                                                            std::chrono::milliseconds limit) {
  // Non-blocking so that connect returns at once and poll can apply `limit` to the wait; a
  // blocking connect would follow the system's own time-out.
  core::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) {
    return std::unexpected("connect: " + errno_text(errno));
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS) {
      return std::unexpected("connect: " + errno_text(errno));
    }
    pollfd entry{fd.get(), POLLOUT, 0};
    int ready = 0;
    do {
      ready = ::poll(&entry, 1, static_cast<int>(limit.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) {
      return std::unexpected("connect: " + errno_text(ETIMEDOUT));
    }
    // A socket also turns writable when the connection failed, so poll's answer is not enough:
    // SO_ERROR tells which it was, for example ECONNREFUSED when nothing listens on the port.
    int error = 0;
    socklen_t size = sizeof error;
    if (ready < 0 || ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
      return std::unexpected("connect: " + errno_text(errno));
    }
    if (error != 0) {
      return std::unexpected("connect: " + errno_text(error));
    }
  }
  // Blocking from here on, under the socket's own time-outs.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
    // closed by the other side into an error here; without it SIGPIPE could end the bridge.
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) {
      continue;
    }
    if (sent <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Writes one answer line to the client and pushes it out at once.
bool write_line(int fd, std::string line) {
  line += '\n';
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t written = ::write(fd, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// One line from the input, without its line feed; nothing at the end of input or on a failed
// read. A line over the cap comes back as `too_long` (its bytes dropped up to its end).
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  struct Line {
    std::string text;
    bool too_long = false;
  };

  std::optional<Line> next() {
    Line line;
    for (;;) {
      // `scanned_` marks the bytes already searched, so a long line is not searched from its start
      // after each read. With "ab" buffered and "c\nd" read next, the search resumes at 2, finds
      // 3, returns "abc" and leaves "d".
      const auto end = buffer_.find('\n', scanned_);
      if (end != std::string::npos) {
        if (!line.too_long) {
          line.text = buffer_.substr(0, end);
        }
        buffer_.erase(0, end + 1);
        scanned_ = 0;
        return line;
      }
      scanned_ = buffer_.size();
      // The size is tested before each read, so the buffer holds at most the cap plus one piece:
      // 16,777,216 + 65,536 bytes. Once marked, the line goes on being dropped until its line
      // feed, which keeps its tail from being taken for a new message.
      if (buffer_.size() > kMaxBridgeLineBytes) {
        line.too_long = true;
        buffer_.clear();
        scanned_ = 0;
      }
      char piece[65536];
      const ssize_t got = ::read(fd_, piece, sizeof piece);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0) {
        // The last line may end without a line feed.
        if (got == 0 && !buffer_.empty() && !line.too_long) {
          line.text = std::move(buffer_);
          buffer_.clear();
          return line;
        }
        return std::nullopt;
      }
      buffer_.append(piece, static_cast<std::size_t>(got));
    }
  }

 private:
  int fd_;
  std::string buffer_;
  std::size_t scanned_ = 0;
};

}  // namespace

std::expected<std::optional<std::string>, std::string> mcp_forward(std::string_view line,
                                                                   const ForwardTimings& timings) {
  const auto folder = core::app_data_folder();
  if (!folder) {
    return std::unexpected("no data dir");
  }
  // Read anew for each message, so a changed port, token or switch takes effect without restarting
  // the bridge.
  const McpConfig config = read_mcp_config(*folder);
  if (!config.enabled || config.token.empty()) {
    return std::unexpected("off");
  }
  auto connected = connect_loopback(config.port, timings.connect);
  if (!connected) {
    return std::unexpected(connected.error());
  }
  const int fd = connected->get();
  const timeval receive = as_timeval(timings.receive);
  const timeval send = as_timeval(timings.send);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof receive);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send, sizeof send);

  // Content-Length counts the bytes of `line`, which follows as the whole body. `Connection:
  // close` asks the server to close after its answer, and the loop below depends on that to see
  // the end of the reply.
  std::string request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(config.port) +
                        "\r\nAuthorization: Bearer " + config.token +
                        "\r\nContent-Type: application/json\r\n"
                        "Accept: application/json, text/event-stream\r\nContent-Length: " +
                        std::to_string(line.size()) + "\r\nConnection: close\r\n\r\n";
  if (!write_all(fd, request) || !write_all(fd, line)) {
    return std::unexpected("send: " + errno_text(errno));
  }
  std::string reply;
  char piece[65536];
  for (;;) {
    const ssize_t got = ::recv(fd, piece, sizeof piece, 0);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::unexpected("read: " + errno_text(errno));
    }
    if (got == 0) {
      break;
    }
    if (reply.size() + static_cast<std::size_t>(got) > kMaxReplyBytes) {
      return std::unexpected("read: " + errno_text(EMSGSIZE));
    }
    reply.append(piece, static_cast<std::size_t>(got));
  }

  const auto head_end = reply.find("\r\n\r\n");
  if (head_end == std::string::npos) {
    return std::unexpected("bad reply");
  }
  const std::string_view status_line = std::string_view(reply).substr(0, reply.find("\r\n"));
  const auto first_space = status_line.find(' ');
  const std::string_view after = first_space == std::string_view::npos
                                     ? std::string_view()
                                     : status_line.substr(first_space + 1);
  // "HTTP/1.1 200 OK" leaves "200 OK" and then "200". Without a second space find gives npos and
  // substr takes the rest, so a line with no reason phrase works as well.
  const auto status = core::parse_whole_integer<std::uint16_t>(after.substr(0, after.find(' ')));
  if (!status) {
    return std::unexpected("bad reply");
  }
  const std::string body = core::trim_unicode(core::utf8_lossy(reply.substr(head_end + 4)));
  if (*status == 200) {
    return body.empty() ? std::nullopt : std::optional<std::string>(body);
  }
  // A success holding nothing, which differs from an error: run_stdio_bridge then writes no line
  // and does not fall back to its own answer.
  if (*status == 202) {
    return std::optional<std::string>();
  }
  return std::unexpected("HTTP " + std::to_string(*status) + ": " + body);
}

std::optional<nlohmann::json> mcp_stdio_handle_line(const nlohmann::json& message) {
  const ToolCallHandler unreachable = [](const std::string&, const nlohmann::json&) {
    return std::expected<nlohmann::json, std::string>(
        std::unexpected(std::string(texts::kAppUnreachable)));
  };
  auto answer = mcp_dispatch(message, unreachable);
  if (!answer) {
    return std::nullopt;
  }
  return std::move(answer->message);
}

void run_stdio_bridge(int input_fd, int output_fd, const ForwardTimings& timings) {
  LineReader reader(input_fd);
  while (auto line = reader.next()) {
    if (line->too_long) {
      const nlohmann::json refused = {
          {"jsonrpc", "2.0"},
          {"id", nullptr},
          {"error",
           {{"code", kParseErrorCode},
            {"message", std::string(texts::kParseError) + ": the line is longer than " +
                            std::to_string(kMaxBridgeLineBytes) + " bytes"}}}};
      if (!write_line(output_fd, answer_text(refused))) {
        return;
      }
      continue;
    }
    if (!core::is_valid_utf8(line->text)) {
      return;
    }
    if (line->text.ends_with('\r')) {
      line->text.pop_back();
    }
    const std::string text = core::trim_unicode(line->text);
    if (text.empty()) {
      continue;
    }
    // Parsed before forwarding, so broken JSON is answered here without a connection. The
    // application gets the trimmed text itself, and the parsed form serves only the fallback.
    const auto message = mcp_parse(text, ParseWording::bridge);
    if (!message) {
      if (!write_line(output_fd, answer_text(message.error()))) {
        return;
      }
      continue;
    }
    // Stays empty when there is nothing to answer, whichever side handled the message, and then no
    // line is written. The failure text from mcp_forward is not passed on to the client.
    std::optional<std::string> out;
    if (auto forwarded = mcp_forward(text, timings)) {
      out = std::move(*forwarded);
    } else if (auto local = mcp_stdio_handle_line(*message)) {
      out = answer_text(*local);
    }
    if (out && !write_line(output_fd, std::move(*out))) {
      return;
    }
  }
}

}  // namespace zorvik::mcp
