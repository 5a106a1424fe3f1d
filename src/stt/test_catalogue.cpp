#include "stt/test_catalogue.hpp"

#include "core/json.hpp"
#include "stt/transcript.hpp"

#include <cstdlib>
#include <mutex>

namespace zorvik::stt {
namespace {

std::mutex& catalogue_lock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<const Catalogue>& installed() {
  static std::shared_ptr<const Catalogue> value;
  return value;
}

// {"modelBaseUrl": ..., "models": [{"id", "fileName", "sha256", "sizeBytes"}...]}: the pinned
// catalogue with its models replaced.
std::shared_ptr<const Catalogue> from_environment() {
  const char* file = std::getenv("ZORVIK_TEST_STT_CATALOGUE");
  if (file == nullptr) {
    return nullptr;
  }
  const auto text = read_small_file(file);
  if (!text) {
    return nullptr;
  }
  auto parsed = core::parse_json(*text);
  if (!parsed || !parsed->is_object()) {
    return nullptr;
  }
  auto out = std::make_shared<Catalogue>(pinned_catalogue());
  out->model_base_url = parsed->value("modelBaseUrl", out->model_base_url);
  out->models.clear();
  for (const auto& item : parsed->value("models", nlohmann::json::array())) {
    ModelSpec model;
    model.id = item.value("id", "");
    model.name = item.value("name", model.id);
    model.note = item.value("note", "");
    model.file_name = item.value("fileName", "");
    model.sha256 = item.value("sha256", "");
    model.dtw_preset = item.value("dtwPreset", "large.v3.turbo");
    model.size_bytes = item.value("sizeBytes", std::uint64_t{0});
    model.recommended = item.value("recommended", false);
    model.retired = item.value("retired", false);
    out->models.push_back(std::move(model));
  }
  return out;
}

}  // namespace

namespace detail {
std::shared_ptr<const Catalogue> current_test_catalogue() {
  const std::lock_guard lock(catalogue_lock());
  if (!installed()) {
    static const std::shared_ptr<const Catalogue> environment = from_environment();
    return environment;
  }
  return installed();
}
}  // namespace detail

namespace testing {
void set_test_catalogue(std::shared_ptr<const Catalogue> catalogue) {
  const std::lock_guard lock(catalogue_lock());
  installed() = std::move(catalogue);
}
}  // namespace testing

}  // namespace zorvik::stt
