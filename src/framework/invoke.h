#pragma once
// One invoke message from the page and the means to settle it exactly once.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "json/json.h"
#include "json/text_check.h"

namespace warderlyn::framework {

// Delivers the outcome to the page. The framework's implementation marshals to the main thread,
// so settling is safe from any thread.
class Settler {
 public:
  virtual ~Settler() = default;
  virtual void resolve(Json value) = 0;
  virtual void reject(std::string error) = 0;
  // A value still in its checked text, which the page can parse itself. Where no page reads it,
  // it is read into its value.
  virtual void resolve_text(json::JsonText text);
};

class InvokeRequest {
 public:
  InvokeRequest(Json message, std::shared_ptr<Settler> settler)
      : message_(std::make_shared<const Json>(std::move(message))),
        settler_(std::move(settler)),
        settled_(std::make_shared<std::atomic<bool>>(false)) {}

  // The whole message: "cmd" and the arguments at the top level.
  const Json& message() const { return *message_; }

  // Later calls after the first settle are ignored.
  void resolve(Json value) const {
    if (!settled_->exchange(true)) settler_->resolve(std::move(value));
  }
  void reject(std::string error) const {
    if (!settled_->exchange(true)) settler_->reject(std::move(error));
  }
  void resolve_text(json::JsonText text) const {
    if (!settled_->exchange(true)) settler_->resolve_text(std::move(text));
  }

 private:
  std::shared_ptr<const Json> message_;
  std::shared_ptr<Settler> settler_;
  std::shared_ptr<std::atomic<bool>> settled_;
};

}  // namespace warderlyn::framework
