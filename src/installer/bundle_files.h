#pragma once
// Putting a bundle in place and taking paths away. The target is replaced by renaming a complete
// copy that lies beside it, so on the normal path it never holds a half-copied bundle.

#include <cstdint>
#include <string>

#include "common/result.h"

namespace warderlyn::installer {

enum class Escalation {
  // A removal the user's rights do not allow is retried once with an administrator's password.
  AskAdministrator,
  // Temporary folders and user data: never escalated; a failure leaves the path in place.
  Never,
};

// Removes a folder with everything in it, anything else as one entry (a symbolic link itself,
// never what it points to). Answers whether it removed something: not when nothing is there or
// it vanished meanwhile, nor after a refused or failed administrator retry. Fails only when the
// retry cannot be started.
Result<bool> remove_app_path(const std::string& path,
                             Escalation escalation = Escalation::AskAdministrator);

// Beside the target: "." + its file name + ".installing." + the stamp.
std::string staging_path_for(const std::string& target, std::uint64_t stamp);

// Checks the source, copies it with ditto into a fresh staging copy beside the target, removes
// the old target and renames the copy into place (falling back to a second ditto when the rename
// fails). When the old target cannot be removed the copy fails with "failed to remove <target>"
// rather than merging the new bundle into the old one.
Result<void> copy_app_bundle(const std::string& source, const std::string& target);

}  // namespace warderlyn::installer
