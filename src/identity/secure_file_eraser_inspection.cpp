/*
 * Finds out what each requested path is and how many bytes it holds. A request is split into
 * targets; each target is trimmed and checked, then classified by its own status, and a directory
 * is summed by a recursive walk. System errors travel up as text and end in the record of the one
 * target they belong to, so the others are still inspected.
 */
#include "identity/secure_file_eraser_inspection.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <memory>
#include <system_error>
#include <utility>

#include "agent/text_encoding.h"

namespace warderlyn::identity {
namespace {

std::string system_error_text(int error) {
  // The number is kept beside the message because the wording depends on the system; on Linux,
  // error 2 gives "No such file or directory (os error 2)".
  return std::system_category().message(error) + " (os error " + std::to_string(error) + ")";
}

constexpr std::string_view kNulInPath = "file name contained an unexpected NUL byte";

std::uint64_t saturating_add(std::uint64_t total, std::uint64_t more) {
  // Comparing with the room left avoids the wrap that adding first would cause: with 10 left and
  // 20 to add, the result is the maximum.
  const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - total;
  return more > room ? std::numeric_limits<std::uint64_t>::max() : total + more;
}

std::string joined_path(const std::string& directory, std::string_view name) {
  std::string path = directory;
  // The root already ends in a slash, so "/" and "etc" give "/etc", while "/home" and "a" give
  // "/home/a".
  if (!path.ends_with('/')) path += '/';
  path += name;
  return path;
}

struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};
using DirectoryHandle = std::unique_ptr<DIR, DirectoryCloser>;

// O_NOFOLLOW keeps a link that replaced the directory since its status was read from being
// listed in its place.
DirectoryHandle open_directory(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* directory = fdopendir(fd);
  if (!directory) {
    // On success the stream owns the descriptor and closedir releases it; on failure it is still
    // ours to close. That close may change errno, which the caller reads for its message, so the
    // value is saved and put back.
    const int error = errno;
    close(fd);
    errno = error;
  }
  return DirectoryHandle(directory);
}

SecureFileEraserTargetInspection failed_inspection(std::string path, std::string error) {
  SecureFileEraserTargetInspection inspection;
  inspection.path = std::move(path);
  // This type covers every failure, so a target that exists but cannot be read is also reported as
  // missing. The remaining fields keep their defaults.
  inspection.target_type = "missing";
  inspection.error = std::move(error);
  return inspection;
}

}  // namespace

// Files of 100 and 50 bytes beside a folder holding one of 25 give 175. Each level keeps its
// directory open while the levels below it are read.
Result<std::uint64_t> measure_secure_file_eraser_directory(const std::string& path) {
  DirectoryHandle directory = open_directory(path);
  if (!directory) return fail("failed to read directory: " + system_error_text(errno));
  std::uint64_t total = 0;
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // has to be cleared before each call.
    errno = 0;
    const dirent* entry = readdir(directory.get());
    if (!entry) {
      if (errno != 0) return fail("failed to inspect directory entry: " + system_error_text(errno));
      return total;
    }
    const std::string_view name = entry->d_name;
    // Following these two entries would measure the same directory again without end, or climb out
    // of the tree.
    if (name == "." || name == "..") continue;
    const std::string child = joined_path(path, name);
    struct stat status {};
    if (lstat(child.c_str(), &status) != 0) {
      return fail("failed to inspect nested target: " + system_error_text(errno));
    }
    if (S_ISREG(status.st_mode)) {
      // This is the file's length, not the disk space it takes up, and a file with two hard links
      // in the tree counts twice. Links, sockets and devices add nothing.
      total = saturating_add(total, static_cast<std::uint64_t>(status.st_size));
    } else if (S_ISDIR(status.st_mode)) {
      auto nested = measure_secure_file_eraser_directory(child);
      if (!nested) return nested;
      total = saturating_add(total, *nested);
    }
  }
}

Result<InspectedPath> inspect_secure_file_eraser_path(const std::string& path) {
  // c_str() would end at the NUL, and lstat would then describe a different, shorter path than the
  // one requested.
  if (path.find('\0') != std::string::npos) {
    return fail("target metadata unavailable: " + std::string(kNulInPath));
  }
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) {
    return fail("target metadata unavailable: " + system_error_text(errno));
  }
  if (S_ISLNK(status.st_mode)) return InspectedPath{"symlink", 0};
  if (S_ISREG(status.st_mode)) {
    return InspectedPath{"file", static_cast<std::uint64_t>(status.st_size)};
  }
  if (S_ISDIR(status.st_mode)) {
    auto total = measure_secure_file_eraser_directory(path);
    // The error is moved out on its own because the two results hold different value types.
    if (!total) return std::move(total).take_error();
    return InspectedPath{"directory", *total};
  }
  return InspectedPath{"other", 0};
}

SecureFileEraserTargetInspection inspect_secure_file_eraser_target(std::string_view requested) {
  std::string path(agent::trim_white_space(requested));
  if (path.empty()) return failed_inspection(std::move(path), "target path cannot be empty");
  // A relative path would be resolved against wherever the program happens to run.
  if (!path.starts_with('/'))
    return failed_inspection(std::move(path), "target path must be absolute");
  auto inspected = inspect_secure_file_eraser_path(path);
  // The trimmed path goes into the failed record too, so the caller can match the error to its
  // target.
  if (!inspected) return failed_inspection(std::move(path), inspected.error());
  SecureFileEraserTargetInspection inspection;
  inspection.path = std::move(path);
  inspection.size_bytes = inspected->size_bytes;
  inspection.target_type = std::string(inspected->target_type);
  inspection.exists = true;
  inspection.is_symlink = inspected->target_type == "symlink";
  return inspection;
}

SecureFileEraserInspectResponse inspect_secure_file_eraser_request(
    const SecureFileEraserInspectRequest& request) {
  SecureFileEraserInspectResponse response;
  response.targets.reserve(request.targets.size());
  for (const std::string& target : request.targets) {
    response.targets.push_back(inspect_secure_file_eraser_target(target));
  }
  return response;
}

}  // namespace warderlyn::identity
