// Content fingerprints of media files that stay cheap for files of many gigabytes.
//
// `quick_file_hash` names a source: SHA-256 over the size and the first and last mebibyte,
// cut to 16 bytes. Two files that share size, head and tail share it, so before a record is
// reused for another file, `middle_block_hash` compares a block from the middle as well.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace zorvik::media {

inline constexpr std::uint64_t kQuickHashBlockBytes = 1'048'576;

// 32 lower-case hexadecimal digits, or the error of opening, examining or reading the file (a
// file that shrinks while it is read fails too). Only a regular file is read (a link to one is
// followed): anything else, a named pipe above all, is `core::FileReadRefusal::not_regular` at
// once. Reads at most 2 MiB. Blocks on the disk only.
std::expected<std::string, std::error_code> quick_file_hash(const std::filesystem::path& path);

// For a file larger than 2 MiB (whose middle the quick hash does not cover): 32 hexadecimal
// digits of SHA-256 over the size and up to 1 MiB centred between the head and the tail. None
// for smaller files, which the quick hash covers whole. Blocks.
std::expected<std::optional<std::string>, std::error_code> middle_block_hash(
    const std::filesystem::path& path);

}  // namespace zorvik::media
