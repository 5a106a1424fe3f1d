/*
 * Answers HTTP requests on a loopback port with one reply built in advance, whatever they ask for.
 * The constructor listens and starts the accepting thread, which gives each connection a detached
 * thread running serve. That thread reads a whole request, body included, before sending the
 * shared reply_, then waits for the next on the same connection.
 */
#include "common/floor_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <stdexcept>
#include <string_view>

namespace zorvik::bench {

FloorServer::FloorServer(std::string body) {
  reply_ = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nKeep-Alive: timeout=5\r\n\r\n" + body;
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // The port stays 0, so the kernel picks a free one; getsockname then overwrites address with the
  // port chosen.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(listen_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_fd_, SOMAXCONN) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("the floor server cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

FloorServer::~FloorServer() {
  // Set before the shutdown, which wakes a blocked accept4 with an error; the descriptor is closed
  // only after the join, when accept_loop no longer uses it.
  stopping_ = true;
  ::shutdown(listen_fd_, SHUT_RDWR);
  acceptor_.join();
  ::close(listen_fd_);
}

void FloorServer::accept_loop() {
  while (!stopping_) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // These errors concern one attempt only; any other, including the one shutdown causes, ends
      // the loop.
      if (errno == EINTR || errno == ECONNABORTED) {
        continue;
      }
      return;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Connections end when their client closes them; the process ends the rest.
    std::thread([this, fd] { serve(fd); }).detach();
  }
}

void FloorServer::serve(int fd) {
  std::string buffer;
  char chunk[64 * 1024];
  for (;;) {
    std::size_t header_end;
    // Skipped when the previous recv already brought in the next request's header.
    while ((header_end = buffer.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
      if (got <= 0) {
        ::close(fd);
        return;
      }
      buffer.append(chunk, static_cast<std::size_t>(got));
    }
    // Stays 0 without a length header, so the request ends at its blank line.
    std::size_t length = 0;
    const std::string_view header(buffer.data(), header_end);
    for (const std::string_view name : {"Content-Length: ", "content-length: "}) {
      if (const auto at = header.find(name); at != std::string_view::npos) {
        const char* first = header.data() + at + name.size();
        std::from_chars(first, header.data() + header.size(), length);
      }
    }
    // The 4 is the blank line's "\r\n\r\n": a header_end of 120 and a length of 30 need 154 bytes.
    while (buffer.size() < header_end + 4 + length) {
      const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
      if (got <= 0) {
        ::close(fd);
        return;
      }
      buffer.append(chunk, static_cast<std::size_t>(got));
    }
    // Bytes past this request stay as the start of the next.
    buffer.erase(0, header_end + 4 + length);
    if (::send(fd, reply_.data(), reply_.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(reply_.size())) {
      ::close(fd);
      return;
    }
  }
}

}  // namespace zorvik::bench
