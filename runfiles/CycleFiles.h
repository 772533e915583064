// The texts of the run directory's cycle settings files, written by the
// console's cycles dialog and by the sample run-directory generator, and
// read by Management and the modules: scheduler.dat (cycle lengths and
// start times) and modules.dat (which modules run).
//
//   int cycle[kCycleEntries] = {30, 300, 900, 600, 300, 30, 300, 1200, 300, 2700};
//   ReplaceFileText("scheduler.dat", SchedulerFileText(cycle));
//   ReplaceFileText("modules.dat", ModulesFileText(1, 1, 1, 1));
//
//   ModulesRun run;
//   if (ReadFileText("modules.dat", text) && ReadModulesFileText(text, run) && !run[kRunNearvet]) ...
#pragma once

#include <array>
#include <span>
#include <string>

// Entries of the ten cycle settings, in seconds.
enum CycleEntry {
  kCycleNowsimPeriod = 0,
  kCycleForesimRoll = 1,  // also the FORESIM and ODE start time
  kCycleOdeStateLength = 2,
  kCycleOdpPeriod = 3,
  kCycleFarvetPeriod = 4,   // also its start time
  kCycleNearvetPeriod = 5,  // also its start time and the CC observation interval
  kCycleOdDeparture = 6,
  kCycleForesimStage = 7,
  kCycleOdObservation = 8,
  kCycleOdpHorizon = 9,
  kCycleEntries = 10
};

// scheduler.dat: a line per module (NOWSIM period and start; FORESIM roll
// period, stage length and start; ODE state length and start; ODP period,
// horizon and start; FARVET and NEARVET period and start), the OD
// departure, OD observation and CC observation intervals, the frame length
// and the simulation horizon, then a comment block naming them.
std::string SchedulerFileText(std::span<const int, kCycleEntries> cycle);

// modules.dat: six lines of 1 or 0 (state estimation and the first state
// prediction always 1), then a comment block naming the lines (the last
// without a line feed).
std::string ModulesFileText(int runForesim1, int runNearvet, int runFarvet, int runOD);

// The lines of modules.dat, in file order.
enum ModulesLine {
  kRunNowsim = 0,    // state estimation
  kRunForesim = 1,   // state prediction
  kRunForesim1 = 2,  // state prediction_1
  kRunNearvet = 3,   // short-term consistency checking
  kRunFarvet = 4,    // long-term consistency checking
  kRunOD = 5,        // OD estimation and prediction (ODE and ODP)
  kModulesLines = 6
};
using ModulesRun = std::array<bool, kModulesLines>;

// Reads the six flags at the start of a modules.dat text: 0 is "not run",
// any other number "run". False, with run unchanged, when the text does not
// begin with six whole numbers.
bool ReadModulesFileText(const std::string& text, ModulesRun& run);
