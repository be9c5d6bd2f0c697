/*
 * Decides by scheme whether an address may go to the desktop's handler. Web addresses pass through
 * unchanged, mailto addresses are rebuilt from an allow list of fields, and everything else yields
 * none. Percent-decoding serves only to compare field names; what is passed on is the original
 * spelling.
 */
#include "platform/handler_address.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>

namespace warderlyn::platform {
namespace {

constexpr std::array<std::string_view, 5> kMailFields = {"to", "cc", "bcc", "subject", "body"};

// The cast matters: tolower is undefined for negative char values, which bytes above 0x7F may be.
char lower_ascii(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The whole text before the first colon must match, so a leading space or a longer scheme fails.
// Only the address's side is lowered, hence the wanted schemes must be given in lower case.
bool has_scheme(std::string_view address, std::initializer_list<std::string_view> schemes) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view scheme = address.substr(0, colon);
  return std::any_of(schemes.begin(), schemes.end(), [&](std::string_view wanted) {
    return std::equal(scheme.begin(), scheme.end(), wanted.begin(), wanted.end(),
                      [](char a, char b) { return lower_ascii(a) == b; });
  });
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A field's name as a mail program reads it: percent-decoded, in lower case.
std::string field_name(std::string_view field) {
  // A field without "=" is taken as all name.
  const std::string_view written = field.substr(0, field.find('='));
  std::string name;
  for (std::size_t i = 0; i < written.size(); ++i) {
    // An incomplete or malformed escape stays as literal text. In a valid one, "%74o" gives 7 * 16
    // + 4 = 116, which is "t", and so the name "to"; without decoding, such a spelling would miss
    // the list.
    if (written[i] == '%' && i + 2 < written.size() && hex_digit(written[i + 1]) >= 0 &&
        hex_digit(written[i + 2]) >= 0) {
      name += static_cast<char>(hex_digit(written[i + 1]) * 16 + hex_digit(written[i + 2]));
      i += 2;
    } else {
      name += written[i];
    }
  }
  std::transform(name.begin(), name.end(), name.begin(), lower_ascii);
  return name;
}

// For "mailto:x?attach=f&subject=Hi&body=Yo#z" the fragment goes first, then "attach" is dropped,
// leaving "mailto:x?subject=Hi&body=Yo".
std::string mail_address(std::string_view address) {
  // A fragment is none of the fields, and a mail program may read it as part of the last one.
  address = address.substr(0, address.find('#'));
  const std::size_t query = address.find('?');
  std::string kept(address.substr(0, query));
  if (query == std::string_view::npos) return kept;
  std::string_view fields = address.substr(query + 1);
  // Changes to "&" only once a field is kept, so the first kept field follows "?" even when
  // earlier ones were dropped, and no "?" is written when none is kept.
  char separator = '?';
  for (;;) {
    const std::size_t end = fields.find('&');
    const std::string_view field = fields.substr(0, end);
    const std::string name = field_name(field);
    if (std::find(kMailFields.begin(), kMailFields.end(), name) != kMailFields.end()) {
      kept += separator;
      kept += field;
      separator = '&';
    }
    // Checked after the field is handled, so the last one, which has no "&" behind it, is still
    // considered.
    if (end == std::string_view::npos) return kept;
    fields.remove_prefix(end + 1);
  }
}

}  // namespace

bool is_web_address(std::string_view address) { return has_scheme(address, {"http", "https"}); }

std::optional<std::string> handler_address(std::string_view address) {
  if (is_web_address(address)) return std::string(address);
  if (has_scheme(address, {"mailto"})) return mail_address(address);
  return std::nullopt;
}

}  // namespace warderlyn::platform
