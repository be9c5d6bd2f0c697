#pragma once
// Every command the programs answer, gathered from the families' tables area by area.

#include <span>
#include <string_view>

#include "command/command_entry.h"
#include "command/command_table.h"

namespace warderlyn::app {

const command::CommandTable& registered_commands();

// The family tables registered for one area (a folder of src/, such as "identity"); none for a
// name that is not registered.
std::span<const std::span<const command::CommandEntry>> registered_area(std::string_view area);

}  // namespace warderlyn::app
