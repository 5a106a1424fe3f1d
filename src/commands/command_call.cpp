#include "commands/command_call.hpp"

#include "commands/command_list.hpp"
#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/heap_release.hpp"
#include "core/json.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zorvik::commands {
namespace {

// "messages[].raw" as the tokens "messages", "[]", "raw".
std::vector<std::string_view> member_path_tokens(std::string_view member) {
  std::vector<std::string_view> tokens;
  for (std::size_t at = 0; at < member.size();) {
    if (member.substr(at).starts_with("[]")) {
      tokens.push_back("[]");
      at += 2;
    } else if (member[at] == '.') {
      ++at;
    } else {
      const auto end = member.find_first_of(".[", at);
      tokens.push_back(member.substr(at, end - at));
      at = end == std::string_view::npos ? member.size() : end;
    }
  }
  return tokens;
}

// True when the object is one of the argument's free JSON values or lies inside one, where keys
// may repeat. The object's path starts with the argument's own name.
bool inside_free_value(const ArgSpec& argument, const core::JsonPathView& object) {
  return std::ranges::any_of(argument.free_values, [&](const std::string& member) {
    std::size_t at = 1;
    for (const auto token : member_path_tokens(member)) {
      if (at == object.size()) {
        return false;
      }
      const bool fits =
          token == "[]" ? object.is_index(at) : !object.is_index(at) && object.token(at) == token;
      if (!fits) {
        return false;
      }
      ++at;
    }
    return true;
  });
}

// While the arguments are read: for each argument whose records refuse a key given twice, the
// first such key (enough to refuse the argument), as a JSON pointer.
class RepeatNotes {
 public:
  explicit RepeatNotes(const CommandSpec* spec) : spec_(spec) {}

  void add(const core::JsonPathView& object, std::string_view key) {
    if (spec_ == nullptr) {
      return;
    }
    if (object.size() == 0) {
      // An argument given again: its earlier value is gone, and what was found inside it.
      std::erase_if(notes_, [&](const Note& note) { return note.argument == key; });
      return;
    }
    const std::string argument = object.token(0);
    const auto declared = std::ranges::find(spec_->args, argument, &ArgSpec::name);
    if (declared == spec_->args.end() || !declared->refuses_repeated_keys ||
        inside_free_value(*declared, object)) {
      return;
    }
    const auto noted = std::ranges::find(notes_, argument, &Note::argument);
    if (noted == notes_.end()) {
      notes_.push_back({argument, object.pointer_to(key), object.size()});
      return;
    }
    // A key repeated around the noted one (its earlier value held the noted key) takes its
    // place, so that the noted key is still in the value that was kept.
    if (object.size() < noted->depth) {
      std::string pointer = object.pointer_to(key);
      if (noted->pointer.starts_with(pointer + "/")) {
        *noted = {argument, std::move(pointer), object.size()};
      }
    }
  }

  std::vector<std::string> take() {
    std::vector<std::string> pointers;
    for (auto& note : notes_) {
      pointers.push_back(std::move(note.pointer));
    }
    return pointers;
  }

 private:
  struct Note {
    std::string argument;
    std::string pointer;
    std::size_t depth;  // of the object that holds the key
  };
  const CommandSpec* spec_;
  std::vector<Note> notes_;
};

}  // namespace

bool HeaderNameLess::operator()(std::string_view left, std::string_view right) const {
  return std::ranges::lexicographical_compare(
      left, right, [](char a, char b) { return core::ascii_lower(a) < core::ascii_lower(b); });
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

void ReplyHandle::resolve_bytes(std::string bytes) {
  answer(ReplyOutcome::resolved_bytes, std::move(bytes));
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

std::expected<void, std::string> set_payload(CommandCall& call, std::string body, bool raw) {
  call.repeated_keys.clear();
  call.body_bytes = body.size();
  // On the length alone, before the body is parsed: parsing holds several times its size.
  const CommandSpec* spec = find_command_spec(call.name);
  if (const std::size_t limit = spec ? spec->max_body_bytes : kDefaultBodyBytes;
      body.size() > limit) {
    const std::size_t size = body.size();
    body = std::string();
    core::release_after_request(size);
    return std::unexpected(nlohmann::json(body_too_large_text(call.name, size, limit))
                               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  if (raw) {
    call.payload = RawBody{std::move(body)};
    return {};
  }
  if (body.empty()) {
    call.payload = nlohmann::json::object();
    return {};
  }
  RepeatNotes notes(spec);
  auto parsed = core::parse_call_arguments(
      body,
      [&](const core::JsonPathView& object, std::string_view key) { notes.add(object, key); });
  if (!parsed) {
    // The reader quotes the token it stopped in, which may be most of the body.
    auto refusal = nlohmann::json(core::shorten_echoes(parsed.error()))
                       .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    core::release_after_request(body.size());
    return std::unexpected(std::move(refusal));
  }
  // Named arguments come in an object; any other value would read as "no arguments" and run the
  // commands whose arguments are all optional.
  if (!parsed->is_object()) {
    return std::unexpected(
        nlohmann::json(fmt::format("the arguments are not a JSON object: {}", parsed->type_name()))
            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  call.payload = std::move(*parsed);
  call.repeated_keys = notes.take();
  return {};
}

std::string body_too_large_text(std::string_view name, std::size_t size, std::size_t limit) {
  return core::shorten_echoes(fmt::format(
      "the arguments are too large: {} bytes, command `{}` takes at most {}", size, name, limit));
}

std::string command_not_found_text(std::string_view name) {
  return core::shorten_echoes(fmt::format("Command {} not found", name));
}

std::string command_not_found_json(std::string_view name) {
  return nlohmann::json(command_not_found_text(name))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zorvik::commands
