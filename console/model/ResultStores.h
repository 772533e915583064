// Live result stores of the console that are not members of a network
// object: network statistics, consistency-checking values, module running
// flags and start marks, the current minute, the prediction offset, the
// chart time window and the two view clocks. All global, zero at program
// start unless stated, never freed or resized. Written and read on the
// window thread: the message handler writes them in its steps on that
// thread (ResultUpdate.h), the clock commands move the clocks and the chart
// window, so a paint never sees a record half written. The paint workers
// read the two clocks (the views' drawing options) while the window thread
// waits for them. The scalars are atomic, so that they may be read from any
// thread (in the console every reader is on the window thread).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// The day as the stores count it: a minute of the day indexes the
// per-minute stores, and each day writes over the one before.
constexpr int kSecondsPerMinute = 60;
constexpr int kMinutesPerHour = 60;
constexpr int kMinutesPerDay = 1440;

constexpr int kStoreMinutes = 5000;
constexpr int kStoreSources = 4;
constexpr int kModuleSlots = 10;

// Module index of the running flags and start marks.
enum ModuleIndex {
  kModuleNowsim = 0,
  kModuleForesim = 1,
  kModuleNearvet = 2,
  kModuleFarvet = 3,
  kModuleODE = 4,
  kModuleODEC = 5,
  kModuleODP = 6,
  kModuleForesim1 = 7,
};

struct NetStatRecord
{
  std::int32_t numcars = 0;
  double AvgStop = 0.0;
  double AvgDen = 0.0;
  double AvgSpeed = 0.0;
};

struct ClockRecord
{
  std::int32_t nHour = 0;
  std::int32_t nMinute = 0;
  std::int32_t nSecond = 0;
  double dMinute = 0.0;
  std::int32_t nWindowStart = 0;
  std::int32_t nWindowEnd = 0;
};

extern NetStatRecord g_NetStats[kStoreSources][kStoreMinutes];
extern double g_FarvetPerMinute[kStoreMinutes];
extern double g_NearvetPerMinute[kStoreMinutes];
extern bool g_ModuleRunning[kModuleSlots];
extern bool g_ModuleStartMarks[kModuleSlots][kStoreMinutes];
// The current estimation minute, set by the message handler's window steps
// at each NOWSIM and FORESIM end; read there and by the window's commands.
extern std::atomic<int> g_CurrentMinute;
extern std::atomic<int> g_PredictionOffset;
extern std::atomic<int> g_ChartWindowStart;  // 0 at start
extern std::atomic<int> g_ChartWindowEnd;    // 120 at start
// Stage start of the prediction that rolled the chart window last (-1: none),
// so that one stage reported twice rolls the window once.
extern std::atomic<int> g_ChartWindowRolledStage;
// The view clocks: written on the window thread (the handler's steps, the
// clock commands, a view's paint sets the prediction clock's minute), read
// there and by the paint workers while it waits for them.
extern ClockRecord g_EstimationClock;
extern ClockRecord g_PredictionClock;

// The prediction offset a prediction sets when prediction view 0 shows the
// estimation's minute, from minute kPredictionLeadFromMinute of the day on.
constexpr int kPredictionLeadMinutes = 10;
constexpr int kPredictionLeadFromMinute = 5;
// The minute of the day of the first prediction stage: past it, an
// estimation keeps the prediction offset inside the stage window; a stage
// that starts a whole number of hours after it rolls the chart window.
constexpr int kFirstStageMinute = 10;
// The chart window: two hours, rolled an hour at a time. The last window of
// a day (1320 to 1440) rolls into the one around midnight (1380 to 60).
constexpr int kChartWindowMinutes = 2 * kMinutesPerHour;
constexpr int kChartLastWindowStart = kMinutesPerDay - kChartWindowMinutes;
constexpr int kChartMidnightWindowStart = kMinutesPerDay - kMinutesPerHour;
constexpr int kChartMidnightWindowEnd = kMinutesPerHour;

// True for a minute index of the per-minute stores.
inline bool IsStoreMinute(int minute)
{
  return minute >= 0 && minute < kStoreMinutes;
}

// Clears the module running flags and start marks (the project object's
// constructor does it once).
void ClearModuleFlags();

// "hh:mm" of a clock record (FormatClock on a copy; the record is unchanged).
std::string FormatClockRecord(const ClockRecord& clock);
