#pragma once
// The application's invoke handler. Called once per message on the main thread: an unknown name
// settles with "command {name} not found"; a known command reads its arguments and runs (inline
// when synchronous, started and left running when asynchronous). Every message is settled exactly
// once, except by a command that ends the process.

#include "command/command_table.h"
#include "framework/app.h"
#include "framework/invoke.h"

namespace warderlyn::app {

void dispatch_command(framework::AppHandle& app, framework::InvokeRequest request);

// The same over a given table (dispatch_command stays one name, so it can be installed as the
// framework's invoke hook directly).
void dispatch_command_in(const command::CommandTable& commands, framework::AppHandle& app,
                         framework::InvokeRequest request);

}  // namespace warderlyn::app
