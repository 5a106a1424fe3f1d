/*
 * Passes the bytes to `write_file_replace` and turns a failure's system text into an `io` error
 * under the caller's context.
 */
#include "core/write_atomic.hpp"

#include "core/atomic_file.hpp"

namespace zorvik::core {

Status write_atomic(const std::filesystem::path& target, std::string_view bytes,
                    std::string_view context) {
  if (const auto written = write_file_replace(target, bytes); !written) {
    return std::unexpected(app_error_io(context, written.error().os_text()));
  }
  return {};
}

}  // namespace zorvik::core
