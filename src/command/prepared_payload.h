#pragma once
// The installer payload staged by the prepare step and consumed by apply; held in AppState, so
// every command can be handed it, but read and written by the installer's commands only.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace warderlyn {

struct PreparedInstallerPayload {
  std::string app_path;                 // the bundle that will be copied into place
  std::string source_label;             // "local payload <path>" or "downloaded payload <address>"
  std::optional<std::string> temp_dir;  // the download's own folder; none for a local payload
  // Which staging this is, given by the slot: a clear that checked an earlier staging never
  // drops a later one.
  std::uint64_t stage = 0;
};

inline constexpr std::string_view kPayloadStateUnavailable =
    "installer payload state is unavailable";

// The staged payload under its lock, held only for the swap or the copy. A failure while the
// lock is held leaves the slot poisoned: from then on every use fails with
// kPayloadStateUnavailable, since what it holds is no longer known.
class PreparedPayloadSlot {
 public:
  using Held = std::optional<PreparedInstallerPayload>;

  // Puts `next` in place (numbered as a new staging) and gives back what it replaced.
  Result<Held> replace(Held next) const;
  // Empties the slot only while it still holds that staging of `checked`; gives back what it
  // removed (none when it held something else or nothing).
  Result<Held> clear_if_still(const PreparedInstallerPayload& checked) const;
  Result<Held> snapshot() const;
  // What a failure inside the lock leaves behind.
  void poison() const;

 private:
  template <class F>
  Result<Held> locked(F change) const;

  mutable std::mutex mutex_;
  mutable bool poisoned_ = false;
  mutable Held held_;
  mutable std::uint64_t stages_ = 0;
};

}  // namespace warderlyn
