/*
 * Plays the framework's part in memory. Window and tray calls are first written to a log, then
 * either fail with an error the test planted or update the fake state. Emits and main-thread tasks
 * are kept under the app's mutex, and tasks run only when the test calls drain. The settler has
 * its own mutex and a condition variable, so a test can wait for a command that finishes on
 * another thread.
 */
#include "support/fake_app.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/build_settings.h"

namespace warderlyn::testing {

namespace {

// "%g" drops trailing zeros, so 1024.0 becomes "1024" and 1.5 stays "1.5". It keeps six
// significant digits: 1234567 would read "1.23457e+06".
std::string format_number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

std::string format_size(const std::optional<framework::LogicalSize>& size) {
  if (!size) return "none";
  return format_number(size->width) + "x" + format_number(size->height);
}

}  // namespace

framework::BuildContext desktop_build_context() {
  framework::BuildContext context = app::kDesktopBuild;
  context.default_gateway_url = "https://gateway.invalid";  // never a real gateway from a test
  return context;
}

FakeWindow::FakeWindow(std::string label, State initial)
    : state(std::move(initial)), label_(std::move(label)) {}

void FakeWindow::fail(std::string operation, std::string error) {
  failures_[std::move(operation)] = std::move(error);
}

void FakeWindow::clear_failures() { failures_.clear(); }

std::optional<std::string> FakeWindow::failure(std::string_view operation) const {
  auto it = failures_.find(operation);
  if (it == failures_.end()) return std::nullopt;
  return it->second;
}

// The line is logged before the planted failure is looked up, which is how failed calls end up in
// `changes` too. The setters touch `state` only after this succeeds. `warderlyn::fail` is
// qualified because the member `fail` would hide it.
Result<void> FakeWindow::change(std::string line, std::string_view operation) {
  changes.push_back(std::move(line));
  if (auto error = failure(operation)) return warderlyn::fail(*error);
  return success();
}

std::string FakeWindow::label() const { return label_; }

// Queries like this one can be made to fail but leave no line in `changes`, which holds change
// calls only.
Result<framework::PhysicalSize> FakeWindow::inner_size() const {
  if (auto error = failure("inner_size")) return warderlyn::fail(*error);
  return state.inner_size;
}

Result<double> FakeWindow::scale_factor() const {
  if (auto error = failure("scale_factor")) return warderlyn::fail(*error);
  return state.scale_factor;
}

Result<bool> FakeWindow::is_resizable() const {
  if (auto error = failure("is_resizable")) return warderlyn::fail(*error);
  return state.resizable;
}

Result<bool> FakeWindow::is_maximized() const {
  if (auto error = failure("is_maximized")) return warderlyn::fail(*error);
  return state.maximized;
}

Result<framework::LogicalSize> FakeWindow::screen_size() const {
  if (auto error = failure("screen_size")) return warderlyn::fail(*error);
  return state.screen;
}

Result<void> FakeWindow::set_resizable(bool resizable) {
  Result<void> outcome =
      change(std::string("set_resizable ") + (resizable ? "true" : "false"), "set_resizable");
  if (outcome) state.resizable = resizable;
  return outcome;
}

Result<void> FakeWindow::set_min_size(std::optional<framework::LogicalSize> size) {
  Result<void> outcome = change("set_min_size " + format_size(size), "set_min_size");
  if (outcome) state.min_size = size;
  return outcome;
}

Result<void> FakeWindow::set_max_size(std::optional<framework::LogicalSize> size) {
  Result<void> outcome = change("set_max_size " + format_size(size), "set_max_size");
  if (outcome) state.max_size = size;
  return outcome;
}

Result<void> FakeWindow::set_size(framework::LogicalSize size) {
  Result<void> outcome = change("set_size " + format_size(size), "set_size");
  if (outcome) {
    // Logical size times scale factor gives device pixels: 1024x768 at 1.5 is stored as 1536x1152.
    // The size is not held to min_size or max_size, so a test can see exactly what was asked for.
    state.inner_size = {static_cast<std::uint32_t>(std::lround(size.width * state.scale_factor)),
                        static_cast<std::uint32_t>(std::lround(size.height * state.scale_factor))};
  }
  return outcome;
}

Result<void> FakeWindow::center() { return change("center", "center"); }

Result<void> FakeWindow::maximize() {
  Result<void> outcome = change("maximize", "maximize");
  // Only the flag changes; inner_size keeps its earlier value.
  if (outcome) state.maximized = true;
  return outcome;
}

Result<void> FakeWindow::show() {
  Result<void> outcome = change("show", "show");
  if (outcome) state.visible = true;
  return outcome;
}

Result<void> FakeWindow::set_focus() {
  Result<void> outcome = change("set_focus", "set_focus");
  if (outcome) state.focused = true;
  return outcome;
}

void FakeTray::fail(std::string operation, std::string error) {
  failures_[std::move(operation)] = std::move(error);
}

Result<void> FakeTray::set_item_title(std::string_view id, std::string_view title) {
  // `retitles` gets the attempt even when it then fails, while `item_titles` shows only titles
  // that took effect.
  retitles.emplace_back(std::string(id), std::string(title));
  if (auto it = failures_.find("set_item_title"); it != failures_.end())
    return warderlyn::fail(it->second);
  item_titles[std::string(id)] = std::string(title);
  return success();
}

Result<void> FakeTray::set_tooltip(std::string_view tooltip) {
  tooltips.emplace_back(tooltip);
  if (auto it = failures_.find("set_tooltip"); it != failures_.end())
    return warderlyn::fail(it->second);
  return success();
}

FakeApp::FakeApp(framework::BuildContext context) : context_(context) { add_window("main"); }

// Creates "main" again if the test removed it, so the reference returned is always usable. The
// downcast holds because windows_ contains nothing but FakeWindow objects.
FakeWindow& FakeApp::main_window() {
  auto* window = static_cast<FakeWindow*>(get_window("main"));
  if (!window) return add_window("main");
  return *window;
}

// Each window sits behind its own pointer, so references handed out earlier survive growth of the
// vector. Labels are not checked for duplicates; get_window returns the first match.
FakeWindow& FakeApp::add_window(std::string label, FakeWindow::State state) {
  windows_.push_back(std::make_unique<FakeWindow>(std::move(label), std::move(state)));
  return *windows_.back();
}

// Destroys every window with this label, so references and pointers to them must not be used
// afterwards.
void FakeApp::remove_window(std::string_view label) {
  std::erase_if(windows_, [&](const auto& window) { return window->label() == label; });
}

framework::Window* FakeApp::get_window(std::string_view label) {
  for (auto& window : windows_) {
    if (window->label() == label) return window.get();
  }
  return nullptr;
}

void FakeApp::emit(std::string_view event, const Json& payload) {
  std::lock_guard lock(mutex_);
  emitted_.push_back({std::string(event), payload});
}

bool FakeApp::watch_file(const std::string& path, std::function<void()> put) {
  // A path has one watch: a second call for the same path replaces the first callback. This map is
  // not guarded by mutex_.
  file_watches_[path] = std::move(put);
  return true;
}

bool FakeApp::put_file(const std::string& path) {
  auto watch = file_watches_.find(path);
  if (watch == file_watches_.end()) return false;
  // Runs on the caller's thread, and the watch stays in place, so each further put_file calls it
  // again.
  watch->second();
  return true;
}

std::vector<FakeApp::Emitted> FakeApp::emitted() const {
  std::lock_guard lock(mutex_);
  return emitted_;
}

// The throw unwinds to the test, which can catch FakeExit and check the status. Code after the
// exit call does not run, as in a real exit.
void FakeApp::exit(int status) { throw FakeExit{status}; }

void FakeApp::run_on_main(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

// Takes one task at a time until the queue is empty. If a task queues another, both run and the
// result is 2; a task that always queues itself again would keep this from returning.
std::size_t FakeApp::drain() {
  std::size_t ran = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return ran;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs with the mutex released, since the task may call run_on_main or emit, which lock it
    // again. If the task throws, it has already left the queue and the later ones stay queued.
    task();
    ++ran;
  }
}

std::size_t FakeApp::queued_tasks() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

void RecordingSettler::resolve(Json value) {
  std::lock_guard lock(mutex_);
  // The first settle wins, whether resolve or reject; later ones only raise the count. So at most
  // one of resolved_ and rejected_ is set, and a double settle can still be detected.
  if (count_++ == 0) resolved_ = std::move(value);
  settled_.notify_all();
}

void RecordingSettler::reject(std::string error) {
  std::lock_guard lock(mutex_);
  if (count_++ == 0) rejected_ = std::move(error);
  settled_.notify_all();
}

std::size_t RecordingSettler::settle_count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

std::optional<Json> RecordingSettler::resolved() const {
  std::lock_guard lock(mutex_);
  return resolved_;
}

std::optional<std::string> RecordingSettler::rejected() const {
  std::lock_guard lock(mutex_);
  return rejected_;
}

bool RecordingSettler::wait(std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // The predicate is checked before sleeping, so a settle that came before this call returns true
  // at once, and a spurious wakeup does not end the wait.
  return settled_.wait_for(lock, limit, [&] { return count_ > 0; });
}

// The request and the caller share one settler, so the outcome stays readable after the request
// has been consumed.
RecordedInvoke make_request(Json message) {
  auto settler = std::make_shared<RecordingSettler>();
  return {framework::InvokeRequest(std::move(message), settler), settler};
}

}  // namespace warderlyn::testing
