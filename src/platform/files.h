#pragma once
// Whole-file reads and writes for the small files the program keeps.

#include <optional>
#include <string>
#include <string_view>

namespace warderlyn::platform {

// The file's bytes; none when it cannot be opened or read.
std::optional<std::string> read_file(const std::string& path);

// Replaces the file's content; false when any byte failed to reach it.
bool write_file(const std::string& path, std::string_view content);

}  // namespace warderlyn::platform
