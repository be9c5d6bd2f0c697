#pragma once
// The plain C++ face of the desktop framework. Everything above src/framework/ talks to the
// window, the tray and the page through these interfaces; the GTK implementation and the test
// fake both provide them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "framework/build_context.h"
#include "framework/invoke.h"
#include "framework/managed_state.h"
#include "json/json.h"

namespace warderlyn::framework {

struct LogicalSize {
  double width = 0;
  double height = 0;
};

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Queries answer device pixels (as the window system reports them); changes take logical units.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  virtual Result<PhysicalSize> inner_size() const = 0;
  virtual Result<double> scale_factor() const = 0;
  virtual Result<bool> is_resizable() const = 0;
  virtual Result<bool> is_maximized() const = 0;
  // The work area of the screen the window is on (or opens on), in logical units.
  virtual Result<LogicalSize> screen_size() const = 0;
  virtual Result<void> set_resizable(bool resizable) = 0;
  virtual Result<void> set_min_size(std::optional<LogicalSize> size) = 0;
  virtual Result<void> set_max_size(std::optional<LogicalSize> size) = 0;
  virtual Result<void> set_size(LogicalSize size) = 0;
  virtual Result<void> center() = 0;
  virtual Result<void> maximize() = 0;
  virtual Result<void> show() = 0;
  virtual Result<void> set_focus() = 0;
};

struct MenuEntry {
  std::string id;  // empty for a separator
  std::string title;
  std::string accelerator;  // framework notation, e.g. "CmdOrCtrl+Q"; empty for none

  static MenuEntry separator() { return {}; }
  bool is_separator() const { return id.empty(); }
};

class Tray {
 public:
  virtual ~Tray() = default;
  virtual Result<void> set_item_title(std::string_view id, std::string_view title) = 0;
  virtual Result<void> set_tooltip(std::string_view tooltip) = 0;
};

enum class WindowEventKind { Resized, CloseRequested, Moved, Focused, ScaleChanged, Destroyed };

struct WindowEvent {
  WindowEventKind kind;
};

enum class TrayEventKind { LeftClick, RightClick, DoubleClick, MenuItem };

struct TrayEvent {
  TrayEventKind kind;
  std::string item_id;  // for MenuItem
};

class AppHandle {
 public:
  virtual ~AppHandle() = default;
  virtual Window* get_window(std::string_view label) = 0;
  virtual Tray& tray() = 0;
  // Sends an event to every window's page; failures are ignored.
  virtual void emit(std::string_view event, const Json& payload) = 0;
  // Calls `put` on the main thread each time a file is put at `path` (created, renamed into place
  // or written), for as long as the program runs; a second watch of a path replaces the first.
  // False when the path cannot be watched.
  virtual bool watch_file(const std::string& path, std::function<void()> put) = 0;
  // Ends the process at once with the status, without close requests.
  [[noreturn]] virtual void exit(int status) = 0;
  // Runs `task` on the main thread; callable from any thread.
  virtual void run_on_main(std::function<void()> task) = 0;
  virtual const BuildContext& build_context() const = 0;
  virtual ManagedState& managed() = 0;

  template <class T>
  T* state() {
    return managed().get<T>();
  }
};

// What the program installs before the event loop starts.
struct AppHooks {
  std::function<void(AppHandle&)> setup;
  std::function<void(AppHandle&, Window&, const WindowEvent&)> window_event;
  std::function<void(AppHandle&, const TrayEvent&)> tray_event;
  std::function<void(AppHandle&, InvokeRequest)> invoke;
  std::vector<MenuEntry> menu;
};

// Builds the one window and the tray from the context, then runs the event loop until the last
// window closes. Only the GTK implementation defines it.
Result<void> run_application(const BuildContext& context, ManagedState state, AppHooks hooks);

}  // namespace warderlyn::framework
