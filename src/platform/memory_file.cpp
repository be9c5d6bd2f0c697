/*
 * Holds bytes in an anonymous kernel file in two stages: a MemoryFile is created and appended to,
 * then handed over to SealedText, which seals it and maps it for reading. Ownership of the
 * descriptor moves along with the object, -1 marking one that was moved from, so it is closed
 * once. Readers use either the mapping or piecewise reads.
 */
#include "platform/memory_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace warderlyn::platform {

Result<MemoryFile> MemoryFile::create() {
  // Sealing has to be allowed at creation; without that flag the later request for seals is
  // refused.
  const int descriptor = memfd_create("warderlyn-reply", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (descriptor < 0) return fail("could not create a memory file");
  return MemoryFile(descriptor);
}

MemoryFile::MemoryFile(MemoryFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), size_(std::exchange(other.size_, 0)) {}

MemoryFile& MemoryFile::operator=(MemoryFile&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MemoryFile::~MemoryFile() {
  if (descriptor_ >= 0) close(descriptor_);
}

// A write may take only part of the bytes, so the loop goes on with the rest. The size counts what
// really went in, even when a later write fails.
bool MemoryFile::append(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    size_ += static_cast<std::size_t>(written);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Takes the file by value, so on failure its destructor closes the descriptor. The seals fix size
// and content, and F_SEAL_SEAL fixes the set of seals itself.
Result<std::shared_ptr<const SealedText>> SealedText::seal(MemoryFile file) {
  constexpr int kSeals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
  if (fcntl(file.descriptor_, F_ADD_SEALS, kSeals) != 0)
    return fail("could not seal a memory file");
  // mmap rejects a length of zero, so an empty file points at a literal instead; the destructor
  // tests the size for the same reason and does not unmap it.
  const char* data = "";
  if (file.size_ > 0) {
    void* mapped = mmap(nullptr, file.size_, PROT_READ, MAP_SHARED, file.descriptor_, 0);
    if (mapped == MAP_FAILED) return fail("could not map a memory file");
    data = static_cast<const char*>(mapped);
  }
  return std::shared_ptr<const SealedText>(new SealedText(std::move(file), data));
}

Result<std::shared_ptr<const SealedText>> SealedText::of(std::string_view text) {
  auto file = MemoryFile::create();
  if (!file) return std::move(file).take_error();
  if (!file->append(text)) return fail("could not fill a memory file");
  return seal(std::move(file).value());
}

// A file of 600 KiB comes as 256, 256 and 88 KiB when each read is filled. Pieces end at any byte,
// possibly inside a UTF-8 character, and each is valid only during its call to `take`. An empty
// file succeeds without a call.
bool SealedText::read_in_pieces(const std::function<bool(std::string_view)>& take) const {
  constexpr std::size_t kPieceBytes = 256 * 1024;
  std::vector<char> buffer(std::min(kPieceBytes, size_));
  std::size_t at = 0;
  while (at < size_) {
    // An explicit position is needed because appending left the descriptor's own offset at the end
    // of the file.
    const ssize_t got = pread(file_.descriptor_, buffer.data(), std::min(buffer.size(), size_ - at),
                              static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    // Zero here means the file ended before the recorded size, which counts as a failure.
    if (got <= 0) return false;
    at += static_cast<std::size_t>(got);
    if (!take(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) return false;
  }
  return true;
}

SealedText::~SealedText() {
  if (size_ > 0) munmap(const_cast<char*>(data_), size_);
}

}  // namespace warderlyn::platform
