/*
 * Checks how JSON becomes typed values and how these are written back, including the exact failure
 * texts. Sample records declare their fields in json_shape, and one element type brings its own
 * codec instead. Each table case names a type, a text and an outcome; the text is parsed both as a
 * document and as a `Json` value, read through the type's codec and, if that works, written again
 * for comparison. Cases where the two sources must differ are limited to one of them. Separate
 * tests cover reading whole texts, 128-bit integers and the writing of a record.
 */
#include "json/record.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "json/read.h"
#include "json/write.h"

namespace warderlyn::json {
namespace {

struct Inner {
  std::optional<std::string> key;

  // The name given to record is the one that failure texts show, as in `expected struct Sample`;
  // the keys are those read and written.
  static constexpr auto json_shape() { return record("Inner", optional("key", &Inner::key)); }
};

// Mixes the three kinds of field. A required key must be present, an optional one may be missing
// or null, and a defaulted one may be missing but, when present, must hold a value its type
// accepts.
struct Sample {
  std::string name;
  std::optional<std::uint32_t> count;
  bool enabled = false;
  std::vector<std::string> tags;
  // Required, yet null is a value for `Json`: `"payload":null` is read, while leaving the key out
  // fails with a missing field.
  Json payload;
  std::optional<Json> extra;
  std::optional<Inner> inner;

  // The order here decides more than the look of the output: it is the order of the written keys,
  // the positions in the array form, and the order in which missing fields are reported.
  static constexpr auto json_shape() {
    return record("Sample", required("name", &Sample::name), optional("count", &Sample::count),
                  defaulted("enabled", &Sample::enabled), defaulted("tags", &Sample::tags),
                  required("payload", &Sample::payload), optional("extra", &Sample::extra),
                  optional("inner", &Sample::inner));
  }
};

// Two required texts, used mainly for the array form, where the elements are matched to the fields
// by position.
struct Pair {
  std::string email;
  std::string password;

  static constexpr auto json_shape() {
    return record("Pair", required("email", &Pair::email), required("password", &Pair::password));
  }
};

// With its one field it covers the singular wording, `1 element`, in the length failure.
struct Single {
  std::string status;

  static constexpr auto json_shape() {
    return record("Single", required("status", &Single::status));
  }
};

// Its fields may hold no value but are declared as defaulted, not optional. That matters in the
// array form: `[]` is accepted here, while Sample refuses an array that lacks its last, optional
// element.
struct AllDefaults {
  std::optional<std::string> tier;
  std::optional<std::int64_t> balance;

  static constexpr auto json_shape() {
    return record("AllDefaults", defaulted("tier", &AllDefaults::tier),
                  defaulted("balance", &AllDefaults::balance));
  }
};

// An element with two accepted shapes, read by its own codec.
struct Tag {
  // Holds the text or the object form, whichever was read, so that writing gives back the same
  // shape.
  std::variant<std::string, Inner> form;
};

struct Tagged {
  std::vector<Tag> tags;

  static constexpr auto json_shape() { return record("Tagged", required("tags", &Tagged::tags)); }
};

}  // namespace

// A specialization has to stand in the namespace of its template, so the unnamed namespace is
// closed around it. It must also come before the first use of the codec for Tag, which the table
// below makes through Tagged.
template <>
struct JsonCodec<Tag> {
  static Result<Tag> read(JsonView value) {
    if (value.kind() == JsonKind::String) return Tag{std::string(value.string())};
    if (value.kind() == JsonKind::Object) {
      // The reason why Inner failed is dropped. `{"key":5}` therefore ends in the general text
      // below and not in the one about an integer, and a repeated `key` does the same. An object
      // without `key` still fits, because that field is optional: `{"o":1}` is written back as
      // `{"key":null}`.
      if (auto object = JsonCodec<Inner>::read(value)) return Tag{std::move(*object)};
    }
    return fail("data did not match any variant of untagged enum Tag");
  }
  static Json write(const Tag& tag) {
    // The variant has two forms, so whatever is not text holds an Inner and the std::get below
    // finds it.
    if (const auto* text = std::get_if<std::string>(&tag.form)) return Json(*text);
    return JsonCodec<Inner>::write(std::get<Inner>(tag.form));
  }
};

namespace {

// Reads the view as T and answers its written form, or the failure text.
using Reader = std::function<Result<std::string>(JsonView)>;

// Hides the type behind one function signature, so cases for different types can share a table.
// The result is the written form of what was read, which lets a case compare text and also shows
// dropped members and filled defaults.
template <class T>
Reader as() {
  return [](JsonView value) -> Result<std::string> {
    auto read = JsonCodec<T>::read(value);
    if (!read) return fail(read.error());
    return write_json(JsonCodec<T>::write(*read));
  };
}

// Most cases hold for both sources. They part where `Json` has already lost something: a repeated
// name is merged into one, and an integer beyond 64 bits has become a double.
enum class Source { Both, DocumentOnly, ValueOnly };

struct ReadCase {
  std::string name;
  Reader reader;
  std::string text;
  std::string outcome;  // the written value, or the failure text when !ok
  // Kept apart from the outcome, as a failure text and a written value are both plain strings and
  // could not be told apart.
  bool ok;
  Source source = Source::Both;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class TypedReads : public ::testing::TestWithParam<ReadCase> {};

// Reply bodies are read from the parsed document, invoke arguments from `Json`: one set of rules.
TEST_P(TypedReads, FromDocumentAndFromValue) {
  const ReadCase& c = GetParam();
  // The text must be valid JSON even in a case that expects a failure: the assertion after parsing
  // stops the test, so what is compared below comes from the typed read and not from the parser.
  if (c.source != Source::ValueOnly) {
    auto document = parse_document(c.text);
    ASSERT_TRUE(document) << document.error();
    auto read = c.reader(JsonView(*document));
    EXPECT_EQ(read.ok(), c.ok) << (read ? *read : read.error());
    EXPECT_EQ(read ? *read : read.error(), c.outcome) << "from the document";
  }
  // The same reader runs on a view of a `Json` value, so a rule kept for only one of the sources
  // shows up as a failure here.
  if (c.source != Source::DocumentOnly) {
    auto value = parse_json(c.text);
    ASSERT_TRUE(value) << value.error();
    auto read = c.reader(JsonView(*value));
    EXPECT_EQ(read.ok(), c.ok) << (read ? *read : read.error());
    EXPECT_EQ(read ? *read : read.error(), c.outcome) << "from a value";
  }
}

// For a text that is read; `written` is the expected output after the round trip, with keys in
// declared order.
ReadCase good(std::string name, Reader reader, std::string text, std::string written,
              Source source = Source::Both) {
  return {std::move(name), std::move(reader), std::move(text), std::move(written), true, source};
}
// For a text that parses but does not fit the type; `error` must match the whole failure text.
ReadCase bad(std::string name, Reader reader, std::string text, std::string error,
             Source source = Source::Both) {
  return {std::move(name), std::move(reader), std::move(text), std::move(error), false, source};
}

// Integers are tried at their limits: 4294967295 is the last u32, and 4294967296 fails as an
// invalid value. A number written with a fraction or exponent is an invalid type even when it is
// whole, so `1.0` and `1e3` are refused, the latter shown as `1000.0`. 18446744073709551616 has
// one case for each source: the document still has its digits and reports an integer, while the
// value holds a double and reports a floating point.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TypedReads,
    ::testing::Values(
        good("text", as<std::string>(), R"("a \"q\"")", R"("a \"q\"")"),
        bad("text_from_integer", as<std::string>(), "5",
            "invalid type: integer `5`, expected a string"),
        bad("text_from_boolean", as<std::string>(), "true",
            "invalid type: boolean `true`, expected a string"),
        bad("boolean_from_string", as<bool>(), R"("yes")",
            R"(invalid type: string "yes", expected a boolean)"),
        bad("boolean_from_null", as<bool>(), "null", "invalid type: null, expected a boolean"),
        bad("boolean_from_sequence", as<bool>(), "[]",
            "invalid type: sequence, expected a boolean"),
        bad("boolean_from_map", as<bool>(), "{}", "invalid type: map, expected a boolean"),
        good("u32_top", as<std::uint32_t>(), "4294967295", "4294967295"),
        bad("u32_above", as<std::uint32_t>(), "4294967296",
            "invalid value: integer `4294967296`, expected u32"),
        bad("u32_negative", as<std::uint32_t>(), "-1", "invalid value: integer `-1`, expected u32"),
        bad("u32_fraction", as<std::uint32_t>(), "1.5",
            "invalid type: floating point `1.5`, expected u32"),
        bad("u32_integral_fraction", as<std::uint32_t>(), "1.0",
            "invalid type: floating point `1.0`, expected u32"),
        bad("u32_exponent", as<std::uint32_t>(), "1e3",
            "invalid type: floating point `1000.0`, expected u32"),
        good("optional_u32_null", as<std::optional<std::uint32_t>>(), "null", "null"),
        bad("optional_u32_negative", as<std::optional<std::uint32_t>>(), "-1",
            "invalid value: integer `-1`, expected u32"),
        good("i32_bottom", as<std::int32_t>(), "-2147483648", "-2147483648"),
        bad("i32_below", as<std::int32_t>(), "-2147483649",
            "invalid value: integer `-2147483649`, expected i32"),
        bad("i32_above", as<std::int32_t>(), "2147483648",
            "invalid value: integer `2147483648`, expected i32"),
        bad("u16_above", as<std::uint16_t>(), "65536",
            "invalid value: integer `65536`, expected u16"),
        bad("i64_above", as<std::int64_t>(), "9223372036854775808",
            "invalid value: integer `9223372036854775808`, expected i64"),
        good("u64_top", as<std::uint64_t>(), "18446744073709551615", "18446744073709551615"),
        bad("u64_beyond_in_a_reply", as<std::uint64_t>(), "18446744073709551616",
            "invalid value: integer `18446744073709551616`, expected u64", Source::DocumentOnly),
        bad("u64_beyond_in_a_value", as<std::uint64_t>(), "18446744073709551616",
            "invalid type: floating point `18446744073709551616.0`, expected u64",
            Source::ValueOnly),
        good("json_null_is_a_value", as<Json>(), "null", "null"),
        good("json_keeps_order", as<Json>(), R"({"b":1,"a":[2.5]})", R"({"b":1,"a":[2.5]})"),
        good("optional_json_null", as<std::optional<Json>>(), "null", "null"),
        bad("list_from_string", as<std::vector<std::string>>(), R"("x")",
            R"(invalid type: string "x", expected a sequence)"),
        bad("list_with_bad_element", as<std::vector<std::string>>(), R"(["a",1])",
            "invalid type: integer `1`, expected a string")),
    [](const auto& info) { return info.param.name; });

// Sample with only its two required keys given: the other five are written too, as null, false or
// an empty list.
constexpr const char* kSampleDefaults =
    R"({"name":"n","count":null,"enabled":false,"tags":[],"payload":null,"extra":null,"inner":null})";

// Bad values are reported in the order of the text, so `count` fails before `name` when it comes
// first, but missing fields in declared order. A repeated key fails only if the record declares
// it: a repeated `x` is dropped with the other unknown members, and within a `Json` field the last
// value wins. An array is read by position and must supply the optional fields too, so six
// elements for Sample fail with `invalid length 6`; an array that is too long is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Records, TypedReads,
    ::testing::Values(
        good("fills_every_key_in_order", as<Sample>(), R"({"payload":null,"name":"n"})",
             kSampleDefaults),
        good("extra_member_dropped", as<Sample>(), R"({"name":"n","uptime":5,"payload":null})",
             kSampleDefaults),
        good("values_carried", as<Sample>(),
             R"({"inner":{"key":"k","x":1},"tags":["t"],"extra":{"z":1,"y":2},"enabled":true,)"
             R"("count":7,"payload":[1,{"b":2,"a":3}],"name":"n"})",
             R"({"name":"n","count":7,"enabled":true,"tags":["t"],"payload":[1,{"b":2,"a":3}],)"
             R"("extra":{"z":1,"y":2},"inner":{"key":"k"}})"),
        bad("first_missing_in_declared_order", as<Sample>(), R"({"count":1})",
            "missing field `name`"),
        bad("missing_required_json", as<Sample>(), R"({"name":"n"})", "missing field `payload`"),
        bad("defaulted_refuses_null", as<Sample>(), R"({"name":"n","payload":1,"enabled":null})",
            "invalid type: null, expected a boolean"),
        bad("defaulted_list_refuses_null", as<Sample>(), R"({"name":"n","payload":1,"tags":null})",
            "invalid type: null, expected a sequence"),
        bad("member_order_decides_the_failure", as<Sample>(),
            R"({"count":"x","name":5,"payload":1})", R"(invalid type: string "x", expected u32)"),
        bad("nested_record_field", as<Sample>(), R"({"name":"n","payload":1,"inner":{"key":5}})",
            "invalid type: integer `5`, expected a string"),
        bad("record_from_null", as<Sample>(), "null", "invalid type: null, expected struct Sample"),
        bad("record_from_string", as<Sample>(), R"("s")",
            R"(invalid type: string "s", expected struct Sample)"),
        bad("record_from_floating_point", as<Sample>(), "2.5",
            "invalid type: floating point `2.5`, expected struct Sample"),
        bad("declared_key_repeated", as<Sample>(), R"({"name":"a","payload":1,"name":"b"})",
            "duplicate field `name`", Source::DocumentOnly),
        good("undeclared_key_repeated", as<Single>(), R"({"status":"s","x":1,"x":2})",
             R"({"status":"s"})", Source::DocumentOnly),
        good("repeat_inside_any_json_keeps_last", as<Sample>(),
             R"({"name":"a","payload":{"k":1,"j":0,"k":2}})",
             R"({"name":"a","count":null,"enabled":false,"tags":[],"payload":{"k":2,"j":0},)"
             R"("extra":null,"inner":null})",
             Source::DocumentOnly),
        good("array_form", as<Pair>(), R"(["a@b","pw"])", R"({"email":"a@b","password":"pw"})"),
        bad("array_form_short", as<Pair>(), R"(["a@b"])",
            "invalid length 1, expected struct Pair with 2 elements"),
        bad("array_form_short_one_field", as<Single>(), "[]",
            "invalid length 0, expected struct Single with 1 element"),
        bad("array_form_long", as<Pair>(), R"(["a","b","c"])",
            "invalid length 3, expected fewer elements in array"),
        bad("array_form_bad_element", as<Pair>(), R"([1,"b"])",
            "invalid type: integer `1`, expected a string"),
        bad("array_form_does_not_excuse_optional", as<Sample>(), R"(["n",null,true,[],1,null])",
            "invalid length 6, expected struct Sample with 7 elements"),
        good("array_form_full", as<Sample>(), R"(["n",3,true,["t"],null,null,{}])",
             R"({"name":"n","count":3,"enabled":true,"tags":["t"],"payload":null,"extra":null,)"
             R"("inner":{"key":null}})"),
        good("array_form_defaults", as<AllDefaults>(), "[]", R"({"tier":null,"balance":null})"),
        good("defaults_from_empty_object", as<AllDefaults>(), "{}",
             R"({"tier":null,"balance":null})"),
        good("custom_elements", as<Tagged>(), R"({"tags":["a",{"key":"b"},{"key":null},{"o":1}]})",
             R"({"tags":["a",{"key":"b"},{"key":null},{"key":null}]})"),
        bad("custom_element_of_neither_form", as<Tagged>(), R"({"tags":["a",5]})",
            "data did not match any variant of untagged enum Tag"),
        bad("custom_element_with_bad_object", as<Tagged>(), R"({"tags":[{"key":5}]})",
            "data did not match any variant of untagged enum Tag"),
        bad("custom_element_repeated_key", as<Tagged>(), R"({"tags":[{"key":"a","key":"b"}]})",
            "data did not match any variant of untagged enum Tag", Source::DocumentOnly)),
    [](const auto& info) { return info.param.name; });

// read_json takes the text itself, so the rules of the parser apply before those of the type:
// white space around the document is fine, while trailing text, a byte-order mark and an empty
// text fail.
TEST(ReadJson, WholeTextRules) {
  EXPECT_TRUE(read_json<Single>(" {\"status\":\"ok\"}\n"));
  EXPECT_FALSE(read_json<Single>("{\"status\":\"ok\"} x"));
  EXPECT_FALSE(read_json<Single>("\xEF\xBB\xBF{\"status\":\"ok\"}"));
  EXPECT_FALSE(read_json<Single>(""));
  // The repeat is still noticed here, as in a document; a text first turned into `Json` would have
  // kept only the last `status`.
  EXPECT_EQ(read_json<Single>(R"({"status":"a","status":"b"})").error(),
            "duplicate field `status`");
}

TEST(ReadJson, UnsignedHundredTwentyEightBits) {
  // The 1 is widened before the shift, because shifting a 64-bit integer by 64 places is
  // undefined.
  const UInt128 two_to_64 = UInt128{1} << 64;
  struct Case {
    std::string text;
    std::optional<UInt128> value;  // none: the read fails
  } cases[] = {
      {"0", UInt128{0}},
      {"18446744073709551615", two_to_64 - 1},
      {"18446744073709551616", two_to_64},
      {"340282366920938463463374607431768211455", ~UInt128{0}},
      {"340282366920938463463374607431768211456", std::nullopt},
      {"-1", std::nullopt},
      {"-18446744073709551616", std::nullopt},
      {"1.5", std::nullopt},
      {"\"1\"", std::nullopt},
  };
  // The values lie on both sides of 2^64, where a 64-bit read would stop, and of 2^128, where this
  // one has to. Negative numbers, fractions and quoted digits are refused.
  for (const Case& c : cases) {
    auto read = read_json<UInt128>(c.text);
    // Stops the test on a mismatch, so the value compared below was really read.
    ASSERT_EQ(read.ok(), c.value.has_value()) << c.text;
    if (c.value) {
      EXPECT_TRUE(*read == *c.value) << c.text;
    }
  }
  // The failure shows the digits in full, although the number fits no integer type used here.
  EXPECT_EQ(read_json<UInt128>("340282366920938463463374607431768211456").error(),
            "invalid value: integer `340282366920938463463374607431768211456`, expected u128");
  EXPECT_EQ(write_json(write_value(two_to_64 - 1)), "18446744073709551615");
}

// Fields left untouched are still written, as null, false or an empty list, and members inside
// `payload` keep the order they were given, `z` before `a`. In the raw string `\n` is a backslash
// and an n, the escape expected for the line break in the name.
TEST(WriteValue, RequestBodyCarriesEveryDeclaredKey) {
  Sample sample;
  sample.name = "line\nbreak";
  sample.payload = Json::object({{"z", 1}, {"a", nullptr}});
  EXPECT_EQ(write_json(write_value(sample)),
            R"({"name":"line\nbreak","count":null,"enabled":false,"tags":[],)"
            R"("payload":{"z":1,"a":null},"extra":null,"inner":null})");
}

}  // namespace
}  // namespace warderlyn::json
