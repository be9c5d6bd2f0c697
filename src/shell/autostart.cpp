/*
 * Switches start at login on and off by writing or removing two files: a launch agent property
 * list and a desktop entry. The agent file is the one that counts: macos_enabled looks only at
 * whether it exists, and keep_entry_in_step makes the entry follow it. set_enabled changes the
 * entry first and the agent second, and brings the entry back in step if the agent step fails.
 * status makes the same correction each time it is asked. The functions take their folders and
 * program from a Host, which this_host fills for the running process.
 */
#include "shell/autostart.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "common/utf8.h"
#include "platform/desktop_entry.h"
#include "platform/executable_path.h"
#include "platform/files.h"
#include "platform/home_folder.h"
#include "platform/property_list.h"

namespace warderlyn::shell::autostart {
namespace {

// Escapes in a single pass, so the ampersands it adds are not escaped again. Quotes may stay, as
// the result goes between tags and not into an attribute.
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

// Uses the overload that does not throw; a failed lookup counts as not existing.
bool exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// Folders that are already there are no error, so this can be called before every write.
bool make_parent_folder(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  return !error;
}

// The program the agent at `path` starts; none when the file is not an agent of that shape.
std::optional<std::string> agent_program(const std::string& path) {
  auto data = platform::read_file(path);
  if (!data) return std::nullopt;
  // `list` owns the whole tree; the nodes below are borrowed from it, and the text is copied out
  // before it is freed.
  platform::PropertyList list = platform::parse_property_list(*data);
  plist_t root = list.get();
  if (!root || plist_get_node_type(root) != PLIST_DICT) return std::nullopt;
  plist_t arguments = plist_dict_get_item(root, "ProgramArguments");
  if (!arguments || plist_get_node_type(arguments) != PLIST_ARRAY) return std::nullopt;
  // An empty array gives a null node, which property_list_text answers with none.
  auto program = platform::property_list_text(plist_array_get_item(arguments, 0));
  if (!program || program->empty()) return std::nullopt;
  return program;
}

// The entry follows the agent as it is now: for the program the agent names (this one when the
// agent names none it can read) while the agent exists, gone when it does not. Every failure
// leaves the entry as it was.
void keep_entry_in_step(const Host& host) {
  auto agent = macos_plist_path(host);
  auto entry = autostart_entry_path(host);
  if (!agent || !entry) return;
  if (!exists(*agent)) {
    (void)platform::remove_file(*entry);
    return;
  }
  std::optional<std::string> program = agent_program(*agent);
  if (!program) program = host.executable_path;
  if (!program) return;
  const std::string wanted = autostart_entry(*program);
  // Leaves a matching entry alone, so repeated status calls do not rewrite the file.
  if (platform::read_regular_file(*entry) == wanted) return;
  if (make_parent_folder(*entry)) (void)platform::replace_file(*entry, wanted);
}

}  // namespace

// Any field may come out empty; the config folder is looked up only when the home folder is known.
Host this_host() {
  Host host{platform::home_folder(), platform::executable_path(), std::nullopt};
  if (host.home_folder) host.config_folder = platform::user_config_folder(*host.home_folder);
  return host;
}

// The path is made valid UTF-8 before it is escaped, because a file name may hold any bytes and
// the document declares that encoding.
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

// Depends only on its argument, which lets keep_entry_in_step compare the text with the file on
// disk.
std::string autostart_entry(std::string_view executable_path) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Warderlyn\n"
         "Comment=Starts Warderlyn at login\n"
         "Exec=" +
         platform::desktop_entry::exec_value(to_valid_utf8(executable_path)) +
         "\n"
         "Icon=" +
         std::string(kLabel) +
         "\n"
         "Terminal=false\n";
}

Result<std::string> macos_plist_path(const Host& host) {
  if (!host.home_folder) return fail(std::string(kMissingHome));
  return platform::library_path(*host.home_folder,
                                "LaunchAgents/" + std::string(kLabel) + ".plist");
}

Result<std::string> autostart_entry_path(const Host& host) {
  if (!host.home_folder || !host.config_folder) return fail(std::string(kMissingHome));
  return platform::desktop_entry::autostart_path(*host.config_folder, kLabel);
}

Result<bool> macos_enabled(const Host& host) {
  auto path = macos_plist_path(host);
  if (!path) return std::move(path).take_error();
  return exists(*path);
}

// Not a pure read: it may write or remove the desktop entry. A failure there does not change the
// answer.
Result<bool> status(const Host& host) {
  auto enabled = macos_enabled(host);
  if (enabled) keep_entry_in_step(host);
  return enabled;
}

// Both paths are worked out before anything is touched, so a missing home folder changes no file.
Result<bool> set_enabled(const Host& host, bool enabled) {
  auto path = macos_plist_path(host);
  if (!path) return std::move(path).take_error();
  auto entry = autostart_entry_path(host);
  if (!entry) return std::move(entry).take_error();

  if (enabled) {
    if (!make_parent_folder(*path)) return fail(std::string(kCreateFolderFailed));
    if (!host.executable_path) return fail(std::string(kExecutableUnknown));
    if (!make_parent_folder(*entry) ||
        !platform::replace_file(*entry, autostart_entry(*host.executable_path))) {
      return fail(std::string(kEntryWriteFailed));
    }
    if (!platform::write_file(*path, launch_agent_plist(*host.executable_path))) {
      // If no agent exists, this removes the entry just written; if an earlier one is still
      // readable, the entry names that one's program again.
      keep_entry_in_step(host);
      return fail(std::string(kWriteFailed));
    }
  } else {
    if (!platform::remove_file(*entry)) return fail(std::string(kEntryRemoveFailed));
    // An agent that is already gone counts as switched off, so disabling twice is no error.
    if (exists(*path) && ::unlink(path->c_str()) != 0) {
      keep_entry_in_step(host);
      return fail(std::string(kRemoveFailed));
    }
  }
  // Answers from the disk and not from the argument.
  return macos_enabled(host);
}

}  // namespace warderlyn::shell::autostart
