#pragma once
// Every command the programs answer, gathered from the families' tables.

#include "shell/command_table.h"

namespace warderlyn::shell {

const CommandTable& registered_commands();

}  // namespace warderlyn::shell
