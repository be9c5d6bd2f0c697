#include "platform/executable_path.h"

#include <unistd.h>

#include <vector>

namespace warderlyn::platform {

std::optional<std::string> executable_path() {
  // readlink does not say whether it truncated: grow until the answer leaves room to spare.
  for (std::size_t size = 256; size <= (1u << 20); size *= 4) {
    std::vector<char> buffer(size);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
  }
  return std::nullopt;
}

}  // namespace warderlyn::platform
