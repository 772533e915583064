/*
 * Loads a traffic network from the files of the data directory into the global node, link, camera
 * and sign arrays, and keeps the tables that find nodes and links by number. ReadProjectFiles
 * empties the earlier load, then reads network.dat (header, super-zones, node block, link block),
 * xy.dat for node positions and the view scale, linkxy.dat for link shapes, the name, detector and
 * camera lines, and control.dat, before the scheduler, real-time reader, incident and sign lists.
 * A node number maps to its block position through m_NodeIndex; each node's out-links sit in a
 * fixed row of kMaxOutLinks slots in m_OutNode and m_OutLink, counted by m_OutCount. Load errors
 * go through Fail, or through EndLoad and FindNodeIndex, which end the program; text goes to the
 * sinks given to SetSinks, else to stderr.
 */
#include "CProject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "CDrawLine.h"
#include "CDrawObj.h"
#include "FieldReaders.h"
#include "FileHandle.h"
#include "NetworkFiles.h"
#include "ResultStores.h"
#include "StringPrintf.h"

// The project object the program's loads, lookups and messages run through.
CProject g_Project;

namespace {

using fields::TruncateToInt;

// Reads N values into v; false when the file ends first.
template <std::size_t N>
bool ReadValues(std::FILE* f, double (&v)[N])
{
  // Values read before a missing one stay in v; every caller treats the whole record as absent
  // when this returns false.
  for (double& x : v) {
    std::optional<double> r = fields::NextReal(f);
    if (!r)
      return false;
    x = *r;
  }
  return true;
}

ColorRef RandomColour()
{
  // Each channel is std::rand() scaled to 0..255 and truncated; a draw of RAND_MAX / 2 gives 127.
  auto draw = [] { return static_cast<int>(std::rand() * 1.0 / RAND_MAX * 255.0); };
  int r = draw();
  int g = draw();
  int b = draw();
  // Red goes in the low byte, green in the next and blue in the third.
  return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) | (static_cast<ColorRef>(b) << 16);
}

// Sizes include the terminating null, hence one more than the characters kept.
constexpr std::size_t kLinkNameLine = 200;  // 199 characters of a LinkName.dat line
constexpr std::size_t kLinkMarkLine = 400;  // 399 of a Detector.dat or CCTV.dat line

}  // namespace

// Every node-table entry starts at -1, the value LookupNodeIndex passes on for a number no node
// uses.
CProject::CProject() : m_NodeIndex(kMaxNodeTable, -1)
{
  for (int i = 0; i < 10; ++i) {
    m_OutputOption[0][i] = 1;
    m_OutputOption[1][i] = 10;
  }
  // The calloc'd table starts all zero; if it cannot be had, m_ODTable stays null and ODEntry and
  // SetODEntry answer 0 and false.
  m_ODTable.reset(static_cast<double*>(
      std::calloc(static_cast<std::size_t>(kODSlots) * kMaxZones * kMaxZones, sizeof(double))));
  ClearModuleFlags();
}

CProject::~CProject()
{
  // The observation thread is stopped by its own object: at program end the
  // order in which the globals go is not fixed, so it is not touched here.
  m_Paths.RemoveAll();
}

void CProject::ShowStatus(const std::string& text)
{
  // The text is kept even with no status sink attached.
  m_szStatus = text;
  if (m_pStatusBar)
    m_pStatusBar->SetStatusText(text);
}

void CProject::ShowMessage(const std::string& text)
{
  if (m_pMessageSink)
    m_pMessageSink->ShowMessage(text);
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}

void CProject::SetSinks(IStatusSink* status, IMessageSink* messages, ExitHandler exit)
{
  m_pStatusBar = status;
  m_pMessageSink = messages;
  m_ExitHandler = std::move(exit);
}

// When the exit handler returns, m_bEnded tells the loaders that the program was asked to end;
// std::exit never returns, so the flag matters only with a handler.
void CProject::EndProgram(int status)
{
  if (m_ExitHandler)
    m_ExitHandler(status);
  else
    std::exit(status);
  m_bEnded = true;
}

double CProject::ODEntry(int slot, int i, int j) const
{
  if (slot < 0 || slot >= kODSlots || i < 0 || i >= kMaxZones || j < 0 || j >= kMaxZones || !m_ODTable)
    return 0.0;
  // Slot-major layout: slot 1, row 2, column 3 is at (1 * kMaxZones + 2) * kMaxZones + 3.
  // Out-of-range indices read as 0.
  return m_ODTable[(static_cast<std::size_t>(slot) * kMaxZones + i) * kMaxZones + j];
}

bool CProject::SetODEntry(int slot, int i, int j, double value)
{
  if (slot < 0 || slot >= kODSlots || i < 0 || i >= kMaxZones || j < 0 || j >= kMaxZones || !m_ODTable)
    return false;
  m_ODTable[(static_cast<std::size_t>(slot) * kMaxZones + i) * kMaxZones + j] = value;
  return true;
}

bool CProject::SetODSize(int zones)
{
  // Any size from 0 to kMaxZones inclusive is accepted.
  if (zones < 0 || zones > kMaxZones)
    return false;
  m_ODSize = zones;
  return true;
}

std::string CProject::DataPath(const char* name) const
{
  return m_szDataDir + "/" + name;
}

void CProject::FreeTables()
{
  m_pNodeZone.reset();
  m_pZoneSuperZone.reset();
  m_pZoneList.reset();
  m_pSuperZoneColor.reset();
}

void CProject::ClearNetworkArrays()
{
  // The real-time reader is stopped before any array is emptied, so its thread is not marking
  // links (m_bObserved) while they are removed; selections go before the arrays they point into.
  StopRealTimeReader();
  g_SelectedCCTVs.clear();
  g_SelectedNodes.clear();
  g_SelectedLinks.clear();
  g_LineArray.RemoveAll();
  g_NodeArray.RemoveAll();
  g_CCTVArray.RemoveAll();
  g_IncidentArray.RemoveAll();
  g_VMSArray.RemoveAll();
  g_VMSArrayPredict.RemoveAll();
  g_VMSArrayPredict1.RemoveAll();
}

// Resets every table a load fills, so a load stopped partway leaves nothing for the next one to
// trip over.
void CProject::ClearForLoad()
{
  // A load begins from empty arrays: what an earlier, stopped load appended
  // goes away.
  ClearNetworkArrays();
  FreeTables();
  std::fill(m_NodeIndex.begin(), m_NodeIndex.end(), -1);
  m_NodeNumber.clear();
  m_OutNode.clear();
  m_OutLink.clear();
  m_OutCount.clear();
  m_bProjectLoaded = false;
  m_nMaxNodeNumber = 0;
  m_nNodeCount = 0;
  m_ODSize = 0;
  m_nSuperZoneCount = 0;
  m_unreadScenarioFiles.clear();
}

// An empty message shows nothing; it is used where FindNodeIndex has already shown one. Always
// false, so callers can write return Fail(...).
bool CProject::Fail(LoadResult why, const std::string& message)
{
  if (!message.empty())
    ShowMessage(message);
  m_LastLoadResult = why;
  return false;
}

int CProject::LookupNodeIndex(int number) const
{
  // Gives -1 before the node block is complete (m_nNodeCount still 0), for a negative or too large
  // number, and for an in-range number no node uses.
  if (m_nNodeCount <= 0 || number < 0 || number > m_nMaxNodeNumber ||
      number >= static_cast<int>(m_NodeIndex.size()))
    return -1;
  return m_NodeIndex[static_cast<std::size_t>(number)];
}

// The code only picks the message's wording; every miss ends the program with kExitBadNode, and -1
// comes back only when the exit handler returns.
int CProject::FindNodeIndex(int number, int code)
{
  int idx = LookupNodeIndex(number);
  if (idx >= 0)
    return idx;
  switch (code) {
  case kNodeCodeLinkBlock:
    ShowMessage(StringPrintf("Node %d in the link block of file network.dat has not been defined.", number));
    break;
  case kNodeCodeXY:
    ShowMessage(StringPrintf("Node %d in file xy.dat has not been defined in file network.dat.", number));
    break;
  case kNodeCodeLinkXY:
    ShowMessage(StringPrintf("Node %d in file linkxy.dat has not been defined in file network.dat.", number));
    break;
  default: ShowMessage(StringPrintf("A node %d cannot be found.", number)); break;
  }
  EndProgram(kExitBadNode);
  return -1;
}

// A node's out-link row is its position in the node block, so rows exist only for known nodes.
std::size_t CProject::OutRow(int from) const
{
  const int idx = LookupNodeIndex(from);
  if (idx < 0 || static_cast<std::size_t>(idx) >= m_OutCount.size())
    return kNoOutRow;
  return static_cast<std::size_t>(idx);
}

int CProject::FindLinkIndex(int from, int to) const
{
  // Slots are searched in file order, so of several parallel links from -> to the first one read
  // is returned.
  const std::size_t row = OutRow(from);
  if (row == kNoOutRow)
    return -1;
  const std::size_t first = row * kMaxOutLinks;
  // The count is clipped to kMaxOutLinks so the search never runs into the next node's row.
  const std::size_t end = first + static_cast<std::size_t>(std::min(m_OutCount[row], kMaxOutLinks));
  for (std::size_t i = first; i < end; ++i)
    if (m_OutNode[i] == to)
      return m_OutLink[i];
  return -1;
}

// Unlike FindLinkIndex, every link from -> to is visited, in file order.
void CProject::ForEachLink(int from, int to, const std::function<void(int)>& fn) const
{
  const std::size_t row = OutRow(from);
  if (row == kNoOutRow)
    return;
  const std::size_t first = row * kMaxOutLinks;
  const std::size_t end = first + static_cast<std::size_t>(std::min(m_OutCount[row], kMaxOutLinks));
  for (std::size_t i = first; i < end; ++i)
    if (m_OutNode[i] == to)
      fn(m_OutLink[i]);
}

int CProject::ReadLine(std::FILE* f, char* buf, std::size_t size)
{
  // -1 at end of file, 1 for any line read, empty ones included.
  return fields::ReadLineChars(f, buf, size) == EOF ? -1 : 1;
}

bool CProject::IsFort911Empty() const
{
  // A missing fort.911 counts as empty, the same as one of zero bytes.
  struct stat st;
  if (::stat(DataPath("fort.911").c_str(), &st) != 0)
    return true;
  return st.st_size == 0;
}

void CProject::ColourSuperZones(int count)
{
  m_nSuperZoneCount = count;
  // count + 1 colours, indices 0..count, so super-zone 0 gets a colour as well.
  m_pSuperZoneColor.reset(new ColorRef[static_cast<std::size_t>(count) + 1]);
  for (int i = 0; i <= count; ++i)
    m_pSuperZoneColor[i] = RandomColour();
}

bool CProject::ReadSuperZones(int zones)
{
  // Fallback: every zone is its own super-zone, with zones + 1 random colours.
  auto perZone = [this, zones] {
    ColourSuperZones(zones);
    for (int i = 1; i <= zones; ++i)
      m_pZoneSuperZone[i] = i;
  };
  // Only a super-zone flag of 1 in the network header reads SuperZone.dat.
  if (m_nSuperZoneFlag != 1) {
    perZone();
    return true;
  }
  ShowStatus("  Reading superzone.dat");
  std::string path = DataPath("SuperZone.dat");
  UniqueFile file = OpenFile(path, "r");
  if (!file) {
    ShowMessage(StringPrintf("Cannot open %s", path.c_str()));
    perZone();
    return true;
  }
  std::FILE* f = file.get();
  // The file holds the super-zone count, then the zone numbers, then one super-zone per zone,
  // paired by position: with zones 1, 3, 2 and values 5, 5, 4, zone 2 joins super-zone 4.
  std::optional<double> count = fields::NextReal(f);
  int s = count ? TruncateToInt(*count) : -1;
  if (s < 0 || s > kMaxSuperZones) {
    ShowMessage(StringPrintf(
        "File SuperZone.dat does not give a number of super-zones from 0 to %d.\nPlease check it.",
        kMaxSuperZones));
    perZone();
    return true;
  }
  ColourSuperZones(s);
  const std::string shortText =
      StringPrintf("File SuperZone.dat ends before its %d zones.\nPlease check it.", zones);
  // A short or bad file keeps what was assigned so far; zones not reached stay in super-zone 0, as
  // their table was zeroed. The load goes on in every case.
  for (int i = 1; i <= zones; ++i) {
    std::optional<double> zone = fields::NextReal(f);
    if (!zone) {
      ShowMessage(shortText);
      return true;
    }
    m_pZoneList[i] = TruncateToInt(*zone);
  }
  for (int i = 1; i <= zones; ++i) {
    std::optional<double> value = fields::NextReal(f);
    if (!value) {
      ShowMessage(shortText);
      return true;
    }
    int zone = m_pZoneList[i];
    int super = TruncateToInt(*value);
    if (zone < 0 || zone > zones) {
      ShowMessage(StringPrintf("Zone %d in file SuperZone.dat is out of the range 0 to %d.\nPlease check it.",
                               zone, zones));
      return true;
    }
    if (super < 0 || super > s) {
      ShowMessage(StringPrintf(
          "Super-zone %d in file SuperZone.dat is out of the range 0 to %d.\nPlease check it.", super, s));
      return true;
    }
    m_pZoneSuperZone[zone] = super;
  }
  return true;
}

bool CProject::EndLoad(const std::string& message)
{
  ShowMessage(message);
  EndProgram(kExitBadNode);
  m_LastLoadResult = LoadResult::Ended;
  return false;
}

// The tables are sized one past the zone count so zones can be indexed 1..zones; super-zones are
// read before CreateNodes, which copies each node's super-zone.
bool CProject::ReadNetwork()
{
  std::string path = DataPath("network.dat");
  UniqueFile file = OpenFile(path, "r");
  if (!file)
    return Fail(LoadResult::NoNetwork, StringPrintf("Cannot open %s", path.c_str()));
  int zones = 0, nodes = 0, links = 0;
  if (!ReadNetworkHeader(file.get(), zones, nodes, links))
    return false;
  m_pNodeZone.reset(new int[static_cast<std::size_t>(nodes) + 1]());
  m_NodeNumber.assign(static_cast<std::size_t>(nodes), 0);
  m_pZoneSuperZone.reset(new int[static_cast<std::size_t>(zones) + 1]());
  m_pZoneList.reset(new int[static_cast<std::size_t>(zones) + 1]());
  ReadSuperZones(zones);
  if (!ReadNodeBlock(file.get(), nodes, zones))
    return false;
  CreateNodes();
  return ReadLinkBlock(file.get(), links);
}

bool CProject::ReadNetworkHeader(std::FILE* f, int& zones, int& nodes, int& links)
{
  // Five header values: zones, nodes, links, a network parameter and the super-zone flag.
  double h[5];
  if (!ReadValues(f, h))
    return Fail(LoadResult::BadData, "File network.dat ends inside its header.\nPlease check it.");
  zones = TruncateToInt(h[0]);
  nodes = TruncateToInt(h[1]);
  links = TruncateToInt(h[2]);
  if (zones < 0 || zones > kMaxZones)
    return Fail(LoadResult::BadData,
                StringPrintf("File network.dat gives %d zones; at most %d are allowed.\nPlease check it.",
                             zones, kMaxZones));
  if (nodes < 0 || nodes > kMaxNodeRecords)
    return Fail(LoadResult::BadData,
                StringPrintf("File network.dat gives %d nodes; at most %d are allowed.\nPlease check it.",
                             nodes, kMaxNodeRecords));
  if (links < 0)
    return Fail(LoadResult::BadData,
                StringPrintf("File network.dat gives %d links.\nPlease check it.", links));
  // The OD matrix takes the network's zone count.
  m_ODSize = zones;
  m_nNodeCount = 0;  // set once the node block is read
  m_nNetworkParam = TruncateToInt(h[3]);
  m_nSuperZoneFlag = TruncateToInt(h[4]);
  return true;
}

bool CProject::ReadNodeBlock(std::FILE* f, int nodes, int zones)
{
  // Each node record is its number and zone; its place in the block becomes its index in every
  // node table.
  for (int i = 0; i < nodes; ++i) {
    double v[2];
    if (!ReadValues(f, v))
      return Fail(
          LoadResult::BadData,
          StringPrintf("File network.dat ends after %d of its %d nodes.\nPlease check it.", i, nodes));
    int number = TruncateToInt(v[0]);
    // A number at or past kNodeNumberLimit ends the program rather than failing the load.
    if (number >= kNodeNumberLimit)
      return EndLoad("Please ensure that the node number in file network.dat is less than 899999.");
    if (number < 0)
      return EndLoad(
          StringPrintf("Please ensure that the node numbers in file network.dat lie from 0 to %d (node %d).",
                       kMaxNodeTable - 1, number));
    int zone = TruncateToInt(v[1]);
    if (zone < 0 || zone > zones)
      return Fail(LoadResult::BadData,
                  StringPrintf(
                      "Zone %d of node %d in file network.dat is out of the range 0 to %d.\nPlease check it.",
                      zone, number, zones));
    m_NodeNumber[i] = number;
    m_nMaxNodeNumber = std::max(m_nMaxNodeNumber, number);
    // A repeated number overwrites the earlier entry, so lookups find the later node.
    m_NodeIndex[static_cast<std::size_t>(number)] = i;
    m_pNodeZone[i] = zone;
  }
  // Set only after the whole block, so node lookups during the block all miss.
  m_nNodeCount = nodes;
  // The out-link tables, once every node is known to be there.
  m_OutCount.assign(static_cast<std::size_t>(nodes), 0);
  m_OutNode.assign(static_cast<std::size_t>(nodes) * kMaxOutLinks, 0);
  m_OutLink.assign(static_cast<std::size_t>(nodes) * kMaxOutLinks, 0);
  return true;
}

void CProject::CreateNodes()
{
  // Nodes are added in block order, so g_NodeArray positions equal the node indices used by every
  // table.
  for (int i = 0; i < m_nNodeCount; ++i) {
    auto* node = new CDrawNode;
    node->m_nNodeNumber = m_NodeNumber[i];
    node->m_nZone = m_pNodeZone[i];
    node->m_nSuperZone = m_pZoneSuperZone[m_pNodeZone[i]];
    node->m_nIndex = i;
    g_NodeArray.Add(node);
  }
}

bool CProject::ReadLinkBlock(std::FILE* f, int links)
{
  for (int k = 0; k < links; ++k) {
    // Thirteen values per link: from, to, left and right bays, length, lanes, flow model, then
    // speed limit, saturation rate, saturation flow, type and grade at 8 to 12.
    double v[13];
    if (!ReadValues(f, v))
      return Fail(
          LoadResult::BadData,
          StringPrintf("File network.dat ends after %d of its %d links.\nPlease check it.", k, links));
    int from = TruncateToInt(v[0]);
    int to = TruncateToInt(v[1]);
    int fromIndex = FindNodeIndex(from, kNodeCodeLinkBlock);
    if (fromIndex < 0)
      return Fail(LoadResult::Ended, "");
    int toIndex = FindNodeIndex(to, kNodeCodeLinkBlock);
    if (toIndex < 0)
      return Fail(LoadResult::Ended, "");
    // The link goes into the next free slot of its from-node's row; a full row fails the load
    // before the link is built.
    int& outCount = m_OutCount[static_cast<std::size_t>(fromIndex)];
    if (outCount >= kMaxOutLinks)
      return Fail(LoadResult::BadData,
                  StringPrintf("Node %d has more than %d out-links in file network.dat.\nPlease check it.",
                               from, kMaxOutLinks));
    // Construction reads g_LineArray's size as m_nIndex, so the link built for record k gets index
    // k as long as every earlier one was added.
    auto line = std::make_unique<CDrawLine>();
    line->m_nFromNode = from;
    line->m_nToNode = to;
    line->m_nFromIndex = fromIndex;
    line->m_nToIndex = toIndex;
    int leftBays = TruncateToInt(v[2]);
    line->m_fValue1 = static_cast<float>(leftBays);
    line->m_bValue1Set = leftBays >= 1;
    line->m_fValue2 = static_cast<float>(TruncateToInt(v[3]));
    // Length in feet, truncated to a whole number.
    line->m_dLength = TruncateToInt(v[4]);
    line->m_nLanes = TruncateToInt(v[5]);
    line->m_fValue3 = static_cast<float>(v[6]);
    line->m_dValue4 = v[8];
    line->m_dSatRate = v[9];
    line->m_fValue5 = static_cast<float>(v[10]);
    line->m_nLinkType = TruncateToInt(v[11]);
    line->m_bRamp = line->m_nLinkType == 3 || line->m_nLinkType == 4;
    line->m_fValue6 = static_cast<float>(v[12]);
    const std::size_t slot =
        static_cast<std::size_t>(fromIndex) * kMaxOutLinks + static_cast<std::size_t>(outCount);
    m_OutNode[slot] = to;
    // The slot keeps the link's position in the block, which is its position in g_LineArray.
    m_OutLink[slot] = k;
    ++outCount;
    g_LineArray.Add(line.release());
  }
  return true;
}

bool CProject::ReadXY()
{
  UniqueFile file = OpenFile(DataPath("xy.dat"), "r");
  // Without xy.dat the load goes on with nodes at their default positions and links without
  // shapes.
  if (!file)
    return true;
  std::FILE* f = file.get();
  int nodes = m_nNodeCount;

  // First pass: the bounds of all records read, y flipped by m_nYSign, so the second pass can
  // scale to them.
  double minX = 4294967295.0, minY = 4294967295.0;
  double maxX = -4294967295.0, maxY = -4294967295.0;
  int seen = 0;
  for (int i = 0; i < nodes; ++i) {
    double v[3];
    if (!ReadValues(f, v))
      break;
    double x = v[1], y = v[2] * m_nYSign;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    ++seen;
  }
  if (seen == 0)
    minX = maxX = minY = maxY = 0.0;
  m_dMinX = minX;
  m_dMaxX = maxX;
  m_dMinY = minY;
  m_dMaxY = maxY;
  double width = 800.0;
  // The view is 800 wide and 580 high less two margins; the smaller axis scale keeps the shape.
  // extX 1600, extY 400, margin 40: scale x 0.5, scale y 1.25, scale 0.5.
  double height = 580.0 - 2 * m_dMargin;
  double extX = maxX - minX;
  double extY = maxY - minY;
  // An extent of zero (one node, or all nodes in a line) sets no scale.
  m_dScaleX = extX > 0.0 ? width / extX : 0.0;
  m_dScaleY = extY > 0.0 ? height / extY : 0.0;
  if (m_dScaleX > 0.0 && m_dScaleY > 0.0)
    m_dScale = std::min(m_dScaleX, m_dScaleY);
  else if (m_dScaleX > 0.0)
    m_dScale = m_dScaleX;
  else if (m_dScaleY > 0.0)
    m_dScale = m_dScaleY;
  else
    m_dScale = 1.0;
  // A network taller than wide is centred across: extX 100, extY 200, height 500 give scale 2.5
  // and offset 400 - 125 = 275.
  m_dOffsetX = extX > extY ? 0.0 : width / 2 - extX * m_dScale / 2;

  std::rewind(f);
  for (int i = 0; i < nodes; ++i) {
    double v[3];
    // A node number of -1 marks the end of the records; fewer records than nodes fails the load.
    if (!ReadValues(f, v) || v[0] == -1.0) {
      ShowMessage(
          StringPrintf("Only %d nodes are found in file xy.dat.\nThe GUI expects %d nodes defined in this "
                       "file.\nPlease check it.",
                       i, nodes));
      m_LastLoadResult = LoadResult::XYShort;
      return false;
    }
    const double x = v[1], y = v[2];
    int idx = FindNodeIndex(TruncateToInt(v[0]), kNodeCodeXY);
    if (idx < 0) {
      m_LastLoadResult = LoadResult::Ended;
      return false;
    }
    // Positions are relative to the minimum corner, in view units.
    if (CDrawNode* node = g_NodeArray.GetAt(idx))
      node->m_ptPos = {(x - m_dMinX) * m_dScale, (y * m_nYSign - m_dMinY) * m_dScale};
  }
  // Each link starts as a straight stroke between its end nodes; linkxy.dat may replace it.
  for (const auto& line : g_LineArray) {
    const CDrawNode* a = g_NodeArray.GetAt(line->m_nFromIndex);
    const CDrawNode* b = g_NodeArray.GetAt(line->m_nToIndex);
    if (a && b)
      line->SetShape({a->m_ptPos, b->m_ptPos});
  }
  return true;
}

bool CProject::ReadLinkXY()
{
  UniqueFile file = OpenFile(DataPath("linkxy.dat"), "r");
  if (!file)
    return true;
  std::FILE* f = file.get();
  // Sums the drawn length over the file length for each reshaped link.
  double sum = 0.0;
  for (;;) {
    std::optional<double> first = fields::NextReal(f);
    // Records are from, to, point count, then that many x, y pairs; -1 or end of file stops the
    // reading.
    if (!first || *first == -1.0)
      break;
    double v[2];
    if (!ReadValues(f, v)) {
      ShowMessage("File linkxy.dat ends inside a link record.\nPlease check it.");
      return true;
    }
    int from = TruncateToInt(*first), to = TruncateToInt(v[0]), n = TruncateToInt(v[1]);
    if (FindNodeIndex(from, kNodeCodeLinkXY) < 0 || FindNodeIndex(to, kNodeCodeLinkXY) < 0) {
      m_LastLoadResult = LoadResult::Ended;
      return false;
    }
    // The points are read once and given to every link with these end nodes.
    std::vector<WorldPoint> pts;
    for (int j = 0; j < n; ++j) {
      double xy[2];
      if (!ReadValues(f, xy)) {
        ShowMessage(StringPrintf(
            "File linkxy.dat ends inside the %d points of link %d->%d.\nPlease check it.", n, from, to));
        return true;
      }
      // Shape points get the same transform as the nodes of xy.dat.
      pts.push_back({(xy[0] - m_dMinX) * m_dScale, (xy[1] * m_nYSign - m_dMinY) * m_dScale});
    }
    int matches = 0;
    ForEachLink(from, to, [&](int k) {
      CDrawLine* line = g_LineArray.GetAt(k);
      if (!line)
        return;
      ++matches;
      // A record of fewer than two points still counts as a match but leaves the straight shape.
      if (pts.size() < 2)
        return;
      line->SetShape(pts);
      if (line->m_dLength > 0.0)
        sum += line->ShapeLength() / line->m_dLength;
    });
    // An unknown link stops reading the file; shapes already set stay.
    if (matches == 0) {
      ShowMessage(StringPrintf(
          "Link %d->%d in file Linkxy.dat has not been defined in file network.dat.\nPlease check it.", from,
          to));
      return true;
    }
    if (pts.size() < 2)
      ShowMessage(
          StringPrintf("Link %d->%d in file linkxy.dat has fewer than two points; it keeps its straight "
                       "shape.\nPlease check it.",
                       from, to));
  }
  if (g_LineArray.GetSize() > 0)
    g_LinkShapeRatio = sum / g_LineArray.GetSize();
  return true;
}

namespace {

// Reads the lines of a LinkName.dat, Detector.dat or CCTV.dat; calls
// onLine(from, to, rest) for each non-empty line, and mark(link) for every
// link from -> to. A line without a link shows the message and ends the
// reading of the file.
template <class OnLine, class Mark>
void ReadLinkLines(CProject& project, const char* name, std::size_t lineSize, OnLine onLine, Mark mark)
{
  std::string path = project.DataPath(name);
  UniqueFile file = OpenFile(path, "r");
  if (!file)
    return;
  std::vector<char> buf(lineSize);
  while (CProject::ReadLine(file.get(), buf.data(), buf.size()) != -1) {
    if (buf[0] == '\0')
      continue;
    // p is passed on as ParseLinkLineNumbers leaves it and reaches onLine as the text after the
    // numbers.
    const char* p = buf.data();
    int from = 0, to = 0;
    bool parsed = ParseLinkLineNumbers(p, from, to);
    // onLine runs before the match check, so what it adds stays even when the line then stops the
    // reading.
    if (parsed)
      onLine(from, to, buf.data(), p);
    int matches = 0;
    if (parsed)
      project.ForEachLink(from, to, [&](int k) {
        if (CDrawLine* line = g_LineArray.GetAt(k)) {
          mark(*line, buf.data());
          ++matches;
        }
      });
    if (matches == 0) {
      project.ShowMessage(
          StringPrintf("Link %d->%d in file %s has not been defined in file network.dat. \nPlease check it.",
                       from, to, name));
      return;
    }
  }
}

}  // namespace

bool CProject::ReadLinkName()
{
  ReadLinkLines(
      *this, "LinkName.dat", kLinkNameLine, [](int, int, const char*, const char*) {},
      [](CDrawLine& line, const char* text) {
        std::size_t len = std::strlen(text);
        line.m_szName = len > 10 ? std::string(text + 10, std::min(len - 10, kLinkNameMax)) : std::string();
      });
  return true;
}

bool CProject::ReadDetector()
{
  ReadLinkLines(
      *this, "Detector.dat", kLinkMarkLine, [](int, int, const char*, const char*) {},
      [](CDrawLine& line, const char*) { line.m_bHasDetector = true; });
  return true;
}

bool CProject::ReadCCTV()
{
  ReadLinkLines(
      *this, "CCTV.dat", kLinkMarkLine,
      [](int from, int to, const char*, const char* rest) {
        // The camera's address is the first blank-free word after the link numbers, at most
        // kCCTVFileAddressMax characters.
        while (*rest == ' ' || *rest == '\t')
          ++rest;
        std::size_t n = 0;
        while (rest[n] && rest[n] != ' ' && rest[n] != '\t' && n < kCCTVFileAddressMax)
          ++n;
        auto* cam = new CDrawCCTV;
        cam->m_bIconPlaced = false;  // until PlaceCameraIcons finds its link
        cam->m_nLinkFromNode = from;
        cam->m_nLinkToNode = to;
        cam->m_szAddress.assign(rest, n);
        g_CCTVArray.Add(cam);
      },
      [](CDrawLine& line, const char*) { line.m_bHasCCTV = true; });
  // Icons are placed once all cameras of the file are in g_CCTVArray.
  PlaceCameraIcons();
  return true;
}

bool CProject::ReadControl()
{
  UniqueFile file = OpenFile(DataPath("control.dat"), "r");
  if (!file)
    return true;
  std::FILE* f = file.get();
  const std::string shortText = StringPrintf(
      "File control.dat ends before the control types of all %d nodes.\nPlease check it.", m_nNodeCount);
  // A count of leading values comes first; they are read and dropped.
  std::optional<int> k = fields::NextUnsignedInt(f);
  if (!k) {
    ShowMessage(shortText);
    return true;
  }
  for (int i = 0; i < *k; ++i)
    if (!fields::NextReal(f)) {
      ShowMessage(shortText);
      return true;
    }
  // Control records are taken by node position, not number: four values each, the second being the
  // control type.
  for (int i = 0; i < m_nNodeCount; ++i) {
    CDrawNode* node = g_NodeArray.GetAt(i);
    if (!node)
      break;
    node->m_nNodeNumber = m_NodeNumber[i];
    std::optional<int> type;
    if (!fields::NextReal(f) || !(type = fields::NextUnsignedInt(f)) || !fields::NextReal(f) ||
        !fields::NextReal(f)) {
      ShowMessage(shortText);
      return true;
    }
    node->m_nControlType = *type;
  }
  return true;
}

bool CProject::LoadNetworkData()
{
  // Unread scenario files are reported whether or not the load succeeded.
  const bool ok = ReadProjectFiles();
  TellUnreadScenarioFiles();
  return ok;
}

bool CProject::ReadProjectFiles()
{
  // Cleared so that only an end asked for during this load stops it.
  m_bEnded = false;
  m_LastLoadResult = LoadResult::NotRun;
  ClearForLoad();

  ShowStatus("  Reading network.dat");
  // Reset so a network without a header flag does not inherit the last load's super-zones.
  m_nSuperZoneFlag = 0;
  if (!ReadNetwork())
    return false;

  ShowStatus("  Reading xy.dat");
  if (!ReadXY())
    return false;

  ShowStatus("  Reading linkxy.dat");
  // Its result is not checked; only an end of the program, seen through m_bEnded, stops the load
  // here.
  ReadLinkXY();
  if (m_bEnded)
    return Fail(LoadResult::Ended, "");
  ShowStatus("  Reading linkname.dat");
  ReadLinkName();
  ReadDetector();
  ReadCCTV();

  ShowStatus("  Reading control.dat");
  ReadControl();

  ReadScheduler();
  StartRealTimeReader();
  ReadIncidentList();

  // The two prediction sign lists, then the one of the data directory.
  ReadVMSList(g_VMSArrayPredict, "predict");
  ReadVMSList(g_VMSArrayPredict1, "predict1");
  ReadVMSList(g_VMSArray, m_szDataDir);

  m_bProjectLoaded = true;
  m_LastLoadResult = LoadResult::Loaded;
  ShowStatus("");
  return true;
}

bool CProject::LoadProjectAndWriteBack()
{
  const bool ok = ReadProjectFiles();
  std::vector<std::string> failures;
  // Incidents and then signs are written back only after a full load; their failures are shown
  // after the unread-file report.
  if (ok)
    for (bool (CProject::*write)(std::string*) : {&CProject::WriteIncidents, &CProject::WriteVMS}) {
      std::string failure;
      if (!(this->*write)(&failure) && !failure.empty())
        failures.push_back(std::move(failure));
    }
  TellUnreadScenarioFiles();
  for (const std::string& failure : failures)
    ShowMessage(failure);
  return ok;
}
