// Writes one file's bytes into a C++ function returning them as a string_view.
// usage: node embed-file.mjs <input> <output.cpp> <qualified::function_name> <header>
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";

const [input, output, qualified, header] = process.argv.slice(2);
const parts = qualified.split("::");
const name = parts.pop();
const data = readFileSync(input);
const lines = [];
for (let i = 0; i < data.length; i += 32) lines.push(Array.from(data.subarray(i, i + 32)).join(","));

mkdirSync(path.dirname(output), { recursive: true });
writeFileSync(
  output,
  `// Generated from ${path.basename(input)} by embed-file.mjs; do not edit.
#include "${header}"

namespace {
alignas(16) const unsigned char kData[] = {
${lines.join(",\n")}};
}  // namespace

namespace ${parts.join("::")} {
std::string_view ${name}() { return {reinterpret_cast<const char*>(kData), sizeof kData}; }
}
`,
);
