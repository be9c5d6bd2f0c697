/*
 * Gathers the session, account and gateway commands into one table that the shell can look
 * through. Each entry names a command function, followed by "request" for those account commands
 * that take a request record.
 */
#include "agent/core_commands.h"

#include "agent/account_commands.h"
#include "agent/gateway_commands.h"
#include "agent/session_commands.h"

namespace warderlyn::agent {

std::span<const shell::CommandEntry> core_agent_commands() {
  // The returned span only points at this table, so the table needs static storage; an ordinary
  // local array would be gone once the function returned.
  static constexpr shell::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_status),
      WARDERLYN_COMMAND(agent_connect, "request"),
      WARDERLYN_COMMAND(agent_disconnect),
      WARDERLYN_COMMAND(agent_authenticate, "request"),
      WARDERLYN_COMMAND(agent_clear_session),
      WARDERLYN_COMMAND(agent_account_summary),
      WARDERLYN_COMMAND(agent_get_onboarding_state),
      WARDERLYN_COMMAND(agent_save_onboarding_profile, "request"),
      WARDERLYN_COMMAND(agent_complete_onboarding, "request"),
      WARDERLYN_COMMAND(agent_profiles_catalog),
      WARDERLYN_COMMAND(agent_apply_profile, "request"),
      WARDERLYN_COMMAND(agent_get_expertise),
      WARDERLYN_COMMAND(agent_set_expertise, "request"),
      WARDERLYN_COMMAND(agent_emit_settings_events, "request"),
      WARDERLYN_COMMAND(agent_metrics_summary),
      WARDERLYN_COMMAND(agent_secure_dns_summary),
      WARDERLYN_COMMAND(gateway_health),
      WARDERLYN_COMMAND(platform_status),
  };
  return commands;
}

}  // namespace warderlyn::agent
