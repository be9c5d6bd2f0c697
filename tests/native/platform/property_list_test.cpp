#include "platform/property_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace warderlyn::platform {
namespace {

// The binary form of {"CFBundleShortVersionString": "\u00e9x", "CFBundleVersion": "7"}, with the
// "x" turned into a NUL: a binary list keeps a non-ASCII string as UTF-16, which can hold one.
std::string binary_list_with_nul_in_a_string() {
  plist_t root = plist_new_dict();
  plist_dict_set_item(root, "CFBundleShortVersionString", plist_new_string("\xC3\xA9x"));
  plist_dict_set_item(root, "CFBundleVersion", plist_new_string("7"));
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &bytes, &length);
  plist_free(root);
  std::string data(bytes, length);
  std::free(bytes);
  const std::size_t x = data.find(std::string("\x00\xE9\x00x", 4));
  EXPECT_NE(x, std::string::npos);
  data[x + 3] = '\0';
  return data;
}

TEST(PropertyListText, AStringHoldingNulReadsUpToItAndTheRestStillReads) {
  PropertyList list = parse_property_list(binary_list_with_nul_in_a_string());
  ASSERT_TRUE(list);
  EXPECT_EQ(property_list_text(plist_dict_get_item(list.get(), "CFBundleShortVersionString")),
            "\xC3\xA9");
  EXPECT_EQ(property_list_text(plist_dict_get_item(list.get(), "CFBundleVersion")), "7");
  EXPECT_EQ(property_list_text(plist_dict_get_item(list.get(), "missing")), std::nullopt);
  EXPECT_EQ(property_list_text(list.get()), std::nullopt) << "a dictionary is not a text";
}

}  // namespace
}  // namespace warderlyn::platform
