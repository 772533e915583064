/*
 * Turns the network data records into the exact text of each data file and writes that text. Each
 * *FileText function builds the whole file as one string: integers go through std::to_string and
 * reals through FormatRealC. Link-keyed files (names, detectors, cameras) start each line with two
 * fixed five-wide columns. Each Write* function only hands its text to ReplaceFileText, so
 * building and writing stay separate and the texts can be compared without touching disk.
 */
#include "NetworkFiles.h"

#include <cstdio>

#include "FileText.h"
#include "TextHelpers.h"

namespace {

// std::to_string of an int writes plain digits with a leading minus and no grouping, so integers
// need no locale handling.
std::string Int(int v)
{
  return std::to_string(v);
}

}  // namespace

std::string NetworkFileText(const NetworkFile& net)
{
  const NetworkHeader& h = net.header;
  // The header's node and link counts come from the header fields, not from the vector sizes, so a
  // header that disagrees with the records is written as it stands.
  std::string s = Int(h.nZones) + " " + Int(h.nNodes) + " " + Int(h.nLinks) + " " + Int(h.nNetworkParam) +
                  " " + Int(h.nSuperZoneFlag) + "\n";
  for (const auto& n : net.nodes)
    s += Int(n.nNumber) + " " + Int(n.nZone) + "\n";
  for (const auto& l : net.links) {
    s += Int(l.nFrom) + " " + Int(l.nTo) + " " + Int(l.nLeftBays) + " " + Int(l.nRightBays) + " " +
         Int(l.nLengthFeet) + " " + Int(l.nLanes) + " " + FormatRealC(l.dFlowModel) + " " +
         FormatRealC(l.dSpeedAdjust) + " " + FormatRealC(l.dSpeedLimit) + " " +
         FormatRealC(l.dMaxServiceFlow) + " " + FormatRealC(l.dSatFlow) + " " + Int(l.nLinkType) + " " +
         FormatRealC(l.dGrade) + "\n";
  }
  return s;
}

std::string SuperZoneFileText(const SuperZoneFile& sz)
{
  std::string s = Int(sz.nSuperZones) + "\n";
  // Values share one line separated by spaces, with a newline after the last: {3, 5, 7} gives "3 5
  // 7\n". An empty list writes no line at all.
  for (std::size_t i = 0; i < sz.zoneList.size(); ++i)
    s += Int(sz.zoneList[i]) + (i + 1 == sz.zoneList.size() ? "\n" : " ");
  for (std::size_t i = 0; i < sz.superZones.size(); ++i)
    s += Int(sz.superZones[i]) + (i + 1 == sz.superZones.size() ? "\n" : " ");
  return s;
}

std::string XYFileText(const std::vector<XYRecord>& xy)
{
  std::string s;
  for (const auto& r : xy)
    s += Int(r.nNode) + " " + FormatRealC(r.x) + " " + FormatRealC(r.y) + "\n";
  return s;
}

std::string LinkXYFileText(const std::vector<LinkShapeRecord>& shapes)
{
  std::string s;
  for (const auto& r : shapes) {
    // The point count is taken from the points vector, so exactly that many coordinate lines
    // follow this head line.
    s += Int(r.nFrom) + " " + Int(r.nTo) + " " + Int(static_cast<int>(r.points.size())) + "\n";
    for (const auto& p : r.points)
      s += FormatRealC(p.x) + " " + FormatRealC(p.y) + "\n";
  }
  return s;
}

namespace {

std::string LinkColumns(int from, int to)
{
  char buf[32];
  // Each number is right-aligned in five columns: from 12 to 345 gives "   12  345". A number
  // wider than five digits widens its field and shifts whatever follows.
  std::snprintf(buf, sizeof buf, "%5d%5d", from, to);
  return buf;
}

}  // namespace

std::string LinkNameFileText(const std::vector<LinkNameRecord>& names)
{
  std::string s;
  for (const auto& r : names)
    s += LinkColumns(r.nFrom, r.nTo) + r.name.substr(0, 39) + "\n";
  return s;
}

std::string DetectorFileText(const std::vector<LinkRef>& links)
{
  std::string s;
  for (const auto& r : links)
    s += LinkColumns(r.nFrom, r.nTo) + "\n";
  return s;
}

std::string CCTVFileText(const std::vector<CCTVRecord>& cameras)
{
  std::string s;
  for (const auto& r : cameras)
    s += LinkColumns(r.nFrom, r.nTo) + " " + r.address.substr(0, kCCTVFileAddressMax) + "\n";
  return s;
}

std::string ControlFileText(const ControlFile& control)
{
  // The count K comes first. An empty header writes "0\n" and no value line, because the loop
  // below then writes nothing.
  std::string s = Int(static_cast<int>(control.header.size())) + "\n";
  for (std::size_t i = 0; i < control.header.size(); ++i)
    s += FormatRealC(control.header[i]) + (i + 1 == control.header.size() ? "\n" : " ");
  for (const auto& r : control.nodes)
    s += FormatRealC(r.dFirst) + " " + Int(r.nControlType) + " " + FormatRealC(r.dThird) + " " +
         FormatRealC(r.dFourth) + "\n";
  return s;
}

bool WriteNetworkFile(const std::string& path, const NetworkFile& net)
{
  return ReplaceFileText(path, NetworkFileText(net));
}
bool WriteSuperZoneFile(const std::string& path, const SuperZoneFile& sz)
{
  return ReplaceFileText(path, SuperZoneFileText(sz));
}
bool WriteXYFile(const std::string& path, const std::vector<XYRecord>& xy)
{
  return ReplaceFileText(path, XYFileText(xy));
}
bool WriteLinkXYFile(const std::string& path, const std::vector<LinkShapeRecord>& shapes)
{
  return ReplaceFileText(path, LinkXYFileText(shapes));
}
bool WriteLinkNameFile(const std::string& path, const std::vector<LinkNameRecord>& names)
{
  return ReplaceFileText(path, LinkNameFileText(names));
}
bool WriteDetectorFile(const std::string& path, const std::vector<LinkRef>& links)
{
  return ReplaceFileText(path, DetectorFileText(links));
}
bool WriteCCTVFile(const std::string& path, const std::vector<CCTVRecord>& cameras)
{
  return ReplaceFileText(path, CCTVFileText(cameras));
}
bool WriteControlFile(const std::string& path, const ControlFile& control)
{
  return ReplaceFileText(path, ControlFileText(control));
}
