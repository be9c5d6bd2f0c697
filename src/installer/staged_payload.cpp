/*
 * Keeps the staged payload slot of AppState in step with the disk. Replacing or clearing hands
 * back the payload taken out, and only then is its folder deleted, so a payload still in the slot
 * keeps its files.
 */
#include "installer/staged_payload.h"

#include <utility>

#include "installer/app_bundle.h"
#include "installer/bundle_files.h"
#include "installer/install_paths.h"

namespace warderlyn::installer {

Result<void> replace_prepared_payload(const AppState& state,
                                      std::optional<PreparedInstallerPayload> next) {
  auto replaced = state.prepared_payload.replace(std::move(next));
  if (!replaced) return std::move(replaced).take_error();
  if (*replaced) cleanup_prepared_payload(**replaced);
  return success();
}

Result<std::optional<PreparedInstallerPayload>> prepared_payload_snapshot(const AppState& state) {
  return state.prepared_payload.snapshot();
}

Result<void> clear_prepared_payload_if_still(const AppState& state,
                                             const PreparedInstallerPayload& checked) {
  auto cleared = state.prepared_payload.clear_if_still(checked);
  if (!cleared) return std::move(cleared).take_error();
  if (*cleared) cleanup_prepared_payload(**cleared);
  return success();
}

void cleanup_prepared_payload(const PreparedInstallerPayload& payload) {
  // Without a temp_dir there is nothing of ours to delete. The result is ignored, so a folder that
  // cannot be removed fails no caller.
  if (payload.temp_dir) (void)remove_app_path(*payload.temp_dir, Escalation::Never);
}

Result<std::optional<PreparedInstallerPayload>> usable_prepared_payload(const AppState& state) {
  auto staged = prepared_payload_snapshot(state);
  // An error and an empty slot both go back as they are.
  if (!staged || !*staged) return staged;
  const PreparedInstallerPayload& payload = **staged;
  if (path_exists(payload.app_path) && is_valid_app_bundle(payload.app_path)) return staged;
  // The disk was checked on a snapshot; a payload staged meanwhile must survive, hence the
  // comparing clear.
  if (auto cleared = clear_prepared_payload_if_still(state, payload); !cleared) {
    return std::move(cleared).take_error();
  }
  return std::optional<PreparedInstallerPayload>();
}

}  // namespace warderlyn::installer
