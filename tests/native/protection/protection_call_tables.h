#pragma once
// The call tables of the two protection areas; together they must reach every command of the
// family.

#include <vector>

#include "support/recorded_agent_calls.h"

namespace warderlyn::testing {

std::vector<SentCall> network_protection_calls();
std::vector<SentCall> threat_protection_calls();

}  // namespace warderlyn::testing
