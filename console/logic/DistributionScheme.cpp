/*
 * Records which machine, the server or one of eight clients, each program row runs on, stored as
 * integers under one ini section. The row table gives each row's key, label and preset machine for
 * distributed mode. Three separate order tables fix the sequence of reads, writes and sums
 * independently of the row enum. Stored values outside the machine choices are read back as -1,
 * meaning none.
 */
#include "DistributionScheme.h"

#include <climits>
#include <utility>
#include <vector>

#include "FileText.h"
#include "IniFile.h"

const std::array<DistributionRowInfo, kDistributionRows>& DistributionRowTable()
{
  // Entries are indexed by DistributionRow, so their order must match the enum. The third value is
  // the DistributedPreset machine: 0 is "Server" and 1 is "Client 1".
  static const std::array<DistributionRowInfo, kDistributionRows> rows = {{
      {"nowsim", "NOW-SIM", 0},
      {"foresim", "FORE-SIM", 0},
      {"foresim1", "FORE-SIM1", 0},
      {"ode", "OD Estimation", 0},
      {"odp", "OD Prediction", 0},
      {"farvet", "FARVET", 1},
      {"nearvet", "NEARVET", 1},
      {"management", "Management", 1},
      {"tallyhouse", "Tallyhouse", 1},
  }};
  return rows;
}

const std::array<const char*, kMachineChoices>& MachineChoiceTexts()
{
  static const std::array<const char*, kMachineChoices> texts = {"Server",   "Client 1", "Client 2",
                                                                 "Client 3", "Client 4", "Client 5",
                                                                 "Client 6", "Client 7", "Client 8"};
  return texts;
}

const std::array<DistributionRow, kDistributionRows>& DistributionReadOrder()
{
  static const std::array<DistributionRow, kDistributionRows> order = {
      kRowNowsim,     kRowForesim, kRowFarvet, kRowNearvet,  kRowManagement,
      kRowTallyhouse, kRowOde,     kRowOdp,    kRowForesim1,
  };
  return order;
}

const std::array<DistributionRow, kDistributionRows>& DistributionWriteOrder()
{
  static const std::array<DistributionRow, kDistributionRows> order = {
      kRowNowsim, kRowForesim, kRowForesim1,   kRowOde,        kRowOdp,
      kRowFarvet, kRowNearvet, kRowManagement, kRowTallyhouse,
  };
  return order;
}

const std::array<DistributionRow, kDistributionRows>& MachineSumOrder()
{
  static const std::array<DistributionRow, kDistributionRows> order = {
      kRowForesim,    kRowNowsim, kRowNearvet, kRowFarvet,   kRowManagement,
      kRowTallyhouse, kRowOde,    kRowOdp,     kRowForesim1,
  };
  return order;
}

int MachineSelection(int stored)
{
  // For example, 9 or -5 gives -1, while 0 to 8 are kept as they are.
  return stored >= 0 && stored < kMachineChoices ? stored : -1;
}

DistributionChoice ReadDistribution(const std::string& path)
{
  // Every row is overwritten, so a missing key yields -1 rather than the preset's 0. distributed
  // becomes true only when some row names a client.
  DistributionChoice c = SingleMachinePreset();
  for (DistributionRow row : DistributionReadOrder()) {
    const int selection =
        MachineSelection(IniReadInt(kDistributionSection, DistributionRowTable()[row].key, -1, path));
    c.machine[row] = selection;
    // Any client machine opens the dialog in distributed mode (a sum of
    // zero may still hide one, next to an unset row).
    if (selection > 0)
      c.distributed = true;
  }
  return c;
}

DistributionChoice SingleMachinePreset()
{
  DistributionChoice c;
  c.machine.fill(0);
  c.distributed = false;
  return c;
}

DistributionChoice DistributedPreset()
{
  DistributionChoice c;
  for (int row = 0; row < kDistributionRows; ++row)
    c.machine[row] = DistributionRowTable()[row].distributed;
  c.distributed = true;
  return c;
}

bool WriteDistribution(const std::string& path, const DistributionChoice& choice, std::string* reason)
{
  std::vector<std::pair<std::string, std::string>> values;
  // Values go through MachineSelection, so an out-of-range choice is written as "-1".
  for (DistributionRow row : DistributionWriteOrder())
    values.emplace_back(DistributionRowTable()[row].key,
                        std::to_string(MachineSelection(choice.machine[row])));
  return IniWriteStrings(kDistributionSection, values, path, reason);
}

std::string DistributionWriteMessage(const std::string& path, const std::string& reason)
{
  return CannotWriteMessage(path, reason);
}

int ReadMachineSum(const std::string& path)
{
  // Summed wide: nine values near the int limits must not overflow.
  long long sum = 0;
  // Raw stored values are summed, not MachineSelection results, and a missing key counts as -1.
  // For example, all nine rows on the server give 0, and one missing key with the rest on the
  // server gives -1.
  for (DistributionRow row : MachineSumOrder())
    sum += IniReadInt(kDistributionSection, DistributionRowTable()[row].key, -1, path);
  // The wide sum is clamped to the int range rather than wrapping.
  return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}
