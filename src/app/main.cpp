// Entry point of both programs; the build context chooses which one this is.

#include <cstdio>
#include <memory>
#include <string>

#include "app/build_settings.h"
#include "app/dispatch.h"
#include "app/environment.h"
#include "command/app_state.h"
#include "framework/app.h"
#include "shell/tray_menu.h"
#include "shell/window_state.h"
#include "window/installer_window_state.h"

namespace {

using namespace warderlyn;

#if defined(WARDERLYN_PROGRAM_INSTALLER)
constexpr const framework::BuildContext& kBuild = app::kInstallerBuild;
#else
// Without the installer macro the build is the desktop program; the choice also sets the default
// gateway address used in main.
constexpr const framework::BuildContext& kBuild = app::kDesktopBuild;
#endif

// Ends the process with status 1, so callers may go on to use a result they have just checked.
[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::exit(1);
}

}  // namespace

int main() {
  std::string agent_url = app::environment_address("LOCAL_AGENT_URL", app::kDefaultAgentUrl);
  std::string gateway_url = app::environment_address("GATEWAY_URL", kBuild.default_gateway_url);

  auto client = framework::HttpClient::build_on_main_loop();
  // This check must come before the dereference of client below, which needs a built client.
  if (!client) die("failed to build http client: " + client.error());

  framework::ManagedState state;
  // Both states are registered whichever program is built, and before state is moved into
  // run_application. The addresses and the client are moved as well, so the locals are spent
  // afterwards.
  state.manage(
      std::make_shared<AppState>(std::move(agent_url), std::move(gateway_url), std::move(*client)));
  state.manage(std::make_shared<InstallerWindowState>());

  framework::AppHooks hooks;
  hooks.setup = shell::setup_main_window;
  hooks.menu = shell::tray_menu(app::environment_text("USER", app::kDefaultUser));
  hooks.tray_event = shell::handle_tray_event;
  hooks.window_event = shell::handle_window_event;
  hooks.invoke = app::dispatch_command;

  auto ran = framework::run_application(kBuild, std::move(state), std::move(hooks));
  if (!ran) die("error while running the desktop application framework: " + ran.error());
  return 0;
}
