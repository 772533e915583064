// Fixed-size slots for objects made by the hundred thousand, taken from
// large blocks that the kernel may back with huge pages: loading a network
// of 200,000 links then costs a few dozen page faults instead of the tens
// of thousands that one allocation per link costs (each fault is dear in a
// virtual machine). A freed slot is kept for a later object; every block
// is given back once the last slot is freed, so a network loaded again, or
// emptied, returns its memory.
//
//   class CDrawLine {
//   public:
//     static void* operator new(std::size_t bytes);          // Arena().Allocate
//     static void operator delete(void* p, std::size_t bytes) noexcept;
//   };
//
// Safe from any thread (one mutex). Under AddressSanitizer a block is
// poisoned but for the slots handed out, and a freed slot is held back,
// poisoned, until kHeldBackBytes of slots more have been freed after it, as
// the sanitizer's own quarantine does for the heap; it stays poisoned until
// it is handed out again. So a use through a stale pointer is reported until
// the slot is handed out again (then it is valid memory to the sanitizer),
// and so is a use of a block's part not handed out yet. Not reported: an
// overrun from a slot into the next slot in use (slots have no red zones
// between them). Once the last slot is freed the blocks go back to the heap,
// where a stale use is for the sanitizer's own quarantine to report.
// Without AddressSanitizer a freed slot is the next one handed out.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VLQ_SLOT_ARENA_POISONS 1
#else
#define VLQ_SLOT_ARENA_POISONS 0
#endif

class SlotArena
{
public:
  // Slots of slotBytes rounded up to alignment. Throws
  // std::invalid_argument for an alignment that is not a power of two of
  // at most 4096, and for a slot larger than kLargestBlock.
  SlotArena(std::size_t slotBytes, std::size_t alignment);
  ~SlotArena();
  SlotArena(const SlotArena&) = delete;
  SlotArena& operator=(const SlotArena&) = delete;

  // A slot of SlotBytes(); throws std::bad_alloc when no block can be had.
  void* Allocate();
  // Gives back a slot from Allocate; null is ignored.
  void Free(void* slot) noexcept;

  std::size_t SlotBytes() const { return m_slotBytes; }
  // Slots handed out and not freed, and the blocks held.
  std::size_t LiveSlots() const;
  std::size_t Blocks() const;

  // The first block's size; each further block doubles the last, up to
  // kLargestBlock. Both are multiples of the huge page. A slot larger than
  // the first block gets a block of its size rounded up to the huge page.
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static constexpr std::size_t kLargestBlock = std::size_t{32} << 20;
  // Bytes of freed slots held back before the oldest is handed out again:
  // under AddressSanitizer only.
  static constexpr std::size_t kHeldBackBytes = VLQ_SLOT_ARENA_POISONS ? std::size_t{16} << 20 : 0;

private:
  struct FreeSlot
  {
    FreeSlot* next;
  };
  void AddBlock();  // with m_mutex held
  void ReleaseBlocks() noexcept;

  const std::size_t m_slotBytes;
  mutable std::mutex m_mutex;
  struct Block
  {
    void* start;
    std::size_t bytes;
  };
  std::vector<Block> m_blocks;
  char* m_next = nullptr;  // bump pointer in the newest block
  char* m_end = nullptr;
  FreeSlot* m_free = nullptr;  // handed out next, last freed first
  // Freed slots held back, oldest first (linked through FreeSlot::next).
  FreeSlot* m_heldFirst = nullptr;
  FreeSlot* m_heldLast = nullptr;
  std::size_t m_heldBytes = 0;
  std::size_t m_live = 0;
};
