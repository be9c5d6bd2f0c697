// Where the payload comes from: the local search order, the remote address rules, and the
// search inside unpacked content, which never follows a link and always ends.

#include "installer/payload_sources.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "installer/installer_fixture.h"

namespace warderlyn::installer {
namespace {

// Checks the three lookups that decide where a payload comes from: a bundle near the installer,
// the remote address, and a bundle inside unpacked content. The first two depend on environment
// variables that are read again at each call, so a test can change a variable and simply ask
// again. The third is given a folder and searches below it. All bundles are made in temporary
// trees, and a lookup that finds nothing gives an empty optional.
class PayloadSearch : public testing::InstallerTest {
 protected:
  // The installer's program inside "Install Warderlyn.app" in the folder "dist".
  std::string installer_program() const {
    // The tests never create this program file, so the places around it are worked out from the
    // path alone.
    return path("dist/Install Warderlyn.app/Contents/MacOS/install-warderlyn");
  }
};

TEST_F(PayloadSearch, TheFirstValidPlaceInTheFixedOrderWins) {
  // A valid place gets a full bundle, an invalid one just an empty Contents folder.
  struct Place {
    std::string relative;
    bool valid;
  };
  // In search order; the test takes them away from the front, one after another.
  const std::vector<Place> places = {
      {"dist/.payload/Warderlyn.app", true},
      {"dist/.payload/warderlyn.app", false},  // a folder without Info.plist is passed over
      {"dist/Warderlyn.app", true},
      {"dist/warderlyn.app", true},
      {"dist/Install Warderlyn.app/Contents/Resources/.payload/Warderlyn.app", true},
      {"dist/Install Warderlyn.app/Contents/Resources/Warderlyn.app", true},
  };
  for (const Place& place : places) {
    if (place.valid) {
      make_bundle(place.relative);
    } else {
      tree.folder(place.relative + "/Contents");
    }
  }
  // Each round removes the winner, so the next valid place must win. The invalid folder stays to
  // the end and is still there when the final call finds nothing.
  for (const Place& place : places) {
    if (!place.valid) continue;
    EXPECT_EQ(installer_sibling_payload_path(installer_program()), path(place.relative));
    std::filesystem::remove_all(path(place.relative));
  }
  EXPECT_EQ(installer_sibling_payload_path(installer_program()), std::nullopt);
}

TEST_F(PayloadSearch, TheVariableComesFirstAndAnInvalidOneIsPassedOver) {
  make_bundle("dist/Warderlyn.app");
  const std::string named = make_bundle("elsewhere/Named.app");
  tree.folder("empty/Plain.app");

  set("WARDERLYN_INSTALLER_PAYLOAD_APP_PATH", "  " + named + "\t");
  // The spaces and the tab around the path are dropped, and the valid bundle in dist loses to the
  // named one.
  EXPECT_EQ(installer_sibling_payload_path(installer_program()), named);
  // Outside any bundle only the variable can find something.
  EXPECT_EQ(installer_sibling_payload_path(path("bin/install-warderlyn")), named);
  EXPECT_EQ(installer_sibling_payload_path(std::nullopt), named);

  set("WARDERLYN_INSTALLER_PAYLOAD_APP_PATH", path("empty/Plain.app"));
  // Plain.app exists but has no Info.plist, so the search goes on to the places near the
  // installer.
  EXPECT_EQ(installer_sibling_payload_path(installer_program()), path("dist/Warderlyn.app"));
  EXPECT_EQ(installer_sibling_payload_path(path("bin/install-warderlyn")), std::nullopt);
}

TEST_F(PayloadSearch, RemoteAddressRules) {
  struct Case {
    std::optional<std::string> variable;
    std::optional<std::string> address;
  };
  // Unset and blank differ: unset gives the default address, while blank switches the remote
  // source off. The scheme matches in capitals too, and the address is returned trimmed but
  // otherwise as written. A single slash after "https:" is not enough.
  const Case cases[] = {
      {std::nullopt, std::string(kDefaultPayloadUrl)},
      {"   ", std::nullopt},
      {"", std::nullopt},
      {" HTTPS://Host.test/Payload.zip ", "HTTPS://Host.test/Payload.zip"},
      {"http://host.test/payload.zip", std::nullopt},
      {"ftp://host.test/payload.zip", std::nullopt},
      {"https:/host.test", std::nullopt},
  };
  for (const Case& c : cases) {
    set("WARDERLYN_INSTALLER_PAYLOAD_URL", c.variable);
    EXPECT_EQ(installer_remote_payload_url(), c.address) << c.variable.value_or("(unset)");
  }
}

TEST_F(PayloadSearch, UnpackedContentIsSearchedDepthFirstWithoutFollowingLinks) {
  struct Case {
    std::string name;
    std::vector<std::string> bundles;  // made below the root
    std::vector<std::pair<std::string, std::string>> links;
    std::optional<std::string> found;  // relative to the root
  };
  // Seventeen folders, which is deeper than the search descends.
  const std::string deep = "d1/d2/d3/d4/d5/d6/d7/d8/d9/d10/d11/d12/d13/d14/d15/d16/d17";
  const std::vector<Case> cases = {
      {"at the top without a search", {"Warderlyn.app", "a/Other.app"}, {}, "Warderlyn.app"},
      {"two folders down", {"Volume/Inner/Warderlyn.app"}, {}, "Volume/Inner/Warderlyn.app"},
      {"any name with the extension", {"x/Custom.APP"}, {}, "x/Custom.APP"},
      {"a link loop ends the search with none", {}, {{"loop", "."}, {"a/up", ".."}}, std::nullopt},
      {"a link named like a bundle is not taken",
       {"../outside/Evil.app"},
       {{"Warderlyn.app", "../outside/Evil.app"}, {"Linked.app", "../outside/Evil.app"}},
       std::nullopt},
      {"a linked folder is not entered",
       {"../outside/Evil.app"},
       {{"dir", "../outside"}},
       std::nullopt},
      {"past the depth bound nothing is found", {deep + "/Warderlyn.app"}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    testing::TempTree content;
    // The folder "a" is made for each case because the link "a/up" needs a place to stand.
    content.folder("root/a");
    // A name such as "../outside/Evil.app" lands beside root, in the same temporary tree but out
    // of the searched folder.
    for (const std::string& bundle : c.bundles) make_bundle(content.path("root/" + bundle));
    // Targets count from the link's own folder: "a/up" with ".." leads back to root, and "loop"
    // with "." is root again.
    for (const auto& [link, target] : c.links) content.link("root/" + link, target);
    auto found = find_app_bundle(content.path("root"));
    if (c.found) {
      EXPECT_EQ(found, content.path("root/" + *c.found)) << c.name;
    } else {
      EXPECT_EQ(found, std::nullopt) << c.name;
    }
  }
}

}  // namespace
}  // namespace warderlyn::installer
