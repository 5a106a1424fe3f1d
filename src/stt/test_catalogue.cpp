#include "stt/test_catalogue.hpp"

#include "core/json.hpp"
#include "core/read_file.hpp"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::stt {
namespace {

// A function-local static is built on first use, so the lock also works when called during static
// initialisation.
std::mutex& catalogue_lock() {
  static std::mutex lock;
  return lock;
}

// Gives a reference to the slot itself, for reading and for replacing; hold catalogue_lock() while
// using it.
std::shared_ptr<const Catalogue>& installed() {
  static std::shared_ptr<const Catalogue> value;
  return value;
}

// One model of the test's catalogue file; a missing name is the id.
struct TestModelEntry {
  std::string id;
  std::optional<std::string> name;
  std::string note;
  std::string file_name;
  std::string sha256;
  // Used for entries that leave out "dtwPreset".
  std::string dtw_preset = "large.v3.turbo";
  std::uint64_t size_bytes = 0;
  bool recommended = false;
  bool retired = false;
  static const core::record::Table& fields();
};

// {"modelBaseUrl": ..., "models": [{"id", "fileName", "sha256", "sizeBytes"}...]}: the pinned
// catalogue with its models replaced.
struct TestCatalogueFile {
  std::optional<std::string> model_base_url;
  std::vector<TestModelEntry> models;
  static const core::record::Table& fields();
};

const core::record::Table& TestModelEntry::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::defaulted<&TestModelEntry::id>("id"),
      record::optional<&TestModelEntry::name>("name"),
      record::defaulted<&TestModelEntry::note>("note"),
      record::defaulted<&TestModelEntry::file_name>("fileName"),
      record::defaulted<&TestModelEntry::sha256>("sha256"),
      record::defaulted<&TestModelEntry::dtw_preset>("dtwPreset"),
      record::defaulted<&TestModelEntry::size_bytes>("sizeBytes"),
      record::defaulted<&TestModelEntry::recommended>("recommended"),
      record::defaulted<&TestModelEntry::retired>("retired"),
  };
  static constexpr record::Table kTable{"TestModelEntry", kFields};
  return kTable;
}

const core::record::Table& TestCatalogueFile::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::optional<&TestCatalogueFile::model_base_url>("modelBaseUrl"),
      record::defaulted<&TestCatalogueFile::models>("models"),
  };
  static constexpr record::Table kTable{"TestCatalogueFile", kFields};
  return kTable;
}

// The catalogue of the file named by ZORVIK_TEST_STT_CATALOGUE; none when it is not set or the
// file does not read.
std::shared_ptr<const Catalogue> from_environment() {
  const char* file = std::getenv("ZORVIK_TEST_STT_CATALOGUE");
  if (file == nullptr) {
    return nullptr;
  }
  const auto text = core::read_file(file, 1024 * 1024);
  if (!text) {
    return nullptr;
  }
  auto parsed = core::parse_json(*text);
  if (!parsed) {
    return nullptr;
  }
  auto read = core::record::read<TestCatalogueFile>(*parsed);
  if (!read) {
    return nullptr;
  }
  // Starts from a copy of the pinned catalogue, so whatever the file does not replace keeps its
  // pinned value.
  auto out = std::make_shared<Catalogue>(pinned_catalogue());
  out->model_base_url = read->model_base_url.value_or(out->model_base_url);
  // The pinned models never mix with the file's. A file without models gives an empty catalogue,
  // which is not null and so still counts as a replacement.
  out->models.clear();
  // The id is copied, not moved, because it also serves as the fallback name: an entry with id
  // "tiny" and no name is called "tiny".
  for (auto& item : read->models) {
    out->models.push_back({.id = item.id,
                           .name = item.name.value_or(item.id),
                           .note = std::move(item.note),
                           .file_name = std::move(item.file_name),
                           .sha256 = std::move(item.sha256),
                           .dtw_preset = std::move(item.dtw_preset),
                           .size_bytes = item.size_bytes,
                           .recommended = item.recommended,
                           .retired = item.retired});
  }
  return out;
}

}  // namespace

namespace detail {
std::shared_ptr<const Catalogue> current_test_catalogue() {
  const std::lock_guard lock(catalogue_lock());
  if (!installed()) {
    // Initialised by the first call that finds nothing installed. The outcome is kept, a failed
    // read included, so changing the variable or the file later has no effect.
    static const std::shared_ptr<const Catalogue> environment = from_environment();
    return environment;
  }
  return installed();
}
}  // namespace detail

namespace testing {
// Null empties the slot, after which the environment's catalogue, if there is one, applies again.
void set_test_catalogue(std::shared_ptr<const Catalogue> catalogue) {
  const std::lock_guard lock(catalogue_lock());
  installed() = std::move(catalogue);
}
}  // namespace testing

}  // namespace zorvik::stt
