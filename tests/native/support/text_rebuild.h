#pragma once
// The page bridge's rebuild of a cut JSON text (json/text_check.h), step for step, with each
// slice read alone by the strict reader. Shared by the unit tests and the fuzz target.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/parse.h"
#include "json/text_check.h"

namespace warderlyn::testing {

struct Rebuilt {
  Json value;
  std::size_t largest_slice = 0;
};

// None when a slice does not parse alone or the steps do not nest.
inline std::optional<Rebuilt> rebuild_text(const json::JsonText& checked) {
  using json::TextStep;
  struct Open {
    TextStep::Kind kind;
    Json value;
    std::string name;  // under which it goes into its parent object
    std::string next;  // for an open object: the name of the member opened next
    std::string text;  // for an open string
  };
  const std::string_view text = checked.text();
  std::vector<Open> stack;
  Rebuilt out;
  bool broken = false;
  auto read = [&](const TextStep& step, std::string_view before, std::string_view after) {
    out.largest_slice = std::max(out.largest_slice, step.end - step.begin);
    std::string slice(before);
    slice += std::string_view(text).substr(step.begin, step.end - step.begin);
    slice += after;
    auto value = json::parse_json(slice);
    if (!value) broken = true;
    return value ? *value : Json();
  };
  auto place = [&](Json value, const std::string& name) {
    if (stack.empty()) {
      out.value = std::move(value);
    } else if (stack.back().kind == TextStep::OpenArray) {
      stack.back().value.push_back(std::move(value));
    } else {
      stack.back().value[name] = std::move(value);
    }
  };
  for (const TextStep& step : checked.steps()) {
    const bool open = !stack.empty();
    switch (step.kind) {
      case TextStep::OpenArray:
      case TextStep::OpenObject:
      case TextStep::OpenString:
        if (open && stack.back().kind == TextStep::OpenString) return std::nullopt;
        stack.push_back({step.kind,
                         step.kind == TextStep::OpenObject ? Json::object() : Json::array(),
                         open ? stack.back().next : "", "", ""});
        break;
      case TextStep::Close: {
        if (!open) return std::nullopt;
        Open done = std::move(stack.back());
        stack.pop_back();
        place(done.kind == TextStep::OpenString ? Json(done.text) : std::move(done.value),
              done.name);
        break;
      }
      case TextStep::Name: {
        if (!open || stack.back().kind != TextStep::OpenObject) return std::nullopt;
        Json name = read(step, "", "");
        if (!name.is_string()) return std::nullopt;
        stack.back().next = name.get<std::string>();
        break;
      }
      case TextStep::Values:
        if (!open) {
          out.value = read(step, "", "");
        } else if (stack.back().kind == TextStep::OpenArray) {
          Json elements = read(step, "[", "]");
          for (Json& element : elements) stack.back().value.push_back(std::move(element));
        } else if (stack.back().kind == TextStep::OpenObject) {
          Json members = read(step, "{", "}");
          for (auto& [name, member] : members.items()) stack.back().value[name] = member;
        } else {
          return std::nullopt;
        }
        break;
      case TextStep::StringText: {
        if (!open || stack.back().kind != TextStep::OpenString) return std::nullopt;
        Json piece = read(step, "\"", "\"");
        if (!piece.is_string()) return std::nullopt;
        stack.back().text += piece.get<std::string>();
        break;
      }
    }
    if (broken) return std::nullopt;
  }
  if (!stack.empty()) return std::nullopt;
  return out;
}

}  // namespace warderlyn::testing
