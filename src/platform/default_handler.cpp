/*
 * Starts the desktop's handler through GIO's asynchronous call and turns its callback into an
 * Async result. A heap copy of the promise travels through GIO as the callback's user data, and
 * the callback takes it back, frees it and fulfils it with the outcome.
 */
#include "platform/default_handler.h"

#include <gio/gio.h>

namespace warderlyn::platform {
namespace {

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Promise<HandlerLaunch>*>(data);
  // Moved to the stack and freed before fulfilling, so the heap copy is gone whatever the
  // continuation does.
  Promise<HandlerLaunch> promise = *pending;
  delete pending;

  GError* error = nullptr;
  HandlerLaunch launch;
  if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
    // The spawn error domain means a program was chosen but could not be run; errors of other
    // domains count as a refusal.
    launch.outcome = error && error->domain == G_SPAWN_ERROR ? HandlerLaunch::Outcome::NotStarted
                                                             : HandlerLaunch::Outcome::Refused;
    launch.description = error && error->message ? error->message : "unknown error";
    g_clear_error(&error);
  }
  promise.fulfil(std::move(launch));
}

}  // namespace

Async<HandlerLaunch> open_with_default_handler(const std::string& address) {
  Promise<HandlerLaunch> promise;
  Async<HandlerLaunch> outcome = promise.async();
  g_app_info_launch_default_for_uri_async(address.c_str(), nullptr, nullptr, on_launched,
                                          new Promise<HandlerLaunch>(promise));
  return outcome;
}

}  // namespace warderlyn::platform
