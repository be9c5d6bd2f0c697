/*
 * Carries the main window's size from one run to the next. At setup the saved size is applied and
 * the compact view item is titled to match; later, resizes and close requests write the current
 * state to the file. The file is the only memory of the normal size, so saving a maximized window
 * first reads it back.
 */
#include "shell/window_state.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/home_folder.h"
#include "shell/compact_view.h"
#include "window/installer_window_state.h"
#include "window/main_window.h"

namespace warderlyn::shell {

using window::installer_window_locked;
using window::kMainWindowLabel;
using window::logical_inner_size;

namespace {

// The state to save for the window as it is now; none when its size cannot be read.
std::optional<PersistedWindowState> current_state(framework::AppHandle& app,
                                                  framework::Window& window) {
  auto maximized = window.is_maximized();
  // When the maximized flag cannot be read, the window is treated as not maximized and its present
  // size is saved.
  if (maximized && *maximized) {
    // The maximized size is the screen's; keep the normal size for the next start.
    if (auto saved = load_persisted_window_state(app)) {
      // With 1000 x 700 saved, maximizing on a larger screen writes 1000 x 700 again, now with the
      // flag set.
      return PersistedWindowState{saved->width, saved->height, true};
    }
    return PersistedWindowState{kDefaultSavedSize.width, kDefaultSavedSize.height, true};
  }
  auto size = logical_inner_size(window);
  if (!size) return std::nullopt;
  return PersistedWindowState{normalise_window_edge(size->width),
                              normalise_window_edge(size->height), false};
}

}  // namespace

std::optional<std::string> window_state_path(framework::AppHandle& app) {
  // The build's identifier names the folder, so builds with different identifiers keep separate
  // states.
  return platform::library_path("Application Support/" +
                                std::string(app.build_context().identifier) + "/window-state.json");
}

std::optional<PersistedWindowState> load_persisted_window_state(framework::AppHandle& app) {
  auto path = window_state_path(app);
  if (!path) return std::nullopt;
  auto text = platform::read_file(*path);
  if (!text) return std::nullopt;
  return parse_persisted_window_state(*text);
}

void persist_window_state(framework::AppHandle& app, framework::Window& window) {
  // Events arrive from every window, but there is one file, and another window's size must not
  // replace the main one's.
  if (window.label() != kMainWindowLabel) return;
  if (installer_window_locked(app)) return;
  // A window that cannot be resized has a size the user did not choose. If the property cannot be
  // read, saving goes on.
  if (auto resizable = window.is_resizable(); resizable && !*resizable) return;

  auto state = current_state(app, window);
  if (!state) return;

  auto path = window_state_path(app);
  if (!path) return;
  const std::filesystem::path file(*path);
  if (!file.has_parent_path()) return;
  std::error_code error;
  // A folder that already exists is not an error; the error code form keeps a failure from
  // throwing.
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return;

  (void)platform::write_file(*path, write_persisted_window_state(*state));
}

void restore_window_state(framework::AppHandle& app, framework::Window& window) {
  auto saved = load_persisted_window_state(app);
  if (!saved) return;
  framework::LogicalSize size{saved->width, saved->height};
  // A size far beyond the screen would have the page drawn at that size, which can take the web
  // process minutes and gigabytes.
  if (auto screen = window.screen_size(); screen && screen->width >= 1 && screen->height >= 1) {
    size.width = std::min(size.width, std::floor(screen->width));
    size.height = std::min(size.height, std::floor(screen->height));
  }
  (void)window.set_size(size);
  // Comes after the sizing; the other order would resize a window that is already maximized.
  if (saved->maximized) (void)window.maximize();
}

void setup_main_window(framework::AppHandle& app) {
  framework::Window* window = app.get_window(kMainWindowLabel);
  if (!window) return;
  restore_window_state(app, *window);
  // Must follow the restore, because the title is worked out from the window's size: a restored
  // 460 x 560 gives "Open Full View".
  set_mini_tray_label(app, compact_view_item_title(*window));
}

void handle_window_event(framework::AppHandle& app, framework::Window& window,
                         const framework::WindowEvent& event) {
  if (event.kind == framework::WindowEventKind::Resized ||
      event.kind == framework::WindowEventKind::CloseRequested) {
    persist_window_state(app, window);
  }
}

}  // namespace warderlyn::shell
