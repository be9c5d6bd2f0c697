/*
 * Recognises, unpacks and writes zip and ISO 9660 archives through libarchive. Reading from a file
 * or from bytes differs only in which open_reader is called; after that both share one path.
 * Unpacking judges each entry by its name and link text before writing it, then walks the finished
 * tree to remove links that lead out by way of other links. The process's working folder is the
 * destination meanwhile, so other threads must not rely on relative paths. Failures come back as
 * text and nullopt means success; a failed unpacking can leave a partial tree for the caller to
 * clear.
 */
#include "support/archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace standin {
namespace fs = std::filesystem;

namespace {

struct ReadCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
// Serves file writers and the disk writer alike. Freeing also closes, and for the disk writer that
// is when postponed folder modes and times are applied.
struct WriteCloser {
  void operator()(archive* a) const { archive_write_free(a); }
};
using Reader = std::unique_ptr<archive, ReadCloser>;
using Writer = std::unique_ptr<archive, WriteCloser>;

// Enables just the requested format, so content of the other kind fails at its first header. That
// is what lets is_archive_of tell the formats apart.
Reader new_reader(ArchiveFormat format) {
  Reader reader(archive_read_new());
  if (format == ArchiveFormat::Zip) {
    archive_read_support_format_zip(reader.get());
  } else {
    archive_read_support_format_iso9660(reader.get());
  }
  return reader;
}

// An empty Reader means the file could not be opened; callers test for it before use.
Reader open_reader(const fs::path& file, ArchiveFormat format) {
  Reader reader = new_reader(format);
  if (archive_read_open_filename(reader.get(), file.c_str(), 64 * 1024) != ARCHIVE_OK) return {};
  return reader;
}

// libarchive reads straight from this memory without copying it, so the bytes must outlive the
// reader.
Reader open_reader(std::string_view bytes, ArchiveFormat format) {
  Reader reader = new_reader(format);
  if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) return {};
  return reader;
}

std::string error_of(archive* a, const std::string& fallback) {
  const char* text = archive_error_string(a);
  return text ? text : fallback;
}

// Whether `target`, read from the folder of the entry `entry`, stays inside the root.
bool stays_inside(const std::string& entry, const std::string& target) {
  if (target.empty() || target.front() == '/') return false;
  std::vector<std::string> parts;
  for (const auto& piece : fs::path(entry).parent_path()) {
    if (piece != ".") parts.push_back(piece.string());
  }
  for (const auto& piece : fs::path(target)) {
    const std::string name = piece.string();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else {
      parts.push_back(name);
    }
  }
  return true;
}

// Compares whole path pieces: "a/../b" matches although it stays inside, while "a/..b" does not.
bool has_dot_dot(const std::string& path) {
  for (const auto& piece : fs::path(path)) {
    if (piece == "..") return true;
  }
  return false;
}

// Links followed in one resolution before it counts as endless, as many as the kernel follows.
constexpr int kMaxLinkSteps = 40;

// Whether the link `link` (relative to the working folder, the destination), followed through
// the tree as it now stands, stays inside it. Names not on disk count as folders, as they could
// become folders; a chain longer than the kernel would follow counts as leaving.
bool resolves_inside(const fs::path& link) {
  std::vector<std::string> at;  // the folder reached, from the destination, links resolved
  for (const auto& piece : link.parent_path()) {
    if (piece != ".") at.push_back(piece.string());
  }
  std::error_code error;
  const fs::path first = fs::read_symlink(link, error);
  if (error || first.empty() || first.is_absolute()) return false;
  // Names still to be walked. A link met on the way puts its target's pieces at the front, so they
  // are walked before the rest of the path.
  std::deque<std::string> left;
  for (const auto& piece : first) left.push_back(piece.string());
  int steps = 0;
  while (!left.empty()) {
    const std::string name = std::move(left.front());
    left.pop_front();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (at.empty()) return false;
      at.pop_back();
      continue;
    }
    at.push_back(name);
    fs::path here;
    for (const std::string& part : at) here /= part;
    // A name that is missing or is no link simply stays in the path reached.
    if (!fs::is_symlink(fs::symlink_status(here, error))) continue;
    const fs::path target = fs::read_symlink(here, error);
    // The starting link is not counted, so 40 further links are allowed and the next one fails.
    // This also ends loops, such as a link that points to itself.
    if (++steps > kMaxLinkSteps || error || target.empty() || target.is_absolute()) return false;
    // A link's target is read from the folder holding the link, so the link's own name comes off
    // first.
    at.pop_back();
    std::vector<std::string> pieces;
    for (const auto& piece : target) pieces.push_back(piece.string());
    left.insert(left.begin(), pieces.begin(), pieces.end());
  }
  return true;
}

// Removes every link below the working folder that leads out of it, followed through the tree,
// until none is left (a removal can change where another leads). Answers the reason when there
// was one, or when the tree could not be read through.
std::optional<std::string> remove_links_leading_out() {
  std::optional<std::string> refused;
  for (;;) {
    std::vector<fs::path> leading_out;
    std::error_code error;
    // The iterator does not descend through links to folders, so the walk itself stays in the
    // tree. Links are collected first and removed afterwards, so that the tree does not change
    // under the iterator.
    for (auto it = fs::recursive_directory_iterator(".", error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      if (it->is_symlink(error) && !resolves_inside(it->path())) leading_out.push_back(it->path());
    }
    if (error) return "cannot read the unpacked tree: " + error.message();
    if (leading_out.empty()) return refused;
    if (!refused) {
      refused = "refused link pointing out of the destination: " +
                leading_out.front().lexically_relative(".").string();
    }
    for (const fs::path& link : leading_out) {
      // Removing a link deletes the link itself and leaves its target alone.
      if (!fs::remove(link, error)) return "cannot remove " + link.string();
    }
  }
}

// Restores the working folder however the unpacking ends.
class WorkingFolder {
 public:
  // The current folder is opened before chdir, as "." would mean the destination afterwards. Going
  // back through a descriptor works even if the earlier folder has been renamed meanwhile.
  explicit WorkingFolder(const fs::path& into) : previous_(open(".", O_RDONLY | O_DIRECTORY)) {
    entered_ = chdir(into.c_str()) == 0;
  }
  ~WorkingFolder() {
    if (previous_ >= 0) {
      (void)fchdir(previous_);
      close(previous_);
    }
  }
  bool entered() const { return entered_; }

 private:
  int previous_;
  bool entered_ = false;
};

bool first_header_reads(Reader reader) {
  if (!reader) return false;
  archive_entry* entry = nullptr;
  const int first = archive_read_next_header(reader.get(), &entry);
  // End of archive counts as success, so a valid archive without entries is still recognised. A
  // missing reader or an unreadable first header is not.
  return first == ARCHIVE_OK || first == ARCHIVE_WARN || first == ARCHIVE_EOF;
}

// Unpacks the entries into the working folder, each checked by its words, until one is refused.
std::optional<std::string> unpack_entries(archive* reader, archive* disk, ArchiveFormat format) {
  for (;;) {
    archive_entry* entry = nullptr;
    const int next = archive_read_next_header(reader, &entry);
    if (next == ARCHIVE_EOF) return std::nullopt;
    if (next != ARCHIVE_OK && next != ARCHIVE_WARN) return error_of(reader, "unreadable entry");
    const char* raw_name = archive_entry_pathname(entry);
    const std::string name = raw_name ? raw_name : "";
    if (name.empty() || name.front() == '/' || has_dot_dot(name)) {
      return "refused entry outside the destination: " + name;
    }
    const mode_t type = archive_entry_filetype(entry);
    if (type == AE_IFLNK) {
      const char* target = archive_entry_symlink(entry);
      // A symbolic link's target is relative to the link's own folder, so ".." can be acceptable
      // here and has to be counted against the entry's depth.
      if (!target || !stays_inside(name, target)) {
        return "refused link pointing out of the destination: " + name;
      }
    } else if (const char* hardlink = archive_entry_hardlink(entry)) {
      // A hard link names another entry from the archive's root, not from its own folder, so no
      // ".." is accepted at all.
      if (hardlink[0] == '/' || has_dot_dot(hardlink)) {
        return "refused link pointing out of the destination: " + name;
      }
    } else if (type != AE_IFREG && type != AE_IFDIR) {
      return "refused special file: " + name;
    }
    // An ISO 9660 image keeps no write bits; the owner's come back, as the files had them.
    if (format == ArchiveFormat::DiskImage) {
      // For example, 0444 becomes 0644 and 0555 becomes 0755.
      archive_entry_set_perm(entry, archive_entry_perm(entry) | 0200);
    }
    if (archive_write_header(disk, entry) != ARCHIVE_OK) {
      return error_of(disk, "cannot write " + name);
    }
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
      // Each block carries its own offset, so gaps in sparse files are kept. An entry without data
      // reports the end at once.
      const int read = archive_read_data_block(reader, &block, &size, &offset);
      if (read == ARCHIVE_EOF) break;
      if (read != ARCHIVE_OK) return error_of(reader, "unreadable data of " + name);
      if (archive_write_data_block(disk, block, size, offset) != ARCHIVE_OK) {
        return error_of(disk, "cannot write " + name);
      }
    }
    if (archive_write_finish_entry(disk) != ARCHIVE_OK) {
      return error_of(disk, "cannot finish " + name);
    }
  }
}

// The reader arrives already opened, so a relative archive path was resolved against the caller's
// folder before WorkingFolder changes it.
std::optional<std::string> extract_from(Reader reader, const fs::path& destination,
                                        ArchiveFormat format) {
  if (!reader) return "not a readable archive";
  // Relative names below the working folder; the checks below need them relative.
  WorkingFolder working(destination);
  if (!working.entered()) return "cannot enter " + destination.string();

  Writer disk(archive_write_disk_new());
  // The three SECURE flags make libarchive check again while writing, including against passing
  // through a link that is already on disk. Ownership is not requested, so files belong to the
  // user running the tool.
  archive_write_disk_set_options(
      disk.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                      ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);
  archive_write_disk_set_standard_lookup(disk.get());

  const std::optional<std::string> stopped = unpack_entries(reader.get(), disk.get(), format);
  // Each link was judged by its words alone; followed through the tree, a chain of them can still
  // lead out. Checked before the folders get their final modes, which may forbid the removal.
  const std::optional<std::string> leading_out = remove_links_leading_out();
  // The link check runs even when unpacking stopped early, since links written before that remain.
  // The earlier reason is the one reported.
  return stopped ? stopped : leading_out;
}

}  // namespace

bool is_archive_of(const fs::path& archive, ArchiveFormat format) {
  return first_header_reads(open_reader(archive, format));
}

bool is_archive_bytes_of(std::string_view bytes, ArchiveFormat format) {
  return first_header_reads(open_reader(bytes, format));
}

std::optional<std::string> extract_archive(const fs::path& archive, const fs::path& destination,
                                           ArchiveFormat format) {
  return extract_from(open_reader(archive, format), destination, format);
}

std::optional<std::string> extract_archive_bytes(std::string_view bytes,
                                                 const fs::path& destination,
                                                 ArchiveFormat format) {
  return extract_from(open_reader(bytes, format), destination, format);
}

// Names are stored relative to a base folder. With keep_parent, "/t/Foo" gives "Foo" and "Foo/a";
// without it, just "a".
std::optional<std::string> write_archive(const fs::path& source, bool keep_parent,
                                         const fs::path& file, ArchiveFormat format) {
  Writer writer(archive_write_new());
  if (format == ArchiveFormat::Zip) {
    archive_write_set_format_zip(writer.get());
  } else {
    archive_write_set_format_iso9660(writer.get());
    archive_write_set_option(writer.get(), "iso9660", "volume-id", "WARDERLYN");
  }
  if (archive_write_open_filename(writer.get(), file.c_str()) != ARCHIVE_OK) {
    return error_of(writer.get(), "cannot create " + file.string());
  }

  const fs::path base = keep_parent ? source.parent_path() : source;
  std::vector<fs::path> paths;
  // The parent goes in first so that its folder entry precedes its contents.
  if (keep_parent) paths.push_back(source);
  std::error_code error;
  for (fs::recursive_directory_iterator it(source, error), end; !error && it != end;
       it.increment(error)) {
    paths.push_back(it->path());
  }
  if (error) return error.message();

  for (const fs::path& path : paths) {
    struct stat info;
    // lstat describes a link itself, so links are stored as links and not as copies of what they
    // point to.
    if (lstat(path.c_str(), &info) != 0) return "cannot read " + path.string();
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                   archive_entry_free);
    archive_entry_copy_stat(entry.get(), &info);
    archive_entry_set_pathname(entry.get(), path.lexically_relative(base).c_str());
    if (S_ISLNK(info.st_mode)) {
      archive_entry_set_symlink(entry.get(), fs::read_symlink(path).c_str());
      // The size copied from the file system would announce data that is never written for links
      // and folders; only regular files have a body.
      archive_entry_set_size(entry.get(), 0);
    } else if (!S_ISREG(info.st_mode)) {
      archive_entry_set_size(entry.get(), 0);
    }
    if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK) {
      return error_of(writer.get(), "cannot add " + path.string());
    }
    if (S_ISREG(info.st_mode)) {
      std::ifstream in(path, std::ios::binary);
      std::vector<char> buffer(64 * 1024);
      while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read usually comes up short and ends the stream, yet its bytes count: a file of
        // 100000 bytes is written as 65536 and then 34464.
        if (in.gcount() > 0) {
          archive_write_data(writer.get(), buffer.data(), static_cast<size_t>(in.gcount()));
        }
      }
    }
  }
  // Closing writes the parts that need all entries known, such as a zip's central directory. It is
  // called explicitly because an error during the Writer's own cleanup would go unnoticed.
  if (archive_write_close(writer.get()) != ARCHIVE_OK) {
    return error_of(writer.get(), "cannot finish " + file.string());
  }
  return std::nullopt;
}

}  // namespace standin
