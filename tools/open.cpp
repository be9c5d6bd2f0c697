// Stand-in for macOS `open`: starts an application bundle's executable detached from the caller
// (`open <bundle> [--args ...]`), and answers for System Settings addresses and the two
// applications the installer names (`open <address>`, `open -a <name>`), recording each call.
// As on macOS, a bundle whose program already runs is only brought forward: nothing is started
// and its arguments are dropped.

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/stand_in.h"

namespace fs = std::filesystem;

namespace {

const std::set<std::string> kApplications = {"System Settings", "Keychain Access"};
constexpr std::string_view kSettingsScheme = "x-apple.systempreferences:";

// CFBundleExecutable of Contents/Info.plist, else the bundle's name without its extension.
std::string executable_name(const fs::path& bundle) {
  std::ifstream in(bundle / "Contents" / "Info.plist", std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  const std::string data = content.str();
  plist_t root = nullptr;
  if (!data.empty()) plist_from_memory(data.data(), static_cast<uint32_t>(data.size()), &root);
  std::string name = bundle.stem().string();
  if (root && plist_get_node_type(root) == PLIST_DICT) {
    plist_t item = plist_dict_get_item(root, "CFBundleExecutable");
    if (item && plist_get_node_type(item) == PLIST_STRING) {
      char* value = nullptr;
      plist_get_string_val(item, &value);
      if (value && *value) name = value;
      std::free(value);
    }
  }
  if (root) plist_free(root);
  return name;
}

// Starts the program in a session of its own, its outputs going nowhere, so neither the caller's
// pipes nor its process group hold it; answers its process id once the program runs (so a next
// `open` sees it), or -1 when it could not be started.
pid_t launch_detached(const std::string& program, const std::vector<std::string>& arguments) {
  int report[2];
  if (pipe(report) != 0) return -1;
  const pid_t middle = fork();
  if (middle < 0) return -1;
  if (middle == 0) {
    setsid();
    // Closed by a successful exec; a byte on it says the exec failed.
    int started[2];
    if (pipe2(started, O_CLOEXEC) != 0) _exit(1);
    const pid_t child = fork();
    if (child == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      if (started[1] > 3) close_range(3, started[1] - 1, 0);
      close_range(started[1] + 1, ~0U, 0);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(program.c_str()));
      for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      (void)!write(started[1], "x", 1);
      _exit(127);
    }
    close(started[1]);
    char failed;
    const pid_t reported = child > 0 && read(started[0], &failed, 1) == 0 ? child : -1;
    (void)!write(report[1], &reported, sizeof reported);
    _exit(0);
  }
  close(report[1]);
  pid_t child = -1;
  if (read(report[0], &child, sizeof child) != sizeof child) child = -1;
  close(report[0]);
  waitpid(middle, nullptr, 0);
  return child;
}

// Whether a live process runs `program`, known by the first word of its command line, which is
// how launch_detached starts it.
bool already_running(const std::string& program) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
    std::string first;
    if (!std::getline(cmdline, first, '\0') || first != program) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const auto end = line.rfind(") ");
    if (end != std::string::npos && end + 2 < line.size() && line[end + 2] != 'Z') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  standin::Call call("open", argc, argv);
  const auto& args = call.arguments();
  if (args.empty()) standin::quit_with("open", "usage: open <bundle> [--args ...] | -a <name>");

  if (args[0] == "-a") {
    call.honour_failure_switch("application");
    if (args.size() < 2 || !kApplications.count(args[1])) {
      standin::quit_with("open", "Unable to find application named '" +
                                     (args.size() < 2 ? std::string() : args[1]) + "'");
    }
    return 0;
  }

  const std::string& target = args[0];
  if (target.starts_with(kSettingsScheme)) {
    call.honour_failure_switch("address");
    return 0;
  }

  call.honour_failure_switch("bundle");
  const fs::path bundle = target;
  std::vector<std::string> passed;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (i == 1 && args[i] == "--args") continue;
    if (i == 1) standin::quit_with("open", "unexpected argument " + args[i]);
    passed.push_back(args[i]);
  }
  std::error_code error;
  if (!fs::is_directory(bundle, error) || !fs::exists(bundle / "Contents" / "Info.plist", error)) {
    standin::quit_with("open", "The file " + target + " does not exist or is not a bundle.");
  }
  const fs::path program = bundle / "Contents" / "MacOS" / executable_name(bundle);
  if (access(program.c_str(), X_OK) != 0) {
    standin::quit_with("open", "The application cannot be opened: " + program.string() + ": " +
                                   std::strerror(errno));
  }
  if (already_running(program.string())) return 0;
  const pid_t pid = launch_detached(program.string(), passed);
  if (pid <= 0) standin::quit_with("open", "The application cannot be started.");
  call.append_line("launches.log",
                   {{"program", program.string()}, {"arguments", passed}, {"pid", pid}});
  return 0;
}
