// The perfect hash that places every embedded file in its own slot. The build-time generator
// chooses the displacements; the library looks paths up with the same function, so the two
// must never drift apart: both include this header.
//
// Level one hashes a path with seed 0 into a bucket. A bucket's displacement is either a seed
// d >= 1 (slot = hash(path, d) mod slots) or, for a bucket holding one path, the slot itself
// written as -(slot + 1). A path that is not in the table lands on some slot whose stored path
// differs, so callers always compare the path they find.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zorvik::webassets {

constexpr std::uint64_t mix64(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}

// FNV-1a over the bytes, started from a seed-dependent basis and finished with a 64-bit mixer.
constexpr std::uint64_t path_hash(std::string_view path, std::uint32_t seed) {
  std::uint64_t hash = 0xcbf29ce484222325ULL ^ mix64(seed + 0x9e3779b97f4a7c15ULL);
  for (const char c : path) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return mix64(hash);
}

// The slot a path maps to. `displacements` is never empty and `slot_count` is never 0 (an empty
// table is refused at build time).
constexpr std::size_t perfect_hash_slot(std::string_view path,
                                        std::span<const std::int32_t> displacements,
                                        std::size_t slot_count) {
  const std::int32_t displacement = displacements[path_hash(path, 0) % displacements.size()];
  if (displacement < 0) {
    return static_cast<std::size_t>(-(static_cast<std::int64_t>(displacement) + 1));
  }
  return path_hash(path, static_cast<std::uint32_t>(displacement)) % slot_count;
}

}  // namespace zorvik::webassets
