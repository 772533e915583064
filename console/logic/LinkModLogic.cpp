/*
 * Converts between a link's stored attributes and the link property dialog's whole-number members,
 * builds modification records from the controls and keeps them in g_LinkModArray, and writes those
 * records out as the estimation's network file. AddLinkMod and ChangeLinkMod both go through
 * BuildLinkMod, so a missing link or a bad time window leaves the array untouched. The list lines
 * and the file both read g_LinkModArray in its order. Nothing reaches the file until
 * WriteNewNetworkFileIn is called.
 */
#include "LinkModLogic.h"
#include "StringPrintf.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "CDrawLine.h"
#include "DialogLists.h"
#include "FileText.h"
#include "GlobalArrays.h"
#include "TextHelpers.h"

const char kLinkModInUseMessage[] = " Please ensure that the selected link is not within current time range";
const char kNewNetworkInUseMessage[] = " The file is in use";

namespace {

// Whole part of an attribute, kept within the int range.
int Whole(double v)
{
  // NaN is the only value not equal to itself; it becomes 0 before clamp and the cast can see it.
  // Otherwise 12.7 gives 12, -3.9 gives -3, and 1e12 clamps to INT_MAX.
  if (!(v == v))
    return 0;
  return static_cast<int>(
      std::clamp(std::trunc(v), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

std::string ClockOf(double minute)
{
  return FormatMinutes(Whole(minute), true);
}

}  // namespace

// The order is fixed by the stored type: item index = link type - 1, so "On Ramp" (item 2) is type
// 3 and "Off Ramp" type 4, the two types BuildLinkMod marks as ramps.
std::vector<std::string> LinkTypeItems()
{
  return {"Freeway", "Freeway w/Detector", "On Ramp",    "Off Ramp", "Arterial", "HOT", "Highway",
          "HOV",     "Freeway HOT",        "Freeway HOV"};
}

LinkModValues LinkModValuesOf(const CDrawLine& link, int speedAdjust)
{
  LinkModValues v;
  v.linkTypeIndex = link.m_nLinkType - 1;
  v.lanes = link.m_nLanes;
  v.length = Whole(link.m_dLength);
  // Right-turn bays live in m_fValue2 and left-turn bays in m_fValue1; BuildLinkMod writes them
  // back to the same fields, so both functions must keep this pairing.
  v.rightBays = Whole(link.m_fValue2);
  v.leftBays = Whole(link.m_fValue1);
  v.satFlow = Whole(link.m_fValue5);
  v.serviceFlow = Whole(link.m_dSatRate);
  v.speedLimit = Whole(link.m_dValue4);
  v.flowModel = Whole(link.m_fValue3);
  v.grade = Whole(link.m_fValue6);
  // The factor is never stored on a link, so it comes from the caller unchanged.
  v.speedAdjust = speedAdjust;
  return v;
}

std::unique_ptr<CDrawLine> BuildLinkMod(const LinkModControls& c, IMessageSink& sink)
{
  TimeWindow w;
  // LinkAndWindow shows the start/end message itself when the window is bad; a null here needs no
  // further message.
  const CDrawLine* link = LinkAndWindow(c.linkRow, c.startItem, c.endItem, w, sink);
  if (!link)
    return nullptr;
  const LinkModValues& v = c.values;
  auto r = std::make_unique<CDrawLine>();
  // Node numbers, node indexes and the link position come from the selected link, not the
  // controls, so the record always names an existing link; m_nIndex is what the list line and
  // LinkModLinkRow read back.
  r->m_nFromNode = link->m_nFromNode;
  r->m_nToNode = link->m_nToNode;
  r->m_nFromIndex = link->m_nFromIndex;
  r->m_nToIndex = link->m_nToIndex;
  r->m_nIndex = link->m_nIndex;
  r->m_dModStart = w.start;
  r->m_dModEnd = w.end;
  r->m_dLength = v.length;
  r->m_nLinkType = v.linkTypeIndex + 1;
  r->m_bRamp = r->m_nLinkType == 3 || r->m_nLinkType == 4;
  r->m_nLanes = v.lanes;
  r->m_fValue2 = static_cast<float>(v.rightBays);
  r->m_fValue1 = static_cast<float>(v.leftBays);
  // Zero left-turn bays leaves the flag false; any count from 1 up sets it.
  r->m_bValue1Set = v.leftBays >= 1;
  r->m_fValue5 = static_cast<float>(v.satFlow);
  r->m_dSatRate = v.serviceFlow;
  r->m_dValue4 = v.speedLimit;
  r->m_fValue3 = static_cast<float>(v.flowModel);
  r->m_fValue6 = static_cast<float>(v.grade);
  return r;
}

std::string LinkModListLine(const CDrawLine& r)
{
  // m_nIndex counts from 0 but the list counts from 1: a record for link position 0 reads "Link
  // No.   1".
  return StringPrintf("Link No.%4d: %4d->%4d, Time:[%s,%s]", r.m_nIndex + 1, r.m_nFromNode, r.m_nToNode,
                      ClockOf(r.m_dModStart).c_str(), ClockOf(r.m_dModEnd).c_str());
}

std::vector<std::string> LinkModListLines()
{
  std::vector<std::string> lines;
  for (const auto& r : g_LinkModArray)
    lines.push_back(LinkModListLine(*r));
  return lines;
}

int LinkModLinkRow(int position)
{
  const CDrawLine* r = g_LinkModArray.GetAt(position);
  // The stored position is returned only while the network still has a link at it.
  return r && LinkAtRow(r->m_nIndex) ? r->m_nIndex : -1;
}

bool AddLinkMod(const LinkModControls& c, IMessageSink& sink)
{
  std::unique_ptr<CDrawLine> r = BuildLinkMod(c, sink);
  if (!r)
    return false;
  g_LinkModArray.Add(std::move(r));
  return true;
}

bool ChangeLinkMod(int position, const LinkModControls& c, IMessageSink& sink)
{
  // The position is checked before building, so a bad position shows no time message.
  if (!g_LinkModArray.GetAt(position))
    return false;
  std::unique_ptr<CDrawLine> r = BuildLinkMod(c, sink);
  if (!r)
    return false;
  // The new record takes the old one's position, keeping the array in step with the dialog's list
  // rows.
  g_LinkModArray.RemoveAt(position);
  g_LinkModArray.InsertAt(position, r.release());
  return true;
}

bool DeleteLinkMod(int position, int currentMinute, IMessageSink& sink)
{
  const CDrawLine* r = g_LinkModArray.GetAt(position);
  if (!r)
    return false;
  // A record in force now is deleted too, after the warning.
  if (r->m_dModStart <= currentMinute && currentMinute <= r->m_dModEnd)
    sink.ShowMessage(kLinkModInUseMessage);
  // Both bounds count: for a window [10, 20] the warning shows at minutes 10 and 20 but not at 21;
  // the record is removed in every case.
  g_LinkModArray.RemoveAt(position);
  return true;
}

std::string NewNetworkFileText()
{
  // The first line holds the record count, not the line count: three records give "3" followed by
  // six data lines.
  std::string out = StringPrintf("%d\n", g_LinkModArray.GetSize());
  for (const auto& r : g_LinkModArray) {
    // The float members are widened to double for the variadic format; %7.0f prints length and
    // flows as whole numbers.
    const std::string line =
        StringPrintf("%7d   %7d  %7.1f  %7.1f   %7.0f  %3d %3.0f %7.0f %7.0f\n", r->m_nFromNode, r->m_nToNode,
                     r->m_dModStart, r->m_dModEnd, r->m_dLength, r->m_nLanes,
                     static_cast<double>(r->m_fValue3), static_cast<double>(r->m_fValue5), r->m_dSatRate);
    // The estimation module reads each record as two identical lines.
    out += line;
    out += line;
  }
  return out;
}

bool WriteNewNetworkFile(const std::filesystem::path& path, std::string* reason)
{
  return ReplaceFileText(path.string(), NewNetworkFileText(), reason);
}

bool WriteNewNetworkFileIn(const std::filesystem::path& runDir, IMessageSink& sink)
{
  const std::filesystem::path path = runDir / "estimate" / "new_network.dat";
  std::string reason;
  if (WriteNewNetworkFile(path, &reason))
    return true;
  // The fixed in-use text comes first, then the path and reason from the failed write.
  sink.ShowMessage(std::string(kNewNetworkInUseMessage) + "\n" + CannotWriteMessage(path.string(), reason));
  return false;
}
