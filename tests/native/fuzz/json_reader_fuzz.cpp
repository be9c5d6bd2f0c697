// Any bytes as a reply body or a request: the JSON core reads them or fails cleanly, writes what
// it read so that it reads back the same, and the typed readers of the commands' records accept
// or refuse them without crashing; a record once read writes out and reads back unchanged.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/core_records.h"
#include "identity/secure_file_eraser_records.h"
#include "installer/installer_records.h"
#include "json/read.h"
#include "json/write.h"

namespace warderlyn {
namespace {

// Every kind of member the record layer knows, in one record.
struct Probe {
  std::string name;
  std::optional<std::uint32_t> count;
  bool enabled = false;
  std::vector<std::int64_t> values;
  Json payload;
  std::optional<std::uint16_t> code;
  std::vector<std::optional<std::string>> notes;

  static constexpr auto json_shape() {
    return json::record(
        "Probe", json::required("name", &Probe::name), json::optional("count", &Probe::count),
        json::defaulted("enabled", &Probe::enabled), json::defaulted("values", &Probe::values),
        json::required("payload", &Probe::payload), json::optional("code", &Probe::code),
        json::defaulted("notes", &Probe::notes));
  }
};

// Records holding a number above 64 bits write it rounded: those are checked for a clean write
// only.
template <class T, bool kExact = true>
void read_as(const json::JsonDocument& document) {
  auto read = json::JsonCodec<T>::read(json::JsonView(document));
  if (!read) {
    if (read.error().empty()) __builtin_trap();
    return;
  }
  if constexpr (!kExact) {
    (void)json::write_json(json::write_value(*read));
    return;
  }
  const std::string written = json::write_json(json::write_value(*read));
  auto again = json::read_json<T>(written);
  if (!again || json::write_json(json::write_value(*again)) != written) __builtin_trap();
}

template <class... T>
void read_as_each(const json::JsonDocument& document) {
  (read_as<T>(document), ...);
}

}  // namespace
}  // namespace warderlyn

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace warderlyn;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto value = json::parse_json(text);
  auto document = json::parse_document(text);
  if (value.ok() != document.ok()) __builtin_trap();
  if (value) {
    const std::string written = json::write_json(*value);
    auto again = json::parse_json(written);
    if (!again || json::write_json(*again) != written) __builtin_trap();
  } else if (value.error().empty()) {
    __builtin_trap();
  }

  if (!document) return 0;
  // Above 64 bits a number is written rounded, so this one is only read.
  (void)json::read_value<std::vector<json::UInt128>>(*value);
  read_as_each<Probe, core::StatusResponse, core::ConnectResponse, core::DisconnectResponse,
               core::SessionAuthenticateResponse, core::SettingsEventsResponse,
               core::GatewayHealthResponse, core::ConnectRequest, core::SessionAuthenticateRequest,
               core::OnboardingProfileRequest, core::OnboardingCompleteRequest,
               core::ApplyProfileRequest, core::ExpertiseSetRequest, core::SettingsEventsRequest,
               installer::InstallerApplyRequest, installer::InstallerDetectResponse,
               installer::InstallerNativeSetupStatusResponse,
               identity::SecureFileEraserInspectRequest, identity::SecureFileEraserInspectResponse>(
      *document);
  read_as<core::PlatformStatusResponse, false>(*document);
  return 0;
}
