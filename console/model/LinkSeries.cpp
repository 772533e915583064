/*
 * Keeps the time series of one link, by measure, result source and minute, in rows and fixed-size
 * pages that are made only when first written. ResetAllLinkSeries does no per-link work: it raises
 * a measure's epoch, and any page stamped with an older epoch reads as the base value until its
 * next write refills it. Writers of one series take a mutex picked from its address, while readers
 * load values through atomic_ref without a lock. Prediction stages set by ShowSeriesStage give a
 * second, read-only path to values, and a global counter tracks the bytes of all rows and pages.
 */
#include "LinkSeries.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

namespace {

// Reset epoch per measure; flow is never reset and stays at epoch 0.
std::atomic<std::uint32_t> g_seriesEpoch[kSeriesMeasures] = {};
// Bytes of every series' rows and pages: added when one is made, subtracted by the destructor;
// relaxed, since it orders no other data.
std::atomic<std::size_t> g_seriesBytes{0};

// Writers of one link are serialised through one of these (by address).
constexpr std::size_t kWriteLocks = 64;
std::mutex g_writeLocks[kWriteLocks];

std::mutex& WriteLockFor(const void* p)
{
  auto v = reinterpret_cast<std::uintptr_t>(p);
  // The low six address bits are dropped before the modulo, so objects 64 bytes apart get
  // neighbouring locks (0x1000 gives lock 0, 0x1040 lock 1); two series sharing a lock are only
  // serialised more.
  return g_writeLocks[(v >> 6) % kWriteLocks];
}

double BaseValue(int measure, std::uint32_t epoch)
{
  // Epoch 0 means the measure was never reset, so an unwritten minute reads 0; after any reset it
  // reads the measure's reset constant.
  if (epoch == 0)
    return 0.0;
  switch (measure) {
  case kMeasureDensity: return kResetDensity;
  case kMeasureSpeed: return kResetSpeed;
  case kMeasureQueue: return kResetQueue;
  default: return 0.0;
  }
}

// The queue rows keep the record's fraction; the series' unit is percent.
constexpr double kQueuePercent = 100.0;

// The stages shown, by prediction source: owned on the window thread,
// read through the pointers (the owners are never destroyed, so that no
// record is let go after the program's end has begun).
struct ShownStages
{
  std::shared_ptr<const SeriesStage> owners[2];
  // Readers load these pointers; the shared pointers in owners keep the stages they point to
  // alive.
  std::atomic<const SeriesStage*> shown[2] = {};
};

ShownStages& Stages()
{
  static ShownStages* const stages = new ShownStages;
  return *stages;
}

// The slot of a prediction source, or -1.
int StageSlot(int source)
{
  // kSourcePredict0 gives slot 0, kSourcePredict1 slot 1, any other source -1.
  return source == kSourcePredict0 ? 0 : source == kSourcePredict1 ? 1 : -1;
}

template <class V>
V LoadValue(const V& v)
{
  // atomic_ref lets a reader load a value that a writer may be storing at the same moment; it
  // needs a non-const object, hence the const_cast.
  return std::atomic_ref<V>(const_cast<V&>(v)).load(std::memory_order_relaxed);
}

template <class V>
void StoreValue(V& slot, V v)
{
  std::atomic_ref<V>(slot).store(v, std::memory_order_relaxed);
}

}  // namespace

double LinkSeriesBaseValue(int measure)
{
  if (measure < 0 || measure >= kSeriesMeasures)
    return 0.0;
  // The acquire load pairs with the acq_rel increment in ResetAllLinkSeries.
  return BaseValue(measure, g_seriesEpoch[measure].load(std::memory_order_acquire));
}

void ResetAllLinkSeries()
{
  // Flow is skipped, so it keeps epoch 0 and its unwritten minutes always read 0.
  for (int m = 0; m < kSeriesMeasures; ++m)
    if (m != kMeasureFlow)
      g_seriesEpoch[m].fetch_add(1, std::memory_order_acq_rel);
}

void ShowSeriesStage(int source, std::shared_ptr<const SeriesStage> stage)
{
  const int slot = StageSlot(source);
  if (slot < 0)
    return;
  ShownStages& stages = Stages();
  stages.shown[slot].store(stage.get(), std::memory_order_release);
  stages.owners[slot] = std::move(stage);
}

bool ShownStageValue(int measure, int source, int minute, int link, double& value)
{
  const int slot = StageSlot(source);
  if (slot < 0 || !LinkSeries::InRange(measure, source, minute))
    return false;
  const SeriesStage* stage = Stages().shown[slot].load(std::memory_order_acquire);
  if (!stage || stage->steps <= 0 || link < 0 || link >= stage->links || !stage->values[measure])
    return false;
  const long long step = static_cast<long long>(minute) - stage->firstMinute;
  // A step equal to steps is still accepted and reads the last step: with firstMinute 100 and 10
  // steps, minute 110 reads step 9, and minute 111 gives false.
  if (step < 0 || step > stage->steps)
    return false;
  // Values are laid out step-major: the value of step s and link l sits at s * links + l.
  const std::size_t at = static_cast<std::size_t>(std::min<long long>(step, stage->steps - 1)) *
                             static_cast<std::size_t>(stage->links) +
                         static_cast<std::size_t>(link);
  const float v = stage->values[measure][at];
  if (!std::isfinite(v))
    return false;
  // As Get reads a row of floats.
  const double d = v;
  // A stage keeps the queue as a fraction, so 0.25 is returned as 25.
  value = measure == kMeasureQueue ? d * kQueuePercent : d;
  return true;
}

std::size_t LinkSeriesAllocatedBytes()
{
  return g_seriesBytes.load(std::memory_order_relaxed);
}

LinkSeries::~LinkSeries()
{
  std::size_t freed = 0;
  // Each page is deleted as its real type: RowHoldsDoubles gives the same answer here as when
  // WritablePage made the page.
  for (int measure = 0; measure < kSeriesMeasures; ++measure)
    for (int source = 0; source < kSeriesSources; ++source) {
      Row* row = m_rows[measure][source].load(std::memory_order_acquire);
      if (!row)
        continue;
      const bool doubles = RowHoldsDoubles(measure, source);
      for (auto& pagePtr : row->pages)
        if (PageHead* page = pagePtr.load(std::memory_order_acquire)) {
          if (doubles)
            delete static_cast<Page<double>*>(page);
          else
            delete static_cast<Page<float>*>(page);
          freed += PageBytes(doubles);
        }
      delete row;
      freed += sizeof(Row);
    }
  g_seriesBytes.fetch_sub(freed, std::memory_order_relaxed);
}

double LinkSeries::Get(int measure, int source, int minute) const
{
  if (!InRange(measure, source, minute))
    return 0.0;
  // The epoch is loaded before the row and page, so a page stamped with an older epoch reads as
  // the base of the current one.
  std::uint32_t epoch = g_seriesEpoch[measure].load(std::memory_order_acquire);
  const Row* row = m_rows[measure][source].load(std::memory_order_acquire);
  if (!row)
    return BaseValue(measure, epoch);
  const PageHead* page = row->pages[minute / kPageMinutes].load(std::memory_order_acquire);
  if (!page)
    return BaseValue(measure, epoch);
  if (std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(page->epoch))
          .load(std::memory_order_acquire) != epoch)
    return BaseValue(measure, epoch);
  const int at = minute % kPageMinutes;
  // Double rows return the value as stored; float rows scale the queue from its stored fraction to
  // percent.
  if (RowHoldsDoubles(measure, source))
    return LoadValue(static_cast<const Page<double>*>(page)->values[at]);
  const double v = LoadValue(static_cast<const Page<float>*>(page)->values[at]);
  return measure == kMeasureQueue ? v * kQueuePercent : v;
}

LinkSeries::PageHead* LinkSeries::WritablePage(int measure, int source, int minute)
{
  // Read first so that a page made or refilled below is stamped with this epoch.
  std::uint32_t epoch = g_seriesEpoch[measure].load(std::memory_order_acquire);
  Row* row = m_rows[measure][source].load(std::memory_order_acquire);
  if (!row) {
    row = new Row;
    for (auto& p : row->pages)
      p.store(nullptr, std::memory_order_relaxed);
    // Every page slot is nulled before the release store, so a reader that sees the row sees empty
    // slots.
    m_rows[measure][source].store(row, std::memory_order_release);
    g_seriesBytes.fetch_add(sizeof(Row), std::memory_order_relaxed);
  }
  auto& pageSlot = row->pages[minute / kPageMinutes];
  PageHead* page = pageSlot.load(std::memory_order_acquire);
  // The base as the row keeps it (the queue as a fraction).
  const double base = BaseValue(measure, epoch) / (measure == kMeasureQueue ? kQueuePercent : 1.0);
  const bool doubles = RowHoldsDoubles(measure, source);
  if (!page) {
    if (doubles) {
      auto* p = new Page<double>;
      for (double& v : p->values)
        v = base;
      page = p;
    } else {
      auto* p = new Page<float>;
      for (float& v : p->values)
        v = static_cast<float>(base);
      page = p;
    }
    // The epoch is set before the release store publishes the page, so no reader sees it
    // unstamped.
    page->epoch = epoch;
    pageSlot.store(page, std::memory_order_release);
    g_seriesBytes.fetch_add(PageBytes(doubles), std::memory_order_relaxed);
  } else if (std::atomic_ref<std::uint32_t>(page->epoch).load(std::memory_order_acquire) != epoch) {
    // Written before the last reset: every minute of it now holds the base.
    if (doubles)
      for (double& v : static_cast<Page<double>*>(page)->values)
        StoreValue(v, base);
    else
      for (float& v : static_cast<Page<float>*>(page)->values)
        StoreValue(v, static_cast<float>(base));
    // The release store comes after the refill, so a reader that sees the new epoch also sees the
    // base values.
    std::atomic_ref<std::uint32_t>(page->epoch).store(epoch, std::memory_order_release);
  }
  return page;
}

void LinkSeries::StoreKept(PageHead* page, bool doubles, int minute, double value)
{
  const int at = minute % kPageMinutes;
  if (doubles)
    StoreValue(static_cast<Page<double>*>(page)->values[at], value);
  else
    StoreValue(static_cast<Page<float>*>(page)->values[at], static_cast<float>(value));
}

void LinkSeries::Store(PageHead* page, int measure, int source, int minute, double value)
{
  const bool doubles = RowHoldsDoubles(measure, source);
  // Only float rows convert the queue from percent: 25 is stored as 0.25, while double rows keep
  // the value as given.
  StoreKept(page, doubles, minute, !doubles && measure == kMeasureQueue ? value / kQueuePercent : value);
}

bool LinkSeries::Set(int measure, int source, int minute, double value)
{
  if (!InRange(measure, source, minute))
    return false;
  // The lock covers making the row and page as well as the store, so two writers of one link
  // cannot both allocate the same slot.
  std::lock_guard<std::mutex> lock(WriteLockFor(this));
  Store(WritablePage(measure, source, minute), measure, source, minute, value);
  return true;
}

template <class Value>
int LinkSeries::StoreRun(int firstMeasure, int endMeasure, int source, int firstMinute, int count,
                         Value value)
{
  // Minutes outside 0 .. kSeriesMinutes - 1 are skipped and not counted: firstMinute -2 with count
  // 5 stores minutes 0, 1 and 2 and returns 3.
  std::lock_guard<std::mutex> lock(WriteLockFor(this));
  int stored = 0;
  for (int measure = firstMeasure; measure < endMeasure; ++measure) {
    PageHead* page = nullptr;
    int pageIndex = -1;
    for (int k = 0; k < count; ++k) {
      const long long minute = static_cast<long long>(firstMinute) + k;
      if (minute < 0 || minute >= kSeriesMinutes)
        continue;
      const int m = static_cast<int>(minute);
      page = RunPage(measure, source, m, page, pageIndex);
      Store(page, measure, source, m, value(measure, k));
      ++stored;
    }
  }
  return stored;
}

bool LinkSeries::SetMeasures(int source, int minute, const double (&values)[kSeriesMeasures])
{
  if (!InRange(0, source, minute))
    return false;
  // One minute, written for every measure including flow.
  StoreRun(0, kSeriesMeasures, source, minute, 1, [&](int measure, int) { return values[measure]; });
  return true;
}

int LinkSeries::SetRange(int measure, int source, int firstMinute, const double* values, int count)
{
  if (!values || count <= 0 || !InRange(measure, source, 0))
    return 0;
  return StoreRun(measure, measure + 1, source, firstMinute, count, [&](int, int k) { return values[k]; });
}

LinkSeries::PageHead* LinkSeries::RunPage(int measure, int source, int minute, PageHead* page, int& pageIndex)
{
  // The page is reused while successive minutes stay in one page; a pageIndex of -1 forces a
  // lookup on the first call.
  if (minute / kPageMinutes == pageIndex)
    return page;
  pageIndex = minute / kPageMinutes;
  return WritablePage(measure, source, minute);
}

int LinkSeries::SetRecordRun(int source, int firstMinute, const float* const (&values)[kSeriesMeasures],
                             std::size_t stride, int count, bool repeatLast)
{
  if (count <= 0 || !InRange(0, source, 0))
    return 0;
  int notFinite = 0;
  std::lock_guard<std::mutex> lock(WriteLockFor(this));
  // With repeatLast, one more minute is written with the last record's value: for count 3, k runs
  // 0..3 and k = 3 reads record 2 into firstMinute + 3.
  const int last = repeatLast ? count : count - 1;
  for (int measure = 0; measure < kSeriesMeasures; ++measure) {
    const float* run = values[measure];
    if (!run)
      continue;
    const bool doubles = RowHoldsDoubles(measure, source);
    PageHead* page = nullptr;
    int pageIndex = -1;
    for (int k = 0; k <= last; ++k) {
      // Record k of a measure is at run[k * stride].
      const float v = run[static_cast<std::size_t>(k < count ? k : count - 1) * stride];
      if (!std::isfinite(v)) {
        // The repeated last value is not counted a second time when it is not finite.
        notFinite += k < count ? 1 : 0;
        continue;
      }
      const long long minute = static_cast<long long>(firstMinute) + k;
      if (minute < 0 || minute >= kSeriesMinutes)
        continue;
      const int m = static_cast<int>(minute);
      page = RunPage(measure, source, m, page, pageIndex);
      // As carried: no scale, the queue stays a fraction. Written out, not
      // through StoreKept: this loop takes every value of every record, and
      // a call per value costs a FORESIM end at 200,000 links a fifth more.
      if (doubles)
        StoreValue(static_cast<Page<double>*>(page)->values[m % kPageMinutes], static_cast<double>(v));
      else
        StoreValue(static_cast<Page<float>*>(page)->values[m % kPageMinutes], v);
    }
  }
  // The count of non-finite records, not of the values written.
  return notFinite;
}

std::size_t LinkSeries::AllocatedBytes() const
{
  // Recomputed from this series alone, with the same sizes that the global counter adds.
  std::size_t bytes = 0;
  for (int measure = 0; measure < kSeriesMeasures; ++measure)
    for (int source = 0; source < kSeriesSources; ++source) {
      const Row* row = m_rows[measure][source].load(std::memory_order_acquire);
      if (!row)
        continue;
      bytes += sizeof(Row);
      for (const auto& pagePtr : row->pages)
        if (pagePtr.load(std::memory_order_acquire))
          bytes += PageBytes(RowHoldsDoubles(measure, source));
    }
  return bytes;
}
