#pragma once
// Shared pieces of the GTK implementation; nothing outside src/framework/gtk/ includes this.

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/text_check.h"

#include "framework/app.h"
#include "framework/file_watch.h"

namespace warderlyn::framework::gtk {

class GtkAppHandle;

class GtkWindowHandle final : public Window {
 public:
  GtkWindowHandle(std::string label, GtkWindow* window);
  std::string label() const override { return label_; }
  Result<PhysicalSize> inner_size() const override;
  Result<double> scale_factor() const override;
  Result<bool> is_resizable() const override;
  Result<bool> is_maximized() const override;
  Result<LogicalSize> screen_size() const override;
  Result<void> set_resizable(bool resizable) override;
  Result<void> set_min_size(std::optional<LogicalSize> size) override;
  Result<void> set_max_size(std::optional<LogicalSize> size) override;
  Result<void> set_size(LogicalSize size) override;
  Result<void> center() override;
  Result<void> maximize() override;
  Result<void> show() override;
  Result<void> set_focus() override;

  GtkWindow* native() const { return window_; }
  void forget() { window_ = nullptr; }
  // The window system answered with the window's actual size: nothing asked for is pending.
  void configured() { requested_size_.reset(); }

 private:
  Result<void> apply_geometry_hints();
  Result<GdkRectangle> work_area() const;
  Result<void> require_window() const;

  std::string label_;
  GtkWindow* window_;
  std::optional<LogicalSize> min_size_;
  std::optional<LogicalSize> max_size_;
  // Asked for but not yet taken: GTK reports the old size until the window system answers.
  std::optional<std::pair<int, int>> requested_size_;
};

class IndicatorTray final : public Tray {
 public:
  IndicatorTray(GtkAppHandle& app, const std::vector<MenuEntry>& menu, std::string_view identifier,
                std::string_view icon_path);
  Result<void> set_item_title(std::string_view id, std::string_view title) override;
  Result<void> set_tooltip(std::string_view tooltip) override;

 private:
  AppIndicator* indicator_ = nullptr;
  std::map<std::string, GtkWidget*, std::less<>> items_;
};

// The web view with its context, scheme handler, bridge and navigation policy.
struct WebViewSetup {
  WebKitWebContext* context = nullptr;
  WebKitWebView* view = nullptr;
  std::string origin;  // pages of this origin may invoke commands
  std::string start_uri;
};

Result<WebViewSetup> create_web_view(GtkAppHandle& app, bool automation);

class GtkAppHandle final : public AppHandle {
 public:
  GtkAppHandle(const BuildContext& context, ManagedState state, AppHooks hooks);

  Window* get_window(std::string_view label) override;
  Tray& tray() override { return *tray_; }
  void emit(std::string_view event, const Json& payload) override;
  bool watch_file(const std::string& path, std::function<void()> put) override;
  [[noreturn]] void exit(int status) override;
  void run_on_main(std::function<void()> task) override;
  const BuildContext& build_context() const override { return context_; }
  ManagedState& managed() override { return state_; }

  const AppHooks& hooks() const { return hooks_; }
  void set_tray(std::unique_ptr<IndicatorTray> tray) { tray_ = std::move(tray); }
  void set_main_window(std::unique_ptr<GtkWindowHandle> window, WebKitWebView* view);
  WebKitWebView* main_view() const { return view_; }
  GtkWindowHandle* main_window() const { return window_.get(); }
  const std::string& bridge_token() const { return token_; }

  // Large replies the page may ask for the slices of; main thread only. A reply is forgotten
  // once its last slice has been asked for, once the web process has taken its file, or when a
  // new page loads, since nobody is left to ask.
  std::uint64_t keep_reply(std::shared_ptr<const TextStore> text,
                           std::vector<json::TextStep> steps);
  // The text that step `step` of a kept reply reads, valid until the next call.
  std::optional<std::string_view> reply_slice(std::uint64_t id, std::size_t step);
  void forget_reply(std::uint64_t id) { replies_.erase(id); }
  void forget_replies() { replies_.clear(); }

 private:
  const BuildContext& context_;
  ManagedState state_;
  AppHooks hooks_;
  std::unique_ptr<IndicatorTray> tray_;
  std::unique_ptr<GtkWindowHandle> window_;
  WebKitWebView* view_ = nullptr;
  std::string token_;
  struct KeptReply {
    std::shared_ptr<const TextStore> text;
    std::vector<json::TextStep> steps;
    std::size_t last_slice = 0;
  };
  std::map<std::uint64_t, KeptReply> replies_;
  // The text of a reply already forgotten, kept until the next slice is asked for.
  std::shared_ptr<const TextStore> last_text_;
  std::uint64_t next_reply_id_ = 1;
  std::map<std::string, std::unique_ptr<FileWatch>> file_watches_;
};

// Folders the framework keeps under the user's home, created on demand; empty when there is no
// usable home folder.
std::string web_data_folder();
std::string tray_icon_folder(std::string_view identifier);

}  // namespace warderlyn::framework::gtk
