// Items of a list decoded side by side and consumed one by one in list
// order: sources read and decoded on several threads while their tiles,
// sections and messages are written exactly as one thread writes them.
#ifndef CONVERTER_ORDERED_WORK_H_
#define CONVERTER_ORDERED_WORK_H_

#include <cstddef>
#include <functional>

// Decodes item `item` on the worker `worker` (0 to threads - 1; a worker
// decodes one item at a time, so state kept per worker, such as buffers
// reused from item to item, needs no lock). False when the item failed.
using DecodeItem = std::function<bool(size_t item, int worker)>;
// Consumes item `item`, decoded whole, on the calling thread. False when it
// failed.
using ConsumeItem = std::function<bool(size_t item)>;

// How a run of ordered work ended. The failure is always the first in list
// order: every item before it was consumed, none after it.
struct OrderedWorkEnd {
  size_t consumed = 0;         // items consumed with success: all of them when nothing failed
  bool decodeFailed = false;   // item `consumed` failed in decode; it was never consumed
  bool consumeFailed = false;  // item `consumed` failed in consume
};

// Decodes items 0 to count - 1 on `threads` threads, taken in list order, and
// consumes each on the calling thread, strictly in list order, as soon as it
// and every item before it are done. The calling thread is one of the
// decoders (the last worker number): while the item it must consume next is
// not done, it decodes the next item free to take. At most `window` items
// (1 or more) are taken and not yet consumed at any time, the one being
// consumed included, so item i and item i + window are never alive
// together: a ring of `window` slots, item i in slot i % window, holds every
// decoded item.
//
// A failure (decode or consume returning false) stops the run: no item after
// it is consumed, no thread takes a new item, and the run returns once the
// decodes under way have ended; a decode of a later item may have run.
// With one thread (or one item, or a window of 1) everything runs on the
// calling thread, item after item: decode(0, 0), consume(0), decode(1, 0)...
// The other threads are started and ended within the call.
OrderedWorkEnd runOrderedWork(size_t count, int threads, size_t window, const DecodeItem& decode,
                              const ConsumeItem& consume);

#endif  // CONVERTER_ORDERED_WORK_H_
