/*
 * Decides on GPU compositing from one environment variable and the entries of a device folder;
 * both are parameters, so the rule can run against a made-up folder and environment.
 */
#include "framework/render_mode.h"

#include <string_view>
#include <system_error>

#include "platform/environment.h"

namespace warderlyn::framework {

bool composites_on_gpu(const std::filesystem::path& dri_folder,
                       const std::function<std::optional<std::string>(const char*)>& lookup) {
  if (auto software = lookup("LIBGL_ALWAYS_SOFTWARE");
      software && *software != "" && *software != "0") {
    return false;
  }
  std::error_code error;
  // A missing or unreadable folder sets `error` instead of throwing, and the answer is then false.
  for (std::filesystem::directory_iterator entry(dri_folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (std::string_view(entry->path().filename().native()).starts_with("renderD")) return true;
  }
  return false;
}

bool composites_on_gpu() { return composites_on_gpu("/dev/dri", platform::environment_text); }

}  // namespace warderlyn::framework
