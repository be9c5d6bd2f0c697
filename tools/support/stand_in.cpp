/*
 * Gives a command-line tool a call log, switchable failures and JSON state that outlives the
 * process. Constructing a Call picks and creates the state folder, then logs the arguments, so a
 * call that a failure switch ends afterwards is still logged.
 */
#include "support/stand_in.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace standin {
namespace fs = std::filesystem;

namespace {

fs::path state_folder() {
  // An empty variable counts as unset.
  if (const char* named = std::getenv("WARDERLYN_TOOLS_STATE_DIR"); named && *named) return named;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') quit_with("stand-in", "HOME is not set; no state folder");
  return fs::path(home) / "Library" / "Stand-ins";
}

}  // namespace

void quit_with(std::string_view tool, std::string_view message, int status) {
  std::cerr << tool << ": " << message << std::endl;
  std::exit(status);
}

Call::Call(std::string tool, int argc, char** argv)
    : tool_(std::move(tool)), state_(state_folder()) {
  // Starts past argv[0], the program's own name.
  for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
  std::error_code ignored;
  fs::create_directories(state_, ignored);
  append_line("calls.log", {{"tool", tool_}, {"arguments", arguments_}});
}

void Call::honour_failure_switch(std::string_view action) const {
  // The narrower switch wins: "fail/systemextensionsctl.list" is tried before
  // "fail/systemextensionsctl".
  for (const std::string& name : {tool_ + "." + std::string(action), tool_}) {
    std::ifstream in(state_ / "fail" / name, std::ios::binary);
    if (!in) continue;
    std::stringstream content;
    content << in.rdbuf();
    std::cerr << content.str();
    std::exit(1);
  }
}

nlohmann::json Call::read(const std::string& file, nlohmann::json fallback) const {
  std::ifstream in(state_ / file, std::ios::binary);
  if (!in) return fallback;
  // With exceptions off, malformed JSON yields a discarded value, so it gets the fallback just as
  // a missing file does.
  auto value = nlohmann::json::parse(in, nullptr, false);
  return value.is_discarded() ? fallback : value;
}

void Call::write(const std::string& file, const nlohmann::json& value) const {
  // The process id keeps concurrent calls off each other's temporary file.
  const fs::path temporary = state_ / (file + ".writing." + std::to_string(getpid()));
  {
    // The inner block closes, and so flushes, the stream before the rename.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << value.dump(2) << "\n";
    if (!out) quit_with(tool_, "cannot write " + temporary.string());
  }
  fs::rename(temporary, state_ / file);
}

void Call::append_line(const std::string& file, const nlohmann::json& value) const {
  std::ofstream out(state_ / file, std::ios::binary | std::ios::app);
  // Without an indent, dump() escapes line breaks inside strings, keeping one value per line.
  out << value.dump() << "\n";
}

}  // namespace standin
