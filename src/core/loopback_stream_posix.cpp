// The raw form of the loopback helper: a listening socket on 127.0.0.1, an accept thread that
// stops at the connection cap (or makes room by closing an idle connection), and connections
// served on the blocking pool.
#include "core/loopback_server.hpp"

#include "core/runtime.hpp"
#include "core/unique_fd.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace zorvik::core {
namespace {

using Clock = std::chrono::steady_clock;

std::error_code last_error() {
  return std::error_code(errno, std::system_category());
}

int milliseconds_until(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Waits for `events` on `fd` until `deadline`: true when ready (or in error, which the next
// call reports), false at the deadline.
bool wait_ready(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, milliseconds_until(deadline));
    if (ready > 0) {
      return true;
    }
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready < 0 || Clock::now() >= deadline) {
      return ready < 0;
    }
  }
}

bool loopback_peer(const sockaddr_storage& peer) {
  if (peer.ss_family == AF_INET) {
    const auto& address = reinterpret_cast<const sockaddr_in&>(peer);
    return (ntohl(address.sin_addr.s_addr) >> 24) == 127;
  }
  if (peer.ss_family == AF_INET6) {
    const auto& address = reinterpret_cast<const sockaddr_in6&>(peer);
    return IN6_IS_ADDR_LOOPBACK(&address.sin6_addr);
  }
  return false;
}

}  // namespace

LoopbackStream::~LoopbackStream() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

std::expected<std::size_t, LoopbackStream::ReadFailure> LoopbackStream::read_some(
    std::span<char> buffer, Clock::time_point deadline) {
  for (;;) {
    const ssize_t got = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (got > 0) {
      return static_cast<std::size_t>(got);
    }
    if (got == 0) {
      return std::unexpected(ReadFailure::closed);
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      return std::unexpected(ReadFailure::failed);
    }
    if (Clock::now() >= deadline || !wait_ready(fd_, POLLIN, deadline)) {
      return std::unexpected(ReadFailure::timed_out);
    }
  }
}

bool LoopbackStream::write_all(std::string_view bytes, std::chrono::milliseconds stall_limit) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) {
      continue;
    }
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto deadline = Clock::now() + stall_limit;
      if (wait_ready(fd_, POLLOUT, deadline) && Clock::now() < deadline) {
        continue;
      }
    }
    return false;
  }
  return true;
}

void LoopbackStream::begin_request() {
  if (auto on_request = std::exchange(on_request_, nullptr)) {
    on_request();
  }
}

void LoopbackStream::finish(std::chrono::milliseconds linger) {
  if (::shutdown(fd_, SHUT_WR) != 0) {
    return;
  }
  const auto deadline = Clock::now() + linger;
  char dropped[4096];
  while (read_some(dropped, deadline)) {
  }
}

struct LoopbackListener::Impl {
  UniqueFd listening;
  UniqueFd wake;  // an eventfd: written once to stop the accept thread
  LoopbackListenerSettings settings;
  Serve serve;
  std::thread thread;

  // Shared with the connections, which may outlive the listener.
  struct Count {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t open = 0;  // guarded by mutex
    bool stop = false;     // guarded by mutex
    // The connections that have not begun a request, by accept order (oldest first), with
    // their descriptors. A connection leaves before its descriptor is closed, so a descriptor
    // shut down from here is always still its own.
    std::map<std::uint64_t, int> idle;  // guarded by mutex
    std::uint64_t next_id = 0;          // guarded by mutex

    void forget(std::uint64_t id) {
      std::lock_guard lock(mutex);
      idle.erase(id);
    }
  };
  std::shared_ptr<Count> count = std::make_shared<Count>();

  // Guarded by count->mutex.
  bool can_make_room() const { return settings.close_idle_at_cap && !count->idle.empty(); }

  // Waits until a connection may be taken: below the cap and something to accept. At the cap, a
  // newcomer waiting makes the oldest idle connection go when the settings say so. False when
  // the listener stops.
  bool wait_for_turn() {
    for (;;) {
      {
        std::unique_lock lock(count->mutex);
        count->changed.wait(lock, [this] {
          return count->stop || count->open < settings.max_connections || can_make_room();
        });
        if (count->stop) {
          return false;
        }
      }
      pollfd entries[2] = {{listening.get(), POLLIN, 0}, {wake.get(), POLLIN, 0}};
      const int ready = ::poll(entries, 2, -1);
      if (ready < 0 && errno == EINTR) {
        continue;
      }
      if (entries[1].revents != 0) {
        return false;
      }
      if (ready <= 0) {
        continue;
      }
      std::unique_lock lock(count->mutex);
      if (count->open >= settings.max_connections) {
        if (can_make_room()) {
          // Its reads and writes fail at once, so its handler ends and frees the place.
          const auto oldest = count->idle.begin();
          ::shutdown(oldest->second, SHUT_RDWR);
          count->idle.erase(oldest);
        }
        count->changed.wait(
            lock, [this] { return count->stop || count->open < settings.max_connections; });
      }
      return !count->stop;
    }
  }

  void accept_loop() {
    while (wait_for_turn()) {
      sockaddr_storage peer{};
      socklen_t peer_size = sizeof peer;
      const int fd =
          ::accept4(listening.get(), reinterpret_cast<sockaddr*>(&peer), &peer_size, SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) {
          continue;
        }
        // Descriptors or memory used up: wait a little, or for the stop.
        pollfd entry{wake.get(), POLLIN, 0};
        ::poll(&entry, 1, static_cast<int>(settings.accept_retry.count()));
        continue;
      }
      if (!loopback_peer(peer)) {
        ::close(fd);
        continue;
      }
      std::uint64_t id = 0;
      {
        std::lock_guard lock(count->mutex);
        ++count->open;
        id = count->next_id++;
        if (settings.close_idle_at_cap) {
          count->idle.emplace(id, fd);
        }
      }
      Runtime::instance().spawn_blocking([fd, id, serve = serve, count = count] {
        {
          LoopbackStream stream(fd, [count, id] { count->forget(id); });
          try {
            serve(stream);
          } catch (...) {
            // A failing connection affects only itself.
          }
          count->forget(id);
        }
        std::lock_guard lock(count->mutex);
        --count->open;
        count->changed.notify_all();
      });
    }
  }
};

std::expected<std::unique_ptr<LoopbackListener>, std::error_code> LoopbackListener::start(
    LoopbackListenerSettings settings, Serve serve) {
  UniqueFd socket_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket_fd) {
    return std::unexpected(last_error());
  }
  const int on = 1;
  ::setsockopt(socket_fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(settings.port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(socket_fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket_fd.get(), settings.backlog) != 0) {
    return std::unexpected(last_error());
  }
  socklen_t size = sizeof address;
  if (::getsockname(socket_fd.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return std::unexpected(last_error());
  }
  UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake) {
    return std::unexpected(last_error());
  }

  std::unique_ptr<LoopbackListener> listener(new LoopbackListener());
  listener->port_ = ntohs(address.sin_port);
  listener->impl_ = std::make_unique<Impl>();
  auto& impl = *listener->impl_;
  impl.listening = std::move(socket_fd);
  impl.wake = std::move(wake);
  impl.settings = settings;
  impl.serve = std::move(serve);
  impl.thread = std::thread([&impl] { impl.accept_loop(); });
  return listener;
}

LoopbackListener::~LoopbackListener() {
  if (!impl_) {
    return;
  }
  {
    std::lock_guard lock(impl_->count->mutex);
    impl_->count->stop = true;
  }
  impl_->count->changed.notify_all();
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(impl_->wake.get(), &one, sizeof one);
  if (impl_->thread.joinable()) {
    impl_->thread.join();
  }
  impl_->listening.reset();
}

}  // namespace zorvik::core
