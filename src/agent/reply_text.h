#pragma once
// An error body as text: decoded from the character set its Content-Type names (UTF-8 when it
// names none or one we do not know), a byte-order mark taking precedence and being dropped,
// malformed sequences replaced by U+FFFD. Known: UTF-8, UTF-16LE, UTF-16BE and windows-1252
// (which also stands for US-ASCII and ISO-8859-1, as browsers treat them).

#include <optional>
#include <string>
#include <string_view>

namespace warderlyn::agent {

std::string decode_reply_text(std::string_view body, std::optional<std::string_view> content_type);

}  // namespace warderlyn::agent
