/*
 * Sends requests over one kept loopback connection and parses the replies by hand. A request goes
 * through exchange(), which writes it, reads up to the blank line and then takes exactly
 * Content-Length bytes. The socket and the bytes read past a reply stay in the object between
 * calls, so one client serves one request at a time. A connection found dead before any reply byte
 * is replaced once.
 */
#include "common/http_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace zorvik::bench {
namespace {

// Only the first argument is folded, so the second must already be lower case: 'C' (67) becomes
// 'c' (99).
bool same_ascii_lower(std::string_view a, std::string_view lower) {
  return a.size() == lower.size() &&
         std::equal(a.begin(), a.end(), lower.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? static_cast<char>(x + 32) : x) == y;
         });
}

// Thrown when the connection is lost while sending or before the first reply byte; request()
// catches it in both attempts, so callers never see it.
struct StaleConnection {};

void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // Without MSG_NOSIGNAL a closed peer would raise SIGPIPE and end the benchmark instead of
    // returning EPIPE.
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno == EPIPE || errno == ECONNRESET) {
        throw StaleConnection{};
      }
      throw std::runtime_error(std::string("send: ") + std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

}  // namespace

HttpClient::~HttpClient() {
  close();
}

void HttpClient::close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  // Leftover bytes belong to the old connection and would otherwise be read as the start of the
  // next reply.
  buffer_.clear();
}

void HttpClient::connect() {
  close();
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    throw std::runtime_error("socket failed");
  }
  const int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port_));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // The error text is taken first because close() may change errno.
    const std::string why = std::strerror(errno);
    close();
    throw std::runtime_error("connect to 127.0.0.1:" + std::to_string(port_) + ": " + why);
  }
  ++connects_;
}

HttpReply HttpClient::request(std::string_view method, std::string_view target,
                              std::string_view body, std::string_view extra_headers,
                              std::size_t keep) {
  // A server may close a connection that sat idle; the request is sent again on a new one, as
  // any keep-alive client does.
  if (fd_ >= 0) {
    try {
      return exchange(method, target, body, extra_headers, keep);
    } catch (const StaleConnection&) {
      close();
    }
  }
  connect();
  try {
    // A second stale result is an error, so one request makes at most two exchanges.
    return exchange(method, target, body, extra_headers, keep);
  } catch (const StaleConnection&) {
    close();
    throw std::runtime_error("the server closed a new connection without a reply");
  }
}

HttpReply HttpClient::exchange(std::string_view method, std::string_view target,
                               std::string_view body, std::string_view extra_headers,
                               std::size_t keep) {
  std::string head;
  head.reserve(256);
  head.append(method).append(" ").append(target).append(" HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  // Appended as it stands: each extra header must bring its own CRLF.
  head.append(extra_headers);
  // An empty POST still states a length of 0, while a GET without a body sends no length.
  if (!body.empty() || method == "POST") {
    head.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n");
  }
  head.append("\r\n");
  // With TCP_NODELAY, two small sends could leave as two packets, so a small body travels with its
  // head. From 64 KiB on, the copy is avoided instead.
  if (body.size() < 64 * 1024) {
    head.append(body);
    send_all(fd_, head);
  } else {
    send_all(fd_, head);
    send_all(fd_, body);
  }

  bool started = false;
  char chunk[256 * 1024];
  auto fill = [&]() {
    for (;;) {
      const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0) {
        // Stale only while nothing of this reply has arrived, neither now nor in the buffer; after
        // that a loss is a real error.
        if (!started && buffer_.empty() && (got == 0 || errno == ECONNRESET)) {
          throw StaleConnection{};
        }
        throw std::runtime_error("the server closed the connection mid-reply");
      }
      started = true;
      return static_cast<std::size_t>(got);
    }
  };
  std::size_t header_end;
  while ((header_end = buffer_.find("\r\n\r\n")) == std::string::npos) {
    if (buffer_.size() > 64 * 1024) {
      throw std::runtime_error("reply header too long");
    }
    buffer_.append(chunk, fill());
  }
  const std::string_view header(buffer_.data(), header_end);
  HttpReply reply;
  // Nine characters of "HTTP/1.1 " plus three digits make 12; "HTTP/1.1 200 OK" gives 200 from
  // offsets 9 to 11.
  if (header.size() < 12 || !header.starts_with("HTTP/1.1 ")) {
    throw std::runtime_error("not an HTTP/1.1 reply");
  }
  std::from_chars(header.data() + 9, header.data() + 12, reply.status);
  std::optional<std::size_t> length;
  bool closes = false;
  // Points at the CRLF before each header line, which skips the status line. The last line has no
  // CRLF after it and runs to the end of the view.
  std::size_t at = header.find("\r\n");
  while (at != std::string_view::npos && at < header.size()) {
    const std::size_t next = header.find("\r\n", at + 2);
    const std::string_view line =
        header.substr(at + 2, (next == std::string_view::npos ? header.size() : next) - at - 2);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      const std::string_view name = line.substr(0, colon);
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') {
        value.remove_prefix(1);
      }
      if (same_ascii_lower(name, "content-length")) {
        std::size_t n = 0;
        std::from_chars(value.data(), value.data() + value.size(), n);
        length = n;
      } else if (same_ascii_lower(name, "connection") && same_ascii_lower(value, "close")) {
        closes = true;
      }
    }
    at = next;
  }
  if (!length) {
    throw std::runtime_error("reply without Content-Length");
  }
  reply.body_bytes = *length;
  // With 1000 bytes buffered and the blank line found at 196, 800 bytes of body are already here.
  std::size_t have = buffer_.size() - header_end - 4;
  reply.body.assign(buffer_, header_end + 4, std::min(have, std::min(keep, *length)));
  std::string rest;
  if (have > *length) {
    rest = buffer_.substr(header_end + 4 + *length);
  }
  // The header view points into this buffer, so it is replaced only once parsing is done.
  buffer_ = std::move(rest);
  while (have < *length) {
    const std::size_t got = fill();
    // With a length of 1000, 800 held and 300 read, 200 finish the body and 100 stay buffered for
    // the next reply. Bytes past `keep` are counted but not stored.
    const std::size_t used = std::min(got, *length - have);
    if (reply.body.size() < keep) {
      reply.body.append(chunk, std::min(used, keep - reply.body.size()));
    }
    have += used;
    if (got > used) {
      buffer_.append(chunk + used, got - used);
    }
  }
  if (closes) {
    close();
  }
  return reply;
}

HttpReply invoke(HttpClient& client, std::string_view command, std::string_view json_body,
                 std::size_t keep) {
  return client.request("POST", "/invoke/" + std::string(command), json_body,
                        "Content-Type: application/json\r\n", keep);
}

}  // namespace zorvik::bench
