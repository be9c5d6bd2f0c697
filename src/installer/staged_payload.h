#pragma once
// The staged payload of AppState as the installer's steps use it. A payload taken out of the
// slot is cleaned up after the lock is released: its download folder is removed, a local
// bundle never.

#include <optional>

#include "command/app_state.h"
#include "command/prepared_payload.h"
#include "common/result.h"

namespace warderlyn::installer {

// Stages `next` (none empties the slot) and cleans up what it replaced.
Result<void> replace_prepared_payload(const AppState& state,
                                      std::optional<PreparedInstallerPayload> next);

Result<std::optional<PreparedInstallerPayload>> prepared_payload_snapshot(const AppState& state);

// Empties the slot and cleans up, but only while it still holds the staging that was checked.
Result<void> clear_prepared_payload_if_still(const AppState& state,
                                             const PreparedInstallerPayload& checked);

void cleanup_prepared_payload(const PreparedInstallerPayload& payload);

// The staged payload while its bundle is still there and passes the bundle check; a staged
// payload that fails them is cleared (compare-and-clear) and none is answered.
Result<std::optional<PreparedInstallerPayload>> usable_prepared_payload(const AppState& state);

}  // namespace warderlyn::installer
