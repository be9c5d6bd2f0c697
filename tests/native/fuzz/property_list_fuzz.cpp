// Property lists: any bytes read as a list (XML or binary) give a list or nothing, and its texts
// are read without crashing; any program path written into the launch agent gives a list that
// reads back with the fixed label and exactly that path as its one argument.

#include <plist/plist.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/utf8.h"
#include "platform/property_list.h"
#include "shell/autostart.h"

namespace {

using namespace warderlyn;

// The keys the program reads from a bundle's Info.plist and from its launch agent, read as it
// reads them: by name, as texts, the first program argument included.
void read_texts(plist_t root) {
  if (!root || plist_get_node_type(root) != PLIST_DICT) return;
  for (const char* key : {"CFBundleShortVersionString", "CFBundleVersion", "CFBundleIdentifier",
                          "CFBundleExecutable", "Label"}) {
    (void)platform::property_list_text(plist_dict_get_item(root, key));
  }
  plist_t arguments = plist_dict_get_item(root, "ProgramArguments");
  if (arguments && plist_get_node_type(arguments) == PLIST_ARRAY) {
    (void)platform::property_list_text(plist_array_get_item(arguments, 0));
  }
}

// XML 1.0 has no form for most control characters, and its readers turn CR into LF.
bool xml_representable(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && c != '\t' && c != '\n') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (auto list = platform::parse_property_list(input)) read_texts(list.get());

  const std::string written = shell::autostart::launch_agent_plist(input);
  const std::string program = to_valid_utf8(input);
  auto agent = platform::parse_property_list(written);
  if (!xml_representable(program)) return 0;
  if (!agent || plist_get_node_type(agent.get()) != PLIST_DICT) __builtin_trap();
  if (platform::property_list_text(plist_dict_get_item(agent.get(), "Label")) !=
      shell::autostart::kLabel) {
    __builtin_trap();
  }
  plist_t arguments = plist_dict_get_item(agent.get(), "ProgramArguments");
  if (!arguments || plist_get_node_type(arguments) != PLIST_ARRAY ||
      plist_array_get_size(arguments) != 1 ||
      platform::property_list_text(plist_array_get_item(arguments, 0)) != program ||
      plist_dict_get_size(agent.get()) != 4) {
    __builtin_trap();
  }
  return 0;
}
