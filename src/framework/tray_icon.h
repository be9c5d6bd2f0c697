#pragma once
// The menu-bar template image (icons/iconTemplate.png), compiled into the program.

#include <string_view>

namespace warderlyn::framework {

std::string_view tray_icon_png();

}  // namespace warderlyn::framework
