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

OrderedWorkEnd runOnCallingThread(size_t count, const DecodeItem& decode,
                                  const ConsumeItem& consume) {
  OrderedWorkEnd end;
  for (; end.consumed < count; ++end.consumed) {
    if (!decode(end.consumed, 0)) {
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
  SharedWork(size_t count, size_t window, const DecodeItem& decode)
      : count_(count), window_(window), decode_(decode), states_(count, ItemState::kWaiting) {}

  // A worker's life: takes the next item while the window has room, until
  // the list ends or the run stops.
  void work(int worker) {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      roomOrStop_.wait(hold, [&] { return stopped_ || next_ >= count_ || hasRoom(); });
      if (stopped_ || next_ >= count_) return;
      decodeNext(worker, hold);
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
      if (!stopped_ && next_ < count_ && hasRoom())
        decodeNext(worker, hold);
      else
        decodedOne_.wait(hold);
    }
  }

  // `item` is consumed; its slot of the window is free again.
  void consumed(size_t item) {
    std::lock_guard<std::mutex> hold(lock_);
    consumed_ = item + 1;
    roomOrStop_.notify_all();
  }

  void stop() {
    std::lock_guard<std::mutex> hold(lock_);
    stopped_ = true;
    roomOrStop_.notify_all();
  }

 private:
  bool hasRoom() const { return next_ < consumed_ + window_; }

  // Takes the next item and decodes it with the lock let go.
  void decodeNext(int worker, std::unique_lock<std::mutex>& hold) {
    const size_t item = next_++;
    hold.unlock();
    const bool decoded = decode_(item, worker);
    hold.lock();
    states_[item] = decoded ? ItemState::kDecoded : ItemState::kFailed;
    // Items are taken in list order, so every item before a failed one is
    // taken already; none after it is needed.
    if (!decoded) stopped_ = true;
    decodedOne_.notify_all();
    if (!decoded) roomOrStop_.notify_all();
  }

  const size_t count_;
  const size_t window_;
  const DecodeItem& decode_;
  std::mutex lock_;
  std::condition_variable roomOrStop_;  // for the workers
  std::condition_variable decodedOne_;  // for the consumer
  std::vector<ItemState> states_;
  size_t next_ = 0;      // the next item a thread takes
  size_t consumed_ = 0;  // items consumed, in order
  bool stopped_ = false;
};

}  // namespace

OrderedWorkEnd runOrderedWork(size_t count, int threads, size_t window, const DecodeItem& decode,
                              const ConsumeItem& consume) {
  // More threads than items could be decoded at once would only wait.
  const size_t decoders =
      std::min({static_cast<size_t>(std::max(threads, 1)), std::max<size_t>(window, 1), count});
  if (decoders <= 1) return runOnCallingThread(count, decode, consume);

  SharedWork work(count, std::max<size_t>(window, 1), decode);
  // The calling thread is the last decoder; the others are started here. A
  // thread the system refuses leaves the work to those it started.
  std::vector<std::thread> running;
  running.reserve(decoders - 1);
  for (size_t w = 0; w + 1 < decoders; ++w) {
    try {
      running.emplace_back(&SharedWork::work, &work, static_cast<int>(w));
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  const int caller = static_cast<int>(decoders - 1);
  // Whichever way the consumer leaves (memory that runs out in a consume
  // throws), the workers are stopped and waited for: a thread still
  // joinable when its handle goes ends the process.
  struct Joined {
    SharedWork& work;
    std::vector<std::thread>& running;
    ~Joined() {
      work.stop();
      for (std::thread& thread : running) thread.join();
    }
  } joined{work, running};

  OrderedWorkEnd end;
  for (; end.consumed < count; ++end.consumed) {
    if (!work.waitFor(end.consumed, caller)) {
      end.decodeFailed = true;
      break;
    }
    if (!consume(end.consumed)) {
      end.consumeFailed = true;
      work.stop();
      break;
    }
    work.consumed(end.consumed);
  }
  // A failure in decode stops the run as well: nothing more to take; the
  // workers are stopped and joined on the way out.
  return end;
}
