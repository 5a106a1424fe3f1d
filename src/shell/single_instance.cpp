#include "shell/single_instance.hpp"

#include "core/sha256.hpp"

#include <gtk/gtk.h>
#include <xcb/xcb.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace zorvik::shell {
namespace {

// An element of an application id: letters, digits, "_" and "-", not starting with a digit.
std::string valid_element(std::string_view element) {
  std::string out;
  for (const char c : element) {
    const bool allowed = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
    out += allowed && static_cast<unsigned char>(c) < 0x80 ? c : '_';
  }
  if (out.empty() || std::isdigit(static_cast<unsigned char>(out.front())) != 0) {
    out.insert(out.begin(), '_');
  }
  return out;
}

}  // namespace

std::string application_id_for(std::string_view bundle_identifier,
                               const std::filesystem::path& data_folder) {
  std::vector<std::string> elements;
  std::size_t start = 0;
  while (start <= bundle_identifier.size()) {
    const auto dot = bundle_identifier.find('.', start);
    const auto end = dot == std::string_view::npos ? bundle_identifier.size() : dot;
    if (end > start) {
      elements.push_back(valid_element(bundle_identifier.substr(start, end - start)));
    }
    start = end + 1;
  }
  std::error_code error;
  auto canonical = std::filesystem::weakly_canonical(data_folder, error);
  if (error) {
    canonical = data_folder.lexically_normal();
  }
  core::Sha256 digest;
  digest.update(canonical.string());
  elements.push_back("data_" + digest.hex().substr(0, 16));
  if (elements.size() < 2) {
    elements.insert(elements.begin(), "app");
  }
  std::string id;
  for (const auto& element : elements) {
    id += (id.empty() ? "" : ".") + element;
  }
  // An id is at most 255 characters: keep the end, which tells the folders apart.
  return id.size() <= 255 ? id : "app." + id.substr(id.size() - 251);
}

namespace {

// What the X connection itself says when GTK could not open the display, for the message.
std::string x_connection_fault(const char* display) {
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(display, &screen);
  const int fault = xcb_connection_has_error(connection);
  xcb_disconnect(connection);
  switch (fault) {
    case 0:
      return "the display answers now, but did not while GTK opened it";
    case XCB_CONN_CLOSED_PARSE_ERR:
      return "the display name cannot be read";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return "the display has no such screen";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
      return "out of memory";
    default:
      return "no X server accepted the connection";
  }
}

// The variable's value, or null when it is unset or empty.
const char* named_display(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

std::string display_fault() {
  const char* x_display = named_display("DISPLAY");
  if (x_display != nullptr) {
    return std::string(kNoDisplay) + " (DISPLAY=" + x_display + ": " +
           x_connection_fault(x_display) + ")";
  }
  if (const char* wayland_display = named_display("WAYLAND_DISPLAY")) {
    return std::string(kNoDisplay) + " (WAYLAND_DISPLAY=" + wayland_display + ")";
  }
  return std::string(kNoDisplay) + " (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

// GTK's display, opened once for the whole run: the single-instance claim and the window use the
// same connection, so a claim can never be skipped for want of a display that the window then
// finds. On a busy machine a display server that is up can still refuse one connection, so a named
// display is tried a few times before the run is told it has none.
struct DisplayState {
  std::mutex mutex;
  std::optional<std::expected<void, std::string>> opened;
};

DisplayState& display_state() {
  static DisplayState state;
  return state;
}

constexpr std::array kRetryDelays = {std::chrono::milliseconds(100), std::chrono::milliseconds(200),
                                     std::chrono::milliseconds(400), std::chrono::milliseconds(800),
                                     std::chrono::milliseconds(1600)};

std::expected<void, std::string> open_gtk_display() {
  if (gtk_init_check(nullptr, nullptr) != FALSE) {
    return {};
  }
  if (named_display("DISPLAY") != nullptr || named_display("WAYLAND_DISPLAY") != nullptr) {
    for (const auto delay : kRetryDelays) {
      std::this_thread::sleep_for(delay);
      if (gtk_init_check(nullptr, nullptr) != FALSE) {
        return {};
      }
    }
  }
  return std::unexpected(display_fault());
}

}  // namespace

std::expected<void, std::string> init_gtk(const ShellConfig& config) {
  auto& state = display_state();
  std::lock_guard lock(state.mutex);
  if (state.opened) {
    return *state.opened;
  }
  if (g_get_prgname() == nullptr && !config.package_name.empty()) {
    g_set_prgname(config.package_name.c_str());
  }
  if (!config.product_name.empty()) {
    gdk_set_program_class(config.product_name.c_str());
  }
  state.opened = open_gtk_display();
  // The installed icon (the desktop entry's), for the window and the task switcher.
  if (*state.opened && !config.package_name.empty()) {
    gtk_window_set_default_icon_name(config.package_name.c_str());
  }
  return *state.opened;
}

SingleInstance::SingleInstance(GtkApplication* application, InstanceRole role)
    : application_(application), role_(role) {}

SingleInstance::~SingleInstance() {
  if (application_ != nullptr) {
    g_signal_handlers_disconnect_by_data(application_, this);
    g_object_unref(application_);
  }
}

std::expected<std::shared_ptr<SingleInstance>, std::string> SingleInstance::claim(
    const ShellConfig& config, const std::string& application_id) {
  if (!g_application_id_is_valid(application_id.c_str())) {
    return std::unexpected("not a valid application id: " + application_id);
  }
  if (auto display = init_gtk(config); !display) {
    return std::unexpected(display.error());
  }
  GtkApplication* application =
      gtk_application_new(application_id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(application), nullptr, &error)) {
    std::string message = error != nullptr ? error->message : "the session bus refused the id";
    g_clear_error(&error);
    g_object_unref(application);
    return std::unexpected("cannot claim " + application_id + ": " + message);
  }
  if (!g_application_get_is_remote(G_APPLICATION(application))) {
    return std::shared_ptr<SingleInstance>(new SingleInstance(application, InstanceRole::primary));
  }
  // Another run holds the id: ask it to show itself, and make sure the request has left before
  // this process ends.
  g_application_activate(G_APPLICATION(application));
  if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(application))) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  }
  return std::shared_ptr<SingleInstance>(
      new SingleInstance(application, InstanceRole::handed_over));
}

bool SingleInstance::on_session_bus() const {
  return g_application_get_dbus_connection(G_APPLICATION(application_)) != nullptr;
}

// The bus tells a run that another start has asked for it; GTK has already taken the start's
// notification id from the request, so presenting the window completes the launcher's feedback.
void SingleInstance::activated_trampoline(void* application, void* self) {
  auto* instance = static_cast<SingleInstance*>(self);
  if (instance->application_ == application && instance->activated_) {
    instance->activated_();
  }
}

void SingleInstance::on_activate(std::function<void()> activated) {
  const bool first = !activated_;
  activated_ = std::move(activated);
  if (first && role_ == InstanceRole::primary) {
    g_signal_connect(application_, "activate", G_CALLBACK(&SingleInstance::activated_trampoline),
                     this);
  }
}

void SingleInstance::release() {
  if (released_ || role_ != InstanceRole::primary) {
    return;
  }
  released_ = true;
  GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(application_));
  if (bus == nullptr) {
    return;
  }
  // GApplication keeps its name until the process ends; a run that is ending (the exit handler
  // may still flush for a few seconds) must not swallow a new start's request.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
      g_variant_new("(s)", g_application_get_application_id(G_APPLICATION(application_))),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (reply != nullptr) {
    g_variant_unref(reply);
  }
}

}  // namespace zorvik::shell
