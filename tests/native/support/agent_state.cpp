/*
 * Builds the state a test runs against and sends single commands through the dispatcher. Each
 * command gets a FakeApp of its own, and its outcome is read back from a recording settler. One
 * that stays unsettled for 30 seconds fails the test and yields an outcome with neither side set.
 */
#include "support/agent_state.h"

#include <gtest/gtest.h>

#include <chrono>

#include "app/dispatch.h"
#include "support/fake_app.h"

namespace warderlyn::testing {

std::shared_ptr<AppState> make_app_state(std::string agent_base_url, std::string gateway_base_url,
                                         framework::HttpClientOptions options) {
  auto client = framework::HttpClient::build(std::move(options));
  if (!client) ADD_FAILURE() << "no HTTP client: " << client.error();
  return std::make_shared<AppState>(std::move(agent_base_url), std::move(gateway_base_url),
                                    std::move(client).value());
}

InvokeOutcome invoke_command(const std::shared_ptr<AppState>& state, Json message) {
  FakeApp app;
  app.manage<AppState>(state);
  auto call = make_request(std::move(message));
  app::dispatch_command(app, call.request);
  if (!call.settler->wait(std::chrono::seconds(30))) {
    ADD_FAILURE() << "the command never settled";
    return {};
  }
  // The settler keeps just the first outcome, so a second settle shows only in this count.
  EXPECT_EQ(call.settler->settle_count(), 1u);
  return {call.settler->resolved(), call.settler->rejected()};
}

}  // namespace warderlyn::testing
