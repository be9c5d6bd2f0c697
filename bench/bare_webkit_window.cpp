// The floor the dashboard's idle cost is measured against (by hand, through idle_cpu_bench.mjs):
// one WebKitGTK window of the dashboard's size whose page runs a plain requestAnimationFrame loop
// that moves one box, and nothing else.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

constexpr const char* kPage = R"(<!doctype html>
<html><body style="margin:0;background:#000;overflow:hidden">
<div id="box" style="position:absolute;width:40px;height:40px;background:#fff"></div>
<script>
const box = document.getElementById("box");
function frame(now) {
  const t = now / 1000;
  box.style.transform = `translate(${(Math.sin(t) + 1) * 300}px, ${(Math.cos(t) + 1) * 200}px)`;
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script>
</body></html>)";

void quit(GtkWidget*, gpointer) { gtk_main_quit(); }

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare-webkit-window");
  gtk_window_set_default_size(GTK_WINDOW(window), 1400, 900);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  g_signal_connect(window, "destroy", G_CALLBACK(quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
