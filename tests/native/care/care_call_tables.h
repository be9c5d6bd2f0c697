#pragma once
// The call tables of the device care and assistant areas; together they must reach every command
// of the family.

#include <vector>

#include "support/recorded_agent_calls.h"

namespace warderlyn::testing {

std::vector<SentCall> storage_cleanup_calls();
std::vector<SentCall> junk_cleanup_calls();
std::vector<SentCall> app_cache_cleaner_calls();
std::vector<SentCall> memory_cleaner_calls();
std::vector<SentCall> battery_optimizer_calls();
std::vector<SentCall> device_diagnostics_calls();
std::vector<SentCall> assistant_calls();

}  // namespace warderlyn::testing
