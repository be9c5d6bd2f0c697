// Stand-in for macOS `pluginkit -m -A -D -i <bundle id>`: prints the plug-in when its bundle
// identifier is listed in "plugins.json" of the state folder (an array of bundle identifiers),
// and nothing otherwise. Its failure switch is "fail/pluginkit.<bundle id>" (or "fail/pluginkit").

#include <cstdio>
#include <string>

#include "support/stand_in.h"

int main(int argc, char** argv) {
  standin::Call call("pluginkit", argc, argv);
  const auto& args = call.arguments();
  std::string wanted;
  bool matching = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-m") matching = true;
    if (args[i] == "-i" && i + 1 < args.size()) wanted = args[++i];
  }
  if (!matching || wanted.empty())
    standin::quit_with("pluginkit", "usage: pluginkit -m [-A] [-D] -i <id>");
  call.honour_failure_switch(wanted);
  for (const auto& id : call.read("plugins.json", nlohmann::json::array())) {
    if (id.is_string() && id.get<std::string>() == wanted)
      std::printf("     %s(1.0)\n", wanted.c_str());
  }
  return 0;
}
