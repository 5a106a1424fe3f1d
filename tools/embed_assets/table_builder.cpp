/*
 * Turns a list of files into a table whose entries sit in the slots a perfect hash gives their
 * paths. The files are sorted and checked, place_paths picks a slot per path and a displacement
 * per bucket, and each file is then compressed, decoded again and moved to its slot. A last pass
 * looks up each path through webassets::perfect_hash_slot, so that function and place_paths must
 * change together.
 */
#include "embed_assets/table_builder.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "embed_assets/brotli_codec.hpp"
#include "webassets/mime_types.hpp"
#include "webassets/perfect_hash.hpp"

namespace zorvik::embed_assets {
namespace {

// Far more seeds than a bucket of a few paths ever needs; reaching it means a broken hash.
constexpr std::uint32_t k_max_seed = 1u << 24;

}  // namespace

Placement place_paths(const std::vector<std::string>& paths) {
  const std::size_t count = paths.size();
  if (count == 0)
    throw std::runtime_error("an empty table has no placement");
  if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::runtime_error("too many files to embed");
  }
  const std::size_t bucket_count = count;
  std::vector<std::vector<std::size_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < count; ++i) {
    buckets[webassets::path_hash(paths[i], 0) % bucket_count].push_back(i);
  }
  std::vector<std::size_t> order(bucket_count);
  for (std::size_t b = 0; b < bucket_count; ++b)
    order[b] = b;
  // Crowded buckets first, while most slots are free; ties by index keep the output stable.
  std::ranges::stable_sort(
      order, [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  Placement placement{std::vector<std::int32_t>(bucket_count, 0), std::vector<std::size_t>(count)};
  std::vector<bool> taken(count, false);
  std::size_t next_free = 0;
  for (const std::size_t b : order) {
    const std::vector<std::size_t>& members = buckets[b];
    // Sizes descend in this order, so the first empty bucket ends the work; empty buckets keep
    // displacement 0.
    if (members.empty())
      break;
    if (members.size() == 1) {
      // Stays in range: each placed path takes one slot of `count`, so an unplaced path implies a
      // free one.
      while (taken[next_free])
        ++next_free;
      taken[next_free] = true;
      placement.slots[members[0]] = next_free;
      // Negative values name a slot directly, positive ones a seed. The extra -1 keeps slot 0
      // apart from 0: slot 0 gives -1, slot 3 gives -4.
      placement.displacements[b] = -static_cast<std::int32_t>(next_free) - 1;
      continue;
    }
    bool placed = false;
    std::vector<std::size_t> slots(members.size());
    // Seed 0 chose the bucket, and with as many slots as buckets it would send all its members to
    // one slot.
    for (std::uint32_t seed = 1; seed < k_max_seed && !placed; ++seed) {
      placed = true;
      for (std::size_t m = 0; m < members.size() && placed; ++m) {
        slots[m] = webassets::path_hash(paths[members[m]], seed) % count;
        if (taken[slots[m]])
          placed = false;
        // `taken` is marked only once the whole bucket fits, so clashes inside it need their own
        // test: slots 2, 5, 2 are refused.
        for (std::size_t earlier = 0; earlier < m && placed; ++earlier) {
          if (slots[earlier] == slots[m])
            placed = false;
        }
      }
      if (placed) {
        placement.displacements[b] = static_cast<std::int32_t>(seed);
        for (std::size_t m = 0; m < members.size(); ++m) {
          taken[slots[m]] = true;
          placement.slots[members[m]] = slots[m];
        }
      }
    }
    if (!placed)
      throw std::runtime_error("no perfect hash found for " + paths[members[0]]);
  }
  return placement;
}

Table build_table(std::vector<SourceFile> files) {
  // Gives the same table whatever order the files arrive in.
  std::ranges::sort(files, {}, &SourceFile::path);
  // Holds views into the paths in `files`, which must not be moved or changed while it is in use.
  std::unordered_set<std::string_view> seen;
  bool has_index = false;
  for (const SourceFile& file : files) {
    if (!seen.insert(file.path).second)
      throw std::runtime_error("duplicate path " + file.path);
    has_index = has_index || file.path == "/index.html";
  }
  if (!has_index)
    throw std::runtime_error("the front end's build output has no index.html");

  std::vector<std::string> paths;
  for (const SourceFile& file : files)
    paths.push_back(file.path);
  Placement placement = place_paths(paths);

  Table table;
  table.displacements = std::move(placement.displacements);
  table.entries.resize(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    SourceFile& file = files[i];
    TableEntry entry{file.path, webassets::mime_type_for(file.path),
                     brotli_compress(file.bytes, file.path), file.bytes.size()};
    const std::optional<std::string> decoded = brotli_decompress(entry.compressed, entry.size);
    if (!decoded || *decoded != file.bytes) {
      throw std::runtime_error("compressed " + file.path + " does not decode to the original");
    }
    // `paths` was filled in the order of `files`, so index i means the same file in both.
    table.entries[placement.slots[i]] = std::move(entry);
  }
  for (std::size_t slot = 0; slot < table.entries.size(); ++slot) {
    const std::string& path = table.entries[slot].path;
    if (webassets::perfect_hash_slot(path, table.displacements, table.entries.size()) != slot) {
      throw std::runtime_error("perfect hash misplaces " + path);
    }
  }
  return table;
}

}  // namespace zorvik::embed_assets
