#pragma once
// The error body the agent and the gateway may send with a non-2xx status. Only ever read.

#include <string>

#include "json/record.h"

namespace warderlyn::agent {

struct ErrorBody {
  std::string code;
  std::string message;
  std::string request_id;

  static constexpr auto json_shape() {
    return json::record("ErrorBody", json::required("code", &ErrorBody::code),
                        json::required("message", &ErrorBody::message),
                        json::required("requestId", &ErrorBody::request_id));
  }
};

struct ErrorEnvelope {
  ErrorBody error;

  static constexpr auto json_shape() {
    return json::record("ErrorEnvelope", json::required("error", &ErrorEnvelope::error));
  }
};

}  // namespace warderlyn::agent
