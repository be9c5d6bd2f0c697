// Detecting and preparing: what is reported, what is staged, and downloads of a zip archive and
// a disk image over HTTPS from loopback, through the real curl and the tool stand-ins.

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "installer/installer_fixture.h"
#include "json/write.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/https_file_server.h"

namespace warderlyn::installer {
namespace {

namespace fs = std::filesystem;
using testing::BundleOptions;
using testing::HttpsFileServer;

// Runs the installer's detect, prepare and apply commands end to end and compares their JSON
// answers, their error texts and the traces they leave on disk. A test builds bundles in the
// fixture's temporary tree, points the installer's environment variables at them or at a loopback
// HTTPS server, and then calls a command through value_of or error_of. Preparing records its
// result in state->prepared_payload, and a download also leaves a folder under tmp; applying
// installs from the staged payload and removes that folder. Variables and staged payload persist
// between the calls of one test, so the order of the steps decides what an expectation sees.
class PayloadCommands : public testing::InstallerTest {
 protected:
  // Runs a stand-in as a user would, to make archives and images.
  void tool(const std::string& name, std::vector<std::string> arguments) {
    auto ran = platform::run_process(
        {std::string(WARDERLYN_TEST_TOOLS_DIR) + "/" + name, std::move(arguments)});
    ASSERT_TRUE(ran && ran->succeeded())
        << name << ": " << (ran ? ran->standard_error : ran.error());
  }
  // Lists whatever lies directly in tmp, unfiltered and in no fixed order. Callers therefore check
  // for exactly one entry before they use index 0.
  std::vector<std::string> download_folders() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(path("tmp"))) found.push_back(entry.path());
    return found;
  }
};

TEST_F(PayloadCommands, DetectReportsTargetLocalPayloadAndRemoteAddress) {
  // The version is written with spaces around it and expected as 2.0.0 below, so the reported
  // version has to be trimmed.
  const std::string payload = make_bundle("payload/Warderlyn.app", {.version = " 2.0.0 "});
  make_bundle("home/Applications/Warderlyn.app", {.version = "1.0.0"});
  set("WARDERLYN_INSTALLER_PAYLOAD_APP_PATH", payload);
  set("WARDERLYN_INSTALLER_PAYLOAD_URL", std::nullopt);

  // Comparing the written text pins the key order and the nulls as well as the values. The address
  // variable is unset here, which selects the default address and makes remote_payload_configured
  // true; the blank value further down turns it off.
  EXPECT_EQ(json::write_json(value_of("installer_detect_status")),
            R"({"target_app_name":"Warderlyn.app","target_app_path":")" + target() +
                R"(","installed":true,"installed_version":"1.0.0","installer_version":"0.1.0",)"
                R"("bundled_app_available":true,"bundled_app_path":")" +
                payload + R"(","bundled_version":"2.0.0","remote_payload_configured":true})");

  // A changed target keeps the name; nothing installed and no source gives nulls.
  set("WARDERLYN_INSTALLER_TARGET_APP_PATH", " " + path("elsewhere/Custom.APP") + " ");
  set("WARDERLYN_INSTALLER_PAYLOAD_APP_PATH", std::nullopt);
  set("WARDERLYN_INSTALLER_PAYLOAD_URL", " ");
  // Reports installed as false although the earlier bundle still stands in home/Applications,
  // because only the new target counts. The path loses its outer spaces but keeps the capitals of
  // Custom.APP.
  EXPECT_EQ(json::write_json(value_of("installer_detect_status")),
            R"({"target_app_name":"Warderlyn.app","target_app_path":")" +
                path("elsewhere/Custom.APP") +
                R"(","installed":false,"installed_version":null,"installer_version":"0.1.0",)"
                R"("bundled_app_available":false,"bundled_app_path":null,"bundled_version":null,)"
                R"("remote_payload_configured":false})");
}

TEST_F(PayloadCommands, TheTargetVariableNeedsAnAppExtension) {
  // A value is trimmed and then needs a name followed by the extension, in either case.
  // "/opt/.app" has nothing before the extension and falls back to the default target, as blank
  // and unset values do, while the padded "/opt/Other.APP" is taken with its capitals kept.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, target()},
      {"", target()},
      {"   ", target()},
      {"/opt/Warderlyn", target()},
      {"/opt/Warderlyn.bundle", target()},
      {"/opt/.app", target()},
      {"\t/opt/Other.APP  ", "/opt/Other.APP"},
  };
  for (const auto& [variable, expected] : cases) {
    set("WARDERLYN_INSTALLER_TARGET_APP_PATH", variable);
    EXPECT_EQ(value_of("installer_detect_status")["target_app_path"], expected)
        << variable.value_or("(unset)");
  }
}

TEST_F(PayloadCommands, ModesAndRequestForms) {
  // An installed app lets preparing succeed with no payload at all, so only the parsing of the
  // request decides the results below.
  make_bundle("home/Applications/Warderlyn.app");
  // An absent mode and a null one both mean install, and an unknown key is ignored. The array form
  // fills the fields by position, mode first and launch second, and may be empty. " UPDATE " is
  // trimmed and lowercased before it is matched.
  const std::pair<std::string, std::string> accepted[] = {
      {R"({"request":{}})", "install"},
      {R"({"request":{"mode":null,"launch":null}})", "install"},
      {R"({"request":{"mode":" UPDATE "}})", "update"},
      {R"({"request":["update",false]})", "update"},
      {R"({"request":[]})", "install"},
      {R"({"request":{"mode":"install","other":1}})", "install"},
  };
  for (const auto& [arguments, mode] : accepted) {
    EXPECT_EQ(value_of("installer_prepare_payload", arguments)["mode"], mode) << arguments;
  }
  // The error names the normalised mode, so "Repair" is reported as "repair". Blanks are not the
  // same as null: they trim to an empty mode, which is refused instead of becoming install.
  const std::pair<std::string, std::string> refused[] = {
      {R"({"request":{"mode":"Repair"}})", "unsupported installer mode: repair"},
      {R"({"request":{"mode":"  "}})", "unsupported installer mode: "},
      {R"({"request":["update",false,1]})",
       "invalid args `request` for command `installer_prepare_payload`: invalid length 3, "
       "expected fewer elements in array"},
      {R"({"request":"install"})",
       "invalid args `request` for command `installer_prepare_payload`: invalid type: string "
       "\"install\", expected struct InstallerApplyRequest"},
  };
  for (const auto& [arguments, error] : refused) {
    EXPECT_EQ(error_of("installer_prepare_payload", arguments), error) << arguments;
  }
}

TEST_F(PayloadCommands, PrepareStagesALocalPayloadOrReportsTheExistingInstallation) {
  // At the start there is no local payload, no remote address and no installation, so this call
  // has nothing to fall back on.
  EXPECT_EQ(error_of("installer_prepare_payload", R"({"request":{}})"),
            "Warderlyn.app payload not found next to installer, and no existing installation "
            "is present.");

  const std::string payload = make_bundle("payload/Warderlyn.app");
  set("WARDERLYN_INSTALLER_PAYLOAD_APP_PATH", payload);
  // The request says update, yet nothing is installed, so the detail speaks of copying. The same
  // request gets the update wording once a bundle stands in home/Applications.
  Json update_fresh = value_of("installer_prepare_payload", R"({"request":{"mode":"update"}})");
  EXPECT_EQ(update_fresh["detail"], "Prepared installer payload from local payload " + payload +
                                        ". Warderlyn will be copied into Applications after "
                                        "setup completes.");
  EXPECT_EQ(update_fresh["prepared_payload_path"], payload);
  // The outer value() needs a state that can be read; what it returns is empty when nothing is
  // staged.
  ASSERT_TRUE(state->prepared_payload.snapshot().value());

  make_bundle("home/Applications/Warderlyn.app");
  EXPECT_EQ(value_of("installer_prepare_payload", R"({"request":{"mode":"update"}})")["detail"],
            "Prepared update payload from local payload " + payload +
                ". Warderlyn will be updated after setup completes.");

  set("WARDERLYN_INSTALLER_PAYLOAD_APP_PATH", std::nullopt);
  // With no source left, the installed app itself is named as the prepared payload. The call also
  // clears what the earlier calls had staged, which the check after it reads from the state.
  EXPECT_EQ(json::write_json(value_of("installer_prepare_payload", R"({"request":{}})")),
            R"({"mode":"install","prepared":true,"prepared_payload_path":")" + target() +
                R"(","target_app_path":")" + target() +
                R"(","detail":"No new payload was staged. The existing Warderlyn installation )"
                R"(will remain in place until setup completes."})");
  EXPECT_FALSE(state->prepared_payload.snapshot().value());
  EXPECT_TRUE(fs::exists(payload)) << "a local payload is never removed";

  state->prepared_payload.poison();
  // The same request succeeded just before, so the refusal comes from the poisoned state and not
  // from a lack of payload.
  EXPECT_EQ(error_of("installer_prepare_payload", R"({"request":{}})"),
            "installer payload state is unavailable");
}

TEST_F(PayloadCommands, AZipAndADiskImageAreDownloadedOverHttpsAndInstalled) {
  // The two markers differ so that the installed copy shows which download it came from.
  make_bundle("make/zip/Warderlyn.app", {.marker = "from the zip"});
  // The bundle lies two folders below the image's root, so it has to be searched for once the
  // image is attached.
  make_bundle("make/image/Volume/Inner/Warderlyn.app", {.marker = "from the image"});
  tree.folder("served");
  // With --keepParent the archive's top entry is Warderlyn.app itself; without it the archive
  // would begin at Contents and hold no bundle folder.
  tool("ditto",
       {"-c", "-k", "--keepParent", path("make/zip/Warderlyn.app"), path("served/payload.zip")});
  tool("hdiutil", {"create", "-srcfolder", path("make/image"), path("served/payload.dmg")});
  tree.folder("certificates");
  HttpsFileServer server(path("served"), path("certificates"));
  ASSERT_TRUE(server.ready()) << server.problem();
  set("WARDERLYN_INSTALLER_SKIP_OPEN", "1");

  for (const auto& [file, marker] :
       {std::pair{"payload.zip", "from the zip"}, std::pair{"payload.dmg", "from the image"}}) {
    set("WARDERLYN_INSTALLER_PAYLOAD_URL", server.url(file));
    clear_tool_calls();
    Json prepared = value_of("installer_prepare_payload", R"({"request":{}})");
    // Has to stop the test on a mismatch, since the folder is taken by index 0 below.
    ASSERT_EQ(download_folders().size(), 1u) << file;
    EXPECT_EQ(prepared["detail"], "Prepared installer payload from downloaded payload " +
                                      server.url(file) +
                                      ". Warderlyn will be copied into Applications after setup "
                                      "completes.");
    const std::string folder = download_folders()[0];
    // The mask drops the set-id and sticky bits. What remains must be 0700: everything for the
    // owner, nothing for group and others.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

    // The request names no payload, so the one staged by the prepare call above is installed.
    Json applied = value_of("installer_apply_and_launch", R"({"request":{}})");
    EXPECT_EQ(platform::read_file(target() + "/Contents/Resources/marker"), marker);
    EXPECT_TRUE(fs::is_regular_file(target() + "/Contents/MacOS/warderlyn"));
    EXPECT_TRUE(download_folders().empty()) << "the download folder goes with the staged payload";
    // The second round then starts with nothing installed, so the marker it reads can only come
    // from the disk image.
    std::filesystem::remove_all(target());
  }
  // The image was attached and detached again; the archive was only unpacked.
  EXPECT_EQ(read_state("mounts.json"), "[]\n");
}

TEST_F(PayloadCommands, PreparingTwiceDownloadsTwiceAndRemovesTheFirstFolder) {
  make_bundle("make/Warderlyn.app");
  tree.folder("served");
  tool("ditto", {"-c", "-k", "--keepParent", path("make/Warderlyn.app"), path("served/p.zip")});
  tree.folder("certificates");
  HttpsFileServer server(path("served"), path("certificates"));
  ASSERT_TRUE(server.ready()) << server.problem();
  set("WARDERLYN_INSTALLER_PAYLOAD_URL", server.url("p.zip"));

  // Forgets the ditto call that made the archive, so the count of two at the end covers only the
  // unpacking.
  clear_tool_calls();
  value_of("installer_prepare_payload", R"({"request":{}})");
  const auto first = download_folders();
  value_of("installer_prepare_payload", R"({"request":{}})");
  const auto second = download_folders();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  // One folder each time, under different names: the second download gets a new folder and the
  // first one is gone. Two ditto runs show that an unchanged address is not answered from the
  // earlier download.
  EXPECT_NE(first[0], second[0]);
  EXPECT_EQ(tool_calls("ditto").size(), 2u);
}

TEST_F(PayloadCommands, DownloadFailuresLeaveNothingStagedAndNothingBehind) {
  tree.folder("served");
  tree.file("served/junk.zip", "not an archive");
  tree.folder("certificates");
  HttpsFileServer server(path("served"), path("certificates"));
  ASSERT_TRUE(server.ready()) << server.problem();
  const std::string staged_payload = make_bundle("payload/Warderlyn.app");
  set("WARDERLYN_INSTALLER_PAYLOAD_APP_PATH", staged_payload);
  // Stages a good payload first, so that the loop can check that a failed attempt leaves it in
  // place.
  value_of("installer_prepare_payload", R"({"request":{}})");
  set("WARDERLYN_INSTALLER_PAYLOAD_APP_PATH", std::nullopt);

  // One case for each stage. The first address does not lead to this test's server and fails at
  // the download; the second delivers its bytes properly and fails only when they are unpacked.
  const std::pair<std::string, std::string> cases[] = {
      {"https://127.0.0.1:9/p.zip",
       "failed to download installer payload from https://127.0.0.1:9/p.zip"},
      {server.url("junk.zip"), "failed to unpack downloaded installer archive"},
  };
  for (const auto& [address, error] : cases) {
    set("WARDERLYN_INSTALLER_PAYLOAD_URL", address);
    EXPECT_EQ(error_of("installer_prepare_payload", R"({"request":{}})"), error);
    // A failed attempt has to remove its own download folder, even when the file had already
    // arrived.
    EXPECT_TRUE(download_folders().empty()) << address;
    EXPECT_EQ((*state->prepared_payload.snapshot().value()).app_path, staged_payload);
  }
  // A plain-HTTP address is no remote payload at all, and curl is never run for it.
  set("WARDERLYN_INSTALLER_PAYLOAD_URL", "http://127.0.0.1:9/p.zip");
  clear_tool_calls();
  // With an installed app the call succeeds without a payload, so the empty tool list is not
  // merely the result of an early error.
  make_bundle("home/Applications/Warderlyn.app");
  value_of("installer_prepare_payload", R"({"request":{}})");
  EXPECT_TRUE(tool_calls().empty());
}

TEST_F(PayloadCommands, TheUsersCurlConfigurationIsNotRead) {
  make_bundle("make/Warderlyn.app");
  tree.folder("served");
  tool("ditto", {"-c", "-k", "--keepParent", path("make/Warderlyn.app"), path("served/p.zip")});
  tree.folder("certificates");
  HttpsFileServer server(path("served"), path("certificates"));
  ASSERT_TRUE(server.ready()) << server.problem();
  set("WARDERLYN_INSTALLER_PAYLOAD_URL", server.url("p.zip"));
  // The server's certificate is trusted by nothing but a configuration that trusts anything.
  testing::ScopedVariable untrusted("CURL_CA_BUNDLE", std::nullopt);
  // In a curl configuration, "insecure" switches certificate checks off. Were this file read, the
  // download would succeed and the error expected below would not occur.
  tree.file("home/.curlrc", "insecure\n");

  EXPECT_EQ(error_of("installer_prepare_payload", R"({"request":{}})"),
            "failed to download installer payload from " + server.url("p.zip"));
  EXPECT_TRUE(download_folders().empty());
}

// A zip archive written entry by entry, for names no honest tool writes.
void write_hostile_zip(const std::string& file,
                       const std::vector<std::tuple<std::string, std::string, bool>>& entries) {
  // The order matters to libarchive: format and output file before the first header, and the
  // header of an entry before its data.
  archive* zip = archive_write_new();
  archive_write_set_format_zip(zip);
  archive_write_open_filename(zip, file.c_str());
  for (const auto& [name, content, is_link] : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    // A link carries its target in the entry, so content is used as the target, the size is zero
    // and no data is written.
    if (is_link) {
      archive_entry_set_filetype(entry, AE_IFLNK);
      archive_entry_set_perm(entry, 0777);
      archive_entry_set_symlink(entry, content.c_str());
      archive_entry_set_size(entry, 0);
      archive_write_header(zip, entry);
    } else {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_perm(entry, 0644);
      // The size must be set before the header is written and must match the data that follows.
      archive_entry_set_size(entry, static_cast<la_int64_t>(content.size()));
      archive_write_header(zip, entry);
      archive_write_data(zip, content.data(), content.size());
    }
    archive_entry_free(entry);
  }
  // Closing writes the zip's central directory, which readers need to find the entries.
  archive_write_close(zip);
  archive_write_free(zip);
}

TEST_F(PayloadCommands, AHostileArchiveIsRefusedWithNothingWrittenOutside) {
  tree.folder("served");
  tree.folder("outside");
  const std::string outside = path("outside");
  const std::string bundle_file = "Warderlyn.app/Contents/Info.plist";
  // For example, ups(3) gives "../../../".
  const auto ups = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "../";
    return text;
  };
  // Deeper than the extraction folder lies below the root.
  const int depth = 40;
  // After the loop this is Warderlyn.app followed by forty "/d", forty-one folders in all. The
  // link "top" placed there climbs ups(41), which by its words ends exactly at the extraction
  // folder.
  std::string deep = "Warderlyn.app";
  for (int i = 0; i < depth; ++i) deep += "/d";
  // An entry is its name, its content or link target, and whether it is a link; entries are
  // written in this order, so "escape" exists before a file passes through it. In the last
  // archive, substr(14) cuts "Warderlyn.app/", the folder the second link lies in. By its words
  // that link goes down forty folders and "top", climbs forty and stays inside. Followed for real,
  // "top" leads to the extraction folder, and forty steps up from there reach the root, where the
  // path of outside begins.
  const std::vector<std::pair<std::string, std::vector<std::tuple<std::string, std::string, bool>>>>
      archives = {
          {"absolute.zip", {{bundle_file, "<plist/>", false}, {outside + "/abs", "x", false}}},
          {"dotdot.zip",
           {{bundle_file, "<plist/>", false},
            {"Warderlyn.app/../../../../../../../.." + outside + "/dots", "x", false}}},
          {"link-out.zip",
           {{bundle_file, "<plist/>", false}, {"Warderlyn.app/out", outside, true}}},
          {"through-link.zip",
           {{"escape", outside, true}, {"escape/through", "x", false}, {bundle_file, "", false}}},
          {"relative-link-out.zip",
           {{bundle_file, "<plist/>", false}, {"Warderlyn.app/up", "../../../../..", true}}},
          // Each link points inside by its words; followed through the first, the second
          // leaves through the file system's root.
          {"link-chain.zip",
           {{bundle_file, "<plist/>", false},
            {deep + "/top", ups(depth + 1), true},
            {"Warderlyn.app/outside", deep.substr(14) + "/top/" + ups(depth) + outside.substr(1),
             true}}},
      };
  for (const auto& [name, entries] : archives) write_hostile_zip(path("served/" + name), entries);
  tree.folder("certificates");
  HttpsFileServer server(path("served"), path("certificates"));
  ASSERT_TRUE(server.ready()) << server.problem();

  for (const auto& [name, entries] : archives) {
    set("WARDERLYN_INSTALLER_PAYLOAD_URL", server.url(name));
    EXPECT_EQ(error_of("installer_prepare_payload", R"({"request":{}})"),
              "failed to unpack downloaded installer archive")
        << name;
    // Checked after each archive, so a file that got out is blamed on the archive that held it.
    EXPECT_TRUE(fs::is_empty(outside)) << name;
    // The bundle's Info.plist comes first in most of these archives, so anything unpacked before
    // the refusal has to be removed too.
    EXPECT_TRUE(download_folders().empty()) << name;
  }
}

}  // namespace
}  // namespace warderlyn::installer
