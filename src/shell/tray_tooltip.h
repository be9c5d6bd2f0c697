#pragma once
// `set_tray_tooltip`: the menu-bar icon's tooltip, set to the text unchanged (the page sends
// several lines joined by line feeds).

#include <string>

#include "common/result.h"
#include "framework/app.h"

namespace warderlyn::shell {

Result<void> set_tray_tooltip(framework::AppHandle& app, const std::string& tooltip);

}  // namespace warderlyn::shell
