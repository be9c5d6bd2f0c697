/*
 * Indexes the families' command entries by name; the map keeps pointers into those tables, so the
 * tables must outlive it.
 */
#include "command/command_table.h"

namespace warderlyn::command {

CommandTable::CommandTable(std::span<const std::span<const CommandEntry>> families) {
  for (std::span<const CommandEntry> family : families) {
    for (const CommandEntry& entry : family) {
      // A name listed three times lands in repeated_ twice.
      if (!by_name_.emplace(entry.name, &entry).second) repeated_.push_back(entry.name);
    }
  }
}

const CommandEntry* CommandTable::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

}  // namespace warderlyn::command
