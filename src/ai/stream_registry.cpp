#include "ai/stream_registry.hpp"

#include <algorithm>
#include <utility>

namespace zorvik::ai {

StreamGuard::StreamGuard(StreamRegistry* registry, std::string id,
                         std::shared_ptr<StreamCancel> cancel, std::uint64_t serial)
    : registry_(registry), id_(std::move(id)), cancel_(std::move(cancel)), serial_(serial) {}

StreamGuard::StreamGuard(StreamGuard&& other) noexcept
    : registry_(std::exchange(other.registry_, nullptr)),
      id_(std::move(other.id_)),
      cancel_(std::move(other.cancel_)),
      serial_(std::exchange(other.serial_, 0)) {}

StreamGuard& StreamGuard::operator=(StreamGuard&& other) noexcept {
  if (this != &other) {
    release();
    registry_ = std::exchange(other.registry_, nullptr);
    id_ = std::move(other.id_);
    cancel_ = std::move(other.cancel_);
    serial_ = std::exchange(other.serial_, 0);
  }
  return *this;
}

StreamGuard::~StreamGuard() {
  release();
}

void StreamGuard::release() {
  if (registry_ != nullptr) {
    registry_->unregister(id_, serial_);
    registry_ = nullptr;
  }
}

void StreamRegistry::remember(std::deque<std::string>& list, std::string id) {
  if (std::find(list.begin(), list.end(), id) != list.end()) {
    return;
  }
  list.push_back(std::move(id));
  if (list.size() > kRememberedIds) {
    list.pop_front();
  }
}

bool StreamRegistry::take(std::deque<std::string>& list, std::string_view id) {
  const auto found = std::find(list.begin(), list.end(), id);
  if (found == list.end()) {
    return false;
  }
  list.erase(found);
  return true;
}

StreamGuard StreamRegistry::register_stream(std::string id) {
  auto cancel = std::make_shared<StreamCancel>();
  std::uint64_t serial = 0;
  {
    std::lock_guard lock(mutex_);
    serial = next_serial_++;
    // A reused identifier starts a new life: a cancel of its earlier call no longer counts.
    take(ended_, id);
    if (take(early_cancels_, id)) {
      cancel->cancel();
    }
    // Replacing drops the registry's reference to the earlier signal; its call keeps its own.
    entries_.insert_or_assign(id, Entry{cancel, serial});
  }
  return StreamGuard(this, std::move(id), std::move(cancel), serial);
}

bool StreamRegistry::cancel_stream(std::string_view id) {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(id);
  if (found != entries_.end()) {
    found->second.cancel->cancel();
    return true;
  }
  // A cancel for a call that has already ended must not stop a later call under the same id.
  if (std::find(ended_.begin(), ended_.end(), id) == ended_.end()) {
    remember(early_cancels_, std::string(id));
  }
  return false;
}

bool StreamRegistry::contains(std::string_view id) const {
  std::lock_guard lock(mutex_);
  return entries_.contains(id);
}

void StreamRegistry::unregister(const std::string& id, std::uint64_t serial) {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(id);
  if (found == entries_.end() || found->second.serial != serial) {
    return;  // a newer registration owns the identifier now
  }
  entries_.erase(found);
  remember(ended_, id);
}

StreamRegistry& stream_registry() {
  static StreamRegistry* const registry = new StreamRegistry();  // outlives every running call
  return *registry;
}

StreamGuard register_stream(std::string id) {
  return stream_registry().register_stream(std::move(id));
}

bool cancel_stream(std::string_view id) {
  return stream_registry().cancel_stream(id);
}

}  // namespace zorvik::ai
