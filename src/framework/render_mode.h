#pragma once
// Whether the web view should composite its layers on the GPU. Without a GPU the compositor runs
// on Mesa's software rasterizer and fills the whole window for every frame, whatever changed:
// WebKit's own painting, which repaints only what changed, costs a fraction of that.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace warderlyn::framework {

// A GPU that GL can use shows as a render node in `dri_folder`; LIBGL_ALWAYS_SOFTWARE set to
// anything but "0" or "" asks Mesa for its software rasterizer even where one is.
bool composites_on_gpu(const std::filesystem::path& dri_folder,
                       const std::function<std::optional<std::string>(const char*)>& lookup);
bool composites_on_gpu();

}  // namespace warderlyn::framework
