// The arena the network's links are made from: slots that do not overlap,
// freed slots taken again (held back first where freed slots are
// poisoned), every block given back with the last slot, sizes it cannot
// serve refused, and many threads at once. Links themselves are made and
// deleted through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "CDrawLine.h"
#include "GlobalArrays.h"
#include "SlotArena.h"

TEST(SlotArena, SlotsAlignedApartAndGivenBackWithTheLast)
{
  SlotArena arena(100, 16);
  EXPECT_EQ(arena.SlotBytes(), 112u);
  // Enough slots to fill several blocks (2 MB, then 4 MB, ...).
  const std::size_t n = (SlotArena::kHugePage * 3) / arena.SlotBytes() + 10;
  std::vector<char*> slots;
  for (std::size_t i = 0; i < n; ++i) {
    auto* p = static_cast<char*>(arena.Allocate());
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
    std::memset(p, static_cast<int>(i & 0xff), arena.SlotBytes());
    slots.push_back(p);
  }
  EXPECT_EQ(arena.LiveSlots(), n);
  EXPECT_GE(arena.Blocks(), 2u);
  // No two slots overlap: each still holds what was written into it.
  std::vector<char*> sorted = slots;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 1; i < sorted.size(); ++i)
    ASSERT_GE(sorted[i] - sorted[i - 1], static_cast<std::ptrdiff_t>(arena.SlotBytes()));
  for (std::size_t i = 0; i < n; ++i)
    ASSERT_EQ(slots[i][arena.SlotBytes() - 1], static_cast<char>(i & 0xff)) << i;

  arena.Free(nullptr);
  EXPECT_EQ(arena.LiveSlots(), n);

  for (char* p : slots)
    arena.Free(p);
  EXPECT_EQ(arena.LiveSlots(), 0u);
  EXPECT_EQ(arena.Blocks(), 0u);
  // And it serves again after giving everything back.
  void* again = arena.Allocate();
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(arena.Blocks(), 1u);
  arena.Free(again);
}

// A freed slot is handed out again once kHeldBackBytes of slots more were
// freed after it: at once where nothing is held back, and never while a
// stale pointer to it would go unnoticed by the sanitizer.
TEST(SlotArena, AFreedSlotIsHeldBackThenHandedOutAgain)
{
  SlotArena arena(64 << 10, 16);
  const std::size_t held = SlotArena::kHeldBackBytes / arena.SlotBytes();
  std::vector<void*> slots;
  for (std::size_t i = 0; i < held + 2; ++i)
    slots.push_back(arena.Allocate());
  const std::size_t blocks = arena.Blocks();

  arena.Free(slots[0]);
  for (std::size_t i = 1; i < held; ++i)
    arena.Free(slots[i]);
  if (held > 0) {
    // One slot short of the bytes held back: a new slot comes.
    void* fresh = arena.Allocate();
    EXPECT_EQ(std::count(slots.begin(), slots.end(), fresh), 0);
    arena.Free(slots[held]);
    slots[held] = fresh;
  }
  EXPECT_EQ(arena.Allocate(), slots[0]);
  EXPECT_EQ(arena.Blocks(), blocks);
  arena.Free(slots[0]);
  // Those still held by the test: slots[held] onwards (slots[1] where
  // nothing is held back).
  for (std::size_t i = std::max<std::size_t>(held, 1); i < slots.size(); ++i)
    arena.Free(slots[i]);
  EXPECT_EQ(arena.LiveSlots(), 0u);
  EXPECT_EQ(arena.Blocks(), 0u);
}

// Where freed slots are poisoned, a use through a stale pointer is reported
// even after another object has taken a slot in its place.
TEST(SlotArenaDeathTest, AStalePointerIsReportedAfterTheNextAllocation)
{
  if (SlotArena::kHeldBackBytes == 0)
    GTEST_SKIP() << "freed slots are poisoned under AddressSanitizer only";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SlotArena arena(64, 8);
  void* kept = arena.Allocate();  // the arena keeps its block
  auto* stale = static_cast<volatile char*>(arena.Allocate());
  arena.Free(const_cast<char*>(stale));
  void* next = arena.Allocate();
  EXPECT_NE(next, const_cast<char*>(stale));
  EXPECT_DEATH(stale[1] = 1, "use-after-poison");
  arena.Free(next);
  arena.Free(kept);
}

// Sizes the arena cannot serve are refused when it is made; a slot larger
// than the first block gets a block of its own size.
TEST(SlotArena, SizesItCannotServeAreRefusedAndLargeSlotsFit)
{
  struct Case
  {
    const char* name;
    std::size_t bytes, alignment;
  };
  const Case refused[] = {
      {"alignment 0", 64, 0},
      {"alignment not a power of two", 64, 24},
      {"alignment above 4096", 64, 8192},
      {"slot larger than the largest block", SlotArena::kLargestBlock + 1, 8},
  };
  for (const Case& c : refused)
    EXPECT_THROW(SlotArena(c.bytes, c.alignment), std::invalid_argument) << c.name;

  // Three slots of 3 MB, each written whole: none overlaps another or runs
  // past its block.
  SlotArena large(3 << 20, 4096);
  std::vector<char*> slots;
  for (int i = 0; i < 3; ++i) {
    auto* p = static_cast<char*>(large.Allocate());
    std::memset(p, i + 1, large.SlotBytes());
    slots.push_back(p);
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(slots[static_cast<std::size_t>(i)][0], i + 1) << i;
    EXPECT_EQ(slots[static_cast<std::size_t>(i)][large.SlotBytes() - 1], i + 1) << i;
  }
  for (char* p : slots)
    large.Free(p);
  EXPECT_EQ(large.Blocks(), 0u);

  SlotArena largest(SlotArena::kLargestBlock, 8);
  void* whole = largest.Allocate();
  std::memset(whole, 7, largest.SlotBytes());
  largest.Free(whole);
}

TEST(SlotArena, ManyThreadsAtOnce)
{
  SlotArena arena(sizeof(CDrawLine), alignof(CDrawLine));
  constexpr int kThreads = 8, kRounds = 20000;
  std::vector<std::vector<void*>> kept(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&arena, &kept, t] {
      std::vector<void*> mine;
      for (int i = 0; i < kRounds; ++i) {
        void* p = arena.Allocate();
        std::memset(p, t, arena.SlotBytes());
        mine.push_back(p);
        if (i % 3 == 0) {  // free some at once, keep the rest
          arena.Free(mine.back());
          mine.pop_back();
        }
      }
      kept[static_cast<std::size_t>(t)] = std::move(mine);
    });
  for (std::thread& th : threads)
    th.join();
  std::set<void*> distinct;
  std::size_t total = 0;
  for (int t = 0; t < kThreads; ++t)
    for (void* p : kept[static_cast<std::size_t>(t)]) {
      ++total;
      distinct.insert(p);
      ASSERT_EQ(static_cast<unsigned char*>(p)[arena.SlotBytes() - 1], t);
    }
  EXPECT_EQ(distinct.size(), total);
  EXPECT_EQ(arena.LiveSlots(), total);
  for (auto& mine : kept)
    for (void* p : mine)
      arena.Free(p);
  EXPECT_EQ(arena.Blocks(), 0u);
}

TEST(SlotArena, LinksLiveInTheArenaAndOwnTheirParts)
{
  // Links made, given shapes and names, held by an owning array and
  // deleted with it: their strings and vectors are freed with them (the
  // leak checker of the sanitizer build sees any that is not).
  CTypedObArray<CDrawLine> lines;
  for (int i = 0; i < 1000; ++i) {
    auto line = std::make_unique<CDrawLine>();
    line->m_szName = "a link name long enough to leave the small-string buffer";
    line->SetShape({{0.0, 0.0}, {double(i), 1.0}, {double(i), 2.0}});
    line->SetSeries(0, 0, 5, 1.5);
    lines.Add(line.release());
  }
  EXPECT_EQ(lines.GetAt(999)->PointCount(), 3);
  EXPECT_EQ(lines.GetAt(999)->Series(0, 0, 5), 1.5);
  lines.RemoveAll();
  // A link on the stack or from a plain allocation is unaffected.
  CDrawLine onStack;
  onStack.SetShape({{0.0, 0.0}, {1.0, 0.0}});
  EXPECT_DOUBLE_EQ(onStack.ShapeLength(), 1.0);
}
