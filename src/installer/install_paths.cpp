/*
 * Supplies the path text operations, existence checks, clock readings, and the choice of target
 * and mode that the installer's steps share. The path text functions do not ask the file system
 * and build on one another: has_app_extension relies on path_extension, which relies on file_name.
 * path_exists and entry_exists look at the disk and report any failure as "not there". No state is
 * kept between calls.
 */
#include "installer/install_paths.h"

#include <sys/stat.h>

#include <chrono>

#include "common/utf8.h"
#include "platform/environment.h"
#include "platform/home_folder.h"

namespace warderlyn::installer {

std::string_view trim_blanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // For " ab " first is 1 and the last kept index is 2, which gives a length of 2. The result is a
  // view into the caller's text and must not outlive it.
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // Only A to Z change, whatever the locale, so the bytes of multi-byte characters stay intact.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string file_name(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name == "." || name == ".." || name == "/") return {};
  return std::string(name);
}

std::optional<std::string> path_extension(std::string_view path) {
  const std::string name = file_name(path);
  const std::size_t dot = name.rfind('.');
  // "Foo." has an empty extension rather than none, while ".app" has none.
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

bool has_app_extension(std::string_view path) {
  auto extension = path_extension(path);
  return extension && ascii_lower(*extension) == "app";
}

std::optional<std::string> parent_folder(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  if (path == "/") return std::nullopt;
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  // For "/Foo" the cut at index 0 would leave an empty string, so the root is returned by name.
  if (slash == 0) return std::string("/");
  return std::string(path.substr(0, slash));
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  // An empty folder adds no slash, which keeps the name relative instead of moving it to the root.
  if (!joined.empty() && !joined.ends_with('/')) joined += '/';
  joined += name;
  return joined;
}

bool path_exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

bool entry_exists(const std::string& path) {
  struct stat info;
  // lstat also finds a link whose destination is gone, which path_exists reports as missing.
  return ::lstat(path.c_str(), &info) == 0;
}

std::string display_path(std::string_view path) { return to_valid_utf8(path); }

std::optional<std::uint64_t> nanoseconds_since_epoch() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  // Converted to unsigned, a negative count would turn into a huge number.
  if (nanoseconds < 0) return std::nullopt;
  return static_cast<std::uint64_t>(nanoseconds);
}

std::string installer_generated_at() {
  auto nanoseconds = nanoseconds_since_epoch();
  return nanoseconds ? std::to_string(*nanoseconds / 1'000'000'000) : "0";
}

std::string installer_target_app_path() {
  if (auto named = platform::environment_text("WARDERLYN_INSTALLER_TARGET_APP_PATH")) {
    const std::string_view trimmed = trim_blanks(*named);
    // A value that is blank or has another extension is passed over without an error. Whether the
    // path exists is not checked.
    if (!trimmed.empty() && has_app_extension(trimmed)) return std::string(trimmed);
  }
  if (auto home = platform::home_folder()) {
    return join_path(join_path(*home, "Applications"), kTargetAppName);
  }
  return std::string(kMacosDefaultTarget);
}

Result<std::string> normalise_mode(const std::optional<std::string>& mode) {
  if (!mode) return std::string("install");
  // A mode that is present but blank becomes "" and is refused; only an absent one means
  // "install".
  std::string normalised = ascii_lower(trim_blanks(*mode));
  if (normalised == "install" || normalised == "update") return normalised;
  return fail("unsupported installer mode: " + normalised);
}

}  // namespace warderlyn::installer
