#include "ordered_work.h"

#include <gtest/gtest.h>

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
// and not consumed.
class Probe {
 public:
  Probe(size_t count, int threads, size_t window)
      : threads_(threads),
        window_(window),
        caller_(std::this_thread::get_id()),
        decodes_(count),
        busy_(static_cast<size_t>(threads)),
        slots_(window) {
    for (auto& d : decodes_) d = 0;
    for (auto& b : busy_) b = false;
    for (auto& s : slots_) s = kFree;
  }

  std::set<size_t> failDecode, failConsume;  // items that fail there
  unsigned maxDelayMicroseconds = 0;         // a random pause in each decode and consume
  unsigned seed = 1;

  OrderedWorkEnd run() {
    return runOrderedWork(
        decodes_.size(), threads_, window_,
        [this](size_t item, int worker) { return decode(item, worker); },
        [this](size_t item) { return consume(item); });
  }

  std::vector<size_t> consumedItems;  // in the order consumed
  std::vector<std::string> faults;
  size_t mostAlive = 0;
  size_t highestDecoded() const {
    size_t highest = 0;
    for (size_t i = 0; i < decodes_.size(); ++i)
      if (decodes_[i] != 0) highest = i;
    return highest;
  }
  int decodesOf(size_t item) const { return decodes_[item]; }

 private:
  static constexpr size_t kFree = ~size_t{0};

  void pause(size_t item) {
    if (maxDelayMicroseconds == 0) return;
    std::minstd_rand random(seed * 7919u + static_cast<unsigned>(item));
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (maxDelayMicroseconds + 1)));
  }

  void fault(const std::string& what) {
    std::lock_guard<std::mutex> hold(faultLock_);
    faults.push_back(what);
  }

  bool decode(size_t item, int worker) {
    if (worker < 0 || worker >= threads_) {
      fault("worker " + std::to_string(worker));
      return false;
    }
    if (busy_[static_cast<size_t>(worker)].exchange(true)) fault("worker decodes two at once");
    if (++decodes_[item] != 1) fault("item " + std::to_string(item) + " decoded again");
    const size_t alive = ++alive_;
    {
      std::lock_guard<std::mutex> hold(faultLock_);
      mostAlive = std::max(mostAlive, alive);
    }
    size_t expected = kFree;
    if (!slots_[item % window_].compare_exchange_strong(expected, item))
      fault("slot of " + std::to_string(item) + " held by " + std::to_string(expected));
    pause(item);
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
    return failConsume.count(item) == 0;
  }

  const int threads_;
  const size_t window_;
  const std::thread::id caller_;
  std::vector<std::atomic<int>> decodes_;
  std::vector<std::atomic<bool>> busy_;
  std::vector<std::atomic<size_t>> slots_;
  std::atomic<size_t> alive_{0};
  std::mutex faultLock_;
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
    Probe probe(s.count, s.threads, s.window);
    probe.maxDelayMicroseconds = 200;
    const OrderedWorkEnd end = probe.run();
    EXPECT_EQ(end.consumed, s.count);
    EXPECT_FALSE(end.decodeFailed || end.consumeFailed);
    EXPECT_EQ(probe.consumedItems, firstItems(s.count));
    EXPECT_EQ(probe.faults, std::vector<std::string>{});
    EXPECT_LE(probe.mostAlive, s.window);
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
      [&](size_t, int) {
        std::unique_lock<std::mutex> hold(lock);
        if (std::this_thread::get_id() == caller) {
          if (workerStuck) ++decodedByCallerMeanwhile;
          callerDecoded.notify_all();
        } else if (!workerStuck) {
          // The window leaves the caller three other items; a run whose
          // caller only waited would end the wait at the timeout.
          workerStuck = workerWasStuck = true;
          callerDecoded.wait_for(hold, std::chrono::seconds(20),
                                 [&] { return decodedByCallerMeanwhile >= 3; });
          workerStuck = false;
        }
        return true;
      },
      [](size_t) { return true; });
  EXPECT_EQ(end.consumed, 8u);
  // (The worker may have started only after the caller did everything.)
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

}  // namespace

// A worker whose decode fails takes no other item: the run is over. Worker 0
// fails its first item while the calling thread (worker 1) holds the other
// in its decode; items are left and the window has room for every one.
TEST(OrderedWork, AWorkerWhoseDecodeFailedTakesNoMoreItems) {
  for (int round = 0; round < 20; ++round) {
    std::mutex lock;
    std::condition_variable changed;
    bool workerFailing = false;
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
          // worker finds every later item free.
          changed.wait(hold, [&] { return workerFailing; });
          return true;
        },
        [](size_t) { return true; });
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
