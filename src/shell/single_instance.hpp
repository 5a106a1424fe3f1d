// One running application per data folder on the desktop session, through GtkApplication's
// uniqueness on the session bus. The first process to claim an application id becomes its
// primary; a later start of the same id hands over to it (the primary is asked to raise its main
// window) and learns that it should end. Without a session bus every claim is primary, and the
// caller's own lock on the data folder keeps two runs apart.
#pragma once

#include "shell/shell.hpp"

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

typedef struct _GtkApplication GtkApplication;

namespace zorvik::shell {

// The application id of a data folder: the bundle identifier's elements, each made valid for an
// id, then "data_" and the first 16 hexadecimal digits of the SHA-256 of the folder's canonical
// path (links resolved as far as the path exists), so that runs on different data folders never
// meet and runs on one folder, however it is named, always do.
std::string application_id_for(std::string_view bundle_identifier,
                               const std::filesystem::path& data_folder);

enum class InstanceRole { primary = 1, handed_over };

class SingleInstance {
 public:
  // Initialises GTK (the program's name and class from `config`, as the window carries them) and
  // claims `application_id`. A later start is `handed_over` once its request to raise the
  // primary's window has left. The error is an English text: no display, or the bus refused.
  static std::expected<std::shared_ptr<SingleInstance>, std::string> claim(
      const ShellConfig& config, const std::string& application_id);

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  InstanceRole role() const { return role_; }
  // Whether the id is held on a session bus; false when none could be reached.
  bool on_session_bus() const;

  // The primary's answer to each later start, on the main thread (the App raises its window).
  void on_activate(std::function<void()> activated);

  // Gives the id up: a start from now on becomes primary itself instead of handing over to a
  // run that is ending. Safe to call more than once.
  void release();

 private:
  SingleInstance(GtkApplication* application, InstanceRole role);
  static void activated_trampoline(void* application, void* self);

  GtkApplication* application_;
  InstanceRole role_;
  bool released_ = false;
  std::function<void()> activated_;
};

// The start of the error of a start without a display (Builder::build, SingleInstance::claim);
// the rest says which display was named and what its connection said.
inline constexpr std::string_view kNoDisplay = "cannot open the display";

// GTK's own start with the program's name and class (the window's WM_CLASS, which the desktop
// entry's StartupWMClass names), done once per process: later calls give the first one's answer.
// The error, when the display cannot be opened, starts with kNoDisplay.
std::expected<void, std::string> init_gtk(const ShellConfig& config);

}  // namespace zorvik::shell
