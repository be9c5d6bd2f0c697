#pragma once
// A file that lives in memory only, filled once and then sealed against any change: its bytes can
// be read here and, through its descriptor, mapped by another process, without a copy for either.
// Filling it goes through the kernel, so no page of this process is touched to hold the bytes.

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "common/result.h"
#include "common/text_store.h"

namespace warderlyn::platform {

class MemoryFile {
 public:
  static Result<MemoryFile> create();
  MemoryFile(MemoryFile&& other) noexcept;
  MemoryFile& operator=(MemoryFile&& other) noexcept;
  ~MemoryFile();

  // False when any byte failed to go in.
  bool append(std::string_view bytes);
  std::size_t size() const { return size_; }

 private:
  friend class SealedText;
  explicit MemoryFile(int descriptor) : descriptor_(descriptor) {}
  int descriptor_ = -1;
  std::size_t size_ = 0;
};

// The sealed file's bytes, mapped read-only, for as long as the store lives.
class SealedText final : public TextStore {
 public:
  static Result<std::shared_ptr<const SealedText>> seal(MemoryFile file);
  // `text` in a sealed file of its own.
  static Result<std::shared_ptr<const SealedText>> of(std::string_view text);
  ~SealedText() override;
  SealedText(const SealedText&) = delete;
  SealedText& operator=(const SealedText&) = delete;

  std::string_view text() const override { return {data_, size_}; }
  // Stays open as long as the store; whoever hands it on gives the other side a copy of it.
  int descriptor() const { return file_.descriptor_; }
  // The bytes in order, a piece at a time, copied by the kernel into one buffer that is reused:
  // a reader that goes over them once is spared the fault each page of the mapping costs the
  // first time it is touched (slow on a virtual machine). Stops when `take` returns false; false
  // then, or when the file cannot be read.
  bool read_in_pieces(const std::function<bool(std::string_view)>& take) const;

 private:
  SealedText(MemoryFile file, const char* data)
      : file_(std::move(file)), data_(data), size_(file_.size_) {}
  MemoryFile file_;
  const char* data_;
  std::size_t size_;
};

}  // namespace warderlyn::platform
