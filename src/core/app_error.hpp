// The error record that most commands reject with. `code` and `reason` are always string
// literals of the program; `message`, `detail` and `hint` are owned texts. A blank detail is
// never stored, so the JSON never carries an empty `detail`.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace zorvik::core {

namespace record {
struct Table;
}  // namespace record

struct AppError {
  const char* code = "internal";
  std::string message;
  std::optional<std::string> detail;
  std::optional<std::string> hint;
  const char* reason = nullptr;  // null means unset

  bool operator==(const AppError& other) const;
  // {code, message, detail?, hint?, reason?}: unset members are left out.
  static const record::Table& fields();
};

template <typename T>
using Result = std::expected<T, AppError>;
using Status = std::expected<void, AppError>;

// Every message is made short enough to show: a value echoed into it (an id, a name, a path the
// caller sent) that runs on for more than 160 characters without a space keeps its first 40 and
// last 20 characters around "…", and a text that still holds more than 600 characters keeps its
// start and "…". Cuts fall between whole characters, and a combining mark stays with its letter.
// Invalid UTF-8 is replaced first. `app_error_new` applies it, and so do the command replies.
inline constexpr std::size_t kMaxErrorMessageChars = 600;
std::string shorten_echoes(std::string_view text);

// A detail is for support and keeps its words as they came (a service's error body is already
// cut to its own length), up to 8000 characters: past them its start and "…".
inline constexpr std::size_t kMaxErrorDetailChars = 8000;
std::string cap_chars(std::string_view text, std::size_t max_chars);

AppError app_error_new(const char* code, std::string message);

// Replaces the detail with `detail` unless it is empty or only Unicode white space, in which
// case the error comes back unchanged (an earlier detail stays).
AppError error_with_detail(AppError error, std::string detail);

// `code` "io": "<context> ไม่สำเร็จ ตรวจพื้นที่ว่างและสิทธิ์ของโฟลเดอร์" with the OS text as detail.
AppError app_error_io(std::string_view context, const std::error_code& error);
AppError app_error_io(std::string_view context, std::string os_error_text);

// The same record for background work that failed before producing its own result (an
// exception escaped it, or it was abandoned); `failure` names the task and what happened.
AppError app_error_io_boxed(std::string_view context, std::string failure);

// {code, message, detail?, hint?, reason?} in that order; unset members are left out.
nlohmann::ordered_json serialize_app_error(const AppError& error);

// True when `text` is empty or holds only Unicode white space (as a trim would remove).
bool is_blank(std::string_view text);

// `text` without leading and trailing Unicode white space.
std::string trim_unicode(std::string_view text);

// The White_Space property of Unicode, which is what a standard trim removes.
bool is_unicode_space(char32_t cp);

}  // namespace zorvik::core
