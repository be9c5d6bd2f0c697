#pragma once
// The installed application's Login Items entry, asked for and added through System Events.

#include <string>

#include "common/result.h"
#include "installer/installer_records.h"

namespace warderlyn::installer {

// Whether an entry named after the bundle is listed. A query that fails with a message counts as
// no entry; one that fails silently is the error "unable to query login items".
Result<bool> login_item_exists(const std::string& app_path);

// Before installation nothing is asked; afterwards whether the entry is there.
InstallerSetupCheck detect_login_item_status(const std::string& app_path, bool installed);

enum class Registration { Registered, NotConfirmed };
// Adds the entry for the application (unless one of its name exists) and asks again. Fails with
// the start error's text, "failed to register login item", or the query's error.
Result<Registration> register_login_item(const std::string& app_path);

}  // namespace warderlyn::installer
