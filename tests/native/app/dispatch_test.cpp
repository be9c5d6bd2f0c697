/*
 * Drives dispatch_command_in with a local table of small command bodies and checks how each invoke
 * message settles: with a JSON value, with a rejection text, or not at all. Most bodies append to
 * one static log, calls(), and the asynchronous one parks its promise in pending(), so a test can
 * tell a refused message from one whose body ran. The Dispatch fixture empties both before each of
 * its tests. A parameterised table covers the synchronous outcomes; separate tests cover late
 * settling, missing state and process exit. The last two tests read entry metadata and run
 * get_config through the registered commands.
 */
#include "app/dispatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/command_registry.h"
#include "command/command_entry.h"
#include "common/async.h"
#include "json/write.h"
#include "support/fake_app.h"

namespace warderlyn::app {
namespace {

using command::CommandEntry;
using command::CommandTable;
using command::kStateUnavailable;
using testing::FakeApp;
using testing::FakeExit;
using testing::make_request;

// What the bodies below were called with, in order.
std::vector<std::string>& calls() {
  // Static because the bodies are free functions that cannot see the fixture; entries therefore
  // outlive a test until SetUp clears them.
  static std::vector<std::string> log;
  return log;
}

struct Credentials {
  std::string email;
  std::string password;

  // The order given here matters twice: it is the order of written members, and the order in which
  // a JSON array is matched to fields. `["e","p"]` reads as email "e" and password "p", and an
  // object sent password first is still written email first.
  static constexpr auto json_shape() {
    return json::record("Credentials", json::required("email", &Credentials::email),
                        json::required("password", &Credentials::password));
  }
};

Result<bool> set_flag(bool enabled) {
  calls().push_back(std::string("set_flag ") + (enabled ? "true" : "false"));
  return enabled;
}

// Logs three states, so a given false stays distinct from no value; an absent key and an explicit
// null both arrive as nullopt and log "none". The void success is written as JSON null.
Result<void> launch_target(std::optional<bool> check_for_updates) {
  calls().push_back("launch " + std::string(!check_for_updates   ? "none"
                                            : *check_for_updates ? "true"
                                                                 : "false"));
  return success();
}

Result<Json> firewall_version(std::int32_t version) {
  calls().push_back("firewall_version " + std::to_string(version));
  return Json(version);
}

// Echoes both arguments so the written result shows their exact values, including an unsigned
// 64-bit one beyond the signed range. An absent second becomes null in the array.
Result<Json> two_keys(const std::string& first, std::optional<std::uint64_t> second) {
  calls().push_back("two_keys " + first);
  return Json::array({first, second ? Json(*second) : Json(nullptr)});
}

// A plain Json parameter accepts null as a value, yet its key is still required.
Result<Json> forward(Json request) {
  calls().push_back("forward");
  return request;
}

// Unlike forward, null does not reach this body as a value: both null and a missing key become
// nullopt and yield "none".
Result<Json> forward_optional(std::optional<Json> request) {
  calls().push_back("forward_optional");
  return request ? *request : Json("none");
}

Result<Credentials> sign_in(Credentials request) {
  calls().push_back("sign_in " + request.email);
  return request;
}

// Fails after its arguments were accepted, so its text must reach the page without the "invalid
// args" prefix.
Result<void> failing_body() {
  calls().push_back("failing_body");
  return fail("local-agent unavailable");
}

// The app handle is supplied by the dispatcher and has no key in the command table; only text is
// read from the message, under the key "tooltip".
Result<std::string> tooltip(framework::AppHandle& app, std::string text) {
  calls().push_back("tooltip");
  (void)app.tray().set_tooltip(text);
  return text;
}

// With FakeApp, exit throws FakeExit, which leaves this body before it can return a result to
// settle with.
Result<void> quit_app(framework::AppHandle& app) {
  calls().push_back("quit_app");
  app.exit(0);
  return success();  // not reached
}

// One started asynchronous call: the limit it was given and the promise that a test fulfils to
// settle it.
struct Pending {
  std::optional<std::uint32_t> limit;
  Promise<Result<Json>> promise;
};

std::vector<Pending>& pending() {
  static std::vector<Pending> started;
  return started;
}

// The state comes from what the app manages, not from the message. The call stays unsettled until
// a test fulfils the promise stored here. A second call may make the vector move the first entry,
// so reach entries through pending() rather than through a kept reference.
Async<Result<Json>> recommendations(const AppState& state, std::optional<std::uint32_t> limit) {
  calls().push_back("recommendations " + state.agent_base_url);
  pending().push_back({limit, {}});
  return pending().back().promise.async();
}

namespace family {
// Writes nothing to the log, so its table case expects an empty one although the body runs.
Result<Json> qualified() { return Json("qualified"); }
}  // namespace family

// The strings are the message keys for the body's parameters, in parameter order; injected
// parameters such as the app handle or the state get none. The key need not match the parameter's
// name: launch_target reads "checkForUpdates" into check_for_updates.
constexpr CommandEntry kCommands[] = {
    WARDERLYN_COMMAND(set_flag, "enabled"),
    WARDERLYN_COMMAND(launch_target, "checkForUpdates"),
    WARDERLYN_COMMAND(firewall_version, "version"),
    WARDERLYN_COMMAND(two_keys, "first", "second"),
    WARDERLYN_COMMAND(forward, "request"),
    WARDERLYN_COMMAND(forward_optional, "request"),
    WARDERLYN_COMMAND(sign_in, "request"),
    WARDERLYN_COMMAND(failing_body),
    WARDERLYN_COMMAND(tooltip, "tooltip"),
    WARDERLYN_COMMAND(quit_app),
    WARDERLYN_COMMAND(recommendations, "limit"),
    WARDERLYN_COMMAND(family::qualified),
};

const CommandTable& table() {
  static const CommandTable commands{kCommands};
  return commands;
}

// Throws when the client cannot be built, since a helper that returns a value cannot use the fatal
// ASSERT macros. The two URLs appear again in the reply expected from get_config, so change them
// together.
std::shared_ptr<AppState> make_state() {
  auto client = framework::HttpClient::build();
  if (!client) throw std::runtime_error(client.error());
  return std::shared_ptr<AppState>(
      new AppState{"http://127.0.0.1:4004", "https://gateway.test", std::move(*client)});
}

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    calls().clear();
    pending().clear();
    // Needed by recommendations, which takes the state; without it the dispatcher rejects the
    // call, as the test with a bare app shows.
    app.manage(make_state());
  }

  FakeApp app;
};

// One message and its expected outcome. The two helpers below fill exactly one of resolved and
// rejected, and leave the other as nullopt, which the test also compares.
struct DispatchCase {
  std::string name;
  Json message;
  std::optional<std::string> resolved;  // written JSON of the value
  std::optional<std::string> rejected;
  // The whole expected log; empty when the message must be refused before its body.
  std::vector<std::string> calls;
};

// Found by googletest through argument-dependent lookup; a failure then shows the case's name
// instead of a dump of the struct.
void PrintTo(const DispatchCase& c, std::ostream* out) { *out << c.name; }

class DispatchTable : public Dispatch, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(DispatchTable, SettlesOnceWithTheExpectedOutcome) {
  const DispatchCase& c = GetParam();
  auto call = make_request(c.message);
  dispatch_command_in(table(), app, call.request);

  // The table holds synchronous commands only, so the outcome is already there when dispatch
  // returns. The count catches a second settle, which the value alone would not show.
  EXPECT_EQ(call.settler->settle_count(), 1u);
  auto resolved = call.settler->resolved();
  // Compares written JSON, so member order and number format count too.
  EXPECT_EQ(resolved ? std::optional(json::write_json(*resolved)) : std::nullopt, c.resolved);
  EXPECT_EQ(call.settler->rejected(), c.rejected);
  EXPECT_EQ(calls(), c.calls);
}

// The value is JSON text, so a string result carries its own quotes: `"none"` with them, but null
// and true without.
DispatchCase resolves(std::string name, Json message, std::string value,
                      std::vector<std::string> ran) {
  return {std::move(name), std::move(message), std::move(value), std::nullopt, std::move(ran)};
}

// The log defaults to empty because a refused message must not reach its body; the case whose body
// itself fails passes its entry explicitly.
DispatchCase rejects(std::string name, Json message, std::string error,
                     std::vector<std::string> ran = {}) {
  return {std::move(name), std::move(message), std::nullopt, std::move(error), std::move(ran)};
}

// The lambda at the end turns case names into test names, so they must be unique and hold only
// letters, digits and underscores. Arguments are checked in the order of the table's keys, not of
// the message: "first_failure_wins" sends a bad second before a bad first, and the error names
// first. The integer cases sit at the edges: -2147483648 fits i32, 2147483648 is one too many.
INSTANTIATE_TEST_SUITE_P(
    Commands, DispatchTable,
    ::testing::Values(
        resolves(
            "extra_keys_ignored",
            {{"cmd", "set_flag"}, {"callback", 1}, {"error", 2}, {"enabled", true}, {"uptime", 5}},
            "true", {"set_flag true"}),
        rejects("name_differs_in_case", {{"cmd", "Set_flag"}, {"enabled", true}},
                "command Set_flag not found"),
        rejects("name_with_trailing_blank", {{"cmd", "set_flag "}, {"enabled", true}},
                "command set_flag  not found"),
        rejects("name_that_is_a_prefix", {{"cmd", "set_fla"}, {"enabled", true}},
                "command set_fla not found"),
        rejects("empty_name", {{"cmd", ""}}, "command  not found"),
        rejects("name_not_text", {{"cmd", 5}}, "invoke message has no command name"),
        rejects("required_key_absent", {{"cmd", "set_flag"}},
                "invalid args `enabled` for command `set_flag`: "
                "command set_flag missing required key enabled"),
        rejects("required_key_string", {{"cmd", "set_flag"}, {"enabled", "yes"}},
                "invalid args `enabled` for command `set_flag`: "
                "invalid type: string \"yes\", expected a boolean"),
        rejects("required_key_null", {{"cmd", "set_flag"}, {"enabled", nullptr}},
                "invalid args `enabled` for command `set_flag`: "
                "invalid type: null, expected a boolean"),
        resolves("optional_absent", {{"cmd", "launch_target"}}, "null", {"launch none"}),
        resolves("optional_null", {{"cmd", "launch_target"}, {"checkForUpdates", nullptr}}, "null",
                 {"launch none"}),
        resolves("optional_given", {{"cmd", "launch_target"}, {"checkForUpdates", false}}, "null",
                 {"launch false"}),
        rejects("optional_wrong_type", {{"cmd", "launch_target"}, {"checkForUpdates", 1}},
                "invalid args `checkForUpdates` for command `launch_target`: "
                "invalid type: integer `1`, expected a boolean"),
        resolves("i32_bottom", {{"cmd", "firewall_version"}, {"version", -2147483648LL}},
                 "-2147483648", {"firewall_version -2147483648"}),
        rejects("i32_out_of_range", {{"cmd", "firewall_version"}, {"version", 2147483648LL}},
                "invalid args `version` for command `firewall_version`: "
                "invalid value: integer `2147483648`, expected i32"),
        rejects("i32_fraction", {{"cmd", "firewall_version"}, {"version", 2.5}},
                "invalid args `version` for command `firewall_version`: "
                "invalid type: floating point `2.5`, expected i32"),
        rejects("i32_sequence", {{"cmd", "firewall_version"}, {"version", Json::array()}},
                "invalid args `version` for command `firewall_version`: "
                "invalid type: sequence, expected i32"),
        rejects(
            "first_failure_wins", {{"cmd", "two_keys"}, {"second", -1}, {"first", Json::object()}},
            "invalid args `first` for command `two_keys`: invalid type: map, expected a string"),
        rejects("later_key_fails", {{"cmd", "two_keys"}, {"first", "a"}, {"second", -1}},
                "invalid args `second` for command `two_keys`: "
                "invalid value: integer `-1`, expected u64"),
        resolves("u64_top", {{"cmd", "two_keys"}, {"first", "a"}, {"second", UINT64_MAX}},
                 R"(["a",18446744073709551615])", {"two_keys a"}),
        resolves("json_null_is_a_value", {{"cmd", "forward"}, {"request", nullptr}}, "null",
                 {"forward"}),
        resolves("json_passes_through",
                 {{"cmd", "forward"}, {"request", {{"z", 1}, {"a", Json::array({1.5, "x"})}}}},
                 R"({"z":1,"a":[1.5,"x"]})", {"forward"}),
        rejects("json_absent", {{"cmd", "forward"}},
                "invalid args `request` for command `forward`: "
                "command forward missing required key request"),
        resolves("optional_json_null", {{"cmd", "forward_optional"}, {"request", nullptr}},
                 R"("none")", {"forward_optional"}),
        resolves("optional_json_absent", {{"cmd", "forward_optional"}}, R"("none")",
                 {"forward_optional"}),
        resolves("record_object",
                 {{"cmd", "sign_in"}, {"request", {{"password", "p"}, {"x", 1}, {"email", "e"}}}},
                 R"({"email":"e","password":"p"})", {"sign_in e"}),
        resolves("record_array", {{"cmd", "sign_in"}, {"request", Json::array({"e", "p"})}},
                 R"({"email":"e","password":"p"})", {"sign_in e"}),
        rejects("record_missing_field", {{"cmd", "sign_in"}, {"request", {{"password", "p"}}}},
                "invalid args `request` for command `sign_in`: missing field `email`"),
        rejects("record_short_array", {{"cmd", "sign_in"}, {"request", Json::array({"e"})}},
                "invalid args `request` for command `sign_in`: "
                "invalid length 1, expected struct Credentials with 2 elements"),
        rejects("record_null", {{"cmd", "sign_in"}, {"request", nullptr}},
                "invalid args `request` for command `sign_in`: "
                "invalid type: null, expected struct Credentials"),
        rejects("body_failure_unchanged", {{"cmd", "failing_body"}}, "local-agent unavailable",
                {"failing_body"}),
        resolves("handle_injected", {{"cmd", "tooltip"}, {"tooltip", "line"}}, R"("line")",
                 {"tooltip"}),
        resolves("qualified_function_keeps_its_own_name", {{"cmd", "qualified"}}, R"("qualified")",
                 {})),
    [](const auto& info) { return info.param.name; });

TEST_F(Dispatch, AsynchronousCallsReturnAtOnceAndSettleInAnyOrder) {
  auto first = make_request({{"cmd", "recommendations"}, {"limit", 1}});
  auto second = make_request({{"cmd", "recommendations"}, {"limit", 0}});
  dispatch_command_in(table(), app, first.request);
  dispatch_command_in(table(), app, second.request);

  // Fatal, because the lines below index both entries.
  ASSERT_EQ(pending().size(), 2u);
  EXPECT_EQ(pending()[0].limit, 1u);
  EXPECT_EQ(pending()[1].limit, 0u);  // 0 reaches the body, which clamps it
  EXPECT_EQ(first.settler->settle_count(), 0u);
  EXPECT_EQ(second.settler->settle_count(), 0u);

  // Fulfils the later call first, and from another thread. The join makes sure the settle has
  // finished before it is read, and the first call must still be open afterwards.
  std::thread worker([] { pending()[1].promise.fulfil(Json("second")); });
  worker.join();
  EXPECT_EQ(second.settler->resolved(), Json("second"));
  EXPECT_EQ(first.settler->settle_count(), 0u);

  // A failure delivered late rejects with the same unprefixed text as one from a synchronous body.
  pending()[0].promise.fulfil(fail("local-agent unavailable"));
  EXPECT_EQ(first.settler->rejected(), "local-agent unavailable");
  EXPECT_EQ(first.settler->settle_count(), 1u);
  EXPECT_EQ(second.settler->settle_count(), 1u);
}

// The limit is decoded before the body is called: -1 does not fit u32, so neither the log nor
// pending() gains an entry.
TEST_F(Dispatch, AsynchronousArgumentFailureNeverStartsTheBody) {
  auto call = make_request({{"cmd", "recommendations"}, {"limit", -1}});
  dispatch_command_in(table(), app, call.request);
  EXPECT_EQ(call.settler->rejected(),
            "invalid args `limit` for command `recommendations`: "
            "invalid value: integer `-1`, expected u32");
  EXPECT_TRUE(pending().empty());
  EXPECT_TRUE(calls().empty());
}

// The bare app manages no state. The limit is optional and left out, so the missing state is the
// only reason for the rejection.
TEST_F(Dispatch, MissingStateSettlesInsteadOfRunning) {
  FakeApp bare;
  auto call = make_request({{"cmd", "recommendations"}});
  dispatch_command_in(table(), bare, call.request);
  EXPECT_EQ(call.settler->rejected(), std::string(kStateUnavailable));
  EXPECT_TRUE(calls().empty());
}

TEST_F(Dispatch, QuitEndsTheProcessWithoutSettling) {
  auto call = make_request({{"cmd", "quit_app"}});
  try {
    dispatch_command_in(table(), app, call.request);
    // Reached only if dispatch returns normally, which would mean the exit was swallowed on the
    // way.
    FAIL() << "the process did not end";
  } catch (const FakeExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_EQ(call.settler->settle_count(), 0u);
}

// The body's return type decides the kind: Result gives a synchronous entry, Async an asynchronous
// one. Injected parameters are not counted as keys, so recommendations has two parameters but a
// key_count of 1.
TEST(CommandEntry, KindAndKeysComeFromTheDeclaration) {
  const CommandEntry* sync = table().find("two_keys");
  ASSERT_NE(sync, nullptr);
  EXPECT_TRUE(sync->synchronous);
  EXPECT_EQ(sync->key_count, 2u);
  EXPECT_EQ(sync->keys[0], "first");
  EXPECT_EQ(sync->keys[1], "second");

  const CommandEntry* async = table().find("recommendations");
  ASSERT_NE(async, nullptr);
  EXPECT_FALSE(async->synchronous);
  EXPECT_EQ(async->key_count, 1u);
}

// Repeated names are checked first, since a lookup by name yields a single entry. The reply is
// compared as text, so the order of its members and the reported app version are fixed here as
// well.
TEST(RegisteredCommands, EveryNameOnceAndGetConfigAnswers) {
  EXPECT_TRUE(registered_commands().repeated_names().empty());
  const CommandEntry* entry = registered_commands().find("get_config");
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->synchronous);

  FakeApp app;
  app.manage(make_state());
  auto call = make_request({{"cmd", "get_config"}, {"callback", 3}, {"error", 4}});
  dispatch_command(app, call.request);
  ASSERT_TRUE(call.settler->resolved());
  EXPECT_EQ(json::write_json(*call.settler->resolved()),
            R"({"agent_url":"http://127.0.0.1:4004","gateway_url":"https://gateway.test",)"
            R"("app_version":"0.1.0"})");
}

}  // namespace
}  // namespace warderlyn::app
