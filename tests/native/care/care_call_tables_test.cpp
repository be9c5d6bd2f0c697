/*
 * Hands the seven area tables to one check under the family name "care"; a new area's table must
 * be added to this list too.
 */
#include "care/care_call_tables.h"

#include <gtest/gtest.h>

namespace warderlyn::testing {
namespace {

TEST(CareCommands, TheAreaTablesReachEveryRegisteredCommand) {
  expect_tables_reach_every_command(
      "care", {storage_cleanup_calls(), junk_cleanup_calls(), app_cache_cleaner_calls(),
               memory_cleaner_calls(), battery_optimizer_calls(), device_diagnostics_calls(),
               assistant_calls()});
}

}  // namespace
}  // namespace warderlyn::testing
