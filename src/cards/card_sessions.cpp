#include "cards/card_sessions.hpp"

#include <unistd.h>

namespace zorvik::cards {

CardSession::CardSession(CardEncoder encoder) : encoder_(std::move(encoder)) {}

std::optional<std::filesystem::path> CardSession::running_output() const {
  std::lock_guard lock(mutex_);
  if (!encoder_) {
    return std::nullopt;
  }
  return encoder_->output;
}

std::optional<CardEncoder> CardSession::take_encoder() {
  std::lock_guard lock(mutex_);
  return std::exchange(encoder_, std::nullopt);
}

CardSessionRegistry& CardSessionRegistry::instance() {
  static auto* registry = new CardSessionRegistry();  // never destroyed: workers may outlive exit
  return *registry;
}

bool CardSessionRegistry::add(std::string id, std::shared_ptr<CardSession> session) {
  std::lock_guard lock(mutex_);
  return sessions_.emplace(std::move(id), std::move(session)).second;
}

std::shared_ptr<CardSession> CardSessionRegistry::find(std::string_view id) const {
  std::lock_guard lock(mutex_);
  const auto it = sessions_.find(id);
  return it == sessions_.end() ? nullptr : it->second;
}

std::shared_ptr<CardSession> CardSessionRegistry::remove(std::string_view id) {
  std::lock_guard lock(mutex_);
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) {
    return nullptr;
  }
  auto session = std::move(it->second);
  sessions_.erase(it);
  return session;
}

std::vector<CardSessionEntry> CardSessionRegistry::snapshot() const {
  std::lock_guard lock(mutex_);
  return {sessions_.begin(), sessions_.end()};
}

std::size_t CardSessionRegistry::size() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

bool cards_cancel_session(std::string_view id) {
  const auto session = CardSessionRegistry::instance().remove(id);
  if (!session) {
    return false;
  }
  auto encoder = session->take_encoder();
  if (!encoder) {
    return true;
  }
  // Killed at once: a half-written card is thrown away, so there is nothing to let ffmpeg finish.
  encoder->ffmpeg.kill_group(core::KillMode::immediate);
  encoder->ffmpeg.wait();
  ::unlink(encoder->output.c_str());  // a file ffmpeg never created is already gone
  return true;
}

}  // namespace zorvik::cards
