#pragma once
// The AppleScript statements the installer hands to osascript, and the quoting that keeps the
// names and paths inside them plain text.

#include <string>
#include <string_view>

namespace warderlyn::installer {

// For the inside of an AppleScript string: each backslash doubled, then each double quote
// preceded by a backslash.
std::string applescript_escape(std::string_view text);

// One shell word: in single quotes, each single quote inside written as '\''.
std::string shell_single_quoted(std::string_view text);

// Asks the user for an administrator's password and removes the path, recursively and forced.
std::string administrator_removal_statement(std::string_view path);

// Tells the named application to quit if it is running.
std::string quit_application_statement(std::string_view application);

// Lists the Login Items entries that carry exactly this name.
std::string login_item_query_statement(std::string_view name);

// Adds a visible Login Items entry for the application unless one of that name exists.
std::string login_item_registration_script(std::string_view name, std::string_view path);

// An extended regular expression matching the command lines that begin with `prefix`.
std::string command_line_prefix_pattern(std::string_view prefix);

}  // namespace warderlyn::installer
