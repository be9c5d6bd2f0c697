// Any program path written into the autostart entry: the desktop's own key-file reader finds
// the fixed keys and no others, and its command-line rules give back exactly that path as the
// one word of Exec, with no field code left to expand.

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/utf8.h"
#include "shell/autostart.h"

namespace {

// "%%" is the only field code the entry may hold; desktops write it as "%".
std::string expand_field_codes(std::string_view exec) {
  std::string out;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    if (exec[i] == '%') {
      if (i + 1 >= exec.size() || exec[i + 1] != '%') __builtin_trap();
      ++i;
    }
    out += exec[i];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace warderlyn;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The entry is written for the running program's path: absolute, without NUL.
  if (!input.starts_with('/') || input.find('\0') != std::string_view::npos) return 0;
  const std::string program = to_valid_utf8(input);
  const std::string entry = shell::autostart::autostart_entry(input);

  GKeyFile* file = g_key_file_new();
  if (!g_key_file_load_from_data(file, entry.data(), entry.size(), G_KEY_FILE_NONE, nullptr))
    __builtin_trap();
  gsize groups = 0;
  g_strfreev(g_key_file_get_groups(file, &groups));
  gsize keys = 0;
  g_strfreev(g_key_file_get_keys(file, "Desktop Entry", &keys, nullptr));
  if (groups != 1 || keys != 6) __builtin_trap();
  gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
  if (!exec) __builtin_trap();
  const std::string command = expand_field_codes(exec);
  g_free(exec);
  g_key_file_free(file);

  gint count = 0;
  gchar** words = nullptr;
  if (!g_shell_parse_argv(command.c_str(), &count, &words, nullptr)) __builtin_trap();
  const bool exact = count == 1 && program == words[0];
  g_strfreev(words);
  if (!exact) __builtin_trap();
  return 0;
}
