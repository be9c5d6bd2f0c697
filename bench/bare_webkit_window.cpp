// The floors the program's interface cost is measured against (by hand, through
// interface_cost_bench.mjs): one WebKitGTK window of the dashboard's size
// and nothing else, showing
//   raf                 (default) a page whose plain requestAnimationFrame loop moves one box;
//   static              the same page without the loop;
//   interface <folder>  the built interface files of <folder> (build/interface/desktop), served
//                       under the program's own address, with a page bridge that has no native
//                       side: every command fails at once, and the sign-in gate is kept passed,
//                       so it draws the dashboard as the signed-in program does. Its first
//                       command is posted to the window, where the start-up probe notes it as in
//                       the program; with BARE_WINDOW_SERVED_LOG set, each file served is added
//                       to that file.
// With WARDERLYN_AUTOMATION=1 the window accepts one WebKitWebDriver session, as the program does.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kBoxPage = R"(<!doctype html>
<html><body style="margin:0;background:#000;overflow:hidden">
<div id="box" style="position:absolute;width:40px;height:40px;background:#fff"></div>
</body></html>)";

constexpr const char* kLoopScript = R"(<script>
const box = document.getElementById("box");
function frame(now) {
  const t = now / 1000;
  box.style.transform = `translate(${(Math.sin(t) + 1) * 300}px, ${(Math.cos(t) + 1) * 200}px)`;
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script>)";

// What the program's own bridge offers the page, minus the native side.
constexpr const char* kBridgeScript = R"JS((() => {
  const handler = window.webkit.messageHandlers.warderlyn;
  let told = false;
  const bridge = Object.freeze({
    invoke(cmd) {
      if (!told) {
        told = true;
        handler.postMessage(String(cmd));
      }
      return Promise.reject("no native side in the bare window");
    },
    listen() { return Promise.resolve(() => {}); },
    closeWindow() { return Promise.resolve(); },
  });
  Object.defineProperty(window, "__WARDERLYN__", { value: bridge, enumerable: false });
  // The program is measured signed in: the floor draws the dashboard it shows, not the sign-in
  // gate that the failing commands leave up, under which nothing is drawn.
  document.addEventListener("DOMContentLoaded", () => {
    const gate = document.getElementById("auth-gate");
    if (!gate) return;
    gate.hidden = true;
    new MutationObserver(() => { if (!gate.hidden) gate.hidden = true; })
      .observe(gate, { attributes: true, attributeFilter: ["hidden"] });
  });
})();)JS";

std::string g_folder;
WebKitWebView* g_view = nullptr;

const char* content_type(const std::string& path) {
  auto ends = [&](const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return path.size() >= n && path.compare(path.size() - n, n, suffix) == 0;
  };
  if (ends(".html")) return "text/html";
  if (ends(".js")) return "text/javascript";
  if (ends(".css")) return "text/css";
  if (ends(".png")) return "image/png";
  if (ends(".svg")) return "image/svg+xml";
  if (ends(".json")) return "application/json";
  return "application/octet-stream";
}

void serve_file(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  gchar* contents = nullptr;
  gsize length = 0;
  if (path.find("..") != std::string::npos ||
      !g_file_get_contents((g_folder + path).c_str(), &contents, &length, nullptr)) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  if (const char* log = std::getenv("BARE_WINDOW_SERVED_LOG")) {
    if (FILE* out = std::fopen(log, "a")) {
      std::fprintf(out, "%s\n", path.c_str() + 1);
      std::fclose(out);
    }
  }
  GInputStream* stream = g_memory_input_stream_new_from_data(contents, length, g_free);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(length),
                                   content_type(path));
  g_object_unref(stream);
}

// The program reads each command's text the same way, so the probe sees both alike.
void on_first_command(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  g_free(jsc_value_to_string(webkit_javascript_result_get_js_value(result)));
}

GtkWidget* on_create_web_view(WebKitAutomationSession*, gpointer) { return GTK_WIDGET(g_view); }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "bare-webkit-window");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), nullptr);
}

void quit(GtkWidget*, gpointer) { gtk_main_quit(); }

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const std::string mode = argc > 1 ? argv[1] : "raf";
  const bool automation = g_strcmp0(std::getenv("WARDERLYN_AUTOMATION"), "1") == 0;

  WebKitWebContext* context = webkit_web_context_new();
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (mode == "interface" && argc > 2) {
    g_folder = argv[2];
    webkit_web_context_register_uri_scheme(context, "warderlyn", serve_file, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(
        webkit_web_context_get_security_manager(context), "warderlyn");
    WebKitUserScript* script =
        webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    g_signal_connect(content, "script-message-received::warderlyn", G_CALLBACK(on_first_command),
                     nullptr);
    webkit_user_content_manager_register_script_message_handler(content, "warderlyn");
  }
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare-webkit-window");
  gtk_window_set_default_size(GTK_WINDOW(window), 1400, 900);
  g_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                        "user-content-manager", content,
                                        "is-controlled-by-automation", automation, nullptr));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(g_view));
  if (mode == "interface") {
    webkit_web_view_load_uri(g_view, "warderlyn://localhost/index.html");
  } else {
    std::string page = kBoxPage;
    if (mode != "static") page.insert(page.rfind("</body>"), kLoopScript);
    webkit_web_view_load_html(g_view, page.c_str(), "about:blank");
  }
  g_signal_connect(window, "destroy", G_CALLBACK(quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
