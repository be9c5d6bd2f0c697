/*
 * Collects the command tables of all areas into one place and offers them in two ways: as a single
 * table of every command, or as the families of one named area. Both are served from the same
 * list, so a family added there shows up in each. The list and the table are built on first use
 * and then kept until the program ends.
 */
#include "app/command_registry.h"

#include <vector>

#include "care/app_cache_cleaner_commands.h"
#include "care/assistant_commands.h"
#include "care/battery_optimizer_commands.h"
#include "care/device_diagnostics_commands.h"
#include "care/junk_cleanup_commands.h"
#include "care/memory_cleaner_commands.h"
#include "care/storage_cleanup_commands.h"
#include "core/account_commands.h"
#include "core/gateway_commands.h"
#include "core/session_commands.h"
#include "identity/breach_protection_commands.h"
#include "identity/cloud_backup_commands.h"
#include "identity/data_loss_prevention_commands.h"
#include "identity/email_security_commands.h"
#include "identity/password_vault_commands.h"
#include "identity/phishing_protection_commands.h"
#include "identity/safe_sms_commands.h"
#include "identity/safe_web_commands.h"
#include "identity/scam_protection_commands.h"
#include "identity/secure_browser_commands.h"
#include "identity/secure_calendar_commands.h"
#include "identity/secure_file_eraser_commands.h"
#include "installer/install_commands.h"
#include "installer/native_setup_commands.h"
#include "installer/payload_commands.h"
#include "installer/setup_profile_commands.h"
#include "installer/setup_window_commands.h"
#include "protection/network_protection_commands.h"
#include "protection/threat_protection_commands.h"
#include "shell/shell_commands.h"

namespace warderlyn::app {
namespace {

// An area groups command families under the name that `registered_area` looks up.
struct CommandArea {
  std::string_view name;
  // The spans only refer to entries that live elsewhere, so each family's table must stay in place
  // as long as this list is used.
  std::vector<std::span<const command::CommandEntry>> families;
};

// A local static is built on the first call, not during start-up, so the family functions are not
// called before something asks for commands. The language makes that first build happen once even
// when threads arrive together.
const std::vector<CommandArea>& areas() {
  // A new family adds its table to its area's list; a new area adds a line.
  static const std::vector<CommandArea> registered{
      {"shell", {shell::shell_commands()}},
      {"core", {core::session_commands(), core::account_commands(), core::gateway_commands()}},
      {"care",
       {care::storage_cleanup_commands(), care::junk_cleanup_commands(),
        care::app_cache_cleaner_commands(), care::memory_cleaner_commands(),
        care::battery_optimizer_commands(), care::device_diagnostics_commands(),
        care::assistant_commands()}},
      {"identity",
       {identity::password_vault_commands(), identity::breach_protection_commands(),
        identity::secure_file_eraser_commands(), identity::data_loss_prevention_commands(),
        identity::safe_web_commands(), identity::scam_protection_commands(),
        identity::phishing_protection_commands(), identity::safe_sms_commands(),
        identity::email_security_commands(), identity::cloud_backup_commands(),
        identity::secure_browser_commands(), identity::secure_calendar_commands()}},
      {"protection",
       {protection::network_protection_commands(), protection::threat_protection_commands()}},
      {"installer",
       {installer::payload_commands(), installer::install_commands(),
        installer::setup_window_commands(), installer::native_setup_commands(),
        installer::setup_profile_commands()}},
  };
  return registered;
}

}  // namespace

// Flattens the areas into one list in the order they are registered, families in order within each
// area; area names are not passed on. Because building the table calls `areas()`, that list is
// complete first and is destroyed after the table.
const command::CommandTable& registered_commands() {
  static const command::CommandTable table = [] {
    std::vector<std::span<const command::CommandEntry>> families;
    for (const CommandArea& area : areas()) {
      // Copies the spans, not the command entries they refer to.
      families.insert(families.end(), area.families.begin(), area.families.end());
    }
    // The table is built directly in the static variable, while the local `families` vector lasts
    // only until this lambda returns.
    return command::CommandTable(families);
  }();
  return table;
}

// Gives the families of one area without building the full table. The name must match exactly,
// including case: "care" gives seven families, "Care" gives none.
std::span<const std::span<const command::CommandEntry>> registered_area(std::string_view area) {
  for (const CommandArea& registered : areas()) {
    // The returned span views the vector inside the static list, so callers may keep it after the
    // call.
    if (registered.name == area) return registered.families;
  }
  // An unknown name gives an empty span, so a loop over the result simply does nothing.
  return {};
}

}  // namespace warderlyn::app
