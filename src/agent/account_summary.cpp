/*
 * Converts an account entitlement between JSON and its two forms, a bare name or an object with a
 * key. Reading chooses the form by the JSON kind and writing by the variant's alternative, so a
 * name stays a string and an object stays an object.
 */
#include "agent/account_summary.h"

namespace warderlyn::json {
namespace {

Error no_variant() {
  return fail("data did not match any variant of untagged enum AccountEntitlement");
}

}  // namespace

Result<agent::AccountEntitlement> JsonCodec<agent::AccountEntitlement>::read(JsonView value) {
  if (value.kind() == JsonKind::String)
    return agent::AccountEntitlement{std::string(value.string())};
  if (value.kind() != JsonKind::Object) return no_variant();
  agent::EntitlementKey keyed;
  bool seen = false;
  Result<void> members =
      value.for_each_member([&](std::string_view name, JsonView member) -> Result<void> {
        // Other members are passed over, so {"tier":"x"} still reads as the object form, with no
        // key.
        if (name != "key") return success();
        // A repeated "key" refuses the whole entitlement rather than letting the first or last one
        // win.
        if (seen) return no_variant();
        seen = true;
        auto key = JsonCodec<std::optional<std::string>>::read(member);
        // The codec's own error is dropped, so a bad key reports the same text as a wrong JSON
        // kind.
        if (!key) return no_variant();
        keyed.key = std::move(*key);
        return success();
      });
  if (!members) return std::move(members).take_error();
  return agent::AccountEntitlement{std::move(keyed)};
}

Json JsonCodec<agent::AccountEntitlement>::write(const agent::AccountEntitlement& value) {
  if (const auto* name = std::get_if<std::string>(&value.form)) return Json(*name);
  Json object(Json::value_t::object);
  object["key"] =
      JsonCodec<std::optional<std::string>>::write(std::get<agent::EntitlementKey>(value.form).key);
  return object;
}

}  // namespace warderlyn::json
