/*
 * Ties a GIO file monitor to an object's lifetime: start connects the signal, on_changed filters
 * it, and destruction ends it.
 */
#include "framework/file_watch.h"

#include <utility>

namespace warderlyn::framework {

std::unique_ptr<FileWatch> FileWatch::start(const std::string& path, std::function<void()> put) {
  std::unique_ptr<FileWatch> watch(new FileWatch(std::move(put)));
  GFile* file = g_file_new_for_path(path.c_str());
  // Without move reports a file renamed into place arrives as created.
  watch->monitor_ = g_file_monitor_file(file, G_FILE_MONITOR_NONE, nullptr, nullptr);
  g_object_unref(file);
  if (!watch->monitor_) return nullptr;
  // The handler keeps a raw pointer; it stays good because moving the unique_ptr does not move the
  // object.
  g_signal_connect(watch->monitor_, "changed", G_CALLBACK(on_changed), watch.get());
  return watch;
}

FileWatch::~FileWatch() {
  if (!monitor_) return;
  g_signal_handlers_disconnect_by_data(monitor_, this);
  g_file_monitor_cancel(monitor_);
  g_object_unref(monitor_);
}

void FileWatch::on_changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer self) {
  // The hint follows a burst of writes, so put_ is not called for each one.
  if (event == G_FILE_MONITOR_EVENT_CREATED || event == G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT) {
    static_cast<FileWatch*>(self)->put_();
  }
}

}  // namespace warderlyn::framework
