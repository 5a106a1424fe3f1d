#include "core/desktop_open.hpp"

#include "core/runtime.hpp"

#include <memory>
#include <string>

namespace zorvik::core {

std::expected<void, SpawnError> open_with_desktop(std::string_view target) {
  SubprocessOptions options;
  options.program = "xdg-open";
  options.args = {std::string(target)};
  auto child = Subprocess::start(std::move(options));
  if (!child) {
    return std::unexpected(std::move(child.error()));
  }
  // Dropping the handle would stop the opener, so the collecting task keeps it.
  auto running = std::make_shared<Subprocess>(std::move(*child));
  Runtime::instance().spawn_blocking([running] { running->wait(); });
  return {};
}

}  // namespace zorvik::core
