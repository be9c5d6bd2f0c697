#include "protection/protection_call_tables.h"

#include <gtest/gtest.h>

#include "protection/protection_commands.h"

namespace warderlyn::testing {
namespace {

TEST(ProtectionCommands, TheAreaTablesReachEveryRegisteredCommand) {
  expect_tables_reach_every_command(protection::protection_commands(),
                                    {network_protection_calls(), threat_protection_calls()});
}

}  // namespace
}  // namespace warderlyn::testing
