#include "SlotArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>

#if VLQ_SLOT_ARENA_POISONS
#include <sanitizer/asan_interface.h>
#define VLQ_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define VLQ_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define VLQ_POISON(p, n) ((void)(p), (void)(n))
#define VLQ_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

std::size_t RoundUp(std::size_t n, std::size_t to)
{
  return (n + to - 1) / to * to;
}

constexpr std::size_t kLargestAlignment = 4096;

// The slot size of the constructor's arguments, checked.
std::size_t CheckedSlotBytes(std::size_t slotBytes, std::size_t alignment)
{
  if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment > kLargestAlignment)
    throw std::invalid_argument("SlotArena: an alignment must be a power of two of at most 4096");
  if (slotBytes > SlotArena::kLargestBlock)
    throw std::invalid_argument("SlotArena: a slot must not be larger than the largest block");
  return RoundUp(std::max({slotBytes, sizeof(void*), std::size_t{1}}), std::max(alignment, alignof(void*)));
}

}  // namespace

SlotArena::SlotArena(std::size_t slotBytes, std::size_t alignment)
    : m_slotBytes(CheckedSlotBytes(slotBytes, alignment))
{}

SlotArena::~SlotArena()
{
  ReleaseBlocks();
}

void* SlotArena::Allocate()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  void* slot = nullptr;
  if (m_free) {
    VLQ_UNPOISON(m_free, m_slotBytes);
    slot = m_free;
    m_free = m_free->next;
  } else {
    if (static_cast<std::size_t>(m_end - m_next) < m_slotBytes)
      AddBlock();
    slot = m_next;
    m_next += m_slotBytes;
    VLQ_UNPOISON(slot, m_slotBytes);
  }
  ++m_live;
  return slot;
}

void SlotArena::Free(void* slot) noexcept
{
  if (!slot)
    return;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (--m_live == 0) {
    ReleaseBlocks();
    return;
  }
  // Held back at the end of the list, poisoned whole; a slot's link is
  // unpoisoned only while it is read or written here.
  auto* f = static_cast<FreeSlot*>(slot);
  f->next = nullptr;
  VLQ_POISON(slot, m_slotBytes);
  if (m_heldLast) {
    VLQ_UNPOISON(m_heldLast, sizeof(FreeSlot));
    m_heldLast->next = f;
    VLQ_POISON(m_heldLast, sizeof(FreeSlot));
  } else {
    m_heldFirst = f;
  }
  m_heldLast = f;
  m_heldBytes += m_slotBytes;
  // The oldest beyond the bytes held back go to the slots handed out next.
  while (m_heldBytes > kHeldBackBytes) {
    FreeSlot* oldest = m_heldFirst;
    VLQ_UNPOISON(oldest, sizeof(FreeSlot));
    m_heldFirst = oldest->next;
    if (!m_heldFirst)
      m_heldLast = nullptr;
    m_heldBytes -= m_slotBytes;
    oldest->next = m_free;
    VLQ_POISON(oldest, sizeof(FreeSlot));
    m_free = oldest;
  }
}

std::size_t SlotArena::LiveSlots() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_live;
}

std::size_t SlotArena::Blocks() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_blocks.size();
}

void SlotArena::AddBlock()
{
  // The constructor keeps a slot within kLargestBlock.
  const std::size_t doubled =
      m_blocks.empty() ? kHugePage : std::min(m_blocks.back().bytes * 2, kLargestBlock);
  const std::size_t bytes = std::max(doubled, RoundUp(m_slotBytes, kHugePage));
  m_blocks.reserve(m_blocks.size() + 1);  // so that the push below cannot throw
  void* block = std::aligned_alloc(kHugePage, bytes);
  if (!block)
    throw std::bad_alloc();
  // Huge pages where the kernel allows them on request; nothing changes
  // but the number of faults when it does not.
  ::madvise(block, bytes, MADV_HUGEPAGE);
  VLQ_POISON(block, bytes);
  m_blocks.push_back({block, bytes});
  m_next = static_cast<char*>(block);
  m_end = m_next + bytes;
}

void SlotArena::ReleaseBlocks() noexcept
{
  for (const Block& block : m_blocks) {
    VLQ_UNPOISON(block.start, block.bytes);
    std::free(block.start);
  }
  m_blocks.clear();
  m_next = m_end = nullptr;
  m_free = nullptr;
  m_heldFirst = m_heldLast = nullptr;
  m_heldBytes = 0;
}
