#pragma once
// A client of the tests' own, with the given limits; a failure to build fails the calling test.

#include <gtest/gtest.h>

#include <utility>

#include "framework/http_client.h"

namespace warderlyn::testing {

inline framework::HttpClient client_with(framework::HttpClientOptions options = {}) {
  auto client = framework::HttpClient::build(std::move(options));
  EXPECT_TRUE(client.ok());
  return std::move(client).value();
}

}  // namespace warderlyn::testing
