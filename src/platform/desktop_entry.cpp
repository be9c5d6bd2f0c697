/*
 * Builds the values and the path of an autostart entry as plain strings, without touching the
 * disk. An Exec value passes through two layers of escaping, the argument quoting first and the
 * general string escaping over its result.
 */
#include "platform/desktop_entry.h"

namespace warderlyn::platform::desktop_entry {

std::string string_value(std::string_view text) {
  std::string value;
  value.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\t':
        value += "\\t";
        break;
      case '\r':
        value += "\\r";
        break;
      default:
        value += c;
    }
  }
  return value;
}

// A reader undoes the string escapes before the quoting, so they are applied in reverse. The path
// /opt/a$b is first quoted as "/opt/a\$b", then its backslash is doubled: "/opt/a\\$b". A path
// such as /opt/50% needs no quotes and becomes /opt/50%%.
std::string exec_value(std::string_view program) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  constexpr std::string_view kEscapedInQuotes = "\"`$\\";
  const bool quoted = program.find_first_of(kReserved) != std::string_view::npos;
  std::string argument;
  if (quoted) argument += '"';
  for (char c : program) {
    if (quoted && kEscapedInQuotes.find(c) != std::string_view::npos) argument += '\\';
    argument += c;
    if (c == '%') argument += '%';
  }
  if (quoted) argument += '"';
  return string_value(argument);
}

std::string autostart_path(const std::string& config_folder, std::string_view id) {
  std::string path = config_folder;
  if (!path.ends_with('/')) path += '/';
  return path + "autostart/" + std::string(id) + ".desktop";
}

}  // namespace warderlyn::platform::desktop_entry
