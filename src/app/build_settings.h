/*
 * Holds the compile-time identity, window sizes and mode of the desktop program and the installer
 * as two constants of one type. Both take their version and default gateway from the same two
 * constants, so a change there reaches both programs.
 */
#pragma once
// The compiled-in settings of the two programs built from these sources.

#include <string_view>

#include "framework/build_context.h"

namespace warderlyn::app {

inline constexpr std::string_view kAppVersion = "0.1.0";
inline constexpr std::string_view kDefaultGatewayUrl = "https://gateway.warderlyn.com";

inline constexpr framework::BuildContext kDesktopBuild{
    .product_name = "Warderlyn",
    .version = kAppVersion,
    .identifier = "com.warderlyn.desktop",
    .width = 1280,
    .height = 840,
    .min_width = 360,
    .min_height = 360,
    .mode = "desktop",
    .default_gateway_url = kDefaultGatewayUrl,
};

// Differs from the desktop build in name, identifier, sizes and mode; its starting size must
// likewise stay at or above its minimum.
inline constexpr framework::BuildContext kInstallerBuild{
    .product_name = "Install Warderlyn",
    .version = kAppVersion,
    .identifier = "com.warderlyn.installer",
    .width = 960,
    .height = 640,
    .min_width = 720,
    .min_height = 500,
    .mode = "installer",
    .default_gateway_url = kDefaultGatewayUrl,
};

}  // namespace warderlyn::app
