// Items of a list decoded side by side and consumed one by one in list
// order: sources read and decoded on several threads while their tiles,
// sections and messages are written exactly as one thread writes them.
#ifndef CONVERTER_ORDERED_WORK_H_
#define CONVERTER_ORDERED_WORK_H_

#include <cstddef>
#include <cstdint>
#include <functional>

// Decodes item `item` on the worker `worker` (0 to threads - 1; a worker
// decodes one item at a time, so state kept per worker, such as buffers
// reused from item to item, needs no lock). False when the item failed.
using DecodeItem = std::function<bool(size_t item, int worker)>;
// How an item with a lean cost was taken: whole, at its cost, or lean, at
// its lean cost (OrderedWorkLimits::leanCost).
enum class ItemWay : unsigned char { kWhole, kLean };
// The same, told the way the item was taken.
using DecodeItemWay = std::function<bool(size_t item, int worker, ItemWay way)>;
// Consumes item `item`, decoded whole, on the calling thread. False when it
// failed.
using ConsumeItem = std::function<bool(size_t item)>;
// The bytes item `item` holds from the moment it is taken until it is
// consumed, known before it is decoded: a zip member's packed and inflated
// sizes, a file's size, the cells a piece lays.
using ItemCost = std::function<uint64_t(size_t item)>;

// How a run of ordered work ended. The failure is always the first in list
// order: every item before it was consumed, none after it.
struct OrderedWorkEnd {
  size_t consumed = 0;         // items consumed with success: all of them when nothing failed
  bool decodeFailed = false;   // item `consumed` failed in decode; it was never consumed
  bool consumeFailed = false;  // item `consumed` failed in consume
};

// What the items of a run may hold at once.
struct OrderedWorkLimits {
  int threads = 1;  // the most that decode at once, the calling thread one of them
  // At most `window` items (1 or more) are taken and not yet consumed at any
  // time, the one being consumed included, so item i and item i + window are
  // never alive together: a ring of `window` slots, item i in slot
  // i % window, holds every decoded item.
  size_t window = 1;
  // Without a cost every item counts 0 bytes. With one, the next item is
  // taken only while the bytes of the items taken and not consumed plus its
  // own stay within `budget`, or when those hold no bytes: an item above the
  // budget runs alone (but for items of no bytes).
  ItemCost cost;
  // The bytes of its cost an item still holds once decoded, until it is
  // consumed (its grid, without the text it was read from); without it, its
  // whole cost. At most its cost.
  ItemCost kept;
  // What an item costs decoded the lean way (a zip member inflated piece by
  // piece, not whole): slower, but it holds less. Without it every item is
  // taken whole. With it, an item whose cost does not fit is taken lean
  // while that fits instead; its decode is told the way (DecodeItemWay).
  // At most its cost; its kept bytes are at most this.
  ItemCost leanCost;
  uint64_t budget = UINT64_MAX;
  // Whether the threads the items that can be taken want are started at
  // once, not each by the one before as it takes its item: for items long
  // enough to be worth a thread each (compressed blocks, parts of a grid),
  // which a chain of starts would leave to a few threads. Small items are
  // better left to the threads that are free again soon.
  bool startAtOnce = false;
};

// Decodes items 0 to count - 1, taken in list order, and consumes each on
// the calling thread, strictly in list order, as soon as it and every item
// before it are done. The calling thread is one of the decoders (the last
// worker number, limits.threads - 1 or fewer when fewer can run): while the
// item it must consume next is not done, it decodes the next item free to
// take.
//
// Threads are started only when an item can be taken and no decoder is free
// to take it, never more than items can run side by side; one the system
// refuses to start leaves the work to the threads there are (the calling
// thread always works). They are ended within the call.
//
// A failure (decode or consume returning false) stops the run: no item after
// it is consumed, no thread takes a new item, and the run returns once the
// decodes under way have ended; a decode of a later item may have run.
// With one thread (or one item, or a window of 1) everything runs on the
// calling thread, item after item: decode(0, 0), consume(0), decode(1, 0)...
OrderedWorkEnd runOrderedWork(size_t count, const OrderedWorkLimits& limits,
                              const DecodeItem& decode, const ConsumeItem& consume);

// The same, each decode told the way its item was taken: always kWhole
// without a lean cost, and with one thread.
OrderedWorkEnd runOrderedWork(size_t count, const OrderedWorkLimits& limits,
                              const DecodeItemWay& decode, const ConsumeItem& consume);

// The same with every item counting 0 bytes.
OrderedWorkEnd runOrderedWork(size_t count, int threads, size_t window, const DecodeItem& decode,
                              const ConsumeItem& consume);

// Runs part(0) to part(count - 1) side by side on up to `threads` threads,
// the calling thread one of them; returns once every part is done.
void runSideBySide(size_t count, int threads, const std::function<void(size_t part)>& part);

// Splits the run [begin, end) into up to `threads` parts of at least `least`
// (1 or more) each, in order, and runs part(from, to) for each side by side,
// the calling thread one of the threads; returns once every part is done.
// For one large grid cut by rows or words: the parts must not write the same
// bytes, and what one part reads no other part writes.
void splitSideBySide(size_t begin, size_t end, size_t least, int threads,
                     const std::function<void(size_t from, size_t to)>& part);

#endif  // CONVERTER_ORDERED_WORK_H_
