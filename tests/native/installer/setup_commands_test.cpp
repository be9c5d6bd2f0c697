// The setup wizard's native side: the component table, the Login Items entry, the setup status
// tiers before and after installation, the bootstrap, the System Settings panes and the window.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/dispatch.h"
#include "installer/installer_fixture.h"
#include "json/write.h"
#include "support/fake_app.h"
#include "support/loopback_peer.h"
#include "window/installer_window_state.h"

namespace warderlyn::installer {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackPeer;
using testing::ScriptedReply;

constexpr const char* kTunnelId = "com.warderlyn.desktop.tunnel-extension";
constexpr const char* kDataId = "com.warderlyn.desktop.filter-data-provider";
constexpr const char* kControlId = "com.warderlyn.desktop.filter-control-provider";

class SetupStatus : public testing::InstallerTest {
 protected:
  // Both peers are members and so are already constructed when this body runs, which is why their
  // addresses can be asked for here. The state made here replaces the one the base fixture holds.
  SetupStatus() { state = testing::make_app_state(agent.base_url(), gateway.base_url()); }
  Json status() { return value_of("installer_query_native_setup_status"); }
  void install(testing::BundleOptions options = {}) {
    make_bundle("home/Applications/Warderlyn.app", options);
  }
  void register_everything() {
    write_state("plugins.json",
                std::string("[\"") + kTunnelId + "\",\"" + kDataId + "\",\"" + kControlId + "\"]");
    write_state("login-items.json", R"([{"name":"Warderlyn","path":"x","hidden":false}])");
  }
  // Joins status, flag and detail into one line, such as "ready configured: Local agent is
  // reachable.", so one comparison covers all three. A flag of false reads as "open".
  static std::string check(const Json& record, const char* key) {
    return record[key]["status"].get<std::string>() + " " +
           (record[key]["configured"].get<bool>() ? "configured" : "open") + ": " +
           record[key]["detail"].get<std::string>();
  }

  LoopbackPeer agent;
  LoopbackPeer gateway;
};

TEST_F(SetupStatus, BeforeInstallationNothingIsAskedAndTheStagedPayloadLeads) {
  set("WARDERLYN_INSTALLER_PAYLOAD_APP_PATH", make_bundle("payload/Warderlyn.app"));
  // Staged first, and only then is the variable removed: from here on, the payload can be known
  // only through the staged state.
  value_of("installer_prepare_payload", R"({"request":{}})");
  set("WARDERLYN_INSTALLER_PAYLOAD_APP_PATH", std::nullopt);
  // Drops the calls made while preparing, so the empty list at the end speaks for the status query
  // alone.
  clear_tool_calls();

  Json record = status();
  EXPECT_EQ(record["target_app_installed"], false);
  EXPECT_EQ(record["setup_bundle_path"], path("payload/Warderlyn.app"));
  EXPECT_EQ(check(record, "payload_ready"),
            "ready configured: Installer payload is staged. Warderlyn will be copied into "
            "Applications after setup completes.");
  EXPECT_EQ(check(record, "local_agent"),
            "pending open: Local agent verification begins after Warderlyn is installed into "
            "Applications.");
  // Pending and configured go together here: the component was found in the staged bundle, but
  // macOS can approve it only after installation.
  EXPECT_EQ(check(record, "tunnel_extension"),
            "pending configured: Warderlyn Tunnel Extension is staged and will request approval "
            "after installation.");
  EXPECT_EQ(record["login_item"]["path"], target()) << "the install target, not the staged bundle";
  EXPECT_EQ(record["warnings"], Json::array());
  EXPECT_EQ(record["next_required_action"], "Finish setup to install Warderlyn into Applications.");
  EXPECT_TRUE(agent.requests().empty() && gateway.requests().empty());
  EXPECT_TRUE(tool_calls().empty()) << "no process before installation";
}

TEST_F(SetupStatus, PayloadTiersWhenNothingIsInstalled) {
  // Only the remote address: staging comes first whatever the components.
  set("WARDERLYN_INSTALLER_PAYLOAD_URL", std::nullopt);
  // The variable is unset, so the default remote address is the only source. That counts as
  // action_required, because a download can still supply the payload.
  Json remote = status();
  EXPECT_EQ(check(remote, "payload_ready"),
            "action_required open: Installer payload has not been staged yet. Run the installer "
            "download step before finishing setup.");
  // The payload's own detail is repeated as the first warning.
  EXPECT_EQ(remote["warnings"][0], remote["payload_ready"]["detail"]);
  EXPECT_EQ(remote["next_required_action"],
            "Stage the Warderlyn app payload before finishing setup.");
  EXPECT_EQ(remote["setup_bundle_path"], nullptr);
  EXPECT_EQ(check(remote, "background_helper"),
            "missing open: No prepared Warderlyn app bundle is available for helper inspection.");

  set("WARDERLYN_INSTALLER_PAYLOAD_URL", "");
  // An empty address removes the last source, and the status changes from action_required to
  // missing.
  EXPECT_EQ(check(status(), "payload_ready"),
            "missing open: No installer payload source is available.");

  // A local payload without its tunnel extension names the first missing component.
  const std::string local = make_bundle("payload/Warderlyn.app");
  // The bundle still counts as a payload without this folder, so payload_ready stays ready and the
  // gap shows up as a warning and as the next action.
  fs::remove_all(local + "/Contents/PlugIns/WarderlynTunnelExtension.appex");
  set("WARDERLYN_INSTALLER_PAYLOAD_APP_PATH", local);
  Json missing = status();
  EXPECT_EQ(check(missing, "payload_ready"),
            "ready configured: Installer payload is available locally and ready to stage.");
  EXPECT_EQ(missing["warnings"],
            Json::array({"Warderlyn Tunnel Extension is missing from Warderlyn.app."}));
  EXPECT_EQ(missing["next_required_action"],
            "Bundle the tunnel extension so it can activate after installation.");
}

TEST_F(SetupStatus, AStagedPayloadThatVanishedIsDroppedAndTheSearchGoesOn) {
  set("WARDERLYN_INSTALLER_PAYLOAD_APP_PATH", make_bundle("staged/Warderlyn.app"));
  value_of("installer_prepare_payload", R"({"request":{}})");
  set("WARDERLYN_INSTALLER_PAYLOAD_APP_PATH", make_bundle("local/Warderlyn.app"));
  // The variable already points at the second bundle by now, so the query finds a staged path that
  // no longer exists and a local one that does.
  fs::remove_all(path("staged"));
  Json record = status();
  EXPECT_EQ(record["setup_bundle_path"], path("local/Warderlyn.app"));
  // The status query is not purely a read: it also clears the stale staged entry from the state.
  EXPECT_FALSE(state->prepared_payload.snapshot().value());
}

struct ServiceCase {
  std::string name;
  // Given to every agent request except the account summary, so it answers the expertise request
  // too.
  ScriptedReply health;
  ScriptedReply account;
  std::string local_agent;
  std::string backend_account;
  // The expected next_required_action when the replies are as given here.
  std::string next;
};

TEST_F(SetupStatus, ServiceProbesAfterInstallation) {
  install();
  // With all components registered, the next action depends on the service replies alone.
  register_everything();
  // The agent is named before the backend when it fails. A 503 is action_required, whereas a 200
  // with an unreadable body is an error. The last reply is valid JSON but a bare string, which is
  // still refused as a payload. When everything answers, Full Disk Access is what remains, since
  // it is reported as open in each case.
  const std::vector<ServiceCase> cases = {
      {"everything answers", ScriptedReply::json(200, "{}"), ScriptedReply::json(200, "{}"),
       "ready configured: Local agent is reachable.",
       "ready configured: Backend account sync is ready.",
       "Review Full Disk Access in System Settings."},
      {"agent answers 503", ScriptedReply::json(503, "{}"), ScriptedReply::json(200, "{}"),
       "action_required open: Local agent is not reachable: HTTP 503",
       "ready configured: Backend account sync is ready.", "Bring the local agent online."},
      {"health is not JSON", ScriptedReply::with_status(200, "ok"), ScriptedReply::json(200, "{}"),
       "error open: Local agent is not reachable: invalid response payload",
       "ready configured: Backend account sync is ready.", "Bring the local agent online."},
      {"account is a JSON string", ScriptedReply::json(200, "{}"),
       ScriptedReply::json(200, R"("summary")"), "ready configured: Local agent is reachable.",
       "error open: Backend account sync is unavailable: invalid response payload",
       "Restore backend account sync."},
  };
  for (const ServiceCase& c : cases) {
    // The handler refers to the current case, and cases outlives the loop. It is replaced before
    // each query, so a reply never comes from the previous case.
    agent.respond([&](const testing::RecordedRequest& request) {
      return request.target == "/v1/local-agent/account/summary" ? c.account : c.health;
    });
    Json record = status();
    EXPECT_EQ(check(record, "local_agent"), c.local_agent) << c.name;
    EXPECT_EQ(check(record, "backend_account"), c.backend_account) << c.name;
    EXPECT_EQ(record["next_required_action"], c.next) << c.name;
    EXPECT_EQ(check(record, "full_disk_access"),
              "action_required open: Full Disk Access is controlled by macOS. Enable it only if "
              "Warderlyn still appears as disabled.");
  }
  std::vector<std::string> targets;
  for (const auto& request : agent.requests()) targets.push_back(request.target);
  // Requests pile up over all the cases, so the first three belong to the first one. They fix the
  // order: health, account summary, then expertise.
  EXPECT_EQ(std::vector<std::string>(targets.begin(), targets.begin() + 3),
            (std::vector<std::string>{"/healthz", "/v1/local-agent/account/summary",
                                      "/v1/local-agent/expertise"}));
  EXPECT_EQ(gateway.requests().at(0).target, "/healthz");
}

TEST_F(SetupStatus, AnAgentThatIsDownIsNamedWithTheClientsError) {
  install();
  // Replaces the fixture's state with one whose agent address does not belong to either peer; the
  // gateway stays reachable.
  state = testing::make_app_state("http://127.0.0.1:9", gateway.base_url());
  Json record = status();
  const std::string detail = record["local_agent"]["detail"];
  // The prefix is exactly thirty characters long, so a size above 30 means that the client's own
  // error text follows it. That text varies with the system and is not compared.
  EXPECT_TRUE(detail.starts_with("Local agent is not reachable: ") && detail.size() > 30) << detail;
  EXPECT_EQ(record["local_agent"]["status"], "action_required");
  EXPECT_EQ(record["next_required_action"], "Bring the local agent online.");
}

TEST_F(SetupStatus, ComponentsAreFoundInTheBundleAndAskedOfMacos) {
  install();
  // The tunnel extension also as a system extension: the app extension wins.
  tree.file(
      "home/Applications/Warderlyn.app/Contents/Library/SystemExtensions/"
      "WarderlynTunnelExtension.systemextension",
      "a plain file counts");
  // Only the tunnel extension is registered, so the three extensions can end in different ways
  // within one query.
  write_state("plugins.json", std::string("[\"") + kTunnelId + "\"]");
  // The data provider's id on pluginkit's error stream, with a failure: still registered.
  fail_tool(std::string("pluginkit.") + kDataId, std::string("     ") + kDataId + "(1.0)\n");
  // Takes the background helper out of the bundle; the extensions lie in other folders and are not
  // affected.
  fs::remove_all(target() + "/Contents/Library/LoginItems");
  Json record = status();
  EXPECT_EQ(check(record, "tunnel_extension"),
            "ready configured: Warderlyn Tunnel Extension is registered with macOS.");
  // Both forms of the extension exist at this point, and the path shows which one was chosen.
  EXPECT_EQ(record["tunnel_extension"]["path"],
            target() + "/Contents/PlugIns/WarderlynTunnelExtension.appex");
  EXPECT_EQ(check(record, "filter_data_provider"),
            "ready configured: Warderlyn Filter Data Provider is registered with macOS.");
  // This id is neither in plugins.json nor printed by a failing pluginkit, so it counts as present
  // in the bundle but not approved.
  EXPECT_EQ(check(record, "filter_control_provider"),
            "action_required open: Warderlyn Filter Control Provider still needs macOS approval.");
  EXPECT_EQ(check(record, "background_helper"),
            "missing open: Background helper is missing from Warderlyn.app.");
  EXPECT_EQ(record["warnings"][0], "Background helper is missing from Warderlyn.app.");

  // Only the system extension: systemextensionsctl lists it among others.
  fs::remove_all(target() + "/Contents/PlugIns/WarderlynTunnelExtension.appex");
  // The id stands second, after a foreign one, so the whole list has to be searched.
  write_state("system-extensions.json", std::string("[\"com.other\",\"") + kTunnelId + "\"]");
  clear_tool_calls();
  EXPECT_EQ(check(status(), "tunnel_extension"),
            "ready configured: Warderlyn Tunnel Extension is registered with macOS.");
  EXPECT_EQ(tool_calls("systemextensionsctl").at(0).arguments, std::vector<std::string>{"list"});
  // The first pluginkit call is now for the data provider. The tunnel extension, left only as a
  // system extension, is no longer asked about there.
  EXPECT_EQ(tool_calls("pluginkit").at(0).arguments,
            (std::vector<std::string>{"-m", "-A", "-D", "-i", kDataId}));

  // A tool that cannot start leaves the check pending with the system's words.
  set("WARDERLYN_TOOLS_DIR", path("no-tools"));
  // Only the beginning is compared, as the rest holds the path of the tool and the system's
  // message. A tool that does not start gives pending, not missing or error.
  const std::string pending = check(status(), "filter_control_provider");
  EXPECT_TRUE(
      pending.starts_with("pending open: Warderlyn Filter Control Provider could not be "
                          "confirmed yet (cannot start "))
      << pending;
}

TEST_F(SetupStatus, LoginItemAnswers) {
  install();
  // An osascript failure is read by its text. The refusal in "denied" counts as not registered and
  // leaves something for the user to do, while "silent" fails without a word and is reported as an
  // error.
  const std::pair<std::string, std::string> cases[] = {
      {"", "action_required open: Login item still needs registration."},
      {"registered",
       "ready configured: Login item is registered with macOS for automatic startup."},
      {"denied", "action_required open: Login item still needs registration."},
      {"silent",
       "error open: Unable to confirm Login Items registration: unable to query login items"},
  };
  for (const auto& [situation, expected] : cases) {
    // Clears the failures set up by the previous case; otherwise the one for "denied" would still
    // be in force afterwards.
    fs::remove_all(path("state/fail"));
    // Written for every case, so an entry from "registered" does not carry over into the later
    // ones.
    write_state("login-items.json", situation == "registered"
                                        ? R"([{"name":"Warderlyn","path":"x","hidden":false}])"
                                        : "[]");
    if (situation == "denied") {
      fail_tool("osascript.login-items-query",
                "execution error: Not authorized to send Apple events to System Events. (-1743)");
    }
    if (situation == "silent") fail_tool("osascript.login-items-query");
    EXPECT_EQ(check(status(), "login_item"), expected) << situation;
  }
}

TEST_F(SetupStatus, APoisonedPayloadStateFailsTheQuery) {
  // Both commands need the staged payload to choose a bundle, so neither can answer once that
  // state is unreadable.
  state->prepared_payload.poison();
  EXPECT_EQ(error_of("installer_query_native_setup_status"),
            "installer payload state is unavailable");
  EXPECT_EQ(error_of("installer_bootstrap_native_components"),
            "installer payload state is unavailable");
}

// Adds nothing to the base fixture; it takes over install(), the peers and the state files under
// its own test name.
class Bootstrap : public SetupStatus {};

TEST_F(Bootstrap, AStagedBundleIsVerifiedWithoutAskingMacos) {
  EXPECT_EQ(error_of("installer_bootstrap_native_components"),
            "No prepared Warderlyn app bundle is available for setup.");
  set("WARDERLYN_INSTALLER_PAYLOAD_APP_PATH", make_bundle("payload/Warderlyn.app"));
  // An entry already exists, yet the response must say false: with nothing installed, Login Items
  // are not even queried.
  write_state("login-items.json", R"([{"name":"Warderlyn","path":"x","hidden":false}])");
  Json response = value_of("installer_bootstrap_native_components");
  EXPECT_EQ(response["login_item_registered"], false);
  EXPECT_EQ(response["applied_actions"][0],
            "Prepared app bundle verified. Login Items registration will run after installation "
            "completes.");
  // Index 0 is the verification of the bundle; the components that were found come later in the
  // list.
  EXPECT_EQ(response["applied_actions"][2], "Found bundled component: Warderlyn Tunnel Extension.");
  EXPECT_EQ(response["detail"],
            "Prepared macOS components were verified. The installer will re-check approvals after "
            "Warderlyn is installed.");
  // The loop through osascript is left out entirely before installation, both the query and the
  // registration.
  EXPECT_TRUE(tool_calls("osascript").empty());
}

TEST_F(Bootstrap, TheInstalledAppIsRegisteredInLoginItemsOnce) {
  install();
  Json first = value_of("installer_bootstrap_native_components");
  EXPECT_EQ(first["login_item_registered"], true);
  EXPECT_EQ(first["applied_actions"][0], "Registered Warderlyn in Login Items.");
  // The bundle made by install() holds all the components, so none of them is reported as absent.
  EXPECT_EQ(first["warnings"], Json::array());
  EXPECT_EQ(first["detail"],
            "Automatic macOS configuration completed. Only approvals still blocked by macOS need "
            "manual review.");
  Json items = Json::parse(*read_state("login-items.json"));
  // Exactly one entry is required before items[0] is read.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["name"], "Warderlyn");
  EXPECT_EQ(items[0]["path"], target());
  EXPECT_EQ(items[0]["hidden"], false);

  clear_tool_calls();
  // The wording is the same when the entry was already there, so the text alone does not tell
  // whether anything was added. The count of osascript calls does.
  EXPECT_EQ(value_of("installer_bootstrap_native_components")["applied_actions"][0],
            "Registered Warderlyn in Login Items.");
  EXPECT_EQ(tool_calls("osascript").size(), 1u) << "only the query; no second registration";
}

TEST_F(Bootstrap, DeniedSystemEventsAndMissingComponentsAreWarnings) {
  install();
  fs::remove_all(target() + "/Contents/PlugIns/WarderlynFilterControlProvider.appex");
  // A refused query counts as not registered, so the command goes on to try the registration. That
  // fails as well, and only the second failure reaches the warnings.
  fail_tool("osascript.login-items-query", "execution error: Not authorized (-1743)");
  fail_tool("osascript.login-items-register", "execution error: Not authorized (-1743)");
  // The command itself still succeeds; the problems appear only inside its response.
  Json response = value_of("installer_bootstrap_native_components");
  EXPECT_EQ(response["login_item_registered"], false);
  // The login item comes before the components. The detail below joins these same texts with a
  // single space.
  EXPECT_EQ(response["warnings"],
            Json::array({"Login Items registration failed: failed to register login item",
                         "Missing bundled component: Warderlyn Filter Control Provider."}));
  EXPECT_EQ(response["detail"],
            "Automatic macOS configuration completed with warnings: Login Items registration "
            "failed: failed to register login item Missing bundled component: Warderlyn Filter "
            "Control Provider.");
}

TEST_F(Bootstrap, AQuoteInTheTargetPathReachesTheScriptEscaped) {
  const std::string quoted = path("Apps \"x\" \\ y/Warderlyn.app");
  set("WARDERLYN_INSTALLER_TARGET_APP_PATH", quoted);
  make_bundle(quoted);
  EXPECT_EQ(value_of("installer_bootstrap_native_components")["login_item_registered"], true);
  // The recorded path equals the original one, so the escaping is undone exactly once when the
  // script is read.
  EXPECT_EQ(Json::parse(*read_state("login-items.json"))[0]["path"], quoted);
}

// Needs neither peers nor an installed bundle, since opening a target depends only on its name.
class OpenTarget : public testing::InstallerTest {};

TEST_F(OpenTarget, KnownTargetsOpenTheirPaneOrApplication) {
  // Settings panes are opened by address, applications by name with -a. The last case shows that
  // the name is trimmed and matched without regard to case.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"privacy_full_disk_access",
       {"x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_AllFiles"}},
      {"login_items_extensions",
       {"x-apple.systempreferences:com.apple.LoginItems-Settings.extension"}},
      {"system_settings", {"-a", "System Settings"}},
      {"  Keychain_ACCESS \n", {"-a", "Keychain Access"}},
  };
  for (const auto& [name, arguments] : cases) {
    clear_tool_calls();
    // Goes through the JSON writer because one name contains a newline, which has to be escaped
    // inside a JSON string.
    Json target_argument = {{"target", name}};
    EXPECT_EQ(call("installer_open_target", json::write_json(target_argument)).value, Json(nullptr))
        << name;
    ASSERT_EQ(tool_calls("open").size(), 1u);
    EXPECT_EQ(tool_calls("open")[0].arguments, arguments) << name;
  }
  // The error repeats the name as it was sent, spaces and capitals included, although matching
  // uses a normalised form.
  EXPECT_EQ(error_of("installer_open_target", R"({"target":" Firewall "})"),
            "unsupported installer target:  Firewall ");
  // Makes the form with -a fail, which system_settings uses.
  fail_tool("open.application");
  EXPECT_EQ(error_of("installer_open_target", R"({"target":"System_Settings"})"),
            "failed to open target: System_Settings");
}

TEST(SetupWindow, EnteringTwiceLocksTheWindowAndKeepsTheFlag) {
  testing::FakeApp app;
  auto& flag = app.manage(std::make_shared<InstallerWindowState>());
  // The second round must resolve just like the first, so entering again while already locked is
  // not an error.
  for (int i = 0; i < 2; ++i) {
    auto call = testing::make_request({{"cmd", "installer_enter_setup_window"}});
    app::dispatch_command(app, call.request);
    EXPECT_EQ(call.settler->resolved(), Json(nullptr));
  }
  EXPECT_TRUE(flag.setup_window_locked);
  EXPECT_FALSE(app.main_window().state.resizable);

  // Without a main window the command has nothing to lock and rejects the request instead of
  // resolving it.
  app.remove_window("main");
  auto missing = testing::make_request({{"cmd", "installer_enter_setup_window"}});
  app::dispatch_command(app, missing.request);
  EXPECT_EQ(missing.settler->rejected(), "missing main window");
}

TEST(SetupWindow, QuitEndsTheProcessAtOnce) {
  testing::FakeApp app;
  auto call = testing::make_request({{"cmd", "installer_quit_app"}});
  // The fake app reports the exit as an exception, which lets the test go on and read the status.
  // Returning normally from the dispatch is the failure here.
  try {
    app::dispatch_command(app, call.request);
    FAIL() << "the process did not end";
  } catch (const testing::FakeExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  // The request is neither resolved nor rejected, because the process ends before any answer is
  // given.
  EXPECT_EQ(call.settler->settle_count(), 0u);
}

}  // namespace
}  // namespace warderlyn::installer
