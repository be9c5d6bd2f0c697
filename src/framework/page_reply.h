#pragma once
// How a reply's JSON text reaches the page. A small one goes whole inside the script message's
// reply. A large one is cut while it is checked (json/text_check.h) into slices that each parse
// alone, and the page, told the cuts, parses the slices one at a time between its turns: parsing
// 60 MiB at once would stall it for half a second.
//
// The slices are read where the page runs. The reply's text is in a sealed memory file
// (platform/memory_file.h); its descriptor goes to the program's extension in the web process
// (gtk/web_process/), which offers the page a function that parses one slice straight from the
// file. Any other way in copies the bytes several times over between the two
// processes (WebKit puts a large message in a fresh shared memory block, then into buffers and a
// string of its own), and each fresh page costs a fault, slow on a virtual machine: a script
// message's reply carried about 10 ms per MiB, the interface's scheme 8 KiB per message, and an
// ArrayBuffer does not survive either. Without the extension, the page asks for the slices' text
// in script messages, one after another, as before.

#include <cstddef>

namespace warderlyn::framework {

// Up to this size a reply goes whole.
inline constexpr std::size_t kDirectReplyBytes = 64 * 1024;

// About what the page parses in one turn: a few milliseconds.
inline constexpr std::size_t kPageSliceBytes = 512 * 1024;

// The slice size to cut a text of `bytes` with, 0 when it goes whole.
constexpr std::size_t page_slice_bytes(std::size_t bytes) {
  return bytes > kDirectReplyBytes ? kPageSliceBytes : 0;
}

// The extension's folder beside the program.
inline constexpr const char* kWebExtensionFolder = "web-extensions";
// The message that hands the extension a reply's file: parameters "(t)" (the reply's id), the
// descriptor as the one entry of its list. Its answer, of the same name, says it was taken.
inline constexpr const char* kReplyFileMessage = "warderlyn-reply-file";
// What the extension puts on the page's window: an object with read(id, begin, end, wrap), the
// value of that slice (wrap: 0 as it stands, 1 array elements, 2 object members, 3 string text)
// or undefined, and drop(id).
inline constexpr const char* kReplyReaderName = "__WARDERLYN_REPLIES__";

}  // namespace warderlyn::framework
