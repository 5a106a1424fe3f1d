// The one whole-file reader, for every file read from a project, the data folder, the
// configuration folder or an outside program's output. A file there is hostile input: a named
// pipe would block an `open` for ever, a link would lead the read anywhere, and a huge file would
// be read whole into memory. So a file is opened without blocking and without following a link
// in its last name, only a regular file is read, and each caller names the most it reads.
//
//   const auto text = core::read_file(folder / "proxy.json", kMaxProxyMetaBytes);
//   if (!text) { ... core::is_missing_or_unusable(text.error()) ... }
//
// Failures are error codes, so callers keep wording them as before: a missing file is ENOENT (or
// ENOTDIR), a folder EISDIR, other system failures their own errno, and the two refusals of this
// reader come from its own category, with the texts "not a regular file" and "file too large".
#pragma once

#include "core/unique_fd.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>

namespace zorvik::core {

enum class FileReadRefusal {
  not_regular = 1,  // a link in the last name, a named pipe, a socket, a device
  too_large,        // more bytes than the caller reads
};

const std::error_category& file_read_category();
std::error_code make_error_code(FileReadRefusal refusal);

// Whether a failed read means there is no usable file of that name: missing, a link, not a
// regular file or too large, which a rewrite of the file replaces. A record that is read "or none"
// treats every failure as absent; one that tells missing from unreadable reports the others (no
// permission, an i/o error, a folder, which no rewrite replaces).
bool is_missing_or_unusable(const std::error_code& error);

enum class LastLink {
  refuse = 1,  // a link in the last name is not the file (the program's own files)
  follow,      // the user's own files, which may well be links (a relinked source)
};

// Opens `path` (relative to the open folder `folder_fd`, or `AT_FDCWD`) for reading: without
// blocking on a named pipe or a device, a regular file only.
std::expected<UniqueFd, std::error_code> open_regular_file(int folder_fd,
                                                           const std::filesystem::path& path,
                                                           LastLink last_link = LastLink::refuse);

// The whole file at `path`, at most `max_bytes` of it (more is `too_large`).
std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path,
                                                      std::uint64_t max_bytes,
                                                      LastLink last_link = LastLink::refuse);

// The rest of the regular file already open as `fd`, from its current offset, at most
// `max_bytes` (by the size it has now and by what is read).
std::expected<std::string, std::error_code> read_open_file(int fd, std::uint64_t max_bytes);

// The first `count` bytes of the file at `path` (all of it when shorter), opened the same way: for
// a look at a file's magic bytes, where a named pipe must not block the caller either.
std::expected<std::string, std::error_code> read_file_head(const std::filesystem::path& path,
                                                           std::size_t count,
                                                           LastLink last_link = LastLink::refuse);

// The same for `name` relative to the open folder `folder_fd`.
std::expected<std::string, std::error_code> read_file_at(int folder_fd,
                                                         const std::filesystem::path& name,
                                                         std::uint64_t max_bytes);

}  // namespace zorvik::core

template <>
struct std::is_error_code_enum<zorvik::core::FileReadRefusal> : std::true_type {};
