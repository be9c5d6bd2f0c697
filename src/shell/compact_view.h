#pragma once
// The compact view: a small 460 x 560 window beside the full 1280 x 840 one, switched by the
// menu item "toggle_mini", whose title always names the view a click will open.

#include <optional>
#include <string_view>

#include "framework/app.h"

namespace warderlyn::shell {

inline constexpr std::string_view kCompactViewItem = "toggle_mini";
inline constexpr std::string_view kMiniViewTitle = "Mini View";
inline constexpr std::string_view kFullViewTitle = "Open Full View";
inline constexpr std::string_view kSetupWindowLockedTitle = "Setup Window Locked";

inline constexpr framework::LogicalSize kCompactViewSize{460, 560};
inline constexpr framework::LogicalSize kFullViewSize{1280, 840};

// A window narrower than 761 or lower than 621 logical units is in the compact view; one whose
// size cannot be read is not.
bool is_compact_view(const std::optional<framework::LogicalSize>& size);

// "Open Full View" for a compact window, else "Mini View".
std::string_view compact_view_item_title(const framework::Window& window);

// Retitles the item; a failure is ignored.
void set_mini_tray_label(framework::AppHandle& app, std::string_view title);

// A click on the item. While the installer pins the window it is pinned again instead.
void toggle_compact_view(framework::AppHandle& app);

}  // namespace warderlyn::shell
