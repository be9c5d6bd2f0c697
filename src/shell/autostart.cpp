#include "shell/autostart.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "common/utf8.h"
#include "platform/executable_path.h"
#include "platform/files.h"
#include "platform/home_folder.h"

namespace warderlyn::shell::autostart {
namespace {

std::string xml_character_data(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

bool exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace

Host this_host() { return Host{platform::home_folder(), platform::executable_path()}; }

std::string launch_agent_plist(std::string_view executable_path) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n"
         "<dict>\n"
         "  <key>Label</key>\n"
         "  <string>" +
         std::string(kLabel) +
         "</string>\n"
         "  <key>ProgramArguments</key>\n"
         "  <array>\n"
         "    <string>" +
         xml_character_data(to_valid_utf8(executable_path)) +
         "</string>\n"
         "  </array>\n"
         "  <key>RunAtLoad</key>\n"
         "  <true/>\n"
         "  <key>KeepAlive</key>\n"
         "  <false/>\n"
         "</dict>\n"
         "</plist>\n";
}

Result<std::string> macos_plist_path(const Host& host) {
  if (!host.home_folder) return fail(std::string(kMissingHome));
  return platform::library_path(*host.home_folder,
                                "LaunchAgents/" + std::string(kLabel) + ".plist");
}

Result<bool> macos_enabled(const Host& host) {
  auto path = macos_plist_path(host);
  if (!path) return std::move(path).take_error();
  return exists(*path);
}

Result<bool> set_enabled(const Host& host, bool enabled) {
  auto path = macos_plist_path(host);
  if (!path) return std::move(path).take_error();

  if (enabled) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(*path).parent_path(), error);
    if (error) return fail(std::string(kCreateFolderFailed));
    if (!host.executable_path) return fail(std::string(kExecutableUnknown));
    if (!platform::write_file(*path, launch_agent_plist(*host.executable_path))) {
      return fail(std::string(kWriteFailed));
    }
  } else if (exists(*path) && ::unlink(path->c_str()) != 0) {
    return fail(std::string(kRemoveFailed));
  }
  return macos_enabled(host);
}

}  // namespace warderlyn::shell::autostart
