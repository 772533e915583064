// The shapes the console expects of the records it fetches, as assertion
// helpers for the module tests (unit and end to end).
#pragma once

#include <QELM.hh>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "qelm_record_layout.h"

namespace shapes {

// Wraps a reason in a gtest failure so that each checker below can stop at the first broken rule.
// A caller's EXPECT_TRUE then prints that reason together with its own streamed label.
inline ::testing::AssertionResult Fail(const std::string& what)
{
  return ::testing::AssertionFailure() << what;
}

// True only for exactly one element, so an empty integer array fails just as a longer one does.
inline bool OneValue(const QELM::LongSeq& s)
{
  return s.length() == 1;
}

// The same rule for real arrays: zero or two values both fail.
inline bool OneValue(const QELM::FloatSeq& s)
{
  return s.length() == 1;
}

// Any NaN or infinity fails the check, while an empty sequence passes. Callers that need values
// therefore check the length as well.
inline bool AllFinite(const QELM::FloatSeq& s)
{
  for (CORBA::ULong i = 0; i < s.length(); ++i)
    if (!std::isfinite(s[i]))
      return false;
  return true;
}

// GUIRTLINKDATA: the link count, zones <= 120; the four link arrays of
// `links` values, the OD matrix of zones^2 values.
inline ::testing::AssertionResult RTLink(const QELM::DBKRecord& r, long links, long* zones_out = nullptr)
{
  using R = qelm_layout::RTLink;
  // The outer length of L is checked before indexing it. Because || short-circuits, r.L[R::kLinks]
  // is never read when L is too short.
  if (r.L.length() < R::kLArrays || !OneValue(r.L[R::kLinks]) || !OneValue(r.L[R::kZones]))
    return Fail("GUIRTLINKDATA: L needs two one-value arrays");
  // The caller passes in the link count of the network it built, so the record must agree with the
  // model rather than only with itself.
  if (r.L[R::kLinks][0] != links)
    return Fail("GUIRTLINKDATA: L[0] is " + std::to_string(r.L[R::kLinks][0]) + ", links " +
                std::to_string(links));
  const long zones = r.L[R::kZones][0];
  // The OD tables hold at most 120 zones. A network with 150 zones must therefore report 120 here,
  // not 150.
  if (zones < 0 || zones > 120)
    return Fail("GUIRTLINKDATA: zone count " + std::to_string(zones) + " outside 0..120");
  if (r.F.length() < R::kFArrays)
    return Fail("GUIRTLINKDATA: F needs five arrays");
  // Only the four per-link arrays are checked against links here. The OD array is sized by zones
  // and is checked after this loop.
  for (CORBA::ULong f : {R::kDensity, R::kSpeed, R::kQueue, R::kFlow}) {
    if (static_cast<long>(r.F[f].length()) != links)
      return Fail("GUIRTLINKDATA: F[" + std::to_string(f) + "] has " + std::to_string(r.F[f].length()) +
                  " values");
    if (!AllFinite(r.F[f]))
      return Fail("GUIRTLINKDATA: F[" + std::to_string(f) + "] not finite");
  }
  // The OD matrix is square in the zone count: 6 zones need 36 values, 120 zones need 14400, and 0
  // zones need an empty array.
  if (static_cast<long>(r.F[R::kOD].length()) != zones * zones)
    return Fail("GUIRTLINKDATA: OD matrix of " + std::to_string(r.F[R::kOD].length()) + " values");
  // Queue values are fractions. This loop relies on the length check above, so it covers exactly
  // links values.
  for (CORBA::ULong i = 0; i < r.F[R::kQueue].length(); ++i)
    if (r.F[R::kQueue][i] < 0 || r.F[R::kQueue][i] > 1)
      return Fail("GUIRTLINKDATA: queue fraction outside 0..1");
  // The zone count is written out only when every rule has held, so a caller's sentinel survives
  // any failure.
  if (zones_out)
    *zones_out = zones;
  return ::testing::AssertionSuccess();
}

// GUIRTSTATDATA: numcars; one value in each real array, time_now in
// seconds.
inline ::testing::AssertionResult RTStat(const QELM::DBKRecord& r, double* time_now = nullptr)
{
  using S = qelm_layout::RTStat;
  // numcars is the one integer this record must carry. The length of L is tested first so that the
  // index stays in range.
  if (r.L.length() < S::kLArrays || !OneValue(r.L[S::kNumCars]))
    return Fail("GUIRTSTATDATA: L[0] needs one value");
  if (r.F.length() < S::kFArrays)
    return Fail("GUIRTSTATDATA: F needs four arrays");
  // Every real array up to kFArrays must hold a single finite value. This also guarantees that
  // F[S::kTimeNow][0] exists for the sign check below.
  for (CORBA::ULong f = 0; f < S::kFArrays; ++f)
    if (!OneValue(r.F[f]) || !AllFinite(r.F[f]))
      return Fail("GUIRTSTATDATA: F[" + std::to_string(f) + "] needs one finite value");
  if (r.L[S::kNumCars][0] < 0 || r.F[S::kTimeNow][0] < 0)
    return Fail("GUIRTSTATDATA: negative numcars or time");
  if (time_now)
    *time_now = r.F[S::kTimeNow][0];
  return ::testing::AssertionSuccess();
}

// GUIPLINKDATA(_1): the blocks (steps), the values per block = links;
// blocks x links values in each real array.
inline ::testing::AssertionResult PredLink(const QELM::DBKRecord& r, long links, long* blocks_out = nullptr)
{
  using P = qelm_layout::PredLink;
  if (r.L.length() < P::kLArrays || !OneValue(r.L[P::kSteps]) || !OneValue(r.L[P::kLinks]))
    return Fail("GUIPLINKDATA: L needs two one-value arrays");
  // The step count gives the number of blocks, and the second integer is the values per block. The
  // loop below uses both.
  const long blocks = r.L[P::kSteps][0], size = r.L[P::kLinks][0];
  if (blocks < 0 || size != links)
    return Fail("GUIPLINKDATA: " + std::to_string(blocks) + " blocks of " + std::to_string(size) +
                " values, links " + std::to_string(links));
  if (r.F.length() < P::kFArrays)
    return Fail("GUIPLINKDATA: F needs four arrays");
  // Each array holds blocks × size values. For example, 20 steps on 8 links need 160 values, and 0
  // steps need empty arrays.
  for (CORBA::ULong f = 0; f < P::kFArrays; ++f)
    if (static_cast<long>(r.F[f].length()) != blocks * size || !AllFinite(r.F[f]))
      return Fail("GUIPLINKDATA: F[" + std::to_string(f) + "] has " + std::to_string(r.F[f].length()) +
                  " values");
  if (blocks_out)
    *blocks_out = blocks;
  return ::testing::AssertionSuccess();
}

// GUIPSTATDATA(_1): numcars; one value in each real array, the stage start
// minute and its length in minutes among them.
inline ::testing::AssertionResult PredStat(const QELM::DBKRecord& r, long* start = nullptr,
                                           long* length = nullptr)
{
  using S = qelm_layout::PredStat;
  if (r.L.length() < S::kLArrays || !OneValue(r.L[S::kNumCars]))
    return Fail("GUIPSTATDATA: L[0] needs one value");
  if (r.F.length() < S::kFArrays)
    return Fail("GUIPSTATDATA: F needs five arrays");
  for (CORBA::ULong f = 0; f < S::kFArrays; ++f)
    if (!OneValue(r.F[f]) || !AllFinite(r.F[f]))
      return Fail("GUIPSTATDATA: F[" + std::to_string(f) + "] needs one finite value");
  // Both stage values arrive as floats. Start must fall inside a day's minutes, 0 through 1439.
  const float stageStart = r.F[S::kStageStart][0], stageLength = r.F[S::kStageLength][0];
  if (stageStart < 0 || stageStart >= 1440 || stageLength < 0)
    return Fail("GUIPSTATDATA: stage start or length out of range");
  if (start)
    *start = static_cast<long>(stageStart);
  if (length)
    *length = static_cast<long>(stageLength);
  return ::testing::AssertionSuccess();
}

// CCA_CORRECTION / CCB_UPDATED_SPEED: at least two real arrays, the
// module's one value among them.
inline ::testing::AssertionResult CCValue(const QELM::DBKRecord& r, float* value = nullptr)
{
  using C = qelm_layout::Consistency;
  // Only the length of F and the one value array are checked. Other arrays, such as the per-link
  // one, are left to the callers.
  if (r.F.length() < C::kFArrays || !OneValue(r.F[C::kValue]) || !AllFinite(r.F[C::kValue]))
    return Fail("consistency record: F[1] needs one finite value");
  if (value)
    *value = r.F[C::kValue][0];
  return ::testing::AssertionSuccess();
}

// GUISTLINKDATA: N, N link numbers in 1..links; N values in each real
// array.
inline ::testing::AssertionResult STLink(const QELM::DBKRecord& r, long links, long* n_out = nullptr)
{
  using ST = qelm_layout::STLink;
  // Only the first two integer arrays must be single values. The third holds the link numbers and
  // may have any length, including zero.
  if (r.L.length() < ST::kLArrays || !OneValue(r.L[ST::kLinks]) || !OneValue(r.L[ST::kObserved]))
    return Fail("GUISTLINKDATA: L needs three arrays, the first two of one value");
  const long n = r.L[ST::kObserved][0];
  const QELM::LongSeq& numbers = r.L[ST::kLinkNumbers];
  // N must equal the number of link numbers actually sent. If N is 0, the numbers array and every
  // real array must be empty.
  if (n < 0 || static_cast<long>(numbers.length()) != n)
    return Fail("GUISTLINKDATA: N " + std::to_string(n) + " but " + std::to_string(numbers.length()) +
                " link numbers");
  // Link numbers count from 1, so for 8 links the valid numbers run from 1 to 8 and 0 is refused.
  for (CORBA::ULong j = 0; j < numbers.length(); ++j)
    if (numbers[j] < 1 || numbers[j] > links)
      return Fail("GUISTLINKDATA: link number " + std::to_string(numbers[j]) + " outside 1.." +
                  std::to_string(links));
  if (r.F.length() < ST::kFArrays)
    return Fail("GUISTLINKDATA: F needs three arrays");
  // Every real array carries one finite value per observed link, in step with the link numbers.
  for (CORBA::ULong f = 0; f < ST::kFArrays; ++f)
    if (static_cast<long>(r.F[f].length()) != n || !AllFinite(r.F[f]))
      return Fail("GUISTLINKDATA: F[" + std::to_string(f) + "] has " + std::to_string(r.F[f].length()) +
                  " values");
  if (n_out)
    *n_out = n;
  return ::testing::AssertionSuccess();
}

}  // namespace shapes
