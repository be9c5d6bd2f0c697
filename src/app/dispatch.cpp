/*
 * Looks up each invoke message's command by name and hands the request to its table entry, so the
 * request is either rejected here or passed on, not both.
 */
#include "app/dispatch.h"

#include <string>

#include "app/command_registry.h"
#include "framework/invoke_message.h"
#include "json/member.h"

namespace warderlyn::app {

void dispatch_command(framework::AppHandle& app, framework::InvokeRequest request) {
  dispatch_command_in(registered_commands(), app, std::move(request));
}

void dispatch_command_in(const command::CommandTable& commands, framework::AppHandle& app,
                         framework::InvokeRequest request) {
  const Json* name = json::find_member(request.message(), "cmd");
  if (!name || !name->is_string()) {
    request.reject(std::string(framework::kInvokeMessageWithoutCommand));
    return;
  }
  // This refers into the request's message, so it must not be used once the request is moved into
  // run.
  const std::string& text = name->get_ref<const std::string&>();
  const command::CommandEntry* entry = commands.find(text);
  if (!entry) {
    request.reject("command " + text + " not found");
    return;
  }
  entry->run(*entry, app, std::move(request));
}

}  // namespace warderlyn::app
