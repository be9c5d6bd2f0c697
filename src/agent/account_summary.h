#pragma once
// The agent's account summary, read by the account command and by the installer's account
// probe. Every field has a default (none, or the empty list), so `{}` and a short array are
// complete accounts.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/codec.h"
#include "json/json.h"
#include "json/record.h"

namespace warderlyn::agent {

struct AccountSubscription {
  std::optional<std::string> status;
  std::optional<std::string> tier;

  static constexpr auto json_shape() {
    using R = AccountSubscription;
    return json::record("AccountSubscription", json::defaulted("status", &R::status),
                        json::defaulted("tier", &R::tier));
  }
};

struct AccountPlan {
  std::optional<std::string> key;
  std::optional<std::string> tier;
  std::optional<std::string> name;

  static constexpr auto json_shape() {
    using R = AccountPlan;
    return json::record("AccountPlan", json::defaulted("key", &R::key),
                        json::defaulted("tier", &R::tier), json::defaulted("name", &R::name));
  }
};

// An entitlement is either its bare name or an object with an optional `key`.
struct EntitlementKey {
  std::optional<std::string> key;
};
struct AccountEntitlement {
  std::variant<std::string, EntitlementKey> form;
};

struct AccountSummary {
  std::optional<AccountSubscription> subscription;
  std::optional<AccountPlan> plan;
  std::vector<AccountEntitlement> entitlements;
  std::optional<std::int64_t> credit_balance_cents;
  std::optional<std::string> contact_email;
  std::optional<Json> extension_profile;
  std::optional<std::string> sync_provider;

  static constexpr auto json_shape() {
    using R = AccountSummary;
    return json::record("AccountSummary", json::defaulted("subscription", &R::subscription),
                        json::defaulted("plan", &R::plan),
                        json::defaulted("entitlements", &R::entitlements),
                        json::defaulted("credit_balance_cents", &R::credit_balance_cents),
                        json::defaulted("contact_email", &R::contact_email),
                        json::defaulted("extension_profile", &R::extension_profile),
                        json::defaulted("sync_provider", &R::sync_provider));
  }
};

}  // namespace warderlyn::agent

namespace warderlyn::json {

template <>
struct JsonCodec<agent::AccountEntitlement> {
  static Result<agent::AccountEntitlement> read(JsonView value);
  static Json write(const agent::AccountEntitlement& value);
};

}  // namespace warderlyn::json
