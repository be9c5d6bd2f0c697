/*
 * Answers questions about an application bundle from its path and its Info.plist, without changing
 * anything on disk. The validity check stops at the first test that fails and says why, while the
 * version reader parses the property list anew on each call and turns every failure into an absent
 * value. The display name is worked out from the path text alone.
 */
#include "installer/app_bundle.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "common/utf8.h"
#include "installer/install_paths.h"
#include "platform/files.h"
#include "platform/property_list.h"

namespace warderlyn::installer {
namespace {

std::optional<std::string> nonblank_text(plist_t dictionary, const char* key) {
  auto value = platform::property_list_text(plist_dict_get_item(dictionary, key));
  if (!value) return std::nullopt;
  std::string text(trim_blanks(*value));
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

Result<void> is_valid_app_bundle(const std::string& path) {
  struct stat info;
  // stat follows symbolic links, so a link to a bundle folder passes as well.
  if (::stat(path.c_str(), &info) != 0) return fail(std::strerror(errno));
  if (!S_ISDIR(info.st_mode)) return fail("payload path is not a directory");
  auto extension = path_extension(path);
  if (!extension || !is_valid_utf8(*extension)) {
    return fail("payload path is missing a valid .app extension");
  }
  if (ascii_lower(*extension) != "app") return fail("payload path is not an .app bundle");
  if (!path_exists(join_path(path, "Contents/Info.plist"))) {
    return fail("payload is missing Contents/Info.plist");
  }
  return success();
}

std::optional<std::string> read_bundle_version(const std::string& bundle) {
  auto data = platform::read_file(join_path(bundle, "Contents/Info.plist"));
  if (!data) return std::nullopt;
  platform::PropertyList list = platform::parse_property_list(*data);
  plist_t root = list.get();
  // The root is tested before a key is looked up, because a property list may also have an array
  // or a single value at its top.
  if (!root || plist_get_node_type(root) != PLIST_DICT) return std::nullopt;
  if (auto short_version = nonblank_text(root, "CFBundleShortVersionString")) return short_version;
  return nonblank_text(root, "CFBundleVersion");
}

std::string bundle_display_name(std::string_view bundle) {
  std::string name = file_name(bundle);
  const std::size_t dot = name.rfind('.');
  // "Foo.app" becomes "Foo", but ".app" keeps its name because its only dot is at index 0.
  if (dot != std::string::npos && dot != 0) name.resize(dot);
  if (!is_valid_utf8(name)) return "Warderlyn";
  return name;
}

}  // namespace warderlyn::installer
