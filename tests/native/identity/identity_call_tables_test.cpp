#include "identity/identity_call_tables.h"

#include <gtest/gtest.h>

namespace warderlyn::testing {
namespace {

TEST(IdentityCommands, TheAreaTablesReachEveryRegisteredCommand) {
  expect_tables_reach_every_command(
      "identity",
      {password_vault_calls(), breach_protection_calls(), secure_file_eraser_calls(),
       data_loss_prevention_calls(), safe_web_calls(), scam_protection_calls(),
       phishing_protection_calls(), safe_sms_calls(), email_security_calls(), cloud_backup_calls(),
       secure_browser_calls(), secure_calendar_calls()},
      // Sends nothing to the agent; secure_file_eraser_inspection_test.cpp runs
      // it on a real tree.
      {"inspect_secure_file_eraser_targets"});
}

}  // namespace
}  // namespace warderlyn::testing
