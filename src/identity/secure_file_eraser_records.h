#pragma once
// The records of the eraser's local target inspection: the paths asked about, and what was found
// at each one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.h"

namespace warderlyn::identity {

struct SecureFileEraserInspectRequest {
  std::vector<std::string> targets;

  static constexpr auto json_shape() {
    return json::record("SecureFileEraserInspectRequest",
                        json::required("targets", &SecureFileEraserInspectRequest::targets));
  }
};

// One requested path. Any entry with an error is "missing", not existing, no link, size 0.
struct SecureFileEraserTargetInspection {
  std::string path;  // as requested, white space trimmed at both ends
  std::uint64_t size_bytes = 0;
  std::string target_type;  // "file", "directory", "symlink", "other" or "missing"
  bool exists = false;
  bool is_symlink = false;
  std::optional<std::string> error;

  static constexpr auto json_shape() {
    using R = SecureFileEraserTargetInspection;
    return json::record(
        "SecureFileEraserTargetInspection", json::required("path", &R::path),
        json::required("size_bytes", &R::size_bytes),
        json::required("target_type", &R::target_type), json::required("exists", &R::exists),
        json::required("is_symlink", &R::is_symlink), json::required("error", &R::error));
  }
};

// One entry per requested target, in request order; duplicates and blanks keep their own.
struct SecureFileEraserInspectResponse {
  std::vector<SecureFileEraserTargetInspection> targets;

  static constexpr auto json_shape() {
    return json::record("SecureFileEraserInspectResponse",
                        json::required("targets", &SecureFileEraserInspectResponse::targets));
  }
};

}  // namespace warderlyn::identity
