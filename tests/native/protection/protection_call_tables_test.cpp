#include "protection/protection_call_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "protection/protection_commands.h"

namespace warderlyn::testing {
namespace {

TEST(ProtectionCommands, TheAreaTablesReachEveryRegisteredCommand) {
  std::set<std::string> registered;
  for (const auto& entry : protection::protection_commands()) {
    EXPECT_FALSE(entry.synchronous) << entry.name;
    registered.emplace(entry.name);
  }
  std::set<std::string> called;
  for (const auto& calls : {network_protection_calls(), threat_protection_calls()}) {
    for (const SentCall& call : calls) called.emplace(call.command);
  }
  EXPECT_EQ(called, registered);
}

}  // namespace
}  // namespace warderlyn::testing
