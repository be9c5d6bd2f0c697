#pragma once
// The commands the dispatcher can find, built once from the families' tables. Names match by
// exact, case-sensitive comparison of the whole name.

#include <initializer_list>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "command/command_entry.h"

namespace warderlyn::command {

class CommandTable {
 public:
  explicit CommandTable(std::span<const std::span<const CommandEntry>> families);
  explicit CommandTable(std::initializer_list<std::span<const CommandEntry>> families)
      : CommandTable(std::span(families.begin(), families.size())) {}

  const CommandEntry* find(std::string_view name) const;
  std::size_t size() const { return by_name_.size(); }
  // Names listed more than once (the first listing wins); empty in a sound table.
  const std::vector<std::string_view>& repeated_names() const { return repeated_; }

 private:
  std::unordered_map<std::string_view, const CommandEntry*> by_name_;
  std::vector<std::string_view> repeated_;
};

}  // namespace warderlyn::command
