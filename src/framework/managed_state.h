#pragma once
// Process-wide state registered once by type and looked up by type from any thread.
// Registration happens before the event loop starts; lookups never change the container.

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace warderlyn::framework {

class ManagedState {
 public:
  template <class T>
  void manage(std::shared_ptr<T> value) {
    entries_[std::type_index(typeid(T))] = std::move(value);
  }

  template <class T>
  T* get() const {
    auto it = entries_.find(std::type_index(typeid(T)));
    return it == entries_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> entries_;
};

}  // namespace warderlyn::framework
