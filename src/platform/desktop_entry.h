#pragma once
// Freedesktop desktop entries, the key files through which Linux desktops list and start
// programs, and the per-user autostart folder whose entries the desktop session starts at login.

#include <string>
#include <string_view>

namespace warderlyn::platform::desktop_entry {

// `text` as a value of type string: backslash, line feed, tab and carriage return escaped, so no
// value can end its line or start another key.
std::string string_value(std::string_view text);

// A program path as the whole value of an Exec key: quoted when it holds a reserved character
// (with the characters that stay special inside quotes escaped), "%" doubled so that no field code
// is expanded, then written as a string value. Desktops start exactly that path.
std::string exec_value(std::string_view program);

// "<config folder>/autostart/<id>.desktop".
std::string autostart_path(const std::string& config_folder, std::string_view id);

}  // namespace warderlyn::platform::desktop_entry
