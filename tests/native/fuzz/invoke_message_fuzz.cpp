// Any bytes a page might post: the bridge's reader, then the dispatcher over commands of every
// argument kind, must settle each message exactly once and never crash; whatever reads as JSON
// must write out and read back unchanged; typed reads of the same bytes must fail cleanly.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dispatch.h"
#include "command/command_entry.h"
#include "framework/invoke_message.h"
#include "json/read.h"
#include "json/write.h"
#include "support/fake_app.h"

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

testing::FakeApp& app() {
  static testing::FakeApp* fake = [] {
    auto* made = new testing::FakeApp();
    auto client = framework::HttpClient::build();
    if (!client) __builtin_trap();
    made->manage(std::shared_ptr<AppState>(
        new AppState{"http://127.0.0.1:4004", "https://gateway.test", std::move(*client)}));
    return made;
  }();
  return *fake;
}

void dispatch_once(const command::CommandTable* table, const Result<Json>& message) {
  auto call = testing::make_request(message ? *message : Json(nullptr));
  if (!message) {
    call.request.reject(message.error());
  } else if (table) {
    app::dispatch_command_in(*table, app(), call.request);
  } else {
    app::dispatch_command(app(), call.request);
  }
  if (call.settler->settle_count() != 1) __builtin_trap();
  // Every text that reaches the page must itself be writable JSON.
  if (auto error = call.settler->rejected()) {
    if (!json::parse_json(json::write_json(Json(*error)))) __builtin_trap();
  }
}

}  // namespace
}  // namespace warderlyn

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace warderlyn;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const command::CommandTable table{kCommands};

  const Result<Json> message = framework::read_invoke_message(text);
  dispatch_once(&table, message);
  dispatch_once(nullptr, message);

  if (auto value = json::parse_json(text)) {
    const std::string written = json::write_json(*value);
    auto again = json::parse_json(written);
    if (!again || json::write_json(*again) != written) __builtin_trap();
  }
  if (auto probe = json::read_json<Probe>(text)) {
    (void)json::write_json(json::write_value(*probe));
  }
  return 0;
}
