/* Loaded into the program for the page benchmark (LD_PRELOAD); inert in any other process.
 *
 * - Measures the main loop: a 1 ms timer notes the largest gap between its turns. SIGWINCH
 *   starts a new window (WebKit takes SIGUSR1 for itself); SIGUSR2 writes the window's largest
 *   gap, in ms, to the file named by WARDERLYN_PROBE_FILE.
 * - A name lookup that never answers in time: getaddrinfo for a name ending in ".hang.invalid"
 *   returns a failure only after 20 s, far past any call's limit; every other lookup is the C
 *   library's. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <glib-unix.h>
#include <glib.h>
#include <netdb.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static gint64 last_tick;
static gint64 largest_gap;

static gboolean tick(gpointer data) {
  (void)data;
  const gint64 now = g_get_monotonic_time();
  if (last_tick && now - last_tick > largest_gap) largest_gap = now - last_tick;
  last_tick = now;
  return G_SOURCE_CONTINUE;
}

static gboolean new_window(gpointer data) {
  (void)data;
  largest_gap = 0;
  last_tick = g_get_monotonic_time();
  return G_SOURCE_CONTINUE;
}

static gboolean report(gpointer data) {
  (void)data;
  const char* path = getenv("WARDERLYN_PROBE_FILE");
  FILE* out = path ? fopen(path, "w") : NULL;
  if (out) {
    fprintf(out, "%.3f\n", largest_gap / 1000.0);
    fclose(out);
  }
  return G_SOURCE_CONTINUE;
}

__attribute__((constructor)) static void start_probe(void) {
  char exe[4096];
  const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length <= 0) return;
  exe[length] = 0;
  const char* name = strrchr(exe, '/');
  name = name ? name + 1 : exe;
  if (strcmp(name, "warderlyn") != 0) return;
  g_timeout_add(1, tick, NULL);
  g_unix_signal_add(SIGWINCH, new_window, NULL);
  g_unix_signal_add(SIGUSR2, report, NULL);
}

int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                struct addrinfo** result) {
  static int (*real)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
  if (node) {
    const size_t length = strlen(node);
    const char* suffix = ".hang.invalid";
    if (length > strlen(suffix) && strcmp(node + length - strlen(suffix), suffix) == 0) {
      sleep(20);
      return EAI_AGAIN;
    }
  }
  if (!real) real = dlsym(RTLD_NEXT, "getaddrinfo");
  return real(node, service, hints, result);
}
