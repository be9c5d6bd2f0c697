#pragma once
// The JSON value every part of the program passes around: member order is kept.
// Beside this header: the strict reader (json/parse.h), the compact writer (json/write.h) and
// typed records with their readers and writers (json/record.h, json/read.h).

#include <nlohmann/json.hpp>

namespace warderlyn {

using Json = nlohmann::ordered_json;

}  // namespace warderlyn
