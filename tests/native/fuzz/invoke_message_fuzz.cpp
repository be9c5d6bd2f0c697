// Any bytes a page might post: the bridge's reader, then the dispatcher over every registered
// command (and a table of every argument kind), must settle each message exactly once and never
// crash. Requests never leave the process: an in-process transport answers them with the reply
// the input carries after its first NUL byte (a status byte, then the body), so the commands'
// reply readers are fuzzed too. Everything that writes files or starts programs runs inside a
// temporary sandbox: HOME, the XDG folders, the tools folder and PATH all point into it.

#include <glib.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/text_encoding.h"
#include "app/build_settings.h"
#include "app/dispatch.h"
#include "command/command_entry.h"
#include "framework/invoke_message.h"
#include "installer/install_paths.h"
#include "json/read.h"
#include "json/write.h"
#include "platform/home_folder.h"
#include "platform/tool_location.h"
#include "shell/autostart.h"
#include "support/fake_app.h"
#include "window/installer_window_state.h"

namespace warderlyn {
namespace {

struct Probe {
  std::string name;
  std::optional<std::uint32_t> count;
  bool enabled = false;
  std::vector<std::int64_t> values;
  Json payload;
  std::optional<json::UInt128> big;
  std::optional<std::uint16_t> code;

  static constexpr auto json_shape() {
    return json::record(
        "Probe", json::required("name", &Probe::name), json::optional("count", &Probe::count),
        json::defaulted("enabled", &Probe::enabled), json::defaulted("values", &Probe::values),
        json::required("payload", &Probe::payload), json::optional("big", &Probe::big),
        json::optional("code", &Probe::code));
  }
};

Result<bool> flag(bool enabled) { return enabled; }
Result<void> maybe(std::optional<bool> value, std::optional<std::string> text) {
  (void)value;
  (void)text;
  return success();
}
Result<Json> numbers(std::int32_t version, std::optional<std::uint32_t> limit,
                     std::optional<std::uint64_t> cursor) {
  return Json::array({version, limit ? Json(*limit) : Json(), cursor ? Json(*cursor) : Json()});
}
Result<Json> forward(const std::string& id, Json request, std::optional<Json> extra) {
  (void)extra;
  return Json::array({id, std::move(request)});
}
Result<Probe> typed(Probe request) { return request; }
Async<Result<Json>> later(const AppState& state, std::optional<std::uint32_t> limit) {
  (void)state;
  return Async<Result<Json>>::ready(limit ? Result<Json>(Json(*limit)) : fail("no limit"));
}

constexpr command::CommandEntry kCommands[] = {
    WARDERLYN_COMMAND(flag, "enabled"),
    WARDERLYN_COMMAND(maybe, "checkForUpdates", "status"),
    WARDERLYN_COMMAND(numbers, "version", "limit", "cursor"),
    WARDERLYN_COMMAND(forward, "jobId", "request", "query"),
    WARDERLYN_COMMAND(typed, "request"),
    WARDERLYN_COMMAND(later, "limit"),
};

// The reply of the current input, read by the in-process transport.
struct CannedReply {
  std::uint16_t status = 200;
  std::string body = "{}";
};
CannedReply& canned_reply() {
  static CannedReply reply;
  return reply;
}

constexpr std::uint16_t kStatuses[] = {200, 201, 204, 400, 401, 403, 404, 409, 422, 500, 503};

framework::HttpOutcome answer(const framework::HttpRequest& request) {
  // The pipeline must never hand the transport a relative or unencoded target.
  if (!request.url.starts_with("http://127.0.0.1:4004/") &&
      !request.url.starts_with("https://gateway.test/")) {
    __builtin_trap();
  }
  for (char c : request.url) {
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7f) {
      __builtin_trap();
    }
  }
  framework::HttpReply reply;
  reply.status = canned_reply().status;
  reply.headers.push_back({"Content-Type", "application/json"});
  reply.body = canned_reply().body;
  reply.body_read = true;
  return reply;
}

std::string& sandbox() {
  static std::string root;
  return root;
}

bool inside_sandbox(std::string_view path) {
  return path.starts_with(sandbox()) &&
         (path.size() == sandbox().size() || path[sandbox().size()] == '/');
}

void make_sandbox() {
  std::error_code ignored;
  std::string pattern = (std::filesystem::temp_directory_path(ignored) / "warderlyn-fuzz-XXXXXX");
  if (!mkdtemp(pattern.data())) __builtin_trap();
  sandbox() = pattern;
  std::atexit([] {
    std::error_code failed;
    std::filesystem::remove_all(sandbox(), failed);
  });
  const std::pair<const char*, const char*> folders[] = {
      {"HOME", "home"},
      {"XDG_CONFIG_HOME", "config"},
      {"XDG_DATA_HOME", "share"},
      {"XDG_CACHE_HOME", "cache"},
      {"XDG_DATA_DIRS", "no-system-share"},
      {"XDG_CONFIG_DIRS", "no-system-config"},
      {"XDG_RUNTIME_DIR", "runtime"},
      {"GIO_LAUNCH_DESKTOP", "no-launcher"},
      {"WARDERLYN_TOOLS_DIR", "no-tools"},
      {"WARDERLYN_TOOLS_STATE_DIR", "tool-state"},
      {"PATH", "no-programs"},
      {"TMPDIR", "tmp"},
  };
  for (const auto& [name, relative] : folders) {
    const std::string path = sandbox() + "/" + relative;
    std::filesystem::create_directories(path, ignored);
    setenv(name, path.c_str(), 1);
  }
  // No session bus to reach or start, no display, no payload source, no target elsewhere.
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + sandbox() + "/no-bus").c_str(), 1);
  setenv("GIO_USE_VFS", "local", 1);
  for (const char* name :
       {"DISPLAY", "WAYLAND_DISPLAY", "WARDERLYN_INSTALLER_TARGET_APP_PATH",
        "WARDERLYN_INSTALLER_PAYLOAD_APP_PATH", "WARDERLYN_INSTALLER_PAYLOAD_URL",
        "WARDERLYN_INSTALLER_SKIP_OPEN", "DBUS_SYSTEM_BUS_ADDRESS"}) {
    unsetenv(name);
  }

  // Every place a command writes to or starts a program from resolves inside the sandbox.
  const auto home = platform::home_folder();
  const auto host = shell::autostart::this_host();
  const auto plist = shell::autostart::macos_plist_path(host);
  const auto entry = shell::autostart::autostart_entry_path(host);
  if (!home || !inside_sandbox(*home)) __builtin_trap();
  if (!inside_sandbox(installer::installer_target_app_path())) __builtin_trap();
  if (!plist || !inside_sandbox(*plist) || !entry || !inside_sandbox(*entry)) __builtin_trap();
  for (std::string_view tool : {"open", "osascript", "hdiutil", "ditto", "pluginkit"}) {
    auto found = platform::stand_in_tool(tool);
    if (found && !inside_sandbox(*found)) __builtin_trap();
  }
}

testing::FakeApp& make_app(framework::BuildContext context) {
  auto* made = new testing::FakeApp(context);
  made->manage(std::make_shared<AppState>("http://127.0.0.1:4004", "https://gateway.test",
                                          framework::HttpClient::in_process(answer)));
  made->manage(std::make_shared<InstallerWindowState>());
  return *made;
}

testing::FakeApp& desktop_app() {
  static testing::FakeApp& app = make_app(testing::desktop_build_context());
  return app;
}
testing::FakeApp& installer_app() {
  static testing::FakeApp& app = make_app(app::kInstallerBuild);
  return app;
}

// The secure file eraser measures whatever folder it is named: absolute targets are moved into
// the sandbox, so a target such as "/" never walks the whole machine.
void keep_targets_in_sandbox(Json& message) {
  if (!message.is_object()) return;
  auto request = message.find("request");
  if (request == message.end() || !request->is_object()) return;
  auto targets = request->find("targets");
  if (targets == request->end() || !targets->is_array()) return;
  for (Json& target : *targets) {
    if (!target.is_string()) continue;
    const std::string trimmed(agent::trim_white_space(target.get_ref<const std::string&>()));
    if (trimmed.starts_with('/')) target = sandbox() + "/home" + trimmed;
  }
}

// Runs the app's queued tasks and the default main context until the call settles: a few
// commands finish on the worker pool or through GIO. A call that never settles is a fault.
void wait_for_settle(testing::FakeApp& app, const testing::RecordingSettler& settler) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (settler.settle_count() == 0) {
    if (std::chrono::steady_clock::now() > give_up) __builtin_trap();
    app.drain();
    if (!g_main_context_iteration(nullptr, FALSE)) settler.wait(std::chrono::milliseconds(1));
  }
  app.drain();
}

void dispatch_once(testing::FakeApp& app, const command::CommandTable* table,
                   const Result<Json>& message) {
  Json sent = message ? *message : Json(nullptr);
  if (message) keep_targets_in_sandbox(sent);
  auto call = testing::make_request(std::move(sent));
  bool exited = false;
  try {
    if (!message) {
      call.request.reject(message.error());
    } else if (table) {
      app::dispatch_command_in(*table, app, call.request);
    } else {
      app::dispatch_command(app, call.request);
    }
  } catch (const testing::FakeExit&) {
    exited = true;  // the one command that ends the process settles nothing
  }
  if (exited) {
    if (call.settler->settle_count() != 0) __builtin_trap();
    return;
  }
  wait_for_settle(app, *call.settler);
  if (call.settler->settle_count() != 1) __builtin_trap();
  // Every text that reaches the page must itself be writable JSON.
  if (auto error = call.settler->rejected()) {
    if (!json::parse_json(json::write_json(Json(*error)))) __builtin_trap();
  }
  if (auto value = call.settler->resolved()) {
    if (!json::parse_json(json::write_json(*value))) __builtin_trap();
  }
}

}  // namespace
}  // namespace warderlyn

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  warderlyn::make_sandbox();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace warderlyn;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  static const command::CommandTable table{kCommands};

  CannedReply& reply = canned_reply();
  reply = CannedReply{};
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    std::string_view rest = text.substr(nul + 1);
    text = text.substr(0, nul);
    if (!rest.empty()) {
      reply.status = kStatuses[static_cast<unsigned char>(rest[0]) % std::size(kStatuses)];
      reply.body = std::string(rest.substr(1));
    }
  }

  const Result<Json> message = framework::read_invoke_message(text);
  dispatch_once(desktop_app(), &table, message);
  dispatch_once(desktop_app(), nullptr, message);
  dispatch_once(installer_app(), nullptr, message);
  return 0;
}
