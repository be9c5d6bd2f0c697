/*
 * Builds the texts for failed argument reads.
 */
#include "command/command_argument.h"

namespace warderlyn::command {

std::string invalid_argument_text(std::string_view command, std::string_view key,
                                  std::string_view detail) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += detail;
  return text;
}

// The command is named twice: key runId of command x gives invalid args `runId` for command `x`:
// command x missing required key runId.
std::string missing_key_text(std::string_view command, std::string_view key) {
  std::string detail = "command ";
  detail += command;
  detail += " missing required key ";
  detail += key;
  return invalid_argument_text(command, key, detail);
}

}  // namespace warderlyn::command
