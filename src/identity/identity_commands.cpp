/*
 * Gathers the commands of the identity area in one constant table and returns a view of it. The
 * rows are grouped by feature, separated by blank lines, and each pairs a handler with the
 * argument names it is called by. The rows for breach protection, data loss prevention, e-mail
 * security and cloud backup repeat those in the tables of their own files, so a command added,
 * renamed or given another parameter there has to be changed here as well.
 */
#include "identity/identity_commands.h"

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

namespace warderlyn::identity {

// Nothing is built or copied on a call: the table is fixed at compile time, and repeated calls
// return a view of the same array. That needs no locking, as the rows are constant.
std::span<const shell::CommandEntry> identity_commands() {
  // The strings are argument names in the order of the handler's parameters, with the leading
  // state left out. For example, agent_dlp_incident_status takes the state, incident_id and
  // request, so its row reads "incidentId", "request". The names are in camel case where the C++
  // parameters use underscores. A row without strings, such as agent_cloud_backup_jobs, belongs to
  // a handler that needs only the state. When a parameter is added or moved, its string has to
  // move with it.
  static constexpr shell::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_password_manager_entries, "limit"),
      WARDERLYN_COMMAND(agent_password_manager_entry, "entryId"),
      WARDERLYN_COMMAND(agent_password_manager_create, "request"),
      WARDERLYN_COMMAND(agent_password_manager_update, "entryId", "request"),
      WARDERLYN_COMMAND(agent_password_manager_delete, "entryId", "request"),
      WARDERLYN_COMMAND(agent_password_manager_step_up, "request"),
      WARDERLYN_COMMAND(agent_password_manager_reveal, "entryId", "request", "stepUpToken"),
      WARDERLYN_COMMAND(agent_password_manager_autofill_lookup, "request", "stepUpToken"),
      WARDERLYN_COMMAND(agent_password_manager_sync_changes, "cursor", "limit", "includeSecrets",
                        "stepUpToken"),
      WARDERLYN_COMMAND(agent_password_manager_rotate_keys, "request", "stepUpToken"),

      WARDERLYN_COMMAND(agent_breach_credential_compromises, "query"),
      WARDERLYN_COMMAND(agent_breach_credential_rotation_prompts, "query"),
      WARDERLYN_COMMAND(agent_breach_credential_rotation_prompt_action, "promptId", "request"),

      WARDERLYN_COMMAND(inspect_secure_file_eraser_targets, "request"),
      WARDERLYN_COMMAND(agent_secure_file_eraser_policy),
      WARDERLYN_COMMAND(agent_secure_file_eraser_runs, "status", "limit"),
      WARDERLYN_COMMAND(agent_secure_file_eraser_run, "runId", "itemLimit"),
      WARDERLYN_COMMAND(agent_secure_file_eraser_create_run, "request"),
      WARDERLYN_COMMAND(agent_secure_file_eraser_approve_run, "runId", "request"),
      WARDERLYN_COMMAND(agent_secure_file_eraser_submit_results, "runId", "request"),
      WARDERLYN_COMMAND(agent_secure_file_eraser_build_report, "runId", "request"),
      WARDERLYN_COMMAND(agent_secure_erase_start_job, "request"),
      WARDERLYN_COMMAND(agent_secure_erase_job, "jobId"),

      WARDERLYN_COMMAND(agent_dlp_policy),
      WARDERLYN_COMMAND(agent_dlp_policy_update, "request"),
      WARDERLYN_COMMAND(agent_dlp_policy_versions, "limit"),
      WARDERLYN_COMMAND(agent_dlp_policy_rollback, "request"),
      WARDERLYN_COMMAND(agent_dlp_incidents, "status", "limit"),
      WARDERLYN_COMMAND(agent_dlp_incident_status, "incidentId", "request"),
      WARDERLYN_COMMAND(agent_dlp_evaluate, "request"),

      WARDERLYN_COMMAND(agent_safe_web_policy),
      WARDERLYN_COMMAND(agent_safe_web_policy_update, "request"),
      WARDERLYN_COMMAND(agent_safe_web_rules),
      WARDERLYN_COMMAND(agent_safe_web_rules_upsert, "request"),
      WARDERLYN_COMMAND(agent_safe_web_rule_disable, "ruleId"),
      WARDERLYN_COMMAND(agent_safe_web_decisions),
      WARDERLYN_COMMAND(agent_safe_web_evaluate, "request"),

      WARDERLYN_COMMAND(agent_scam_protection_policy),
      WARDERLYN_COMMAND(agent_scam_protection_assessments),
      WARDERLYN_COMMAND(agent_scam_protection_evaluate, "request"),

      WARDERLYN_COMMAND(agent_phishing_protection_policy),
      WARDERLYN_COMMAND(agent_phishing_protection_assessments),
      WARDERLYN_COMMAND(agent_phishing_protection_evaluate, "request"),

      WARDERLYN_COMMAND(agent_safe_sms_policy),
      WARDERLYN_COMMAND(agent_safe_sms_events),
      WARDERLYN_COMMAND(agent_safe_sms_evaluate, "request"),

      WARDERLYN_COMMAND(agent_email_security_policy),
      WARDERLYN_COMMAND(agent_email_security_assessments),
      WARDERLYN_COMMAND(agent_email_security_analyze, "request"),

      WARDERLYN_COMMAND(agent_cloud_backup_control_plane),
      WARDERLYN_COMMAND(agent_cloud_backup_policy),
      WARDERLYN_COMMAND(agent_cloud_backup_policy_update, "request"),
      WARDERLYN_COMMAND(agent_cloud_backup_snapshots),
      WARDERLYN_COMMAND(agent_cloud_backup_create, "request"),
      WARDERLYN_COMMAND(agent_cloud_backup_delete, "snapshotId", "request"),
      WARDERLYN_COMMAND(agent_cloud_backup_restore, "request"),
      WARDERLYN_COMMAND(agent_cloud_backup_jobs),

      WARDERLYN_COMMAND(agent_secure_browser_control_plane),
      WARDERLYN_COMMAND(agent_secure_browser_policy),
      WARDERLYN_COMMAND(agent_secure_browser_policy_update, "request"),
      WARDERLYN_COMMAND(agent_secure_browser_installations),
      WARDERLYN_COMMAND(agent_secure_browser_installation_register, "request"),
      WARDERLYN_COMMAND(agent_secure_browser_sessions),
      WARDERLYN_COMMAND(agent_secure_browser_session_start, "request"),
      WARDERLYN_COMMAND(agent_secure_browser_session_end, "sessionId", "request"),
      WARDERLYN_COMMAND(agent_secure_browser_events),

      WARDERLYN_COMMAND(agent_secure_calendar_policy),
      WARDERLYN_COMMAND(agent_secure_calendar_policy_update, "request"),
      WARDERLYN_COMMAND(agent_secure_calendar_events),
      WARDERLYN_COMMAND(agent_secure_calendar_evaluate, "request"),
  };
  // The span takes its length from the array, so a new row needs no count to be updated. It does
  // not own the rows; it stays valid because the array is static, where a local one would be gone
  // on return.
  return commands;
}

}  // namespace warderlyn::identity
