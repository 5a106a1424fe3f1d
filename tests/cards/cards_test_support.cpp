/*
 * Points XDG_DATA_HOME at a folder inside the test's own and makes project p1 there. The
 * remembered projects root is dropped after the variable is set and again at teardown, so no test
 * works with another's root.
 */
#include "cards/cards_test_support.hpp"

#include "storage/data_dir.hpp"

#include <fstream>

namespace zorvik::cards::testing {

namespace fs = std::filesystem;

void CardsTest::SetUp() {
  MediaTest::SetUp();
  fs::create_directories(data_home());
  data_env_ = std::make_unique<media::testing::ScopedEnv>("XDG_DATA_HOME", data_home().string());
  storage::forget_projects_root_for_testing();
  fs::create_directories(projects() / "p1");
}

void CardsTest::TearDown() {
  storage::forget_projects_root_for_testing();
  data_env_.reset();
}

fs::path CardsTest::project() const {
  // `canonical` needs an existing folder, so this works only after SetUp.
  return fs::canonical(projects() / "p1");
}

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace zorvik::cards::testing
