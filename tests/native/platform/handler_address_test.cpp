/*
 * Checks which addresses may be handed to an outside handler and in what form. One function
 * answers with the address to pass on, or with nothing if it is refused; web addresses come back
 * unchanged, while mail addresses are rebuilt with only certain fields. A second, narrower check
 * accepts web addresses alone.
 */
#include "platform/handler_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace warderlyn::platform {
namespace {

// The scheme is compared without regard to case and must start at the first character and end at
// its colon. A leading space, "httpsx:" or "https" later in the text is therefore refused, while a
// bare "https:" passes.
TEST(HandlerAddress, OnlyWebAndMailAddressesGoToTheHandler) {
  for (const char* address :
       {"http://example.test/", "https://example.test/a?b=1&c=$(x)", "HTTPS://EXAMPLE.TEST",
        "mailto:support@example.test?subject=a%20b", "MailTo:x@y", "https:"}) {
    EXPECT_TRUE(handler_address(address)) << address;
  }
  for (const char* address :
       {"", "example.test", "//example.test", "file:///etc/passwd", "/usr/bin/xterm",
        "javascript:alert(1)", "data:text/html,x", "ftp://example.test", "x-scheme:https://a",
        " https://example.test", "https ://example.test", "httpsx://example.test",
        "smb://host/share", "blob:warderlyn://localhost/1"}) {
    EXPECT_FALSE(handler_address(address)) << address;
  }
  // Web addresses go on as they are.
  EXPECT_EQ(handler_address("https://example.test/a?attach=x#f"),
            "https://example.test/a?attach=x#f");
}

// Mail addresses, which handler_address accepts, are refused here.
TEST(HandlerAddress, OnlyWebAddressesOpenNewBrowsingContexts) {
  for (const char* address : {"http://example.test/", "HTTPS://EXAMPLE.TEST/a?b#c", "https:"}) {
    EXPECT_TRUE(is_web_address(address)) << address;
  }
  for (const char* address :
       {"mailto:a@example.test", "file:///etc/passwd", "javascript:alert(1)", "data:text/html,x",
        "blob:warderlyn://localhost/1", "about:blank", "warderlyn://localhost/index.html",
        "ftp://example.test", " https://example.test", "httpsx://example.test", ""}) {
    EXPECT_FALSE(is_web_address(address)) << address;
  }
}

// Fields are kept by name from a list of accepted ones, so "from" and "x-attach" go as well as
// "attach". A kept field stays as it was spelled: "%73ubject" is recognised as subject but not
// rewritten. Empty fields and a lone "%" are dropped, and the rest are joined again, so
// "?subject&&body=&x-attach=1&%" becomes "?subject&body=". When no field is left, the "?" goes
// too, and a fragment is cut off.
TEST(HandlerAddress, MailKeepsItsRecipientsAndPlainFieldsAlone) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"mailto:a@example.test", "mailto:a@example.test"},
      {"mailto:a@example.test?subject=Hi%20there&body=Line%0A2",
       "mailto:a@example.test?subject=Hi%20there&body=Line%0A2"},
      {"mailto:a@example.test?attach=/etc/passwd&subject=x", "mailto:a@example.test?subject=x"},
      {"mailto:a@example.test?subject=x&Attachment=%2Fetc%2Fshadow&body=y",
       "mailto:a@example.test?subject=x&body=y"},
      // Names are read as a mail program reads them: decoded and without regard to case.
      {"mailto:a@example.test?%61ttach=/etc/passwd&%73ubject=x&SUBJECT=y",
       "mailto:a@example.test?%73ubject=x&SUBJECT=y"},
      {"mailto:?to=a@example.test&cc=b@example.test&bcc=c@example.test&from=d@example.test",
       "mailto:?to=a@example.test&cc=b@example.test&bcc=c@example.test"},
      {"mailto:a@example.test?attach=/etc/passwd", "mailto:a@example.test"},
      {"mailto:a@example.test?subject&&body=&x-attach=1&%", "mailto:a@example.test?subject&body="},
      // A value keeps what it holds, "=" and "?" included; only "&" ends a field.
      {"mailto:a@example.test?subject=a=b?attach=c", "mailto:a@example.test?subject=a=b?attach=c"},
      {"mailto:a@example.test?subject=x#attach=/etc/passwd", "mailto:a@example.test?subject=x"},
      {"mailto:a@example.test,b@example.test?attach=x", "mailto:a@example.test,b@example.test"},
  };
  for (const auto& [given, handed_on] : cases) {
    // Comparing the whole result also catches a stray "?" or "&" left where a field was removed.
    EXPECT_EQ(handler_address(given), handed_on) << given;
  }
}

}  // namespace
}  // namespace warderlyn::platform
