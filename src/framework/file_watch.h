#pragma once
// A watch on one path: told each time a file is put there (created, renamed into place or
// written), on the main context of the thread that started it, never when it goes away. The
// folder that holds the path must exist: GIO watches a missing folder only by polling for it.

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

namespace warderlyn::framework {

class FileWatch {
 public:
  // None when the path cannot be watched.
  static std::unique_ptr<FileWatch> start(const std::string& path, std::function<void()> put);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

 private:
  explicit FileWatch(std::function<void()> put) : put_(std::move(put)) {}
  static void on_changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer self);

  std::function<void()> put_;
  GFileMonitor* monitor_ = nullptr;
};

}  // namespace warderlyn::framework
