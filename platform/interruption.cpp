#include "interruption.h"

#include <atomic>
#include <cstring>
#include <string>

namespace {

// A slot's life: free, filled by its owner, held (the handler may remove
// its path), or taken by the handler, after which the owner never gets it
// back: the process is ending.
enum SlotState : int { kFree, kFilling, kHeld, kRemoving };

constexpr int kSlots = 64;
constexpr size_t kLongestPath = 4096;

struct Slot {
  std::atomic<int> state{kFree};
  char path[kLongestPath];
};

Slot slots[kSlots];

}  // namespace

std::string temporaryNameFor(const std::string& name, int attempt) {
  const size_t size = name.size();
  const bool extension = size > 4 && name[size - 4] == '.';
  std::string temporary = name.substr(0, extension ? size - 4 : size);
  temporary += "~" + std::to_string(processNumber());
  if (attempt > 0) temporary += "-" + std::to_string(attempt);
  return temporary + ".tmp";
}

void HeldTemporary::hold(const std::string& path) {
  letGo();
  if (path.size() >= kLongestPath) return;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].state.store(kHeld);
    slot_ = i;
    return;
  }
}

void HeldTemporary::letGo() {
  if (slot_ < 0) return;
  int expected = kHeld;
  // Taken by the handler instead: the process is ending, the slot stays.
  slots[slot_].state.compare_exchange_strong(expected, kFree);
  slot_ = -1;
}

void removeHeldTemporaries(void (*remove)(const char* path)) {
  for (Slot& slot : slots) {
    int expected = kHeld;
    if (slot.state.compare_exchange_strong(expected, kRemoving)) remove(slot.path);
  }
}
