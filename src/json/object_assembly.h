#pragma once
// Builds an untyped object from members in arrival order. A repeated name keeps its first
// position and takes its last value, without the quadratic look-ups of inserting one by one.

#include <span>
#include <string>

#include "json/json.h"

namespace warderlyn::json {

// Consumes the keys and values (they are moved from). Both spans have the same length.
Json assemble_object(std::span<std::string> keys, std::span<Json> values);

}  // namespace warderlyn::json
