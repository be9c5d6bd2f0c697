#pragma once
// Downloads the payload over HTTPS into a folder of its own and takes the bundle out of it: a
// disk image is attached and its bundle copied out; anything else is unpacked as a zip archive
// and its bundle used where it lies.

#include <string>
#include <vector>

#include "common/result.h"

namespace warderlyn::installer {

struct DownloadedInstallerPayload {
  std::string app_path;
  std::string temp_dir;
};

// curl's arguments: HTTPS only, also on redirects, and none of the user's curl configuration.
std::vector<std::string> download_arguments(const std::string& file, const std::string& address);

// The folder is created anew (never one that exists), readable by this user only, inside the
// system's temporary folder; a failed download removes it again, detaching the image first.
Result<DownloadedInstallerPayload> download_payload_app_from_remote(const std::string& address);

}  // namespace warderlyn::installer
