// Loaded by WebKit into the web process: it keeps the memory files of large replies the program
// hands it and offers the page a function that parses one slice of such a reply straight from the
// file (framework/page_reply.h). Nothing but this file runs there.
#include <gio/gunixfdlist.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "framework/page_reply.h"

namespace {

using namespace warderlyn::framework;

// A reply's file, read a slice at a time. Copied by the kernel into a buffer already in place
// rather than through a mapping, whose every page would cost a fault the first time it is
// touched (slow on a virtual machine).
class ReplyFile {
 public:
  ReplyFile(int descriptor, std::size_t size) : descriptor_(descriptor), size_(size) {}
  ~ReplyFile() { close(descriptor_); }
  ReplyFile(const ReplyFile&) = delete;
  ReplyFile& operator=(const ReplyFile&) = delete;
  std::size_t size() const { return size_; }
  // Appends bytes [begin, end) to `out`; false when they cannot all be read.
  bool append(std::size_t begin, std::size_t end, std::string& out) const {
    const std::size_t at = out.size();
    out.resize(at + (end - begin));
    std::size_t done = 0;
    while (done < end - begin) {
      const ssize_t got = pread(descriptor_, out.data() + at + done, end - begin - done,
                                static_cast<off_t>(begin + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

 private:
  int descriptor_;
  std::size_t size_;
};

// The replies of the document on show; its main thread only.
std::map<std::uint64_t, std::unique_ptr<ReplyFile>> replies;
// Where a slice is put between the characters that make it a document of its own. Reused, so its
// pages are already in place.
std::string scratch;

gboolean on_message(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), kReplyFileMessage) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  GUnixFDList* descriptors = webkit_user_message_get_fd_list(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(t)")) || !descriptors ||
      g_unix_fd_list_get_length(descriptors) != 1) {
    return FALSE;  // answered as not handled: the program falls back on sending the slices
  }
  guint64 id = 0;
  g_variant_get(parameters, "(t)", &id);
  const int descriptor = g_unix_fd_list_get(descriptors, 0, nullptr);
  struct stat status {};
  if (descriptor < 0 || fstat(descriptor, &status) != 0 || status.st_size < 0) {
    if (descriptor >= 0) close(descriptor);
    return FALSE;
  }
  auto reply = std::make_unique<ReplyFile>(descriptor, static_cast<std::size_t>(status.st_size));
  replies[id] = std::move(reply);
  webkit_user_message_send_reply(message, webkit_user_message_new(kReplyFileMessage, nullptr));
  return TRUE;
}

// read(id, begin, end, wrap): the slice's value, or undefined when there is no such slice.
JSCValue* read_slice(double id, double begin, double end, double wrap, gpointer) {
  JSCContext* context = jsc_context_get_current();
  auto it = replies.find(static_cast<std::uint64_t>(id));
  if (it == replies.end() || !(begin >= 0 && begin <= end && end <= double(it->second->size())) ||
      !(wrap >= 0 && wrap <= 3)) {
    return jsc_value_new_undefined(context);
  }
  static constexpr const char* kOpen[] = {"", "[", "{", "\""};
  static constexpr const char* kClose[] = {"", "]", "}", "\""};
  const auto kind = static_cast<int>(wrap);
  scratch.assign(kOpen[kind]);
  if (!it->second->append(static_cast<std::size_t>(begin), static_cast<std::size_t>(end),
                          scratch)) {
    return jsc_value_new_undefined(context);
  }
  // A string's text without an escape is the string itself (checked as UTF-8 already).
  if (kind == 3 && scratch.find('\\', 1) == std::string::npos) {
    GBytes* bytes = g_bytes_new_static(scratch.data() + 1, scratch.size() - 1);
    JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
    return value;
  }
  scratch.append(kClose[kind]);
  // A checked text holds no NUL, so the slice ends where its string does.
  JSCValue* value = jsc_value_new_from_json(context, scratch.c_str());
  if (jsc_context_get_exception(context)) {
    jsc_context_clear_exception(context);
    if (value) g_object_unref(value);
    return jsc_value_new_undefined(context);
  }
  return value ? value : jsc_value_new_undefined(context);
}

void drop_reply(double id, gpointer) { replies.erase(static_cast<std::uint64_t>(id)); }

void define(JSCValue* object, const char* name, JSCValue* value) {
  // Neither writable, enumerable nor configurable: the page cannot swap it for another.
  jsc_value_object_define_property_data(object, name, static_cast<JSCValuePropertyFlags>(0), value);
  g_object_unref(value);
}

// A new document: the replies of the one before have nobody left to read them.
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame,
                              gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  replies.clear();
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* reader = jsc_value_new_object(context, nullptr, nullptr);
  define(reader, "read",
         jsc_value_new_function(context, "read", G_CALLBACK(read_slice), nullptr, nullptr,
                                JSC_TYPE_VALUE, 4, G_TYPE_DOUBLE, G_TYPE_DOUBLE, G_TYPE_DOUBLE,
                                G_TYPE_DOUBLE));
  define(reader, "drop",
         jsc_value_new_function(context, "drop", G_CALLBACK(drop_reply), nullptr, nullptr,
                                G_TYPE_NONE, 1, G_TYPE_DOUBLE));
  JSCValue* window = jsc_context_get_global_object(context);
  define(window, kReplyReaderName, reader);
  g_object_unref(window);
  g_object_unref(context);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
