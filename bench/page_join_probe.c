// What the page's engine spends on a large array's reply, outside the program (by hand:
// ./build/bench/page_join_probe [rounds]): the 126 slices of a 63 MiB array of numbers parsed,
// then joined into one array of 10 million elements, beside the first touch of as many bytes of
// fresh memory in C; and a 63 MiB array of records read a slice at a time. On a virtual machine
// whose page faults are slow the join costs about what the fresh memory does, whichever way the
// array is grown: the figure to beat is the touch.

#include <jsc/jsc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

static double evaluate_ms(JSCContext* context, const char* code) {
  const gint64 start = g_get_monotonic_time();
  JSCValue* value = jsc_context_evaluate(context, code, -1);
  const double ms = (double)(g_get_monotonic_time() - start) / 1000.0;
  JSCException* exception = jsc_context_get_exception(context);
  if (exception) {
    fprintf(stderr, "%s\n", jsc_exception_get_message(exception));
    exit(1);
  }
  g_object_unref(value);
  return ms;
}

static double fresh_touch_ms(size_t bytes) {
  const gint64 start = g_get_monotonic_time();
  char* memory = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) exit(1);
  memset(memory, 1, bytes);
  const double ms = (double)(g_get_monotonic_time() - start) / 1000.0;
  munmap(memory, bytes);
  return ms;
}

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? atoi(argv[1]) : 3;
  JSCContext* context = jsc_context_new();
  // A slice as the bench's array of numbers is cut: about 80,000 of them.
  evaluate_ms(
      context,
      "var slice = '['; for (let i = 0; i < 80000; i++) slice += (i ? ',' : '') +"
      " (i * 37 % 100003) + (i % 2 ? '.5' : ''); slice += ']';"
      "function parse() { const parts = []; for (let k = 0; k < 126; k++)"
      " parts.push(JSON.parse(slice)); return parts; }"
      "function grow(all, part) { for (let i = 0; i < part.length; i++) all.push(part[i]); }");
  // A slice of the bench's records, about as large.
  GString* records = g_string_new("[");
  for (int i = 0; records->len < 512 * 1024; ++i) {
    g_string_append_printf(records,
                           "%s{\"id\":\"item-%d\",\"severity\":\"high\",\"score\":12.5,\"tags\":"
                           "[\"a\",\"bb\",\"ccc\"],\"open\":true,\"note\":\"text \\u00e9\"}",
                           i ? "," : "", i);
  }
  g_string_append_c(records, ']');
  JSCValue* records_text = jsc_value_new_string(context, records->str);
  jsc_context_set_value(context, "records", records_text);
  g_object_unref(records_text);
  g_string_free(records, TRUE);
  for (int round = 0; round < rounds; ++round) {
    const double touch = fresh_touch_ms((size_t)126 * 80000 * 8);
    const double parse = evaluate_ms(context, "var parts = parse();");
    const double flat = evaluate_ms(context, "var all = parts.flat(); parts = null; all = null;");
    evaluate_ms(context, "var parts = parse(); var all = [];");
    // Grown a slice a turn: the largest turn is what the page's timer sees.
    double largest = 0, grown = 0;
    for (int k = 0; k < 126; ++k) {
      char code[96];
      snprintf(code, sizeof code, "grow(all, parts[%d]); parts[%d] = null;", k, k);
      const double ms = evaluate_ms(context, code);
      grown += ms;
      if (ms > largest) largest = ms;
    }
    const double preallocate = evaluate_ms(context, "all = null; all = new Array(126 * 80000);");
    evaluate_ms(context, "all = null; parts = null;");
    // A 63 MiB array of records as the page reads it: a slice a turn, then the join.
    evaluate_ms(context, "var parts = [];");
    double records_ms = 0, largest_record_slice = 0;
    for (int k = 0; k < 126; ++k) {
      const double ms = evaluate_ms(context, "parts.push(JSON.parse(records));");
      records_ms += ms;
      if (ms > largest_record_slice) largest_record_slice = ms;
    }
    const double records_join =
        evaluate_ms(context, "var all = parts.flat(); all = null; parts = null;");
    printf(
        "round %d: 126 slices parsed in %.0f ms; joined with flat() %.0f ms; grown a slice a turn"
        " %.0f ms, largest turn %.0f ms; new Array(10M) %.0f ms | fresh %zu MiB touched in C"
        " %.0f ms\n  records: 126 slices parsed in %.0f ms, %.1f ms a slice, largest %.0f ms;"
        " joined in %.0f ms\n",
        round + 1, parse, flat, grown, largest, preallocate, (size_t)126 * 80000 * 8 >> 20, touch,
        records_ms, records_ms / 126, largest_record_slice, records_join);
  }
  g_object_unref(context);
  return 0;
}
