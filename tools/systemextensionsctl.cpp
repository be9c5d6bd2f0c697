// Stand-in for macOS `systemextensionsctl list`: lists the system extensions named in
// "system-extensions.json" of the state folder (an array of bundle identifiers), all activated.

#include <cstdio>
#include <string>

#include "support/stand_in.h"

int main(int argc, char** argv) {
  standin::Call call("systemextensionsctl", argc, argv);
  if (call.arguments().size() != 1 || call.arguments()[0] != "list") {
    standin::quit_with("systemextensionsctl", "usage: systemextensionsctl list");
  }
  call.honour_failure_switch("list");
  const nlohmann::json ids = call.read("system-extensions.json", nlohmann::json::array());
  std::printf("%zu extension(s)\n", ids.size());
  std::printf("--- com.apple.system_extension.network_extension\n");
  std::printf("enabled\tactive\tteamID\tbundleID (version)\tname\t[state]\n");
  for (const auto& id : ids) {
    const std::string text = id.is_string() ? id.get<std::string>() : "";
    std::printf("*\t*\tSTANDIN01\t%s (1.0/1)\t%s\t[activated enabled]\n", text.c_str(),
                text.c_str());
  }
  return 0;
}
