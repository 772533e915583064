// The steps of ApplySteps (ResultUpdate.h) by what they apply, for the
// handler's own files only: the estimation (ResultEstimation.cpp), its OD
// matrix (ResultOD.cpp), the predictions (ResultPrediction.cpp), and the
// network statistics with the consistency checks' ends
// (ResultStatistics.cpp); ResultUpdate.cpp reads records, writes the lines
// and puts the steps in order. Each step is either on the window thread or
// off it (the link values), as its comment says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ResultUpdate.h"

struct SeriesStage;

namespace result_apply {

// ---- reading a record's values (ResultUpdate.cpp) --------------------------

// The record of a kind in the message, or null.
const PlainRecord* Find(const FetchedMessage& msg, int kind);

// The first value of array i.
template <class T>
bool First(const std::vector<RecordArray<T>>& arrays, std::size_t i, T& value)
{
  if (i >= arrays.size() || arrays[i].empty())
    return false;
  value = arrays[i][0];
  return true;
}

// The console's link count.
int LinkCount();
// The arrays F[0..count-1] hold exactly `size` values each.
bool ArraysOfSize(const std::vector<RecordArray<float>>& F, std::size_t count, std::uint64_t size);

// ---- the handler's lines (ResultUpdate.cpp) --------------------------------

// A line to debug.log and the control panel.
void Shown(IResultDisplay& d, const std::string& text);
// A line to debug.log only.
void FileLine(IResultDisplay& d, const std::string& text);
// A record, or a part of one, that does not fit: one shown line.
void Skipped(IResultDisplay& d, const std::string& text);
// The values of a record that are not finite (NaN or infinite) are no
// values: nothing is written for them, and one line tells how many there
// were.
void NotFinite(IResultDisplay& d, const std::string& record, int count);

// ---- NOWSIM ended (ResultEstimation.cpp) -----------------------------------

// What a NOWSIM end's records give, checked.
struct EstimationChecks
{
  bool statOk = false;  // numcars and the four values are there
  std::int32_t numcars = 0;
  float avgDen = 0, avgSpeed = 0, avgStop = 0, timeNow = 0;
  bool minuteOk = false;  // time_now is a time
  int m = 0;
  const PlainRecord* links = nullptr;
  std::string linkProblem;  // "" when the link values fit
  int checkedLinks = 0;     // the link count the arrays fit
  std::string odProblem;    // "" when the OD matrix fits
  int zones = 0;
  int linkNotFinite = 0;  // link values that were not finite
};

EstimationChecks CheckEstimation(const FetchedMessage& msg);
void WriteEstimationLinks(EstimationChecks& c);
void ApplyEstimation(const EstimationChecks& c, IResultDisplay& d);

// ---- its OD matrix (ResultOD.cpp) ------------------------------------------

std::string ODProblem(const PlainRecord& r, int& zones);
void ApplyODMatrix(const PlainRecord& links, const std::string& problem, int zones, int m, IResultDisplay& d,
                   int& notFinite);

// ---- FORESIM and FORESIM1 ended (ResultPrediction.cpp) ---------------------

// A FORESIM end: what its first step decided.
struct PredictionPlan
{
  int instance = 0;
  int m = 0;             // the current minute
  bool stageOk = false;  // the stage fits the stores
  int S = 0, L = 0;      // stage start and length
  // The stage's steps as the record carries them (holding the message),
  // when they go into the series; else null. Shown while they are written.
  std::shared_ptr<const SeriesStage> stage;
  int notFinite = 0;  // link values that were not finite
};

void BeginPrediction(const std::shared_ptr<FetchedMessage>& msg, PredictionPlan& plan, IResultDisplay& d);
void ShowPrediction(const PredictionPlan& plan, IResultDisplay& d);
void WritePredictionLinks(PredictionPlan& plan);
void FinishPrediction(const PredictionPlan& plan, IResultDisplay& d);

// ---- statistics, FARVET and NEARVET ended (ResultStatistics.cpp) -----------

void SetNetStats(int source, int m, std::int32_t numcars, float avgStop, float avgDen, float avgSpeed,
                 IResultDisplay& d, const char* record);

void ApplyFarvet(const FetchedMessage& msg, IResultDisplay& d);

// A NEARVET end: the observed links its record names, checked.
struct ObservedPlan
{
  const PlainRecord* record = nullptr;
  std::size_t count = 0;  // entries to write
  int minute = 0;
  int outside = 0;    // link numbers outside the network
  int notFinite = 0;  // values that were not finite
};

void BeginNearvet(const FetchedMessage& msg, ObservedPlan& plan, IResultDisplay& d);
void WriteObservedLinks(ObservedPlan& plan);
void FinishNearvet(const ObservedPlan& plan, IResultDisplay& d);

}  // namespace result_apply
