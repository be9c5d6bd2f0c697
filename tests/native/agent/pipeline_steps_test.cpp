// The pure steps of the request pipeline: limits, encodings, query texts, paths, status lines and
// the error body's character set.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "agent/agent_path.h"
#include "agent/list_limits.h"
#include "agent/query.h"
#include "agent/reply.h"
#include "agent/reply_text.h"
#include "agent/text_encoding.h"

namespace warderlyn::agent {
namespace {

using std::nullopt;

// A missing limit takes the rule's default, zero is raised to 1, and a value above the maximum is
// lowered to it.
TEST(ClampLimit, DefaultsZeroAndMaximum) {
  struct Case {
    std::optional<std::uint32_t> limit;
    LimitRule rule;
    std::uint32_t expected;
  };
  // 49, 50 and 9999 go to 49, 50 and 50, which fixes the maximum as inclusive. 4294967295 is the
  // largest value the type can hold and must come down to 1000 without wrapping round.
  const std::vector<Case> cases = {
      {0, limits::agent_dlp_incidents, 1},
      {9999, limits::agent_ml_explanations, 50},
      {nullopt, limits::agent_dlp_incidents, 24},
      {nullopt, limits::agent_secure_file_eraser_run, 5000},
      {50, limits::agent_ml_explanations, 50},
      {49, limits::agent_ml_explanations, 49},
      {4294967295u, limits::agent_app_cache_cleaner_inventory, 1000},
  };
  for (const Case& c : cases) {
    // 12345 is printed for a missing limit; it is not among the inputs, so a failure message
    // cannot be mistaken for another case.
    EXPECT_EQ(clamp_limit(c.limit, c.rule), c.expected) << c.limit.value_or(12345);
  }
}

// The two encodings are tested side by side because they are easily confused: a space is "%20" in
// a segment and "+" in a form value, "~" is kept in a segment but encoded in a form value, and "*"
// is the other way round.
TEST(Encoding, PathSegmentsAndFormValues) {
  struct Case {
    std::string value;
    std::string segment;
    std::string form;
  };
  // Letters beyond ASCII are encoded byte by byte, so the two bytes of the accented letter give
  // two escapes. The last value is built with an explicit length because a plain literal would end
  // at its zero byte.
  const std::vector<Case> cases = {
      {"a b/c", "a%20b%2Fc", "a+b%2Fc"},
      {"needs review", "needs%20review", "needs+review"},
      {"AZaz09-._~", "AZaz09-._~", "AZaz09-._%7E"},
      {"*+&=?#%", "%2A%2B%26%3D%3F%23%25", "*%2B%26%3D%3F%23%25"},
      {"caf\xC3\xA9", "caf%C3%A9", "caf%C3%A9"},
      {std::string("\0\n", 2), "%00%0A", "%00%0A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(percent_encode_segment(c.value), c.segment);
    EXPECT_EQ(form_encode(c.value), c.form);
  }
}

TEST(Encoding, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(trim_white_space("  Open "), "Open");
  EXPECT_EQ(trim_white_space("\t\r\n\v\f x y \t"), "x y");
  // A no-break space and an em space in front and an ideographic space behind, two or three bytes
  // each, so trimming has to work on whole characters.
  EXPECT_EQ(trim_white_space("\xC2\xA0\xE2\x80\x83id\xE3\x80\x80"), "id");
  EXPECT_EQ(trim_white_space("   "), "");
  // Not white space: a no-break space's neighbour, and letters from multi-byte scripts.
  EXPECT_EQ(trim_white_space("\xC2\xA1x\xC3\xA9"), "\xC2\xA1x\xC3\xA9");
}

TEST(QueryText, JoinedPartsAndEndpointFilter) {
  struct Case {
    std::optional<std::string> status;
    std::string expected;
  };
  // The status is trimmed and lower-cased before it is encoded, so "In Review" becomes
  // "in+review". An "&" inside it is escaped, otherwise it would start a new parameter.
  const std::vector<Case> cases = {
      {nullopt, "limit=24"},
      {"  Open ", "limit=24&status=open"},
      {"   ", "limit=24"},
      {"", "limit=24"},
      {"In Review", "limit=24&status=in+review"},
      {"a&b", "limit=24&status=a%26b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(join_query_parts(24, c.status).text, c.expected) << c.status.value_or("<none>");
  }
  // The pair brings its own leading "&" because it is appended to a query that already has a
  // limit. With no value or a blank one the text is empty, so no stray "&" is left. Unlike the
  // status, the value keeps its capitals.
  EXPECT_EQ(extra_query_pair("endpoint_id", nullopt).text, "");
  EXPECT_EQ(extra_query_pair("endpoint_id", "  ").text, "");
  EXPECT_EQ(extra_query_pair("endpoint_id", " Mac Book ").text, "&endpoint_id=Mac+Book");
}

TEST(QueryText, ParsedPairs) {
  struct Case {
    std::string url;
    std::optional<std::string> verdict;
    std::optional<std::string> device;
    std::optional<std::string> expected;  // none: "invalid local-agent url"
  };
  // Values are trimmed, so " dev/1 " becomes "dev%2F1", and a pair that is missing or blank is
  // left out while the limit stays. The three refused addresses lack a scheme, lack a scheme and a
  // host, and have a scheme with an empty host.
  const std::vector<Case> cases = {
      {"http://127.0.0.1:4004/v1/s", "needs review", nullopt,
       "http://127.0.0.1:4004/v1/s?limit=20&verdict=needs+review"},
      {"http://h/v1/s", " clean ", " dev/1 ",
       "http://h/v1/s?limit=20&verdict=clean&device_id=dev%2F1"},
      {"http://h/v1/s", "  ", "", "http://h/v1/s?limit=20"},
      {"http://h/v1/s", nullopt, "d", "http://h/v1/s?limit=20&device_id=d"},
      {"127.0.0.1:4004/v1/s", nullopt, nullopt, nullopt},
      {"/v1/s", nullopt, nullopt, nullopt},
      {"http:///v1/s", nullopt, nullopt, nullopt},
      // Parses as a URL (scheme "localhost"); the transport refuses it later.
      {"localhost:4004/v1/s", nullopt, nullopt, "localhost:4004/v1/s?limit=20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto url = append_query_pairs(c.url, 20, {{"verdict", c.verdict}, {"device_id", c.device}});
    if (c.expected) {
      ASSERT_TRUE(url.ok()) << url.error();
      EXPECT_EQ(*url, *c.expected);
    } else {
      ASSERT_FALSE(url.ok());
      EXPECT_EQ(url.error(), "invalid local-agent url");
    }
  }
}

// The query object comes from the caller as free JSON, so what matters is which shapes are
// accepted and that member order is kept.
TEST(QueryText, QueryObject) {
  struct Case {
    const char* name;
    std::optional<Json> query;
    std::optional<std::string> expected;  // none: fails with the unavailability text
  };
  // Null is accepted for the whole query, where it means no query, but refused as a member's
  // value. One bad member fails the whole object: {"a":1,"b":[1]} does not go out as "a=1". An
  // empty object adds no "?".
  const std::vector<Case> cases = {
      {"members in order", Json::parse(R"({"severity":"high","limit":5,"open":true})"),
       "/x?severity=high&limit=5&open=true"},
      {"absent", nullopt, "/x"},
      {"null", Json(nullptr), "/x"},
      {"empty object", Json::object(), "/x"},
      {"numbers as written", Json::parse(R"({"a":-3,"b":1.5,"c":1e20,"d":0.1})"),
       "/x?a=-3&b=1.5&c=1e20&d=0.1"},
      {"encoded", Json::parse(R"({"q r":"a b&c","x":false})"), "/x?q+r=a+b%26c&x=false"},
      {"array member", Json::parse(R"({"a":1,"b":[1]})"), nullopt},
      {"object member", Json::parse(R"({"b":{}})"), nullopt},
      {"null member", Json::parse(R"({"b":null})"), nullopt},
      {"not an object", Json::parse(R"([1,2])"), nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The failure text is handed in by the caller and must come back unchanged.
    auto url = append_query_object("/x", c.query, "local-agent unavailable");
    if (c.expected) {
      ASSERT_TRUE(url.ok()) << url.error();
      EXPECT_EQ(*url, *c.expected);
    } else {
      ASSERT_FALSE(url.ok());
      EXPECT_EQ(url.error(), "local-agent unavailable");
    }
  }
}

// Literal pieces go into the path as they stand, while string values are encoded. A refusal is
// kept inside the path object, so it can be passed along and asked for later.
TEST(AgentPathBuilding, PlacesValuesAsOneSegmentAndRefusesDotsAndBlanks) {
  struct Case {
    AgentPath path;
    std::optional<std::string> expected;  // none: refused
  };
  const std::string id = "a b/c";
  // "." and ".." are refused because they have a meaning of their own in a path; "..." has none
  // and passes. An empty value is refused because it would leave the segment out, turning "/v1/q/"
  // plus an id into the address of the collection.
  const std::vector<Case> cases = {
      {path_with("/v1/local-agent/scans/", id), "/v1/local-agent/scans/a%20b%2Fc"},
      {path_with("/v1/q/", std::string("item-1"), "/restore"), "/v1/q/item-1/restore"},
      {path_with("/v1/q/", trimmed_segment("  job 7 ")), "/v1/q/job%207"},
      {path_with("/v1/r/", std::string("run"),
                 "?item_limit=", clamp_limit(nullopt, limits::agent_secure_file_eraser_run)),
       "/v1/r/run?item_limit=5000"},
      {path_with("/v1/s?", join_query_parts(3, std::string("x"))), "/v1/s?limit=3&status=x"},
      {path_with("/v1/q/", std::string("...")), "/v1/q/..."},
      {path_with("/v1/q/", std::string("")), nullopt},
      {path_with("/v1/q/", std::string(".")), nullopt},
      {path_with("/v1/q/", std::string("..")), nullopt},
      {path_with("/v1/q/", trimmed_segment("  ")), nullopt},
      {path_with("/v1/q/", trimmed_segment(" .. ")), nullopt},
      // Untrimmed, blanks are a value like any other.
      {path_with("/v1/q/", std::string(" ")), "/v1/q/%20"},
  };
  for (const Case& c : cases) {
    if (c.expected) {
      EXPECT_FALSE(c.path.is_refused()) << *c.expected;
      EXPECT_EQ(c.path.text(), *c.expected);
    } else {
      EXPECT_TRUE(c.path.is_refused()) << c.path.text();
    }
  }
}

// Codes without a known phrase, here 306 and 599, get a fixed placeholder. The success range is
// probed at both edges: 200 and 299 are in, 199 and 300 are out.
TEST(StatusLine, ReasonPhrasesAndSuccessRange) {
  EXPECT_EQ(status_line(404), "404 Not Found");
  EXPECT_EQ(status_line(418), "418 I'm a teapot");
  EXPECT_EQ(status_line(599), "599 <unknown status code>");
  EXPECT_EQ(status_line(401), "401 Unauthorized");
  EXPECT_EQ(status_line(511), "511 Network Authentication Required");
  EXPECT_EQ(status_line(306), "306 <unknown status code>");
  EXPECT_FALSE(is_success_status(199));
  EXPECT_TRUE(is_success_status(200));
  EXPECT_TRUE(is_success_status(299));
  EXPECT_FALSE(is_success_status(300));
}

// The character set comes from the content type unless a byte-order mark says otherwise; with no
// label or an unknown one the body is read as UTF-8, and the result is UTF-8 in each case.
TEST(ReplyText, DecodesTheNamedCharacterSet) {
  struct Case {
    const char* name;
    std::string body;
    std::optional<std::string> content_type;
    std::string expected;
  };
  // The UTF-16 bodies contain zero bytes and so need explicit lengths. D83D and DE00 form one
  // surrogate pair and become one four-byte character. Some literals are split because "\xFFb"
  // would be read as a single longer escape. Replacement is not one for one: the cut-off sequence
  // E2 82 gives one replacement character, the encoded surrogate ED A0 80 gives three, and a lone
  // last byte in UTF-16 gives one.
  const std::vector<Case> cases = {
      {"no content type", "caf\xC3\xA9", nullopt, "caf\xC3\xA9"},
      {"latin1", "caf\xE9", "application/json; charset=latin1", "caf\xC3\xA9"},
      {"iso-8859-1 quoted, upper case", "caf\xE9", "text/plain; CHARSET=\"ISO-8859-1\"",
       "caf\xC3\xA9"},
      {"windows-1252 specials", "\x80\x96", "text/plain;charset=windows-1252",
       "\xE2\x82\xAC\xE2\x80\x93"},
      {"utf-16le", std::string("h\0i\0", 4), "text/plain; charset=utf-16le", "hi"},
      {"utf-16be surrogate pair", std::string("\xD8\x3D\xDE\x00", 4),
       "text/plain; charset=utf-16be", "\xF0\x9F\x98\x80"},
      {"unknown label reads as utf-8", "caf\xC3\xA9", "text/plain; charset=x-unknown",
       "caf\xC3\xA9"},
      {"malformed utf-8 replaced",
       "a\xFF"
       "b\xE2\x82",
       nullopt,
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"surrogate bytes replaced", "\xED\xA0\x80", nullopt, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"bom wins over the label",
       "\xEF\xBB\xBF"
       "caf\xC3\xA9",
       "text/plain; charset=latin1", "caf\xC3\xA9"},
      {"utf-16le bom", std::string("\xFF\xFEo\0k\0", 6), nullopt, "ok"},
      {"odd utf-16 tail", std::string("o\0k", 3), "text/plain; charset=utf-16le", "o\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_reply_text(c.body, c.content_type), c.expected);
  }
}

}  // namespace
}  // namespace warderlyn::agent
