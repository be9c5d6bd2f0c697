/*
 * Checks the JSON writer by exact text and by round trip. Tables pair values with the text they
 * must produce, covering number forms, string escapes and member order. Random doubles are instead
 * written, parsed by the reader and compared, so that test relies on both directions agreeing.
 */
#include "json/write.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "json/parse.h"

namespace warderlyn::json {
namespace {

// A whole value keeps a fraction or an exponent, as in "100.0" and "1e20", so it does not read
// back as an integer. JSON has no NaN or infinity, so both become null.
TEST(WriteJson, DoublesInTheirShortestForm) {
  struct Case {
    double value;
    std::string written;
  } cases[] = {
      {1e20, "1e20"},
      {1e-7, "1e-7"},
      {1.5e300, "1.5e300"},
      {0.1, "0.1"},
      {1.5, "1.5"},
      {-2.25, "-2.25"},
      {100.0, "100.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {123456.789, "123456.789"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(write_json(Json(c.value)), c.written) << c.value;
  }
}

// Every finite double must read back bit for bit, and as a fraction rather than an integer.
TEST(WriteJson, DoublesReadBackExactly) {
  // The fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937_64 bits(20240521);
  for (int i = 0; i < 20000; ++i) {
    const double value = std::bit_cast<double>(bits());
    // Random bits can form NaN or infinity, which are written as null and would fail the float
    // check below.
    if (!std::isfinite(value)) continue;
    const std::string text = write_json(Json(value));
    auto back = parse_json(text);
    ASSERT_TRUE(back) << text;
    ASSERT_TRUE(back->is_number_float()) << text;
    // Comparing bits tells -0.0 from 0.0, which == treats as equal.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(back->get<double>()),
              std::bit_cast<std::uint64_t>(value))
        << text;
  }
}

// The explicit length 3 keeps the zero byte in the control character case. Malformed UTF-8 becomes
// U+FFFD: the cut sequence E2 82 gives one, while the encoded surrogate ED A0 80 gives three, one
// for each byte.
TEST(WriteJson, StringsEscapeOnlyWhatJsonRequires) {
  struct Case {
    std::string text;
    std::string written;
  } cases[] = {
      {"plain", R"("plain")"},
      {"quote \" and \\ back", R"("quote \" and \\ back")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x01\x1f\0", 3), R"("\u0001\u001f\u0000")"},
      {"slash / and del \x7f", "\"slash / and del \x7f\""},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      {"bad \xFF end", "\"bad \xEF\xBF\xBD end\""},
      {"cut \xE2\x82", "\"cut \xEF\xBF\xBD\""},
      {"surrogate \xED\xA0\x80", "\"surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(write_json(Json(c.text)), c.written);
  }
}

TEST(WriteJson, CompactInMemberOrder) {
  Json value = Json::object();
  value["zeta"] = 1;
  // The largest unsigned 64-bit value would come out as -1 if it were written as signed.
  value["alpha"] = Json::array({true, nullptr, "x", -5, std::numeric_limits<std::uint64_t>::max()});
  value["mid"] = Json::object({{"b", 1.25}, {"a", Json::object()}});
  EXPECT_EQ(
      write_json(value),
      R"({"zeta":1,"alpha":[true,null,"x",-5,18446744073709551615],"mid":{"b":1.25,"a":{}}})");
}

}  // namespace
}  // namespace warderlyn::json
