#pragma once
// Archives and disk images for the stand-ins, through libarchive. A zip archive is ditto's
// format; a disk image is an ISO 9660 image with Rock Ridge names and modes.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

enum class ArchiveFormat { Zip, DiskImage };

// Unpacks every entry below `destination`, which must exist. Refused, and ending the unpacking:
// an absolute path, a ".." component, a write through a symbolic link, a link (symbolic or hard)
// that points out of the destination, and anything but files, folders and links. A symbolic link
// that, followed through the unpacked tree, leads out of the destination is refused and removed
// at the end. Answers the reason when it stopped; what was unpacked before stays.
std::optional<std::string> extract_archive(const std::filesystem::path& archive,
                                           const std::filesystem::path& destination,
                                           ArchiveFormat format);

// The same over an archive held in memory.
std::optional<std::string> extract_archive_bytes(std::string_view bytes,
                                                 const std::filesystem::path& destination,
                                                 ArchiveFormat format);

// Whether libarchive reads the file (or the bytes) as that format.
bool is_archive_of(const std::filesystem::path& archive, ArchiveFormat format);
bool is_archive_bytes_of(std::string_view bytes, ArchiveFormat format);

// Writes the tree below `source` (its own name as the top entry with `keep_parent`); links are
// stored as links. Answers the reason when it failed.
std::optional<std::string> write_archive(const std::filesystem::path& source, bool keep_parent,
                                         const std::filesystem::path& archive,
                                         ArchiveFormat format);

}  // namespace standin
