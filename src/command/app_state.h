#pragma once
// The managed native state shared by every command. Fixed after start-up except the
// mutex-guarded installer payload.

#include <string>
#include <utility>

#include "command/prepared_payload.h"
#include "framework/http_client.h"

namespace warderlyn {

struct AppState {
  AppState(std::string agent_base_url, std::string gateway_base_url,
           framework::HttpClient http_client)
      : agent_base_url(std::move(agent_base_url)),
        gateway_base_url(std::move(gateway_base_url)),
        http_client(std::move(http_client)) {}

  std::string agent_base_url;
  std::string gateway_base_url;
  framework::HttpClient http_client;

  PreparedPayloadSlot prepared_payload;
};

}  // namespace warderlyn
