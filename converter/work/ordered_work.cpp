#include "ordered_work.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

enum class ItemState : unsigned char { kWaiting, kDecoded, kFailed };

OrderedWorkEnd runOnCallingThread(size_t count, const DecodeItemWay& decode,
                                  const ConsumeItem& consume) {
  OrderedWorkEnd end;
  for (; end.consumed < count; ++end.consumed) {
    if (!decode(end.consumed, 0, ItemWay::kWhole)) {
      end.decodeFailed = true;
      break;
    }
    if (!consume(end.consumed)) {
      end.consumeFailed = true;
      break;
    }
  }
  return end;
}

// What the workers and the consumer share, under `lock`.
class SharedWork {
 public:
  SharedWork(size_t count, const OrderedWorkLimits& limits, size_t decoders,
             const DecodeItemWay& decode)
      : count_(count),
        window_(std::max<size_t>(limits.window, 1)),
        budget_(limits.budget),
        startAtOnce_(limits.startAtOnce),
        decoders_(decoders),
        caller_(static_cast<int>(decoders - 1)),
        decode_(decode),
        states_(count, ItemState::kWaiting),
        costs_(limits.cost ? count : 0),
        kept_(limits.cost && limits.kept ? count : 0),
        lean_(limits.cost && limits.leanCost ? count : 0) {
    for (size_t i = 0; i < costs_.size(); ++i) costs_[i] = limits.cost(i);
    for (size_t i = 0; i < kept_.size(); ++i) kept_[i] = std::min(limits.kept(i), costs_[i]);
    for (size_t i = 0; i < lean_.size(); ++i) lean_[i] = std::min(limits.leanCost(i), costs_[i]);
    started_.reserve(decoders - 1);
  }

  // A started worker's life: takes the next item while one can be taken,
  // until the list ends or the run stops. Its starter counted it free.
  void work(int worker) {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      roomOrStop_.wait(hold, [&] { return stopped_ || next_ >= count_ || canTake(); });
      --free_;
      if (stopped_ || next_ >= count_) return;
      decodeNext(worker, hold);
      ++free_;
    }
  }

  // Waits until `item` is decoded or has failed; true when decoded. While
  // it waits, the caller decodes the next items as worker `worker`, so that
  // a run of N threads keeps N busy, not N + 1 on N processors: small
  // sources would otherwise cost more in hand-overs than in decoding.
  bool waitFor(size_t item, int worker) {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      if (states_[item] != ItemState::kWaiting) return states_[item] == ItemState::kDecoded;
      if (!stopped_ && canTake()) {
        decodeNext(worker, hold);
      } else {
        callerWaiting_ = true;
        decodedOne_.wait(hold);
        callerWaiting_ = false;
      }
    }
  }

  // `item` is consumed; its slot of the window and its bytes are free again.
  void consumed(size_t item) {
    std::lock_guard<std::mutex> hold(lock_);
    consumed_ = item + 1;
    if (!costs_.empty()) inFlight_ -= costs_[item];
    roomOrStop_.notify_all();
  }

  // Whether a decode ran out of memory.
  bool ranOutOfMemory() {
    std::lock_guard<std::mutex> hold(lock_);
    return outOfMemory_;
  }

  // Stops the run and hands over the started threads, for the caller to
  // join once it no longer holds the lock.
  std::vector<std::thread> stop() {
    std::lock_guard<std::mutex> hold(lock_);
    stopped_ = true;
    roomOrStop_.notify_all();
    return std::move(started_);
  }

 private:
  uint64_t costOf(size_t item) const { return costs_.empty() ? 0 : costs_[item]; }

  // Whether an item of `cost` may be taken beside items holding `held`
  // bytes: within the budget, or alone.
  bool fitsBeside(uint64_t held, uint64_t cost) const {
    return held == 0 || (held <= budget_ && cost <= budget_ - held);
  }
  bool fits(uint64_t cost) const { return fitsBeside(inFlight_, cost); }

  bool canTake() const {
    if (next_ >= count_ || next_ >= consumed_ + window_) return false;
    return fits(costOf(next_)) || (!lean_.empty() && fits(lean_[next_]));
  }

  // How many of the next items could be taken now, one after another, each
  // whole or lean as decodeNext would take it; at most `most`.
  size_t takeable(size_t most) const {
    uint64_t bytes = inFlight_;
    size_t n = 0;
    for (size_t item = next_; n < most && item < count_ && item < consumed_ + window_; ++item) {
      if (fitsBeside(bytes, costOf(item)))
        bytes += costOf(item);
      else if (!lean_.empty() && fitsBeside(bytes, lean_[item]))
        bytes += lean_[item];
      else
        break;
      ++n;
    }
    return n;
  }

  // Starts a worker when an item could be taken now and no worker is free
  // to take it, the calling thread included: it takes the next item itself
  // whenever it is not decoding, at the latest once it has consumed. With
  // startAtOnce, as many as the items that could be taken now. Under the
  // lock; the new threads wait for it.
  void startWorkerIfWanted() {
    if (stopped_ || free_ > 0 || !canTake()) return;
    if (!callerDecoding_) {
      if (callerWaiting_) decodedOne_.notify_all();
      return;
    }
    const size_t wanted = startAtOnce_ ? takeable(decoders_) : 1;
    while (free_ < wanted && !cannotStart_ && started_.size() + 1 < decoders_) {
      const int worker = static_cast<int>(started_.size());
      try {
        started_.emplace_back(&SharedWork::work, this, worker);
      } catch (const std::system_error&) {
        // No more threads for this run: the ones there are, the calling
        // thread among them, take every item.
        cannotStart_ = true;
        return;
      } catch (const std::bad_alloc&) {
        cannotStart_ = true;
        return;
      }
      ++free_;
    }
  }

  // Takes the next item and decodes it with the lock let go.
  void decodeNext(int worker, std::unique_lock<std::mutex>& hold) {
    const size_t item = next_++;
    // Whole where it fits; else lean, which canTake found to fit.
    ItemWay way = ItemWay::kWhole;
    if (!fits(costOf(item))) {
      way = ItemWay::kLean;
      costs_[item] = lean_[item];
      if (!kept_.empty()) kept_[item] = std::min(kept_[item], costs_[item]);
    }
    inFlight_ += costOf(item);
    if (worker == caller_) callerDecoding_ = true;
    startWorkerIfWanted();
    hold.unlock();
    // Memory that runs out in a decode fails the item; the caller throws it
    // again once every worker is joined, on its own thread.
    bool decoded = false;
    bool outOfMemory = false;
    try {
      decoded = decode_(item, worker, way);
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    }
    hold.lock();
    if (outOfMemory) outOfMemory_ = true;
    if (worker == caller_) callerDecoding_ = false;
    // What the decode let go of leaves room for the next item.
    if (!kept_.empty() && kept_[item] < costs_[item]) {
      inFlight_ -= costs_[item] - kept_[item];
      costs_[item] = kept_[item];
      roomOrStop_.notify_all();
    }
    states_[item] = decoded ? ItemState::kDecoded : ItemState::kFailed;
    // Items are taken in list order, so every item before a failed one is
    // taken already; none after it is needed.
    if (!decoded) stopped_ = true;
    decodedOne_.notify_all();
    if (!decoded) roomOrStop_.notify_all();
  }

  bool outOfMemory_ = false;
  const size_t count_;
  const size_t window_;
  const uint64_t budget_;
  const bool startAtOnce_;
  const size_t decoders_;  // the calling thread and the most that may be started
  const int caller_;       // the calling thread's worker number
  const DecodeItemWay& decode_;
  std::mutex lock_;
  std::condition_variable roomOrStop_;  // for the workers
  std::condition_variable decodedOne_;  // for the consumer
  std::vector<ItemState> states_;
  std::vector<uint64_t> costs_;  // what each holds now; empty when every item costs nothing
  std::vector<uint64_t> kept_;   // what each holds once decoded; empty: its whole cost
  std::vector<uint64_t> lean_;   // what each costs taken lean; empty: each is taken whole
  std::vector<std::thread> started_;
  size_t free_ = 0;  // started workers not decoding, about to take the next item
  bool callerDecoding_ = false;
  bool callerWaiting_ = false;  // for an item another thread decodes
  bool cannotStart_ = false;
  size_t next_ = 0;        // the next item a thread takes
  size_t consumed_ = 0;    // items consumed, in order
  uint64_t inFlight_ = 0;  // the bytes of the items taken and not consumed
  bool stopped_ = false;
};

}  // namespace

OrderedWorkEnd runOrderedWork(size_t count, const OrderedWorkLimits& limits,
                              const DecodeItem& decode, const ConsumeItem& consume) {
  return runOrderedWork(
      count, limits, [&](size_t item, int worker, ItemWay) { return decode(item, worker); },
      consume);
}

OrderedWorkEnd runOrderedWork(size_t count, const OrderedWorkLimits& limits,
                              const DecodeItemWay& decode, const ConsumeItem& consume) {
  // More threads than items could be decoded at once would only wait.
  const size_t decoders = std::min({static_cast<size_t>(std::max(limits.threads, 1)),
                                    std::max<size_t>(limits.window, 1), count});
  if (decoders <= 1) return runOnCallingThread(count, decode, consume);

  SharedWork work(count, limits, decoders, decode);
  const int caller = static_cast<int>(decoders - 1);  // as SharedWork numbers it
  // Whichever way the consumer leaves (memory that runs out in a consume
  // throws), the workers are stopped and waited for: a thread still
  // joinable when its handle goes ends the process.
  struct Joined {
    SharedWork& work;
    ~Joined() {
      for (std::thread& thread : work.stop()) thread.join();
    }
  };
  OrderedWorkEnd end;
  {
    Joined joined{work};
    for (; end.consumed < count; ++end.consumed) {
      if (!work.waitFor(end.consumed, caller)) {
        end.decodeFailed = true;
        break;
      }
      if (!consume(end.consumed)) {
        end.consumeFailed = true;
        break;
      }
      work.consumed(end.consumed);
    }
    // A failure stops the run: nothing more to take.
  }
  if (work.ranOutOfMemory()) throw std::bad_alloc();
  return end;
}

void splitSideBySide(size_t begin, size_t end, size_t least, int threads,
                     const std::function<void(size_t from, size_t to)>& part) {
  if (end <= begin) return;
  const size_t length = end - begin;
  const size_t parts = std::max<size_t>(
      1, std::min(static_cast<size_t>(std::max(threads, 1)), length / std::max<size_t>(least, 1)));
  auto bound = [&](size_t i) { return begin + length / parts * i + length % parts * i / parts; };
  runSideBySide(parts, threads, [&](size_t i) { part(bound(i), bound(i + 1)); });
}

void runSideBySide(size_t count, int threads, const std::function<void(size_t part)>& part) {
  OrderedWorkLimits limits;
  limits.threads = threads;
  limits.window = count;
  limits.startAtOnce = true;
  runOrderedWork(
      count, limits,
      [&](size_t i, int) {
        part(i);
        return true;
      },
      [](size_t) { return true; });
}

OrderedWorkEnd runOrderedWork(size_t count, int threads, size_t window, const DecodeItem& decode,
                              const ConsumeItem& consume) {
  OrderedWorkLimits limits;
  limits.threads = threads;
  limits.window = window;
  return runOrderedWork(count, limits, decode, consume);
}
