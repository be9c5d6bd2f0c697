/*
 * Builds AppleScript text, a shell word and a regular expression as plain strings; nothing is
 * executed here. Each value is escaped for the syntax that directly surrounds it, and where one
 * syntax lies inside another the inner quoting is applied first.
 */
#include "installer/applescript.h"

namespace warderlyn::installer {

std::string applescript_escape(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// A single quote cannot be escaped inside single quotes, so the word is closed, an escaped quote
// added and the word reopened: it's becomes 'it'\''s'.
std::string shell_single_quoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string administrator_removal_statement(std::string_view path) {
  // The shell quoting must come before the AppleScript escaping, since AppleScript undoes its own
  // layer before the shell sees the command. The -- ends the options of rm, so a path starting
  // with a dash is still taken as a path.
  const std::string command = "/bin/rm -rf -- " + shell_single_quoted(path);
  return "do shell script \"" + applescript_escape(command) + "\" with administrator privileges";
}

std::string quit_application_statement(std::string_view application) {
  const std::string name = applescript_escape(application);
  return "if application \"" + name + "\" is running then tell application \"" + name +
         "\" to quit";
}

std::string login_item_query_statement(std::string_view name) {
  return "tell application \"System Events\" to get the name of every login item whose name is "
         "\"" +
         applescript_escape(name) + "\"";
}

std::string login_item_registration_script(std::string_view name, std::string_view path) {
  const std::string n = applescript_escape(name);
  const std::string p = applescript_escape(path);
  // The existence test and the creation share one script, so running it again adds no second
  // entry.
  return "tell application \"System Events\"\n"
         "if not (exists login item \"" +
         n +
         "\") then\n"
         "  make login item at end with properties {name:\"" +
         n + "\", path:\"" + p +
         "\", hidden:false}\n"
         "end if\n"
         "end tell";
}

std::string command_line_prefix_pattern(std::string_view prefix) {
  constexpr std::string_view kSpecial = "\\.[()*+?{|^$";
  std::string pattern = "^";
  for (char c : prefix) {
    // The prefix a.b gives ^a\.b, with no $ at the end, so further arguments may follow.
    if (kSpecial.find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

}  // namespace warderlyn::installer
