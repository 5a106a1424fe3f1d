// A parent for the tests of children that must end with it: starts the program named on its
// command line through core::Subprocess, from a thread that ends at once, prints the child's
// process id on a line of its own and waits to be killed.
#include "core/subprocess.hpp"

#include <unistd.h>
#include <cstdio>
#include <optional>
#include <thread>

int main(int argc, char** argv) {
  using namespace zorvik::core;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENT]...\n", argv[0]);
    return 2;
  }
  SubprocessOptions options;
  options.program = argv[1];
  options.args.assign(argv + 2, argv + argc);
  std::optional<Subprocess> child;
  std::thread([&] {
    if (auto started = Subprocess::start(std::move(options))) {
      child.emplace(std::move(*started));
    }
  }).join();
  if (!child) {
    return 1;
  }
  std::printf("%d\n", static_cast<int>(child->pid()));
  std::fflush(stdout);
  while (true) {
    ::pause();
  }
}
