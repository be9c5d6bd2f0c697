#pragma once
// What every stand-in tool shares. Each keeps its state in one folder, WARDERLYN_TOOLS_STATE_DIR
// or else "$HOME/Library/Stand-ins": "calls.log" (one JSON line per call: the tool and its
// arguments), the JSON files of what the tool remembers (login items, registered extensions,
// mounts), and failure switches: while "fail/<tool>" or "fail/<tool>.<action>" exists, that call
// prints the file's content to standard error and exits with status 1.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace standin {

class Call {
 public:
  // Logs the call.
  Call(std::string tool, int argc, char** argv);

  const std::vector<std::string>& arguments() const { return arguments_; }
  const std::filesystem::path& state() const { return state_; }

  // Ends the call as its switch says, when one is set for this action or for the whole tool.
  void honour_failure_switch(std::string_view action) const;

  nlohmann::json read(const std::string& file, nlohmann::json fallback) const;
  // Replaces the file whole (written beside it, then renamed).
  void write(const std::string& file, const nlohmann::json& value) const;
  void append_line(const std::string& file, const nlohmann::json& value) const;

 private:
  std::string tool_;
  std::vector<std::string> arguments_;
  std::filesystem::path state_;
};

// Prints "<tool>: <message>" to standard error and exits with `status`.
[[noreturn]] void quit_with(std::string_view tool, std::string_view message, int status = 1);

}  // namespace standin
