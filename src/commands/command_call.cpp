#include "commands/command_call.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace zorvik::commands {
namespace {

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool HeaderNameLess::operator()(std::string_view left, std::string_view right) const {
  return std::ranges::lexicographical_compare(
      left, right, [](char a, char b) { return ascii_lower(a) < ascii_lower(b); });
}

ReplyHandle::ReplyHandle(Sink sink) : sink_(std::move(sink)) {}

ReplyHandle::ReplyHandle(ReplyHandle&& other) noexcept
    : sink_(std::move(other.sink_)), answered_(other.answered_) {
  other.sink_ = nullptr;
  other.answered_ = true;
}

ReplyHandle& ReplyHandle::operator=(ReplyHandle&& other) noexcept {
  sink_ = std::move(other.sink_);
  answered_ = other.answered_;
  other.sink_ = nullptr;
  other.answered_ = true;
  return *this;
}

void ReplyHandle::resolve(std::string value_json) {
  answer(ReplyOutcome::resolved, std::move(value_json));
}

void ReplyHandle::reject(std::string error_json) {
  answer(ReplyOutcome::rejected, std::move(error_json));
}

void ReplyHandle::answer(ReplyOutcome outcome, std::string json) {
  if (answered_) {
    // The front end holds one promise per call: a second answer means the dispatch is broken.
    std::fputs("zorvik: a command call was answered twice\n", stderr);
    std::abort();
  }
  answered_ = true;
  if (sink_) {
    auto sink = std::move(sink_);
    sink_ = nullptr;
    sink(outcome, std::move(json));
  }
}

std::string command_not_found_text(std::string_view name) {
  return fmt::format("Command {} not found", name);
}

std::string command_not_found_json(std::string_view name) {
  return nlohmann::json(command_not_found_text(name))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zorvik::commands
