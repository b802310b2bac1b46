#include "ordered_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// A run over `count` items that checks, as it goes, what every run must
// keep: each item decoded at most once, by one worker at a time, in a slot
// of the window that no other live item holds; consumed on the calling
// thread, in order, only once decoded; never more than `window` items taken
// and not consumed; never more bytes taken and not consumed than the budget,
// unless one item alone.
class Probe {
 public:
  Probe(size_t count, int threads, size_t window)
      : threads_(threads),
        window_(window),
        caller_(std::this_thread::get_id()),
        decodes_(count),
        busy_(static_cast<size_t>(threads)),
        slots_(window),
        ways_(count, ItemWay::kWhole) {
    for (auto& d : decodes_) d = 0;
    for (auto& b : busy_) b = false;
    for (auto& s : slots_) s = kFree;
  }

  std::set<size_t> failDecode, failConsume;  // items that fail there
  unsigned maxDelayMicroseconds = 0;         // a random pause in each decode and consume
  unsigned seed = 1;
  std::vector<uint64_t> costs;  // none: every item costs nothing
  std::vector<uint64_t> kept;   // of its cost, what an item holds once decoded; none: all
  std::vector<uint64_t> lean;   // what an item costs taken lean; none: always whole
  uint64_t budget = UINT64_MAX;
  bool startAtOnce = false;

  OrderedWorkEnd run() {
    OrderedWorkLimits limits;
    limits.threads = threads_;
    limits.window = window_;
    if (!costs.empty()) limits.cost = [this](size_t item) { return costs[item]; };
    if (!kept.empty()) limits.kept = [this](size_t item) { return kept[item]; };
    if (!lean.empty()) limits.leanCost = [this](size_t item) { return lean[item]; };
    limits.budget = budget;
    limits.startAtOnce = startAtOnce;
    return runOrderedWork(
        decodes_.size(), limits,
        [this](size_t item, int worker, ItemWay way) { return decode(item, worker, way); },
        [this](size_t item) { return consume(item); });
  }

  std::vector<size_t> consumedItems;  // in the order consumed
  std::vector<std::string> faults;
  size_t mostAlive = 0;
  uint64_t mostBytes = 0;  // the most bytes of items alive at once
  size_t threadsThatDecoded() {
    std::lock_guard<std::mutex> hold(faultLock_);
    return decoders_.size();
  }
  size_t highestDecoded() const {
    size_t highest = 0;
    for (size_t i = 0; i < decodes_.size(); ++i)
      if (decodes_[i] != 0) highest = i;
    return highest;
  }
  int decodesOf(size_t item) const { return decodes_[item]; }
  size_t takenLean() const { return takenLean_; }

 private:
  static constexpr size_t kFree = ~size_t{0};

  // What the item costs the way it was taken.
  uint64_t costOf(size_t item) const {
    if (costs.empty()) return 0;
    return ways_[item] == ItemWay::kLean ? std::min(lean[item], costs[item]) : costs[item];
  }
  uint64_t keptOf(size_t item) const {
    return kept.empty() ? costOf(item) : std::min(kept[item], costOf(item));
  }

  void pause(size_t item) {
    if (maxDelayMicroseconds == 0) return;
    std::minstd_rand random(seed * 7919u + static_cast<unsigned>(item));
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (maxDelayMicroseconds + 1)));
  }

  void fault(const std::string& what) {
    std::lock_guard<std::mutex> hold(faultLock_);
    faults.push_back(what);
  }

  bool decode(size_t item, int worker, ItemWay way) {
    if (way == ItemWay::kLean && (lean.empty() || threads_ == 1)) fault("taken lean");
    ways_[item] = way;
    if (way == ItemWay::kLean) ++takenLean_;
    if (worker < 0 || worker >= threads_) {
      fault("worker " + std::to_string(worker));
      return false;
    }
    if (busy_[static_cast<size_t>(worker)].exchange(true)) fault("worker decodes two at once");
    if (++decodes_[item] != 1) fault("item " + std::to_string(item) + " decoded again");
    const size_t alive = ++alive_;
    bool overBudget = false;
    {
      std::lock_guard<std::mutex> hold(faultLock_);
      mostAlive = std::max(mostAlive, alive);
      decoders_.insert(std::this_thread::get_id());
      // The scheduler counts an item from its take, this from its decode:
      // what this sees alive the scheduler counted too.
      const uint64_t cost = costOf(item);
      // Beyond the budget only an item alone, beside items of no bytes.
      bytes_ += cost;
      if (cost != 0) ++costly_;
      overBudget = bytes_ > budget && costly_ > 1;
      mostBytes = std::max(mostBytes, bytes_);
    }
    if (overBudget) fault("item " + std::to_string(item) + " over the budget");
    size_t expected = kFree;
    if (!slots_[item % window_].compare_exchange_strong(expected, item))
      fault("slot of " + std::to_string(item) + " held by " + std::to_string(expected));
    pause(item);
    {
      std::lock_guard<std::mutex> hold(faultLock_);
      bytes_ -= costOf(item) - keptOf(item);
      if (costOf(item) != 0 && keptOf(item) == 0) --costly_;
    }
    busy_[static_cast<size_t>(worker)] = false;
    return failDecode.count(item) == 0;
  }

  bool consume(size_t item) {
    if (std::this_thread::get_id() != caller_) fault("consumed on a worker");
    const size_t next = consumedItems.size();
    if (item != next) fault("consumed " + std::to_string(item) + " for " + std::to_string(next));
    if (decodes_[item] != 1) fault("consumed before its decode");
    if (slots_[item % window_] != item) fault("slot lost " + std::to_string(item));
    consumedItems.push_back(item);
    pause(item);
    slots_[item % window_] = kFree;
    --alive_;
    {
      std::lock_guard<std::mutex> hold(faultLock_);
      bytes_ -= keptOf(item);
      if (keptOf(item) != 0) --costly_;
    }
    return failConsume.count(item) == 0;
  }

  const int threads_;
  const size_t window_;
  const std::thread::id caller_;
  std::vector<std::atomic<int>> decodes_;
  std::vector<std::atomic<bool>> busy_;
  std::vector<std::atomic<size_t>> slots_;
  std::atomic<size_t> alive_{0};
  std::vector<ItemWay> ways_;  // each written by its decode, before its consume
  std::atomic<size_t> takenLean_{0};
  std::mutex faultLock_;
  uint64_t bytes_ = 0;  // of the items between their decode and their consume
  size_t costly_ = 0;   // those of them that cost bytes
  std::set<std::thread::id> decoders_;
};

std::vector<size_t> firstItems(size_t n) {
  std::vector<size_t> items(n);
  for (size_t i = 0; i < n; ++i) items[i] = i;
  return items;
}

TEST(OrderedWork, EveryItemConsumedInOrderWithinTheWindow) {
  struct Shape {
    size_t count;
    int threads;
    size_t window;
  };
  const Shape shapes[] = {
      {0, 4, 4},   {1, 4, 4},   {2, 4, 4},    {100, 1, 4}, {100, 2, 1}, {100, 2, 2},
      {100, 2, 3}, {100, 4, 4}, {100, 4, 16}, {100, 8, 3}, {7, 64, 64},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(std::to_string(s.count) + " items, " + std::to_string(s.threads) +
                 " threads, window " + std::to_string(s.window));
    for (bool atOnce : {false, true}) {
      Probe probe(s.count, s.threads, s.window);
      probe.maxDelayMicroseconds = 200;
      probe.startAtOnce = atOnce;
      const OrderedWorkEnd end = probe.run();
      EXPECT_EQ(end.consumed, s.count);
      EXPECT_FALSE(end.decodeFailed || end.consumeFailed);
      EXPECT_EQ(probe.consumedItems, firstItems(s.count));
      EXPECT_EQ(probe.faults, std::vector<std::string>{});
      EXPECT_LE(probe.mostAlive, s.window);
    }
  }
}

TEST(OrderedWork, ItemsWaitForTheBudgetAndThreadsForTheItems) {
  // Items whose bytes do not fit beside those taken wait, whatever the
  // threads and the window allow; a thread is started only for an item that
  // can be taken, so no more threads decode than items fit at once, whether
  // threads start one by one or as many at once as the items want.
  struct Case {
    const char* what;
    std::vector<uint64_t> costs;  // repeated over the items
    std::vector<uint64_t> kept;   // the same, once decoded; none: all of the cost
    uint64_t budget;
    size_t mostThreads;
  };
  const Case cases[] = {
      {"each item the whole budget", {100}, {}, 100, 1},
      {"each item above the budget", {250}, {}, 100, 1},
      {"two fit", {10}, {}, 25, 2},
      {"three fit", {10}, {}, 30, 3},
      {"a large item among small ones", {5, 5, 90, 5, 5, 5}, {}, 20, 4},
      {"free items beside a full budget", {0, 40, 0, 0}, {}, 40, 8},
      {"two decode, a tenth of each kept", {100}, {10}, 250, 2},
      {"one decodes, the others keep nothing", {100}, {0}, 100, 1},
      {"what is kept fills the budget", {30, 30}, {30, 0}, 100, 3},
  };
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
      const size_t count = 60;
      Probe probe(count, 8, 10);
      probe.startAtOnce = seed % 2 == 0;
      for (size_t i = 0; i < count; ++i) probe.costs.push_back(c.costs[i % c.costs.size()]);
      for (size_t i = 0; !c.kept.empty() && i < count; ++i)
        probe.kept.push_back(c.kept[i % c.kept.size()]);
      probe.budget = c.budget;
      probe.maxDelayMicroseconds = 200;
      probe.seed = seed;
      const OrderedWorkEnd end = probe.run();
      EXPECT_EQ(end.consumed, count);
      EXPECT_EQ(probe.consumedItems, firstItems(count));
      EXPECT_EQ(probe.faults, std::vector<std::string>{});
      EXPECT_LE(probe.threadsThatDecoded(), c.mostThreads);
      const uint64_t largest = *std::max_element(c.costs.begin(), c.costs.end());
      EXPECT_LE(probe.mostBytes, std::max(c.budget, largest));
    }
  }
}

TEST(OrderedWork, AnItemThatDoesNotFitWholeIsTakenLeanWhereThatFits) {
  // Whole items of 100 against a budget of 150: one at a time whole, the
  // others beside it lean at 10, never beyond the budget; one thread takes
  // every item whole.
  for (int threads : {1, 8}) {
    size_t lean = 0;
    size_t threadsSeen = 0;
    for (unsigned seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(std::to_string(threads) + " threads, seed " + std::to_string(seed));
      const size_t count = 60;
      Probe probe(count, threads, 10);
      probe.costs.assign(count, 100);
      probe.kept.assign(count, 5);
      probe.lean.assign(count, 10);
      probe.budget = 150;
      probe.maxDelayMicroseconds = 200;
      probe.seed = seed;
      const OrderedWorkEnd end = probe.run();
      EXPECT_EQ(end.consumed, count);
      EXPECT_EQ(probe.faults, std::vector<std::string>{});
      EXPECT_LE(probe.mostBytes, 150u);
      lean += probe.takenLean();
      threadsSeen = std::max(threadsSeen, probe.threadsThatDecoded());
    }
    // A second thread (where the system gives one) starts when the next
    // item fits only lean.
    if (threadsSeen == 1)
      EXPECT_EQ(lean, 0u);
    else
      EXPECT_GT(lean, 0u);
  }
}

TEST(OrderedWork, TheFirstFailureInListOrderEndsTheRun) {
  struct Case {
    std::set<size_t> failDecode, failConsume;
    size_t consumed;
    bool decodeFailed, consumeFailed;
  };
  const Case cases[] = {
      {{5}, {}, 5, true, false},
      {{0}, {}, 0, true, false},
      {{}, {0}, 0, false, true},
      {{39}, {}, 39, true, false},
      {{}, {39}, 39, false, true},
      {{5}, {3}, 3, false, true},  // the decode of 5 may fail first in time
      {{3}, {5}, 3, true, false},
      {{3, 5}, {}, 3, true, false},
      {{4}, {4}, 4, true, false},  // a failed decode is never consumed
      {{}, {2, 3}, 2, false, true},
  };
  for (int threads : {1, 2, 3, 8}) {
    for (const Case& c : cases) {
      for (unsigned seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(std::to_string(threads) + " threads, seed " + std::to_string(seed) +
                     ", consumed " + std::to_string(c.consumed));
        const size_t window = 4;
        Probe probe(40, threads, window);
        probe.failDecode = c.failDecode;
        probe.failConsume = c.failConsume;
        probe.maxDelayMicroseconds = 300;
        probe.seed = seed;
        const OrderedWorkEnd end = probe.run();
        EXPECT_EQ(end.consumed, c.consumed);
        EXPECT_EQ(end.decodeFailed, c.decodeFailed);
        EXPECT_EQ(end.consumeFailed, c.consumeFailed);
        // Everything before the failure consumed normally; nothing after it.
        std::vector<size_t> expected = firstItems(c.consumed + (c.consumeFailed ? 1 : 0));
        EXPECT_EQ(probe.consumedItems, expected);
        EXPECT_EQ(probe.faults, std::vector<std::string>{});
        // The workers took nothing beyond the window around the failure.
        EXPECT_LT(probe.highestDecoded(), c.consumed + window);
        if (threads == 1) {
          EXPECT_EQ(probe.highestDecoded(), c.consumed);
        }
      }
    }
  }
}

TEST(OrderedWork, OneThreadRunsOnTheCallerItemAfterItem) {
  struct Shape {
    int threads;
    size_t count;
    size_t window;
  };
  const Shape shapes[] = {{1, 6, 4}, {0, 6, 4}, {-3, 6, 4}, {4, 6, 1}, {4, 1, 4}};
  for (const auto& [threads, count, window] : shapes) {
    SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(count) + " items");
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::string> steps;
    const OrderedWorkEnd end = runOrderedWork(
        count, threads, window,
        [&](size_t item, int worker) {
          EXPECT_EQ(std::this_thread::get_id(), caller);
          steps.push_back("d" + std::to_string(item) + "/" + std::to_string(worker));
          return true;
        },
        [&](size_t item) {
          EXPECT_EQ(std::this_thread::get_id(), caller);
          steps.push_back("c" + std::to_string(item));
          return true;
        });
    EXPECT_EQ(end.consumed, count);
    std::vector<std::string> expected;
    for (size_t i = 0; i < count; ++i) {
      expected.push_back("d" + std::to_string(i) + "/0");
      expected.push_back("c" + std::to_string(i));
    }
    EXPECT_EQ(steps, expected);
  }
}

TEST(OrderedWork, SeveralThreadsDecodeTheCallerAmongThem) {
  // The calling thread decodes as the last worker, the started threads as
  // the others: each worker number on one thread only.
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex lock;
  std::set<int> workers, workersOnCaller;
  const OrderedWorkEnd end = runOrderedWork(
      50, 3, 6,
      [&](size_t, int worker) {
        std::lock_guard<std::mutex> hold(lock);
        workers.insert(worker);
        if (std::this_thread::get_id() == caller) workersOnCaller.insert(worker);
        return true;
      },
      [](size_t) { return true; });
  EXPECT_EQ(end.consumed, 50u);
  for (int w : workers) EXPECT_TRUE(w >= 0 && w < 3) << w;
  for (int w : workersOnCaller) EXPECT_EQ(w, 2);
}

TEST(OrderedWork, TheCallerDecodesWhileItWaits) {
  // A worker stuck on its first item cannot hold up the run: the caller
  // takes the items after it, up to the window, while it waits.
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex lock;
  std::condition_variable callerDecoded;
  bool workerStuck = false, workerWasStuck = false;
  size_t decodedByCallerMeanwhile = 0;
  const OrderedWorkEnd end = runOrderedWork(
      8, 2, 4,
      [&](size_t item, int) {
        std::unique_lock<std::mutex> hold(lock);
        if (std::this_thread::get_id() == caller) {
          if (workerStuck) ++decodedByCallerMeanwhile;
          callerDecoded.notify_all();
        } else if (!workerWasStuck && item + 3 < 8) {
          // The window leaves the caller three other items; a run whose
          // caller only waited would end the wait at the timeout. (A worker
          // started late, its first item among the last three, has fewer
          // after it.)
          workerStuck = workerWasStuck = true;
          callerDecoded.wait_for(hold, std::chrono::seconds(20),
                                 [&] { return decodedByCallerMeanwhile >= 3; });
          workerStuck = false;
        }
        return true;
      },
      [](size_t) { return true; });
  EXPECT_EQ(end.consumed, 8u);
  // (The worker may have started only after the caller did nearly
  // everything.)
  if (workerWasStuck) {
    EXPECT_GE(decodedByCallerMeanwhile, 3u);
  }
}

TEST(OrderedWork, StressWithRandomPausesAndFailures) {
  std::minstd_rand random(2026);
  for (int round = 0; round < 150; ++round) {
    const size_t count = random() % 60;
    const int threads = 1 + static_cast<int>(random() % 6);
    const size_t window = 1 + random() % 8;
    Probe probe(count, threads, window);
    probe.seed = static_cast<unsigned>(random());
    probe.maxDelayMicroseconds = static_cast<unsigned>(random() % 3) * 100;
    // Half the rounds with bytes: costs up to 40 against a budget of 0 to 99.
    if (round % 2 == 1) {
      for (size_t i = 0; i < count; ++i) probe.costs.push_back(random() % 41);
      if (round % 4 == 3)
        for (size_t i = 0; i < count; ++i) probe.kept.push_back(random() % 41);
      probe.budget = random() % 100;
    }
    size_t firstFailure = count;
    bool failsInDecode = false;
    for (size_t i = 0; i < count; ++i) {
      const unsigned roll = static_cast<unsigned>(random() % 40);
      if (roll == 0) probe.failDecode.insert(i);
      if (roll == 1) probe.failConsume.insert(i);
      if (roll <= 1 && i < firstFailure) {
        firstFailure = i;
        failsInDecode = roll == 0;
      }
    }
    SCOPED_TRACE("round " + std::to_string(round));
    const OrderedWorkEnd end = probe.run();
    EXPECT_EQ(end.consumed, firstFailure);
    EXPECT_EQ(end.decodeFailed, firstFailure < count && failsInDecode);
    EXPECT_EQ(end.consumeFailed, firstFailure < count && !failsInDecode);
    EXPECT_EQ(probe.consumedItems.size(), firstFailure + (end.consumeFailed ? 1 : 0));
    EXPECT_EQ(probe.faults, std::vector<std::string>{});
    EXPECT_LE(probe.mostAlive, window);
    for (size_t i = 0; i < count && i <= firstFailure; ++i) EXPECT_EQ(probe.decodesOf(i), 1) << i;
  }
}

TEST(SplitSideBySide, PartsCoverTheRunInOrder) {
  struct Case {
    size_t begin, end, least;
    int threads;
    size_t parts;
  };
  const Case cases[] = {
      {0, 0, 1, 4, 0},    {5, 5, 1, 4, 0},    {0, 1, 1, 4, 1},      {0, 10, 1, 4, 4},
      {0, 10, 3, 4, 3},   {0, 10, 20, 4, 1},  {7, 1007, 100, 8, 8}, {7, 1007, 300, 8, 3},
      {0, 1000, 1, 1, 1}, {0, 1000, 0, 3, 3}, {3, 13, 1, 64, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.begin) + " to " + std::to_string(c.end) + ", at least " +
                 std::to_string(c.least) + ", " + std::to_string(c.threads) + " threads");
    std::mutex lock;
    std::vector<std::pair<size_t, size_t>> parts;
    std::vector<int> touched(c.end, 0);
    splitSideBySide(c.begin, c.end, c.least, c.threads, [&](size_t from, size_t to) {
      for (size_t i = from; i < to; ++i) ++touched[i];
      std::lock_guard<std::mutex> hold(lock);
      parts.emplace_back(from, to);
    });
    std::sort(parts.begin(), parts.end());
    EXPECT_EQ(parts.size(), c.parts);
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].first, i == 0 ? c.begin : parts[i - 1].second);
      EXPECT_LT(parts[i].first, parts[i].second);
      if (c.parts > 1) {
        EXPECT_GE(parts[i].second - parts[i].first, c.least);
      }
    }
    if (!parts.empty()) {
      EXPECT_EQ(parts.back().second, c.end);
    }
    for (size_t i = c.begin; i < c.end; ++i) EXPECT_EQ(touched[i], 1) << i;
  }
}

}  // namespace

// A worker whose decode fails takes no other item: the run is over. Worker 0
// fails its first item while the calling thread (worker 1) holds the other
// in its decode; items are left and the window has room for every one.
TEST(OrderedWork, AWorkerWhoseDecodeFailedTakesNoMoreItems) {
  for (int round = 0; round < 20; ++round) {
    std::mutex lock;
    std::condition_variable changed;
    bool workerFailing = false;
    bool noWorker = false;
    std::vector<size_t> afterTheFailure;
    const size_t count = 1000;
    const OrderedWorkEnd end = runOrderedWork(
        count, 2, count,
        [&](size_t item, int worker) {
          std::unique_lock<std::mutex> hold(lock);
          if (worker == 0) {
            if (workerFailing) afterTheFailure.push_back(item);
            workerFailing = true;
            changed.notify_all();
            return false;
          }
          // The caller's decodes wait for the worker's failure, so that the
          // worker finds every later item free; a run the system gives no
          // thread to has no such worker.
          if (!noWorker)
            noWorker =
                !changed.wait_for(hold, std::chrono::seconds(2), [&] { return workerFailing; });
          return true;
        },
        [](size_t) { return true; });
    if (!workerFailing) GTEST_SKIP() << "no thread beside the caller";
    EXPECT_TRUE(end.decodeFailed);
    EXPECT_LE(end.consumed, 1u);
    EXPECT_EQ(afterTheFailure, std::vector<size_t>{});
  }
}

// Memory that runs out while an item is consumed leaves the run by an
// exception; the workers still decoding are stopped and joined first, for
// a thread left joinable would end the whole process instead.
TEST(OrderedWork, AConsumeThatThrowsLeavesNoWorkerRunning) {
  std::atomic<int> decoding{0};
  EXPECT_THROW(runOrderedWork(
                   100, 4, 8,
                   [&](size_t, int) {
                     ++decoding;
                     std::this_thread::sleep_for(std::chrono::microseconds(50));
                     --decoding;
                     return true;
                   },
                   [](size_t item) -> bool {
                     if (item == 3) throw std::bad_alloc();
                     return true;
                   }),
               std::bad_alloc);
  EXPECT_EQ(decoding.load(), 0);
}
