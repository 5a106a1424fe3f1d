#include "commands/ordered_work.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace zorvik::commands {
namespace {

WorkKey write(std::string item) {
  return {.group = "doc", .item = std::move(item), .read_only = false};
}
WorkKey read(std::string item) {
  return {.group = "doc", .item = std::move(item), .read_only = true};
}

TEST(OrderedWork, WhatMustWait) {
  const struct {
    WorkKey later;
    WorkKey earlier;
    bool waits;
  } cases[] = {
      {write("a"), write("a"), true},
      {read("a"), write("a"), true},
      {write("a"), read("a"), true},
      {read("a"), read("a"), false},
      {write("a"), write("b"), false},
      {read(""), write("b"), true},  // a listing after a write of any document
      {write("b"), read(""), true},  // and a write after the listing
      {read(""), read("b"), false},
      {WorkKey{.group = "other", .item = "a"}, write("a"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(must_follow(c.later, c.earlier), c.waits)
        << c.later.item << " " << c.later.read_only << " after " << c.earlier.item << " "
        << c.earlier.read_only;
  }
}

class Log {
 public:
  void add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// A held first write of `a` holds the later work on `a` and the listing queued after it, not
// the write of `b`; releasing it lets the writes of `a` run in the order queued, and then the
// read of `a` and the listing, which are both reads and so may run side by side in either order.
TEST(OrderedWork, OneDocumentInTheOrderQueuedOthersSideBySide) {
  auto& queue = OrderedWork::instance();
  Log log;
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  std::promise<void> b_done;
  std::promise<void> read_done;
  std::promise<void> list_done;
  queue.submit(write("a"), [&, open] {
    open.wait();
    log.add("a1");
  });
  queue.submit(write("a"), [&] { log.add("a2"); });
  queue.submit(read("a"), [&] {
    log.add("a read");
    read_done.set_value();
  });
  queue.submit(write("b"), [&] {
    log.add("b");
    b_done.set_value();
  });
  queue.submit(read(""), [&] {
    log.add("list");
    list_done.set_value();
  });
  b_done.get_future().wait();
  EXPECT_EQ(log.lines(), std::vector<std::string>{"b"});
  gate.set_value();
  read_done.get_future().wait();
  list_done.get_future().wait();
  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ((std::vector<std::string>(lines.begin(), lines.begin() + 3)),
            (std::vector<std::string>{"b", "a1", "a2"}));
  std::sort(lines.begin() + 3, lines.end());
  EXPECT_EQ((std::vector<std::string>(lines.begin() + 3, lines.end())),
            (std::vector<std::string>{"a read", "list"}));
}

TEST(OrderedWork, ReadsOfOneDocumentRunSideBySideAndHoldTheNextWrite) {
  auto& queue = OrderedWork::instance();
  Log log;
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  std::promise<void> second_read;
  std::promise<void> written;
  queue.submit(read("c"), [&, open] {
    open.wait();
    log.add("held read");
  });
  queue.submit(read("c"), [&] {
    log.add("read");
    second_read.set_value();
  });
  queue.submit(write("c"), [&] {
    log.add("write");
    written.set_value();
  });
  std::promise<void> unordered;
  queue.submit(std::nullopt, [&] {
    log.add("unordered");
    unordered.set_value();
  });
  second_read.get_future().wait();
  gate.set_value();
  written.get_future().wait();
  unordered.get_future().wait();
  auto lines = log.lines();
  std::erase(lines, "unordered");  // runs whenever a thread is free
  EXPECT_EQ(lines, (std::vector<std::string>{"read", "held read", "write"}));
}

}  // namespace
}  // namespace zorvik::commands
