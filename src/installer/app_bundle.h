#pragma once
// What the installer knows of an application bundle: its shape (a folder named *.app holding
// Contents/Info.plist; neither signature nor identifier is examined), its version and its name.

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace warderlyn::installer {

// The first problem, in the order: unreadable (the system's text), not a folder, no usable
// extension, another extension, no Contents/Info.plist.
Result<void> is_valid_app_bundle(const std::string& path);

// CFBundleShortVersionString, else CFBundleVersion, each only when it is text that is not blank;
// trimmed. None when Info.plist is unreadable or not a dictionary.
std::optional<std::string> read_bundle_version(const std::string& bundle);

// The file name without its last extension, "Warderlyn" when that is not valid UTF-8.
std::string bundle_display_name(std::string_view bundle);

}  // namespace warderlyn::installer
