/*
 * Describes the data that core commands exchange with the agent, the gateway and the page. Each
 * record pairs plain members with a json_shape() that ties JSON keys to member pointers, and that
 * one shape serves both reading and writing. The key strings are the contract with the other side:
 * a member can be renamed freely, a key cannot. A record used as a member of another brings its
 * own shape with it, so a change to the inner one shows in every object that contains it.
 */
#pragma once
// The typed records of the core commands. Reading keeps only the declared members; writing gives
// every declared key in declared order, an absent optional value as null.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "agent/account_summary.h"
#include "json/codec.h"
#include "json/json.h"
#include "json/record.h"

namespace warderlyn::core {

// Replies, read from the agent or the gateway and written for the page.

struct StatusResponse {
  bool connected = false;
  // An empty optional is not the same as an empty string: the first is written as null, the second
  // as "". Code that shows these values has to handle both.
  std::optional<std::string> node_id;
  std::optional<std::string> endpoint;
  bool killswitch_enabled = false;
  bool dns_enabled = false;
  std::optional<std::string> last_error;
  std::optional<std::string> last_connected_at;

  // With no node, the object still has its seven keys, with "node_id": null among them, so the
  // page can read any key without first checking that it exists.
  static constexpr auto json_shape() {
    using R = StatusResponse;
    return json::record("StatusResponse", json::required("connected", &R::connected),
                        json::optional("node_id", &R::node_id),
                        json::optional("endpoint", &R::endpoint),
                        json::required("killswitch_enabled", &R::killswitch_enabled),
                        json::required("dns_enabled", &R::dns_enabled),
                        json::optional("last_error", &R::last_error),
                        json::optional("last_connected_at", &R::last_connected_at));
  }
};

// Unlike in StatusResponse, node_id and endpoint are required plain strings here, so this record
// cannot express a connection that lacks either one.
struct ConnectResponse {
  std::string status;
  std::string node_id;
  std::string endpoint;

  static constexpr auto json_shape() {
    using R = ConnectResponse;
    return json::record("ConnectResponse", json::required("status", &R::status),
                        json::required("node_id", &R::node_id),
                        json::required("endpoint", &R::endpoint));
  }
};

// Reply of both disconnecting and clearing the session.
struct DisconnectResponse {
  std::string status;

  static constexpr auto json_shape() {
    return json::record("DisconnectResponse",
                        json::required("status", &DisconnectResponse::status));
  }
};

// Has the same single key as DisconnectResponse, but as a separate type, so either can gain a
// member without changing the other's JSON.
struct SessionAuthenticateResponse {
  std::string status;

  static constexpr auto json_shape() {
    return json::record("SessionAuthenticateResponse",
                        json::required("status", &SessionAuthenticateResponse::status));
  }
};

// The account records are shared with the installer's account probe.
using agent::AccountEntitlement;
using agent::AccountPlan;
using agent::AccountSubscription;
using agent::AccountSummary;
using agent::EntitlementKey;

// The reply of agent_metrics_summary. Its three flags use the same keys as in StatusResponse, but
// the two records are filled from separate replies, so a change to one shape does not carry over
// to the other.
struct AgentMetricsSummary {
  bool connected = false;
  bool killswitch_enabled = false;
  bool dns_enabled = false;
  std::uint32_t reconnect_attempts = 0;

  static constexpr auto json_shape() {
    using R = AgentMetricsSummary;
    return json::record("AgentMetricsSummary", json::required("connected", &R::connected),
                        json::required("killswitch_enabled", &R::killswitch_enabled),
                        json::required("dns_enabled", &R::dns_enabled),
                        json::required("reconnect_attempts", &R::reconnect_attempts));
  }
};

struct SecureDnsPolicySummary {
  bool enabled = false;
  std::string enforcement_mode;
  bool dnssec_validation = false;
  // Not optional, so having no endpoints is an empty list rather than null.
  std::vector<std::string> doh_endpoints;

  static constexpr auto json_shape() {
    using R = SecureDnsPolicySummary;
    return json::record("SecureDnsPolicySummary", json::required("enabled", &R::enabled),
                        json::required("enforcement_mode", &R::enforcement_mode),
                        json::required("dnssec_validation", &R::dnssec_validation),
                        json::required("doh_endpoints", &R::doh_endpoints));
  }
};

struct SecureDnsSummary {
  std::int64_t version = 0;
  std::string updated_at;
  // Written as an object under "policy" by the policy record's own json_shape().
  SecureDnsPolicySummary policy;
  // The counts are members in their own right, taken from the reply. They are not computed from
  // one another or from the length of policy.doh_endpoints.
  std::int64_t active_rule_count = 0;
  std::int64_t active_allow_rule_count = 0;
  std::int64_t active_block_rule_count = 0;
  std::int64_t doh_endpoint_count = 0;

  static constexpr auto json_shape() {
    using R = SecureDnsSummary;
    return json::record("SecureDnsSummary", json::required("version", &R::version),
                        json::required("updated_at", &R::updated_at),
                        json::required("policy", &R::policy),
                        json::required("active_rule_count", &R::active_rule_count),
                        json::required("active_allow_rule_count", &R::active_allow_rule_count),
                        json::required("active_block_rule_count", &R::active_block_rule_count),
                        json::required("doh_endpoint_count", &R::doh_endpoint_count));
  }
};

struct SettingsEventsResponse {
  bool ok = false;
  std::uint64_t accepted = 0;

  static constexpr auto json_shape() {
    using R = SettingsEventsResponse;
    return json::record("SettingsEventsResponse", json::required("ok", &R::ok),
                        json::required("accepted", &R::accepted));
  }
};

// These totals travel beside the service list in PlatformStatusResponse and are not derived from
// it here, so code that fills in both must keep them in step.
struct PlatformSummary {
  std::uint32_t total = 0;
  std::uint32_t online = 0;
  std::uint32_t offline = 0;

  static constexpr auto json_shape() {
    using R = PlatformSummary;
    return json::record("PlatformSummary", json::required("total", &R::total),
                        json::required("online", &R::online),
                        json::required("offline", &R::offline));
  }
};

struct PlatformServiceStatus {
  std::string service;
  std::string state;
  std::string detail;
  // Sixteen bits are ample for a three-digit HTTP status. The optional keeps "no status" apart
  // from a status of 0.
  std::optional<std::uint16_t> status_code;
  // This is 128 bits wide while latency_ms in GatewayHealthResponse is 64, so a value moved from
  // here to there needs a range check.
  std::optional<json::UInt128> latency_ms;
  std::string url;

  static constexpr auto json_shape() {
    using R = PlatformServiceStatus;
    return json::record("PlatformServiceStatus", json::required("service", &R::service),
                        json::required("state", &R::state), json::required("detail", &R::detail),
                        json::optional("status_code", &R::status_code),
                        json::optional("latency_ms", &R::latency_ms),
                        json::required("url", &R::url));
  }
};

struct PlatformStatusResponse {
  std::string status;
  std::string updated_at;
  PlatformSummary summary;
  // Each element follows PlatformServiceStatus, so a service with no measured latency still
  // appears in the list, with "latency_ms": null.
  std::vector<PlatformServiceStatus> services;

  static constexpr auto json_shape() {
    using R = PlatformStatusResponse;
    return json::record("PlatformStatusResponse", json::required("status", &R::status),
                        json::required("updated_at", &R::updated_at),
                        json::required("summary", &R::summary),
                        json::required("services", &R::services));
  }
};

// Built by the health probe itself, never read from a reply.
struct GatewayHealthResponse {
  // The defaults describe a gateway that is offline with nothing measured, so a probe that gives
  // up early need only fill in detail.
  bool online = false;
  std::string detail;
  std::optional<std::uint16_t> status_code;
  std::optional<std::uint64_t> latency_ms;

  static constexpr auto json_shape() {
    using R = GatewayHealthResponse;
    return json::record("GatewayHealthResponse", json::required("online", &R::online),
                        json::required("detail", &R::detail),
                        json::optional("status_code", &R::status_code),
                        json::optional("latency_ms", &R::latency_ms));
  }
};

// Requests, read from the invoke argument `request` and written as the request body.

struct ConnectRequest {
  // Every member is optional, so an empty object is a complete request. One that gives only region
  // goes out with region and six nulls, not as a one-key body.
  std::optional<std::string> email;
  std::optional<std::string> password;
  std::optional<std::string> region;
  std::optional<std::string> plan_tier;
  std::optional<std::string> route_mode;
  // An optional bool has three states: true, false and not stated. The last is sent as null, so it
  // must not be collapsed to false before sending.
  std::optional<bool> enable_killswitch;
  std::optional<bool> enable_dns;

  static constexpr auto json_shape() {
    using R = ConnectRequest;
    // The spelling is mixed: planTier and routeMode are camelCase, the two enable_ keys
    // snake_case. The same keys serve the page's argument and the outgoing body, so a page that
    // sends plan_tier has that member ignored and the body carries "planTier": null.
    return json::record(
        "ConnectRequest", json::optional("email", &R::email),
        json::optional("password", &R::password), json::optional("region", &R::region),
        json::optional("planTier", &R::plan_tier), json::optional("routeMode", &R::route_mode),
        json::optional("enable_killswitch", &R::enable_killswitch),
        json::optional("enable_dns", &R::enable_dns));
  }
};

// Here both credentials are required, whereas ConnectRequest lets either be left out.
struct SessionAuthenticateRequest {
  std::string email;
  std::string password;

  static constexpr auto json_shape() {
    using R = SessionAuthenticateRequest;
    return json::record("SessionAuthenticateRequest", json::required("email", &R::email),
                        json::required("password", &R::password));
  }
};

struct OnboardingProfileRequest {
  // Held as raw Json, so the profile's own members are not declared here and can change without
  // touching this record.
  Json profile;  // a present null is a value
  std::optional<std::string> source_surface;
  std::optional<std::string> current_step;

  static constexpr auto json_shape() {
    using R = OnboardingProfileRequest;
    return json::record("OnboardingProfileRequest", json::required("profile", &R::profile),
                        json::optional("source_surface", &R::source_surface),
                        json::optional("current_step", &R::current_step));
  }
};

struct OnboardingCompleteRequest {
  std::optional<std::uint32_t> version;
  std::optional<std::string> expertise_level;
  std::optional<std::string> profile_id;
  // Declared with defaulted, not optional: leaving it out means false, and the body says false. An
  // expertise_level left out is sent as null instead.
  bool apply_recommended_profile = false;
  std::optional<std::string> source_surface;
  std::optional<std::string> current_step;
  // Unlike in OnboardingProfileRequest, the profile may be left out. A missing profile and a null
  // one both go out as null, so the receiver cannot tell them apart.
  std::optional<Json> profile;

  static constexpr auto json_shape() {
    using R = OnboardingCompleteRequest;
    return json::record("OnboardingCompleteRequest", json::optional("version", &R::version),
                        json::optional("expertise_level", &R::expertise_level),
                        json::optional("profile_id", &R::profile_id),
                        json::defaulted("apply_recommended_profile", &R::apply_recommended_profile),
                        json::optional("source_surface", &R::source_surface),
                        json::optional("current_step", &R::current_step),
                        json::optional("profile", &R::profile));
  }
};

struct ApplyProfileRequest {
  // Required here, though completing the onboarding accepts a request without it.
  std::string profile_id;
  // Signed and 64 bits wide, while version in OnboardingCompleteRequest is unsigned and 32 bits,
  // so the two do not share a range.
  std::optional<std::int64_t> base_version;
  std::optional<std::string> expertise_level;

  static constexpr auto json_shape() {
    using R = ApplyProfileRequest;
    return json::record("ApplyProfileRequest", json::required("profile_id", &R::profile_id),
                        json::optional("base_version", &R::base_version),
                        json::optional("expertise_level", &R::expertise_level));
  }
};

struct ExpertiseSetRequest {
  std::string level;
  // A request with only a level is sent with "reset_to_recommended": false added, so the body has
  // both keys either way.
  bool reset_to_recommended = false;

  static constexpr auto json_shape() {
    using R = ExpertiseSetRequest;
    return json::record("ExpertiseSetRequest", json::required("level", &R::level),
                        json::defaulted("reset_to_recommended", &R::reset_to_recommended));
  }
};

// One element of SettingsEventsRequest. The type is free text and the payload any JSON, so a new
// kind of event needs no change to this record.
struct SettingsEventPayload {
  std::string type;
  Json payload;  // a present null is a value

  static constexpr auto json_shape() {
    using R = SettingsEventPayload;
    return json::record("SettingsEventPayload", json::required("type", &R::type),
                        json::required("payload", &R::payload));
  }
};

struct SettingsEventsRequest {
  // The vector keeps the page's order and any duplicates, and the record itself sets no minimum
  // length.
  std::vector<SettingsEventPayload> events;

  static constexpr auto json_shape() {
    return json::record("SettingsEventsRequest",
                        json::required("events", &SettingsEventsRequest::events));
  }
};

}  // namespace warderlyn::core
