/*
 * Lists the commands for device care and the assistant in one table, which care_commands returns
 * as a span. The rows are grouped by topic: storage cleanup, junk files, app cache, memory,
 * battery, diagnostics and then the assistant. Each row names a handler and, where it takes
 * arguments, the message keys they are read from. The table is constant and holds no request
 * state.
 */
#include "care/care_commands.h"

#include "care/app_cache_cleaner_commands.h"
#include "care/assistant_commands.h"
#include "care/battery_optimizer_commands.h"
#include "care/device_diagnostics_commands.h"
#include "care/junk_cleanup_commands.h"
#include "care/memory_cleaner_commands.h"
#include "care/storage_cleanup_commands.h"

namespace warderlyn::care {

// The span refers to the static array and owns nothing; callers may keep it after the call but
// can't change the rows through it.
std::span<const shell::CommandEntry> care_commands() {
  // Keys are given by position, in the order of the handler's parameters after the state, so
  // agent_storage_cleanup_submit_results has runId first and request second. The spelling is that
  // of the message, runId, and not of the C++ parameter, run_id. A command without arguments, such
  // as agent_memory_cleaner_state, has no keys.
  static constexpr shell::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_storage_cleanup_policy),
      WARDERLYN_COMMAND(agent_storage_cleanup_recommendations, "limit"),
      WARDERLYN_COMMAND(agent_storage_cleanup_runs, "status", "limit"),
      WARDERLYN_COMMAND(agent_storage_cleanup_run, "runId"),
      WARDERLYN_COMMAND(agent_storage_cleanup_create_run, "request"),
      WARDERLYN_COMMAND(agent_storage_cleanup_start_job, "request"),
      WARDERLYN_COMMAND(agent_storage_cleanup_job, "jobId"),
      WARDERLYN_COMMAND(agent_storage_cleanup_submit_results, "runId", "request"),
      WARDERLYN_COMMAND(agent_junk_cleanup_snapshot),
      WARDERLYN_COMMAND(agent_junk_cleanup_run, "request"),
      WARDERLYN_COMMAND(agent_app_cache_cleaner_policy),
      WARDERLYN_COMMAND(agent_app_cache_cleaner_policy_update, "request"),
      WARDERLYN_COMMAND(agent_app_cache_cleaner_inventory, "limit"),
      WARDERLYN_COMMAND(agent_app_cache_cleaner_plan, "request"),
      WARDERLYN_COMMAND(agent_app_cache_cleaner_start_job, "request"),
      WARDERLYN_COMMAND(agent_app_cache_cleaner_job, "jobId"),
      WARDERLYN_COMMAND(agent_app_cache_cleaner_executions, "endpointId", "limit"),
      WARDERLYN_COMMAND(agent_memory_cleaner_state),
      WARDERLYN_COMMAND(agent_start_memory_cleaner, "request"),
      WARDERLYN_COMMAND(agent_memory_cleaner_job, "jobId"),
      WARDERLYN_COMMAND(agent_battery_optimizer_policy),
      WARDERLYN_COMMAND(agent_battery_optimizer_policy_update, "request"),
      WARDERLYN_COMMAND(agent_battery_optimizer_telemetry),
      WARDERLYN_COMMAND(agent_battery_optimizer_executions, "status", "limit"),
      WARDERLYN_COMMAND(agent_battery_optimizer_start_job, "request"),
      WARDERLYN_COMMAND(agent_battery_optimizer_job, "jobId"),
      WARDERLYN_COMMAND(agent_device_diagnostics_policy),
      WARDERLYN_COMMAND(agent_device_diagnostics_run_create, "request"),
      WARDERLYN_COMMAND(agent_device_diagnostics_runs),
      WARDERLYN_COMMAND(agent_device_diagnostics_run, "runId"),
      WARDERLYN_COMMAND(agent_device_diagnostics_support_case_create, "runId", "request"),
      WARDERLYN_COMMAND(agent_assistant_sessions, "limit"),
      WARDERLYN_COMMAND(agent_assistant_create_session, "request"),
      WARDERLYN_COMMAND(agent_assistant_session, "sessionId"),
      WARDERLYN_COMMAND(agent_assistant_send_message, "sessionId", "request"),
      WARDERLYN_COMMAND(agent_assistant_notifications, "limit"),
      WARDERLYN_COMMAND(agent_assistant_update_notification_status, "notificationId", "request"),
      WARDERLYN_COMMAND(agent_assistant_control_room, "limit"),
      WARDERLYN_COMMAND(agent_assistant_decide_approval, "approvalId", "request"),
  };
  return commands;
}

}  // namespace warderlyn::care
