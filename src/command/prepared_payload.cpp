/*
 * Swaps, clears and copies the staged installer payload through one helper that takes the lock,
 * refuses a poisoned slot and turns an exception into poisoning.
 */
#include "command/prepared_payload.h"

#include <utility>

namespace warderlyn {

template <class F>
Result<PreparedPayloadSlot::Held> PreparedPayloadSlot::locked(F change) const {
  std::lock_guard lock(mutex_);
  if (poisoned_) return fail(std::string(kPayloadStateUnavailable));
  try {
    return change();
  } catch (...) {
    poisoned_ = true;
    return fail(std::string(kPayloadStateUnavailable));
  }
}

Result<PreparedPayloadSlot::Held> PreparedPayloadSlot::replace(Held next) const {
  return locked([&]() -> Held {
    // Numbers start at 1, so a payload that was never staged, with stage 0, matches nothing held.
    if (next) next->stage = ++stages_;
    return std::exchange(held_, std::move(next));
  });
}

Result<PreparedPayloadSlot::Held> PreparedPayloadSlot::clear_if_still(
    const PreparedInstallerPayload& checked) const {
  return locked([&]() -> Held {
    // If staging 1 was checked and 2 has since replaced it, 2 stays.
    if (!held_ || held_->stage != checked.stage) return std::nullopt;
    return std::exchange(held_, std::nullopt);
  });
}

Result<PreparedPayloadSlot::Held> PreparedPayloadSlot::snapshot() const {
  return locked([&]() -> Held { return held_; });
}

void PreparedPayloadSlot::poison() const {
  std::lock_guard lock(mutex_);
  poisoned_ = true;
}

}  // namespace warderlyn
