#pragma once
// The call tables of the web, identity and data protection areas; together they must reach every
// command of the family that talks to the agent.

#include <vector>

#include "support/recorded_agent_calls.h"

namespace warderlyn::testing {

std::vector<SentCall> password_vault_calls();
std::vector<SentCall> breach_protection_calls();
std::vector<SentCall> secure_file_eraser_calls();
std::vector<SentCall> data_loss_prevention_calls();
std::vector<SentCall> safe_web_calls();
std::vector<SentCall> scam_protection_calls();
std::vector<SentCall> phishing_protection_calls();
std::vector<SentCall> safe_sms_calls();
std::vector<SentCall> email_security_calls();
std::vector<SentCall> cloud_backup_calls();
std::vector<SentCall> secure_browser_calls();
std::vector<SentCall> secure_calendar_calls();

}  // namespace warderlyn::testing
