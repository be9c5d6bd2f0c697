/* Loaded into the program and the bare window for interface_cost_bench.mjs (LD_PRELOAD); inert
 * elsewhere. Notes when the interface's script first reached the native side: the first command
 * text read from the page (both programs read it with jsc_value_to_string) writes the monotonic
 * clock, in ns, to the file named by WARDERLYN_FIRST_CALL_FILE. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef struct _JSCValue JSCValue;

static int active = -1;

static int is_measured_program(void) {
  char exe[4096];
  const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length <= 0) return 0;
  exe[length] = 0;
  const char* name = strrchr(exe, '/');
  name = name ? name + 1 : exe;
  return strcmp(name, "warderlyn") == 0 || strcmp(name, "bare_webkit_window") == 0;
}

char* jsc_value_to_string(JSCValue* value) {
  static char* (*real)(JSCValue*);
  if (!real) real = (char* (*)(JSCValue*))dlsym(RTLD_NEXT, "jsc_value_to_string");
  if (active < 0) active = is_measured_program() && getenv("WARDERLYN_FIRST_CALL_FILE");
  if (active) {
    active = 0;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    FILE* out = fopen(getenv("WARDERLYN_FIRST_CALL_FILE"), "w");
    if (out) {
      fprintf(out, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
      fclose(out);
    }
  }
  return real(value);
}
