#pragma once
// Where the bundle to install comes from: a local bundle (named by a variable, or lying beside
// or inside the installer's own bundle), else one downloaded from the remote address.

#include <optional>
#include <string>
#include <string_view>

#include "command/prepared_payload.h"
#include "common/result.h"

namespace warderlyn::installer {

inline constexpr std::string_view kDefaultPayloadUrl =
    "https://downloads.warderlyn.com/downloads/macos/install_warderlyn.dmg";

// How many folders below its root the search inside unpacked content looks.
inline constexpr std::size_t kBundleSearchDepth = 16;

// WARDERLYN_INSTALLER_PAYLOAD_URL, trimmed, when it begins with "https://" (any case); unset
// means the default address, anything else none.
std::optional<std::string> installer_remote_payload_url();

// The first valid local bundle: WARDERLYN_INSTALLER_PAYLOAD_APP_PATH, then the places beside and
// inside the bundle that holds `executable` (the running program's path when not given).
std::optional<std::string> installer_sibling_payload_path();
std::optional<std::string> installer_sibling_payload_path(
    const std::optional<std::string>& executable);

// That bundle staged as "local payload <path>", without a temporary folder.
std::optional<PreparedInstallerPayload> installer_local_payload();

// Warderlyn.app at the top of `root`, else the first *.app entry of a depth-first search. The
// search never follows a symbolic link (a link is neither taken nor entered) and stops
// kBundleSearchDepth folders down; a folder it cannot list ends it with none.
std::optional<std::string> find_app_bundle(const std::string& root);

// A local payload, else the downloaded one, else none (no remote address); a failed download's
// text is the error.
Result<std::optional<PreparedInstallerPayload>> resolve_source_payload();

}  // namespace warderlyn::installer
