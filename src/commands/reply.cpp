#include "commands/reply.hpp"

#include <fmt/format.h>

namespace zorvik::commands {

Reply Reply::app_error(const core::AppError& error) {
  return Reply(Body(core::serialize_app_error(error)), ErrorShape::app_error);
}

Reply Reply::text_error(std::string message) {
  return Reply(Body(nlohmann::json(core::shorten_echoes(message))), ErrorShape::text);
}

Reply Reply::ai_error(std::string_view code, std::string message) {
  nlohmann::ordered_json body;
  body["code"] = code;
  body["message"] = core::shorten_echoes(message);
  return Reply(Body(std::move(body)), ErrorShape::ai_error);
}

Reply Reply::social_error(std::string_view code, std::string message, bool retry) {
  nlohmann::ordered_json body;
  body["code"] = code;
  body["message"] = core::shorten_echoes(message);
  body["retry"] = retry;
  return Reply(Body(std::move(body)), ErrorShape::social_error);
}

Reply::Reply(const ArgError& error) : Reply(text_error(error.text)) {
  argument_error_ = true;
}

Reply::Reply(const core::AppError& error) : Reply(app_error(error)) {}

Reply Reply::ok_json_text(std::string json) {
  return Reply(Body(JsonText{std::move(json)}), std::nullopt);
}

Reply Reply::ok_bytes(std::string bytes) {
  return Reply(Body(RawBytes{std::move(bytes)}), std::nullopt);
}

std::string Reply::dump() const {
  return std::visit(
      [](const auto& value) -> std::string {
        using V = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<V, JsonText>) {
          return value.text;
        } else if constexpr (std::is_same_v<V, RawBytes>) {
          return value.bytes;
        } else {
          return value.dump();
        }
      },
      body_);
}

std::string Reply::take_json() && {
  if (auto* written = std::get_if<JsonText>(&body_)) {
    return std::move(written->text);
  }
  if (auto* bytes = std::get_if<RawBytes>(&body_)) {
    return std::move(bytes->bytes);
  }
  return dump();
}

Reply internal_error(ErrorShape shape, std::string_view failure) {
  switch (shape) {
    case ErrorShape::app_error: {
      auto error = core::app_error_new("internal", std::string(kInternalMessage));
      return Reply::app_error(core::error_with_detail(std::move(error), std::string(failure)));
    }
    case ErrorShape::text:
      return Reply::text_error(fmt::format("{} ({})", kInternalMessage, failure));
    case ErrorShape::ai_error:
      return Reply::ai_error("internal", fmt::format("{} ({})", kInternalMessage, failure));
    case ErrorShape::social_error:
      return Reply::social_error("internal", fmt::format("{} ({})", kInternalMessage, failure),
                                 false);
  }
  return Reply::text_error(fmt::format("{} ({})", kInternalMessage, failure));
}

}  // namespace zorvik::commands
