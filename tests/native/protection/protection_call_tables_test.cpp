/*
 * Hands both protection tables to the shared coverage check, so that a registered command without
 * a row is noticed.
 */
#include "protection/protection_call_tables.h"

#include <gtest/gtest.h>

namespace warderlyn::testing {
namespace {

TEST(ProtectionCommands, TheAreaTablesReachEveryRegisteredCommand) {
  expect_tables_reach_every_command("protection",
                                    {network_protection_calls(), threat_protection_calls()});
}

}  // namespace
}  // namespace warderlyn::testing
