#pragma once
// The list limit of every command that takes one: the value used when the interface sends none,
// and the largest the agent is asked for. Named after the command.

#include <cstdint>

namespace warderlyn::agent {

struct LimitRule {
  std::uint32_t default_limit;
  std::uint32_t maximum;
};

namespace limits {

inline constexpr LimitRule agent_assistant_control_room{8, 50};
inline constexpr LimitRule agent_assistant_sessions{8, 50};
inline constexpr LimitRule agent_assistant_notifications{8, 100};
inline constexpr LimitRule agent_ml_explanations{8, 50};
inline constexpr LimitRule agent_dlp_policy_versions{12, 100};
inline constexpr LimitRule agent_password_manager_entries{100, 500};
inline constexpr LimitRule agent_app_cache_cleaner_inventory{120, 1000};
inline constexpr LimitRule agent_secure_file_eraser_run{5000, 10000};  // as "item_limit"
inline constexpr LimitRule agent_password_manager_sync_changes{100, 500};
// Without a limit this command sends no query at all; the default is never used.
inline constexpr LimitRule agent_storage_cleanup_recommendations{200, 200};
inline constexpr LimitRule agent_secure_file_eraser_runs{20, 100};
inline constexpr LimitRule agent_storage_cleanup_runs{20, 100};
inline constexpr LimitRule agent_dlp_incidents{24, 100};
inline constexpr LimitRule agent_anti_malware_scans{20, 100};
inline constexpr LimitRule agent_battery_optimizer_executions{20, 100};
inline constexpr LimitRule agent_app_cache_cleaner_executions{20, 200};

}  // namespace limits
}  // namespace warderlyn::agent
