// The window tests' own entry. The web view's threads and its child processes may still be ending
// when the last test is done, as in the app: the process ends without static clean-up, as the app
// does, so no destructor races their teardown (a busy machine made that race a crash at exit after
// every test had passed).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::fflush(nullptr);
  std::_Exit(result);
}
