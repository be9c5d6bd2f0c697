// Turns one built interface folder into a C++ table of Brotli-compressed files, with the page's
// content security policy carrying the SHA-256 hash of every inline script of index.html.
// usage: node embed-interface.mjs <dist-folder> <output.cpp>
import { createHash } from "node:crypto";
import { mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

const [distDir, outFile] = process.argv.slice(2);
if (!distDir || !outFile) {
  console.error("usage: embed-interface.mjs <dist-folder> <output.cpp>");
  process.exit(2);
}

const mimeTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".png": "image/png",
  ".jpg": "image/jpeg",
  ".jpeg": "image/jpeg",
  ".webp": "image/webp",
  ".svg": "image/svg+xml",
  ".ico": "image/x-icon",
  ".woff2": "font/woff2",
};

function walk(dir) {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    return statSync(full).isDirectory() ? walk(full) : [full];
  });
}

const basePolicy = "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline';";

function inlineScriptHashes(html) {
  const hashes = [];
  for (const match of html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/gi)) {
    if (/\bsrc\s*=/i.test(match[1])) continue;
    hashes.push(`'sha256-${createHash("sha256").update(match[2], "utf8").digest("base64")}'`);
  }
  return hashes;
}

const files = walk(distDir).sort();
const indexPath = path.join(distDir, "index.html");
const html = readFileSync(indexPath, "utf8");
const policy = `${basePolicy} script-src ${["'self'", ...inlineScriptHashes(html)].join(" ")};`;

const cppString = (text) => JSON.stringify(text);
let arrays = "";
let rows = "";
files.forEach((file, index) => {
  const urlPath = "/" + path.relative(distDir, file).split(path.sep).join("/");
  const mime = mimeTypes[path.extname(file).toLowerCase()] ?? "application/octet-stream";
  const compressed = brotliCompressSync(readFileSync(file), {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_LGWIN]: 22 },
  });
  const bytes = [];
  for (let i = 0; i < compressed.length; i += 32) {
    bytes.push(Array.from(compressed.subarray(i, i + 32)).join(","));
  }
  arrays += `alignas(16) const unsigned char kFile${index}[] = {\n${bytes.join(",\n")}};\n`;
  rows += `    {${cppString(urlPath)}, ${cppString(mime)}, bytes(kFile${index}, sizeof kFile${index})},\n`;
});

const source = `// Generated from ${path.basename(distDir)} by embed-interface.mjs; do not edit.
#include <string_view>

#include "framework/build_context.h"

namespace {
${arrays}
std::string_view bytes(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}
}  // namespace

namespace warderlyn::framework {

const EmbeddedInterface& embedded_interface() {
  static const Asset assets[] = {
${rows}  };
  static const EmbeddedInterface table{assets, sizeof assets / sizeof assets[0],
                                       ${cppString(policy)}};
  return table;
}

}  // namespace warderlyn::framework
`;

mkdirSync(path.dirname(outFile), { recursive: true });
writeFileSync(outFile, source);
