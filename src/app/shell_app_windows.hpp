// The application's windows as the commands reach them (app_windows.hpp), over the shell. Each
// call is carried to the main thread and waited for, so it must come from another thread (the
// long commands run on the blocking pool).
#pragma once

#include "app/app_windows.hpp"
#include "shell/shell.hpp"

#include <memory>

namespace zorvik::app {

// `app` must outlive every call (it lives until the process ends).
std::shared_ptr<AppWindows> shell_app_windows(shell::App& app);

}  // namespace zorvik::app
