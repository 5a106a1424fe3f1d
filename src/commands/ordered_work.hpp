// Work that quick commands hand to the runtime's blocking pool, in the order it must keep: work
// on one document runs in the order it was queued (a write queued before another write, or
// before a read, of the same document lands first), while work on different documents, and
// reads of one document, run side by side.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::commands {

// What a piece of work touches: one item of a group (a project's document), or with an empty
// `item` every item of the group (the listing of all projects).
struct WorkKey {
  std::string group;
  std::string item;
  bool read_only = false;
};

// Whether `later` must wait for `earlier`: both touch the same item (or one the whole group)
// and at least one of them writes.
bool must_follow(const WorkKey& later, const WorkKey& earlier);

class OrderedWork {
 public:
  using Work = std::move_only_function<void()>;

  // The one queue of the process: the files it orders are the process's too.
  static OrderedWork& instance();

  // Runs `work` on the blocking pool once every earlier work it must follow has finished; work
  // without a key runs at once. `work` must not throw.
  void submit(std::optional<WorkKey> key, Work work);

 private:
  struct Entry {
    WorkKey key;
    std::shared_ptr<Work> work;  // null once started
  };
  using Entries = std::list<Entry>;  // an entry stays where it is while others come and go
  using Ready = std::vector<std::pair<Entries::iterator, std::shared_ptr<Work>>>;

  // Marks every waiting entry that may now run as started and answers their work.
  Ready take_ready();
  void start(Entries::iterator entry, std::shared_ptr<Work> work);
  void finish(Entries::iterator entry);

  std::mutex mutex_;
  Entries entries_;  // started and waiting, in the order queued; guarded by mutex_
};

}  // namespace zorvik::commands
