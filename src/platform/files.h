#pragma once
// Whole-file reads and writes for the small files the program keeps.

#include <optional>
#include <string>
#include <string_view>

namespace warderlyn::platform {

// The bytes of the regular file at `path`, following a symbolic link; none when it cannot be
// opened or read, or is anything else (a folder, a FIFO: never waited on).
std::optional<std::string> read_file(const std::string& path);

// Replaces the content of the regular file at `path` (created when missing); false when any byte
// failed to reach it, or when anything else is there (a folder, a FIFO: never waited on).
bool write_file(const std::string& path, std::string_view content);

// The bytes of the regular file at `path`, a symbolic link not followed; none for anything else.
std::optional<std::string> read_regular_file(const std::string& path);

// Puts a new regular file holding `content` (mode 0644) at `path` in one step, through a
// temporary file beside it: a reader sees the old file or the new one, never a part, and a
// symbolic link there is replaced itself, never written through. False on any failure, which
// leaves what was there.
bool replace_file(const std::string& path, std::string_view content);

// Removes the file or symbolic link at `path` (never what a link points to, never a folder);
// true when nothing is there afterwards.
bool remove_file(const std::string& path);

}  // namespace warderlyn::platform
