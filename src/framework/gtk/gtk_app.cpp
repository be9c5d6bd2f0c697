/*
 * Runs the GTK side of the program, from opening the display to joining the background threads.
 * run_application builds the page view, window and tray around one GtkAppHandle, lets the setup
 * hook run, then enters the main loop. Signal handlers turn GTK events into window events for the
 * hooks, and the destroy handler ends the loop. The handle also keeps large replies until their
 * last slice is read, and queues work from other threads onto the main one.
 */
#include <glib/gstdio.h>

#include <cstdlib>
#include <random>
#include <string>

#include "framework/background_work.h"
#include "framework/gtk/gtk_internal.h"
#include "framework/tray_icon.h"
#include "json/write.h"
#include "platform/files.h"
#include "platform/home_folder.h"

namespace warderlyn::framework::gtk {
namespace {

constexpr std::string_view kMainWindowLabel = "main";

// Draws 32 hexadecimal digits of 4 bits each, 128 bits in all. The alphabet needs no escaping
// inside a script string or a message line.
std::string random_token() {
  std::random_device device;
  std::string token;
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) token += kDigits[device() % 16];
  return token;
}

struct MainTask {
  std::function<void()> task;
};

// Runs once, since G_SOURCE_REMOVE drops the source. GLib then calls free_main_task, which is why
// the task is not deleted here.
gboolean run_main_task(gpointer data) {
  auto* task = static_cast<MainTask*>(data);
  task->task();
  return G_SOURCE_REMOVE;
}

void free_main_task(gpointer data) { delete static_cast<MainTask*>(data); }

// Does nothing when there is no main window or no hook was installed, so handlers need not check
// either.
void deliver_window_event(GtkAppHandle& app, WindowEventKind kind) {
  GtkWindowHandle* window = app.main_window();
  if (window && app.hooks().window_event) app.hooks().window_event(app, *window, WindowEvent{kind});
}

gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto* app = static_cast<GtkAppHandle*>(data);
  if (GtkWindowHandle* window = app->main_window()) window->configured();
  static int last_width = -1, last_height = -1;
  // Opening at 800x600 gives Moved, a later event at 800x600 gives Moved again, and one at 900x600
  // gives Resized. The sizes are static, which suits a program with a single window.
  if (last_width < 0) {
    // The window's first placement, at the size it opened with: no resize to remember.
    last_width = event->width;
    last_height = event->height;
    deliver_window_event(*app, WindowEventKind::Moved);
  } else if (event->width != last_width || event->height != last_height) {
    last_width = event->width;
    last_height = event->height;
    deliver_window_event(*app, WindowEventKind::Resized);
  } else {
    deliver_window_event(*app, WindowEventKind::Moved);
  }
  // FALSE lets GTK's own handling of the event go on.
  return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  deliver_window_event(*static_cast<GtkAppHandle*>(data), WindowEventKind::CloseRequested);
  return FALSE;  // the close goes ahead
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* app = static_cast<GtkAppHandle*>(data);
  // The hook gets its last event before the window handle is told to forget, and the loop is asked
  // to stop after both.
  deliver_window_event(*app, WindowEventKind::Destroyed);
  if (GtkWindowHandle* window = app->main_window()) window->forget();
  gtk_main_quit();
}

// The page (window.close()) or the automation session asked the view to close: close the
// window the usual way, so its state is saved and the program ends.
void on_view_close(WebKitWebView*, gpointer data) {
  auto* app = static_cast<GtkAppHandle*>(data);
  // A close request may arrive when the native window is already gone.
  if (GtkWindowHandle* window = app->main_window(); window && window->native()) {
    gtk_window_close(window->native());
  }
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  deliver_window_event(*static_cast<GtkAppHandle*>(data), WindowEventKind::Focused);
  return FALSE;
}

void on_scale_changed(GObject*, GParamSpec*, gpointer data) {
  deliver_window_event(*static_cast<GtkAppHandle*>(data), WindowEventKind::ScaleChanged);
}

// An existing folder counts as success; new ones are open to their owner only.
bool make_folder(const std::string& path) { return g_mkdir_with_parents(path.c_str(), 0700) == 0; }

// Returns the folder that holds the icon, or an empty string when the icon could not be put there.
std::string write_tray_icon(std::string_view identifier) {
  std::string folder = tray_icon_folder(identifier);
  if (folder.empty()) return {};
  std::string path = folder + "/iconTemplate.png";
  std::string_view icon = tray_icon_png();
  // Whatever is in the way (a folder, a FIFO) is neither read nor waited on: it is replaced,
  // or, when it cannot be, the tray goes without its icon.
  auto current = platform::read_file(path);
  // Equal bytes mean no write, so an ordinary start leaves the file untouched.
  if (current && *current == icon) return folder;
  return platform::replace_file(path, icon) ? folder : std::string();
}

}  // namespace

std::string web_data_folder() {
  auto folder = platform::library_path("WebKit/com.warderlyn.desktop");
  if (!folder || !make_folder(*folder)) return {};
  return *folder;
}

std::string tray_icon_folder(std::string_view identifier) {
  auto folder = platform::library_path("Caches/" + std::string(identifier));
  if (!folder || !make_folder(*folder)) return {};
  return *folder;
}

GtkAppHandle::GtkAppHandle(const BuildContext& context, ManagedState state, AppHooks hooks)
    : context_(context),
      state_(std::move(state)),
      hooks_(std::move(hooks)),
      token_(random_token()) {}

Window* GtkAppHandle::get_window(std::string_view label) {
  // Callers get null for any other label and once the native window is gone, so a pointer from
  // here should not be kept.
  if (label != kMainWindowLabel || !window_ || !window_->native()) return nullptr;
  return window_.get();
}

void GtkAppHandle::set_main_window(std::unique_ptr<GtkWindowHandle> window, WebKitWebView* view) {
  window_ = std::move(window);
  view_ = view;
}

// Stores a large reply under a new id and notes the last step that carries text. For the kinds 0,
// 5, 5, 3 that is step 2, and reading it releases the reply.
std::uint64_t GtkAppHandle::keep_reply(std::shared_ptr<const TextStore> text,
                                       std::vector<json::TextStep> steps) {
  const std::uint64_t id = next_reply_id_++;
  KeptReply kept{std::move(text), std::move(steps), 0};
  for (std::size_t i = 0; i < kept.steps.size(); ++i) {
    if (kept.steps[i].kind >= json::TextStep::Name) kept.last_slice = i;
  }
  replies_.emplace(id, std::move(kept));
  return id;
}

std::optional<std::string_view> GtkAppHandle::reply_slice(std::uint64_t id, std::size_t step) {
  auto it = replies_.find(id);
  // An unknown id, a reply already read to its end and a step out of range all give no value.
  if (it == replies_.end() || step >= it->second.steps.size()) return std::nullopt;
  const json::TextStep& cut = it->second.steps[step];
  // Steps below Name only open or close a value and have no text to send.
  if (cut.kind < json::TextStep::Name) return std::nullopt;
  std::string_view text = it->second.text->text().substr(cut.begin, cut.end - cut.begin);
  if (step != it->second.last_slice) return text;
  // The returned view points into this text, so ownership moves here before the entry is erased.
  // The view then lasts until another reply is finished and replaces it.
  last_text_ = std::move(it->second.text);
  replies_.erase(it);
  return text;
}

void GtkAppHandle::emit(std::string_view event, const Json& payload) {
  std::string name(event);
  // Written out before queuing, because the payload is only borrowed and may be gone when the task
  // runs.
  std::string text = json::write_json(payload);
  run_on_main([this, name = std::move(name), text = std::move(text)] {
    if (!view_) return;
    GVariantBuilder arguments;
    // Name and payload travel as arguments, not as part of the script's source, so they need no
    // escaping.
    g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&arguments, "{sv}", "event", g_variant_new_string(name.c_str()));
    g_variant_builder_add(&arguments, "{sv}", "payload", g_variant_new_string(text.c_str()));
    webkit_web_view_call_async_javascript_function(
        view_, "if (window.__WARDERLYN_EMIT__) window.__WARDERLYN_EMIT__(event, payload);", -1,
        g_variant_builder_end(&arguments), nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

bool GtkAppHandle::watch_file(const std::string& path, std::function<void()> put) {
  auto watch = FileWatch::start(path, std::move(put));
  if (!watch) return false;
  // Replaces an earlier watch of the same path only after the new one has started; a failed start
  // leaves the old one in place.
  file_watches_[path] = std::move(watch);
  return true;
}

// Skips destructors and atexit handlers, and does not join the background threads.
void GtkAppHandle::exit(int status) { std::_Exit(status); }

void GtkAppHandle::run_on_main(std::function<void()> task) {
  // Always queued, never inline: a settle from inside dispatch must not re-enter the page call.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_main_task, new MainTask{std::move(task)}, free_main_task);
}

}  // namespace warderlyn::framework::gtk

namespace warderlyn::framework {

Result<void> run_application(const BuildContext& context, ManagedState state, AppHooks hooks) {
  using namespace gtk;
  // Comes first because the widgets below need an open display.
  if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open display");
  g_set_prgname(std::string(context.identifier).c_str());
  g_set_application_name(std::string(context.product_name).c_str());
  // The icon theme's image of the identifier (scripts/install-desktop-entries.sh installs it at
  // every size), so the window list shows it at the size and scale it draws at.
  gtk_window_set_default_icon_name(std::string(context.identifier).c_str());

  const char* automation_flag = std::getenv("WARDERLYN_AUTOMATION");
  // Only the exact value "1" turns automation on.
  bool automation = automation_flag && std::string_view(automation_flag) == "1";

  auto app = std::make_unique<GtkAppHandle>(context, std::move(state), std::move(hooks));

  auto web = create_web_view(*app, automation);
  // No window exists yet, so an early return has only the handle to destroy.
  if (!web) return std::move(web).take_error();

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), std::string(context.product_name).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(context.width),
                              static_cast<int>(context.height));
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_NONE);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(web->view));

  auto handle =
      std::make_unique<GtkWindowHandle>(std::string(kMainWindowLabel), GTK_WINDOW(window));
  (void)handle->set_min_size(LogicalSize{context.min_width, context.min_height});
  // Window and tray are both registered before the setup hook, which can therefore reach them
  // through the handle.
  app->set_main_window(std::move(handle), web->view);

  app->set_tray(std::make_unique<IndicatorTray>(*app, app->hooks().menu, context.identifier,
                                                write_tray_icon(context.identifier)));

  webkit_web_view_load_uri(web->view, web->start_uri.c_str());

  // Setup runs before the window is mapped, so a restored size or maximized state shows at once.
  if (app->hooks().setup) app->hooks().setup(*app);

  // Connected before the window is shown, so the first configure event is the one that
  // on_configure takes as the opening placement.
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), app.get());
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), app.get());
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), app.get());
  g_signal_connect(web->view, "close", G_CALLBACK(on_view_close), app.get());
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), app.get());
  g_signal_connect(window, "notify::scale-factor", G_CALLBACK(on_scale_changed), app.get());

  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
  // Gives the page the keyboard without a click.
  gtk_widget_grab_focus(GTK_WIDGET(web->view));
  gtk_main();

  // Nothing of ours may still run while the process exits; the page is gone, so what is settled
  // now reaches nobody.
  stop_background_work();
  // The handle stays: replies settled late still post their release to the main context.
  app.release();
  // Reached only after the main loop has ended; GtkAppHandle::exit never comes back here.
  return success();
}

}  // namespace warderlyn::framework
