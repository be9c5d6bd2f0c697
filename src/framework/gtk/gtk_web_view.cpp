/*
 * Creates the web view that shows the application's pages and carries calls between those pages
 * and native handlers. create_web_view wires up the context, the asset scheme, the injected script
 * and the signal handlers. Page messages arrive in on_script_message, which checks where they come
 * from and then closes the window, returns a slice of a kept reply, or passes a command to the
 * invoke hook with a ReplySettler. The settler sends small replies whole; a larger one is kept in
 * the app under a number, and its text reaches the page through a file handed to the web process
 * or slice by slice through on_script_message again. A newly started page load drops the kept
 * replies.
 */
#include <gio/gunixfdlist.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "framework/assets.h"
#include "framework/bridge_script.h"
#include "framework/gtk/gtk_internal.h"
#include "framework/invoke_message.h"
#include "framework/page_reply.h"
#include "framework/render_mode.h"
#include "json/text_check.h"
#include "json/write.h"
#include "platform/default_handler.h"
#include "platform/executable_path.h"
#include "platform/handler_address.h"
#include "platform/memory_file.h"

namespace warderlyn::framework::gtk {
namespace {

constexpr std::string_view kScheme = "warderlyn";
// Has to begin with kScheme, the scheme serve_asset is registered for. The origin chosen in
// create_web_view serves both as the start of the first address and as the value that messages and
// navigations are compared with.
constexpr std::string_view kEmbeddedOrigin = "warderlyn://localhost";
constexpr std::string_view kDevelopmentOrigin = "http://127.0.0.1:5173";

#ifdef WARDERLYN_DEVELOPMENT
constexpr bool kDevelopment = true;
#else
constexpr bool kDevelopment = false;
#endif

// One instance is shared by the message, navigation and load handlers, so a message and a
// navigation are judged against the same origin.
struct ViewContext {
  GtkAppHandle* app;
  std::string origin;
};

// Gives the extension in the web process (gtk/web_process/) a copy of a reply's file descriptor;
// `done(true)` once it has mapped the file, `done(false)` when it could not or is not there. The
// reply's own copy of the text is then no longer needed.
template <class Done>
void hand_to_web_process(GtkAppHandle& app, std::uint64_t id, int descriptor, Done done) {
  GUnixFDList* descriptors = g_unix_fd_list_new();
  // The list stores a duplicate of the descriptor, so the caller's own stays open and remains the
  // caller's to close. Failure to duplicate is reported at once through done(false).
  if (g_unix_fd_list_append(descriptors, descriptor, nullptr) < 0) {
    g_object_unref(descriptors);
    return done(false);
  }
  // The new message has a floating reference, which the send below takes over; that is why only
  // the descriptor list is released here.
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
      kReplyFileMessage, g_variant_new("(t)", static_cast<guint64>(id)), descriptors);
  g_object_unref(descriptors);
  // Carries the state across the asynchronous send. The callback puts it in a unique_ptr first, so
  // it is freed whatever the answer is, and done runs once on either outcome.
  struct Pending {
    GtkAppHandle* app;
    std::uint64_t id;
    Done done;
  };
  webkit_web_view_send_message_to_page(
      app.main_view(), message, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        GError* error = nullptr;
        WebKitUserMessage* answer =
            webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &error);
        // Only an answer bearing the same message name counts as taken. An error, or an answer
        // with another name, leaves the reply in the app so that the page can still ask for its
        // slices.
        const bool taken =
            answer && g_strcmp0(webkit_user_message_get_name(answer), kReplyFileMessage) == 0;
        if (answer) g_object_unref(answer);
        if (error) g_error_free(error);
        if (taken) pending->app->forget_reply(pending->id);
        pending->done(taken);
      },
      new Pending{&app, id, std::move(done)});
}

// Answers one page call. The reply object belongs to the main thread, so everything that
// touches it is posted there; the reply's text is written on the settling thread, which for a
// large agent reply is a worker.
class ReplySettler final : public Settler {
 public:
  // WebKit lends the reply and context for the duration of the signal only, while a command may
  // settle much later, so both are referenced here.
  ReplySettler(GtkAppHandle& app, WebKitScriptMessageReply* reply, JSCContext* context)
      : app_(app),
        reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}

  ~ReplySettler() override {
    // The pointers are copied out because the posted task may run after this object is gone. Tasks
    // posted by send and deliver_large hold references of their own, so releasing these does not
    // disturb an answer still waiting.
    auto* reply = reply_;
    auto* context = context_;
    on_main([reply, context] {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }

  void resolve(Json value) override {
    std::string text = json::write_json(value);
    // Short text travels inside its wrapper in one message: the value true is sent as {"ok":true}.
    // The limit is compared with the text before wrapping.
    if (text.size() <= kDirectReplyBytes) return send("{\"ok\":" + text + "}");
    deliver_written(std::move(text), false);
  }

  void resolve_text(json::JsonText value) override {
    const std::string_view text = value.text();
    if (text.size() <= kDirectReplyBytes) return send("{\"ok\":" + std::string(text) + "}");
    // Text without steps has not been cut yet, so it takes the path that checks and cuts it; text
    // that brings its steps skips that work.
    if (value.steps().empty()) return deliver_written(std::string(text), false);
    deliver_large(std::move(value), false);
  }

  void reject(std::string error) override {
    Json wrapper = Json::object();
    wrapper["error"] = error;
    std::string text = json::write_json(wrapper);
    if (text.size() <= kDirectReplyBytes) return send(std::move(text));
    // For a long error only the JSON string itself is cut and delivered, without the wrapper; the
    // error flag later tells the page that the text is a failure and not a result.
    deliver_written(json::write_json(Json(std::move(error))), true);
  }

 private:
  // Text written by us: checked only to be cut.
  void deliver_written(std::string text, bool error) {
    auto cut = json::check_json_text(std::move(text), kPageSliceBytes);
    // The call is still answered when the text fails the check, so the page is not left waiting.
    if (!cut) return send(R"({"error":"invalid reply from the native side"})");
    deliver_large(std::move(cut).value(), error);
  }

  // The page is told how the text is cut. Its file goes to the web process first, where the page
  // reads the slices itself; when that fails the page asks for them one after another.
  void deliver_large(json::JsonText value, bool error) {
    // A flat list of kind, begin and end for each step. Two steps of kind 1 covering 0 to 500 and
    // 500 to 900 would give 1,0,500,1,500,900.
    std::string steps;
    steps.reserve(value.steps().size() * 16);
    for (const json::TextStep& step : value.steps()) {
      if (!steps.empty()) steps += ',';
      steps += std::to_string(static_cast<int>(step.kind));
      steps += ',';
      steps += std::to_string(step.begin);
      steps += ',';
      steps += std::to_string(step.end);
    }
    // A text not yet in a memory file (one written here) goes into one while off the main thread.
    std::shared_ptr<const TextStore> text = value.store();
    // Only text in a memory file has a descriptor to hand over. If sealing fails the text stays
    // where it is, and the task below falls back to slices.
    if (!dynamic_cast<const platform::SealedText*>(text.get())) {
      if (auto sealed = platform::SealedText::of(text->text())) text = std::move(sealed).value();
    }
    // These references travel with the task and are released by return_text, so the task has to
    // reach that function exactly once.
    auto* reply = webkit_script_message_reply_ref(reply_);
    auto* context = JSC_CONTEXT(g_object_ref(context_));
    GtkAppHandle* app = &app_;
    std::vector<json::TextStep> cuts = value.steps();
    on_main([app, reply, context, error, steps = std::move(steps), cuts = std::move(cuts),
             text = std::move(text)]() mutable {
      // The reply is kept before the file is offered, because the number identifies it in the
      // message and the slices must be available if the web process does not take the file.
      const std::uint64_t id = app->keep_reply(text, std::move(cuts));
      auto answer = [reply, context, error, steps = std::move(steps), id](bool in_page) {
        // Reply 7 taken by the web process yields {"reply":7,"local":true,"steps":[...]}; without
        // "local" the page has to ask for the slices.
        std::string head = "{\"reply\":" + std::to_string(id);
        if (error) head += ",\"error\":true";
        if (in_page) head += ",\"local\":true";
        head += ",\"steps\":[" + steps + "]}";
        return_text(reply, context, head);
      };
      const auto* sealed = dynamic_cast<const platform::SealedText*>(text.get());
      if (!sealed || !app->main_view()) return answer(false);
      // The page hears of the reply only after the web process has answered, so "local" is never
      // announced for a file that was not taken.
      hand_to_web_process(*app, id, sealed->descriptor(), std::move(answer));
    });
  }

  void send(std::string text) {
    auto* reply = webkit_script_message_reply_ref(reply_);
    auto* context = JSC_CONTEXT(g_object_ref(context_));
    on_main([reply, context, text = std::move(text)] { return_text(reply, context, text); });
  }

  // Settled on the main thread (a small agent reply, decoded where it arrived): answered on the
  // spot, which saves the page a turn of the main loop per call.
  template <class F>
  void on_main(F task) {
    // True when the calling thread is the one running the main loop. The task then finishes before
    // on_main returns; from another thread it is queued and runs later.
    if (g_main_context_is_owner(g_main_context_default())) {
      task();
    } else {
      app_.run_on_main(std::move(task));
    }
  }

  // Takes over one reference on each.
  static void return_text(WebKitScriptMessageReply* reply, JSCContext* context,
                          const std::string& text) {
    JSCValue* value = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }

  GtkAppHandle& app_;
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

// For use while the signal handler is still running: the borrowed reply and context are valid then
// and need no extra references, unlike in ReplySettler.
void reply_now(WebKitScriptMessageReply* reply, JSCValue* message, const Json& wrapper) {
  JSCValue* value =
      jsc_value_new_string(jsc_value_get_context(message), json::write_json(wrapper).c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

void reply_error(WebKitScriptMessageReply* reply, JSCValue* message, std::string error) {
  Json wrapper = Json::object();
  wrapper["error"] = std::move(error);
  reply_now(reply, message, wrapper);
}

// Returns TRUE on every path, which tells WebKit that the reply is taken care of. Refusals are
// answered too, so the page's call ends with an error. Only the invoke path may answer after the
// handler has returned, through the references ReplySettler holds.
gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
  auto* view_context = static_cast<ViewContext*>(data);
  GtkAppHandle& app = *view_context->app;

  // The address is that of the page now in the view. Until the app has been given its main view
  // there is no address, and messages are refused.
  const char* uri = app.main_view() ? webkit_web_view_get_uri(app.main_view()) : nullptr;
  if (!uri || !is_same_origin(uri, view_context->origin) || !jsc_value_is_string(value)) {
    reply_error(reply, value, "invoke refused: message from outside the application");
    return TRUE;
  }

  gchar* raw = jsc_value_to_string(value);
  std::string text(raw ? raw : "");
  g_free(raw);

  // "kind\ntoken\npayload": only our injected script knows the token.
  auto first = text.find('\n');
  // In "k\nabc\n{}" the breaks are at 1 and 5, so the token is the 3 characters from 2 and the
  // payload starts at 6. Only the first two breaks separate; later ones belong to the payload.
  auto second = first == std::string::npos ? std::string::npos : text.find('\n', first + 1);
  if (second == std::string::npos ||
      std::string_view(text).substr(first + 1, second - first - 1) != app.bridge_token()) {
    reply_error(reply, value, "invoke refused: message from outside the application");
    return TRUE;
  }
  std::string_view kind = std::string_view(text).substr(0, first);
  std::string_view payload = std::string_view(text).substr(second + 1);

  if (kind == kCloseMessage) {
    // Answered before the window is asked to close, since closing may take the page with it. The
    // native window can already be null if the handle was told to forget it.
    reply_now(reply, value, Json{{"ok", nullptr}});
    if (GtkWindowHandle* window = app.main_window(); window && window->native()) {
      gtk_window_close(window->native());
    }
    return TRUE;
  }
  if (kind == kTextMessage) {
    // "id\nstep"
    const std::size_t line = payload.find('\n');
    std::uint64_t id = 0;
    std::size_t step = 0;
    std::optional<std::string_view> slice;
    if (line != std::string_view::npos) {
      auto [id_end, id_error] = std::from_chars(payload.data(), payload.data() + line, id);
      auto [step_end, step_error] =
          std::from_chars(payload.data() + line + 1, payload.data() + payload.size(), step);
      // Both numbers must fill their part completely: "7\n2" asks for step 2 of reply 7, while
      // "7x\n2" or "7\n2 " leaves the slice empty and is refused.
      if (id_error == std::errc() && id_end == payload.data() + line && step_error == std::errc() &&
          step_end == payload.data() + payload.size()) {
        slice = app.reply_slice(id, step);
      }
    }
    if (!slice) {
      reply_error(reply, value, "unknown reply");
      return TRUE;
    }
    // Wraps the slice without copying it. That memory is valid until the next reply_slice call,
    // and the string is made before this handler returns. The length is passed along because a
    // slice ends inside a larger text, with no terminator of its own.
    GBytes* bytes = g_bytes_new_static(slice->data(), slice->size());
    JSCValue* text = jsc_value_new_string_from_bytes(jsc_value_get_context(value), bytes);
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_value(reply, text);
    g_object_unref(text);
    return TRUE;
  }
  if (kind != kInvokeMessage) {
    reply_error(reply, value, "unknown bridge message");
    return TRUE;
  }

  auto message = read_invoke_message(payload);
  if (!message) {
    reply_error(reply, value, message.error());
    return TRUE;
  }
  if (!app.hooks().invoke) {
    reply_error(reply, value, "no command handler is installed");
    return TRUE;
  }
  // Shared ownership lets the command handler hold on to the settler and answer later, from
  // whichever thread finishes the work.
  auto settler = std::make_shared<ReplySettler>(app, reply, jsc_value_get_context(value));
  app.hooks().invoke(app, InvokeRequest(std::move(*message), std::move(settler)));
  return TRUE;
}

void serve_asset(WebKitURISchemeRequest* request, gpointer) {
  const EmbeddedInterface& table = embedded_interface();
  auto asset = load_asset(table, webkit_uri_scheme_request_get_path(request));
  if (!asset) {
    // WebKit copies the error, so it is freed here.
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The body moves to the heap so that the stream can read it without another copy; the free
  // function deletes it once the last reference to the bytes is dropped.
  auto* body = new std::string(std::move(asset->body));
  const auto size = static_cast<gint64>(body->size());
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);

  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, asset->mime_type.c_str());
  // The response takes ownership of the headers when they are set, so they are not released below.
  // The policy comes from the same table as the assets and accompanies each asset that is found.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy",
                              std::string(table.content_security_policy).c_str());
  // Keeps a stored older copy from being shown in place of what the table holds now.
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  // TRUE means the decision was made here, FALSE leaves it to WebKit. Other decision types must
  // leave before the cast below, which fits only these two.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto* view_context = static_cast<ViewContext*>(data);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // The program has one window: a web page asked for in another goes to the desktop's browser
    // (which gets no referrer, having only the address); anything else opens nowhere.
    if (uri && platform::is_web_address(uri)) {
      // The outcome of the launch is dropped and nothing waits for it; the new window is refused
      // either way.
      std::move(platform::open_with_default_handler(uri)).on_ready([](platform::HandlerLaunch) {});
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Within the view only the application's own origin may load. Unlike a request for a new window,
  // a foreign address here is not passed on to the browser.
  if (!uri || !is_same_origin(uri, view_context->origin)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

// A new document starts: replies the old one never fetched have nobody left to fetch them.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_STARTED) static_cast<ViewContext*>(data)->app->forget_replies();
}

// Automation drives the existing main view, not a fresh one. WebKit requires that view to have
// been created as controlled by automation, which create_web_view does when asked for automation.
GtkWidget* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto* app = static_cast<GtkAppHandle*>(data);
  return GTK_WIDGET(app->main_view());
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* app = static_cast<GtkAppHandle*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(app->build_context().product_name).c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), app);
}

WebKitWebsiteDataManager* create_data_manager() {
  std::string folder = web_data_folder();
  // Without a usable folder the site data lives in memory only and is gone when the program ends.
  if (folder.empty()) return webkit_website_data_manager_new_ephemeral();
  std::string cache = folder + "/Caches";
  return webkit_website_data_manager_new("base-data-directory", folder.c_str(),
                                         "base-cache-directory", cache.c_str(), nullptr);
}

}  // namespace

// The context is fully set up before the view is built on it, and nothing is loaded here: the
// caller gets the start address along with the view. Page messages are accepted only once the
// caller has also registered the view as the app's main view.
Result<WebViewSetup> create_web_view(GtkAppHandle& app, bool automation) {
  WebViewSetup setup;
  setup.origin = std::string(kDevelopment ? kDevelopmentOrigin : kEmbeddedOrigin);
  // The development server picks its own page for "/", whereas the embedded table is asked for a
  // path by name.
  setup.start_uri = setup.origin + (kDevelopment ? "/" : "/index.html");

  WebKitWebsiteDataManager* data_manager = create_data_manager();
  setup.context = webkit_web_context_new_with_website_data_manager(data_manager);
  g_object_unref(data_manager);
  if (!setup.context) return fail("could not create the web context");

  // The extension that reads large replies in the web process, built beside the program.
  if (auto program = platform::executable_path()) {
    const auto folder = std::filesystem::path(*program).parent_path() / kWebExtensionFolder;
    webkit_web_context_set_web_extensions_directory(setup.context, folder.c_str());
  }

  webkit_web_context_register_uri_scheme(setup.context, std::string(kScheme).c_str(), serve_asset,
                                         nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(setup.context);
  // Makes WebKit treat the pages as a secure origin, like https, so features limited to such
  // origins stay available.
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kScheme).c_str());

  if (automation) {
    webkit_web_context_set_automation_allowed(setup.context, TRUE);
    g_signal_connect(setup.context, "automation-started", G_CALLBACK(on_automation_started), &app);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  std::string script = bridge_script(app.bridge_token());
  // Top frame only, so embedded frames do not receive the script or the token in it. Running at
  // document start makes the bridge available before the page's own scripts.
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);

  auto* view_context = new ViewContext{&app, setup.origin};  // lives as long as the process
  // Connected before the handler is registered, so that no message can arrive unheard. The part
  // after "::" must equal the registered name or the signal will not reach this callback.
  g_signal_connect(
      content, ("script-message-with-reply-received::" + std::string(kBridgeHandlerName)).c_str(),
      G_CALLBACK(on_script_message), view_context);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content, std::string(kBridgeHandlerName).c_str(), nullptr);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, automation || kDevelopment);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  if (!composites_on_gpu()) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  // The context, content manager and automation flag can be set only at construction, hence
  // g_object_new with all of them at once.
  setup.view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", setup.context, "user-content-manager", content,
      "settings", settings, "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  g_signal_connect(setup.view, "decide-policy", G_CALLBACK(on_decide_policy), view_context);
  g_signal_connect(setup.view, "load-changed", G_CALLBACK(on_load_changed), view_context);
  // The view still has its floating reference, which the first container it is placed in takes
  // over.
  return setup;
}

}  // namespace warderlyn::framework::gtk
