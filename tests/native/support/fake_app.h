#pragma once
// A display-free stand-in for the framework: one application with fake windows and a fake tray
// that record what was done to them, recorded emits, a main-thread queue the test drains by hand,
// and an exit that throws instead of ending the process. Free of any test framework, so fuzz
// targets can link it too. Windows and tray belong to the test's thread; emits, the task queue
// and RecordingSettler may be used from any thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/app.h"
#include "framework/invoke.h"
#include "json/json.h"

namespace warderlyn::testing {

// Thrown by FakeApp::exit; deliberately not a std::exception, so nothing catches it by accident.
struct FakeExit {
  int status;
};

// The context of the desktop build.
framework::BuildContext desktop_build_context();

struct FakeWindowState {
  framework::PhysicalSize inner_size{1280, 840};  // device pixels
  double scale_factor = 1.0;
  bool resizable = true;
  bool maximized = false;
  framework::LogicalSize screen{1920, 1080};
  bool visible = true;
  bool focused = false;
  std::optional<framework::LogicalSize> min_size;
  std::optional<framework::LogicalSize> max_size;
};

class FakeWindow : public framework::Window {
 public:
  using State = FakeWindowState;

  explicit FakeWindow(std::string label = "main", State state = {});

  // Set freely by the test; changes update it (a logical size is stored times the scale factor).
  State state;
  // One line per change call in order, failed ones included: "set_size 1024x768",
  // "set_min_size none", "set_resizable false", "center", "maximize", "show", "set_focus".
  std::vector<std::string> changes;

  // From now on the named operation ("set_size", "inner_size", ...) fails with `error` and leaves
  // the state alone.
  void fail(std::string operation, std::string error);
  void clear_failures();

  std::string label() const override;
  Result<framework::PhysicalSize> inner_size() const override;
  Result<double> scale_factor() const override;
  Result<bool> is_resizable() const override;
  Result<bool> is_maximized() const override;
  Result<framework::LogicalSize> screen_size() const override;
  Result<void> set_resizable(bool resizable) override;
  Result<void> set_min_size(std::optional<framework::LogicalSize> size) override;
  Result<void> set_max_size(std::optional<framework::LogicalSize> size) override;
  Result<void> set_size(framework::LogicalSize size) override;
  Result<void> center() override;
  Result<void> maximize() override;
  Result<void> show() override;
  Result<void> set_focus() override;

 private:
  std::optional<std::string> failure(std::string_view operation) const;
  Result<void> change(std::string line, std::string_view operation);

  std::string label_;
  std::map<std::string, std::string, std::less<>> failures_;
};

class FakeTray : public framework::Tray {
 public:
  std::map<std::string, std::string> item_titles;             // current title per item id
  std::vector<std::pair<std::string, std::string>> retitles;  // every set_item_title, in order
  std::vector<std::string> tooltips;                          // every set_tooltip, in order

  // From now on "set_item_title" or "set_tooltip" fails with `error` (the call is still recorded).
  void fail(std::string operation, std::string error);

  Result<void> set_item_title(std::string_view id, std::string_view title) override;
  Result<void> set_tooltip(std::string_view tooltip) override;

 private:
  std::map<std::string, std::string, std::less<>> failures_;
};

class FakeApp : public framework::AppHandle {
 public:
  struct Emitted {
    std::string event;
    Json payload;
  };

  // With one window "main".
  explicit FakeApp(framework::BuildContext context = desktop_build_context());

  FakeWindow& main_window();
  FakeWindow& add_window(std::string label, FakeWindow::State state = {});
  void remove_window(std::string_view label);
  FakeTray& fake_tray() { return tray_; }

  template <class T>
  T& manage(std::shared_ptr<T> value) {
    T& stored = *value;
    managed_.manage<T>(std::move(value));
    return stored;
  }

  std::vector<Emitted> emitted() const;
  // Tells the watch of `path`, as a file put there would; false when nothing watches it.
  bool put_file(const std::string& path);
  // Runs queued main-thread tasks, also those queued while draining; returns how many ran.
  std::size_t drain();
  std::size_t queued_tasks() const;

  framework::Window* get_window(std::string_view label) override;
  framework::Tray& tray() override { return tray_; }
  void emit(std::string_view event, const Json& payload) override;
  // Recorded, never backed by the file system: put_file tells it.
  bool watch_file(const std::string& path, std::function<void()> put) override;
  [[noreturn]] void exit(int status) override;
  void run_on_main(std::function<void()> task) override;
  const framework::BuildContext& build_context() const override { return context_; }
  framework::ManagedState& managed() override { return managed_; }

 private:
  framework::BuildContext context_;
  std::vector<std::unique_ptr<FakeWindow>> windows_;
  FakeTray tray_;
  framework::ManagedState managed_;
  mutable std::mutex mutex_;
  std::vector<Emitted> emitted_;
  std::deque<std::function<void()>> tasks_;
  std::map<std::string, std::function<void()>> file_watches_;
};

// Records how an invoke message was settled; safe to settle from any thread.
class RecordingSettler : public framework::Settler {
 public:
  void resolve(Json value) override;
  void reject(std::string error) override;

  std::size_t settle_count() const;
  std::optional<Json> resolved() const;
  std::optional<std::string> rejected() const;
  // Blocks until the first settle or until `limit` passes; true when settled.
  bool wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable settled_;
  std::size_t count_ = 0;
  std::optional<Json> resolved_;
  std::optional<std::string> rejected_;
};

struct RecordedInvoke {
  framework::InvokeRequest request;
  std::shared_ptr<RecordingSettler> settler;
};

// An invoke request for `message` whose outcome `settler` records.
RecordedInvoke make_request(Json message);

}  // namespace warderlyn::testing
