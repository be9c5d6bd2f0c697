#pragma once
// What the eraser would be asked to overwrite, looked up in the local file system before any erase
// is requested. Read only: no file is opened for reading, nothing changes on disk, and symbolic
// links are never followed. Synchronous and unbounded in time: callers run it on a worker.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"
#include "identity/secure_file_eraser_records.h"

namespace warderlyn::identity {

struct InspectedPath {
  std::string_view target_type;  // "file", "directory", "symlink" or "other"
  std::uint64_t size_bytes = 0;
};

// One non-empty path, its final link not followed; a directory is measured whole.
Result<InspectedPath> inspect_secure_file_eraser_path(const std::string& path);

// The bytes of every regular file below `path`, saturating at 2^64 - 1. The first error anywhere
// in the tree ends the measurement.
Result<std::uint64_t> measure_secure_file_eraser_directory(const std::string& path);

// One requested target: trimmed, refused when empty or not absolute, else inspected.
SecureFileEraserTargetInspection inspect_secure_file_eraser_target(std::string_view requested);

SecureFileEraserInspectResponse inspect_secure_file_eraser_request(
    const SecureFileEraserInspectRequest& request);

}  // namespace warderlyn::identity
