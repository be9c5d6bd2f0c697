#include "shell/open_external_url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/dispatch.h"
#include "support/fake_app.h"

namespace warderlyn::shell {
namespace {

TEST(OpenExternalUrl, OnlyWebAndMailAddressesQualify) {
  for (const char* address : {"http://example.test/", "https://example.test/a?b=1&c=$(x)",
                              "HTTPS://EXAMPLE.TEST", "mailto:support@example.test?subject=a%20b",
                              "MailTo:x@y", "https:"}) {
    EXPECT_TRUE(is_external_address(address)) << address;
  }
  for (const char* address : {"", "example.test", "//example.test", "file:///etc/passwd",
                              "/usr/bin/xterm", "javascript:alert(1)", "data:text/html,x",
                              "ftp://example.test", "x-scheme:https://a", " https://example.test",
                              "https ://example.test", "httpsx://example.test",
                              "smb://host/share"}) {
    EXPECT_FALSE(is_external_address(address)) << address;
  }
}

TEST(OpenExternalUrl, OtherAddressesFailBeforeAnythingIsLaunched) {
  testing::FakeApp app;
  for (const char* address :
       {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", ""}) {
    auto call = testing::make_request({{"cmd", "open_external_url"}, {"url", address}});
    dispatch_command(app, call.request);
    EXPECT_EQ(call.settler->rejected(), "browser launch failed") << address;
  }
  auto missing = testing::make_request({{"cmd", "open_external_url"}});
  dispatch_command(app, missing.request);
  EXPECT_EQ(missing.settler->rejected(),
            "invalid args `url` for command `open_external_url`: "
            "command open_external_url missing required key url");
}

}  // namespace
}  // namespace warderlyn::shell
