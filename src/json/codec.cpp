/*
 * Reads JSON values into C++ numbers, strings and booleans without converting between kinds, and
 * builds the error texts for values that do not fit. The integer readers check the kind first and
 * then branch on the form in which the number is stored.
 */
#include "json/codec.h"

#include <limits>

namespace warderlyn::json {

namespace {

// Puts the pieces together as problem, what was found, ", expected " and what was wanted.
std::string expected(std::string_view problem, std::string found, std::string_view wanted) {
  std::string text(problem);
  text += found;
  text += ", expected ";
  text += wanted;
  return text;
}

}  // namespace

Error invalid_type(JsonView found, std::string_view wanted) {
  return fail(expected("invalid type: ", describe_found(found), wanted));
}

Error invalid_value(JsonView found, std::string_view wanted) {
  return fail(expected("invalid value: ", describe_found(found), wanted));
}

Error invalid_length(std::size_t length, std::string_view wanted) {
  return fail("invalid length " + std::to_string(length) + ", expected " + std::string(wanted));
}

Error missing_field(std::string_view key) {
  return fail("missing field `" + std::string(key) + "`");
}

Error duplicate_field(std::string_view key) {
  return fail("duplicate field `" + std::string(key) + "`");
}

// A float is reported as a wrong type, an integer outside the range as a wrong value. The maximum
// must not be negative, as it is compared as unsigned below.
Result<std::int64_t> read_signed(JsonView value, std::int64_t min, std::int64_t max,
                                 std::string_view wanted) {
  if (value.kind() != JsonKind::Number) return invalid_type(value, wanted);
  const JsonNumber number = value.number();
  switch (number.form) {
    case NumberForm::Float:
      return invalid_type(value, wanted);
    case NumberForm::BigInteger:
      return invalid_value(value, wanted);
    case NumberForm::Unsigned:
      // Compared before the cast: with a maximum of 127, a stored 200 is refused here, and what
      // passes fits the signed type.
      if (number.unsigned_value > static_cast<std::uint64_t>(max)) {
        return invalid_value(value, wanted);
      }
      return static_cast<std::int64_t>(number.unsigned_value);
    case NumberForm::Signed:
      if (number.signed_value < min || number.signed_value > max) {
        return invalid_value(value, wanted);
      }
      return number.signed_value;
  }
  return invalid_type(value, wanted);
}

Result<std::uint64_t> read_unsigned(JsonView value, std::uint64_t max, std::string_view wanted) {
  if (value.kind() != JsonKind::Number) return invalid_type(value, wanted);
  const JsonNumber number = value.number();
  switch (number.form) {
    case NumberForm::Float:
      return invalid_type(value, wanted);
    case NumberForm::BigInteger:
      return invalid_value(value, wanted);
    case NumberForm::Signed:
      // The sign is tested first, because -1 cast to unsigned would become 2^64 - 1 and could pass
      // the range check.
      if (number.signed_value < 0 || static_cast<std::uint64_t>(number.signed_value) > max) {
        return invalid_value(value, wanted);
      }
      return static_cast<std::uint64_t>(number.signed_value);
    case NumberForm::Unsigned:
      if (number.unsigned_value > max) return invalid_value(value, wanted);
      return number.unsigned_value;
  }
  return invalid_type(value, wanted);
}

Result<UInt128> read_uint128(JsonView value) {
  constexpr std::string_view wanted = "u128";
  if (value.kind() != JsonKind::Number) return invalid_type(value, wanted);
  const JsonNumber number = value.number();
  // Numbers that fit 64 bits reuse read_unsigned, which also refuses floats and negatives; only
  // larger integers are read digit by digit.
  if (number.form != NumberForm::BigInteger) {
    auto small = read_unsigned(value, std::numeric_limits<std::uint64_t>::max(), wanted);
    if (!small) return std::move(small).take_error();
    return static_cast<UInt128>(*small);
  }
  // The digits of a JSON integer: an optional minus sign, then decimal digits.
  if (number.digits.empty() || number.digits.front() == '-') return invalid_value(value, wanted);
  // All 128 bits set, which is 2^128 - 1.
  constexpr UInt128 max = ~UInt128{0};
  UInt128 total = 0;
  for (char digit : number.digits) {
    const unsigned d = static_cast<unsigned>(digit - '0');
    // Tested before multiplying, since unsigned overflow would wrap silently. The maximum ends in
    // 455, so once all its digits but the last are read, a final 5 is accepted and a 6 is refused.
    if (total > (max - d) / 10) return invalid_value(value, wanted);
    total = total * 10 + d;
  }
  return total;
}

Json JsonCodec<UInt128>::write(UInt128 value) {
  // Up to 2^64 - 1 the value is written as an exact integer; above that it becomes the nearest
  // double.
  if (value <= std::numeric_limits<std::uint64_t>::max()) {
    return Json(static_cast<std::uint64_t>(value));
  }
  return Json(static_cast<double>(value));
}

Result<std::string> JsonCodec<std::string>::read(JsonView value) {
  if (value.kind() != JsonKind::String) return invalid_type(value, "a string");
  return std::string(value.string());
}

Result<bool> JsonCodec<bool>::read(JsonView value) {
  if (value.kind() != JsonKind::Boolean) return invalid_type(value, "a boolean");
  return value.boolean();
}

}  // namespace warderlyn::json
