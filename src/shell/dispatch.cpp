/*
 * Routes one request to its command by the string member "cmd". A request without a usable name,
 * or with a name not in the table, is rejected here; otherwise it is moved into the entry, which
 * then has to answer it.
 */
#include "shell/dispatch.h"

#include <string>

#include "framework/invoke_message.h"
#include "json/member.h"
#include "shell/command_registry.h"

namespace warderlyn::shell {

void dispatch_command(framework::AppHandle& app, framework::InvokeRequest request) {
  dispatch_command_in(registered_commands(), app, std::move(request));
}

void dispatch_command_in(const CommandTable& commands, framework::AppHandle& app,
                         framework::InvokeRequest request) {
  const Json* name = json::find_member(request.message(), "cmd");
  if (!name || !name->is_string()) {
    request.reject(std::string(framework::kInvokeMessageWithoutCommand));
    return;
  }
  // Refers into the request's own message, so it must not be used after the move below.
  const std::string& text = name->get_ref<const std::string&>();
  const CommandEntry* entry = commands.find(text);
  if (!entry) {
    request.reject("command " + text + " not found");
    return;
  }
  entry->run(*entry, app, std::move(request));
}

}  // namespace warderlyn::shell
