/*
 * Turns a Scen_Man table row into a plan of file copies, carries the plan out under the run
 * directory, and copies chosen strategy files from the second prediction instance into the
 * estimation folder. PlanScenario only checks and plans, touching no files; CarryOutScenarioPlan
 * then creates the folder and copies. Plan paths are relative and joined to runDir only when files
 * are touched. SelectStrategy asks the operator first and, when vms.dat is copied, also replaces
 * the estimation's sign list with copies of the second instance's signs.
 */
#include "ScenarioFiles.h"
#include "StringPrintf.h"

#include <fstream>
#include <memory>
#include <system_error>

#include "DialogLists.h"
#include "FileText.h"
#include "GlobalArrays.h"
#include "ScenarioObjects.h"

namespace fs = std::filesystem;

const char kNoInstanceMessage[] = " Please specify the FORESIM name ! ";
const char kTooFewColumnsMessage[] = "The table Scen_Man has fewer than nine columns.";
const char kCopyFailedMessage[] = "Copy failed.";

bool IsPlainFileName(const std::string& name)
{
  // Both separators are refused, so an accepted name is always a single component under its
  // instance folder.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

ScenarioPlanStatus PlanScenario(const std::vector<std::string>& cells, ScenarioPlan& plan,
                                std::string& message)
{
  // The instance column is index 8, so a row needs at least nine cells before any cell is read.
  if (cells.size() < static_cast<std::size_t>(kScenarioCells)) {
    message = kTooFewColumnsMessage;
    return ScenarioPlanStatus::kRefused;
  }
  fs::path instanceDir;
  // Only these two exact instance names are accepted; anything else, an empty cell included, asks
  // the operator to name one.
  if (cells[8] == "FORESIM0")
    instanceDir = "predict";
  else if (cells[8] == "FORESIM1")
    instanceDir = "predict1";
  else {
    message = kNoInstanceMessage;
    return ScenarioPlanStatus::kNoInstance;
  }
  if (!IsPlainFileName(cells[0])) {
    message = StringPrintf("The scenario name \"%s\" cannot be used as a folder name.", cells[0].c_str());
    return ScenarioPlanStatus::kRefused;
  }
  // Column k (1 to 4) copies kinds[k - 1]: column 1 vms.dat, 2 incident.dat, 3 workzone.dat, 4
  // pricing.dat.
  static const char* const kinds[4] = {"vms.dat", "incident.dat", "workzone.dat", "pricing.dat"};
  ScenarioPlan p;
  p.folder = instanceDir / cells[0];
  for (int k = 1; k <= 4; ++k) {
    const std::string& name = cells[static_cast<std::size_t>(k)];
    // An empty or "N/A" cell means that kind is not part of the scenario.
    if (name.empty() || name == "N/A")
      continue;
    if (!IsPlainFileName(name)) {
      message = StringPrintf("The file name \"%s\" cannot be used.", name.c_str());
      return ScenarioPlanStatus::kRefused;
    }
    // Example: instance FORESIM1, scenario "Peak", column 2 "inc_a" gives predict1/incident.dat
    // copied to predict1/Peak/inc_a.dat.
    p.copies.push_back({instanceDir / kinds[k - 1], p.folder / (name + ".dat")});
  }
  // The caller's plan is replaced only on success; a refused row leaves it as it was.
  plan = std::move(p);
  return ScenarioPlanStatus::kReady;
}

bool CarryOutScenarioPlan(const ScenarioPlan& plan, const fs::path& runDir, IMessageSink& sink)
{
  std::error_code ec;
  // An already existing folder is not an error here.
  fs::create_directories(runDir / plan.folder, ec);
  if (ec) {
    sink.ShowMessage(StringPrintf("Cannot create the folder %s: %s", plan.folder.generic_string().c_str(),
                                  ec.message().c_str()));
    return false;
  }
  std::string failures;
  // A failed copy does not stop the others; every reason is gathered into one message.
  for (const FileCopy& c : plan.copies) {
    std::string reason;
    if (!ReplaceFileCopy((runDir / c.from).string(), (runDir / c.to).string(), &reason)) {
      if (!failures.empty())
        failures += "\n";
      failures += StringPrintf("Cannot copy %s to %s: %s", c.from.generic_string().c_str(),
                               c.to.generic_string().c_str(), reason.c_str());
    }
  }
  if (failures.empty())
    return true;
  sink.ShowMessage(failures);
  return false;
}

const std::vector<std::string>& StrategyFileNames()
{
  static const std::vector<std::string> names = {"incident.dat", "control.dat", "vms.dat", "workzone.dat",
                                                 "TrafficFlowModel.dat"};
  return names;
}

std::string StrategyQuestion(const std::vector<std::string>& selected, int instanceItem)
{
  std::string question = "Are you selecting ";
  for (const std::string& name : selected)
    question += name + " ";
  // The trailing space after each name separates the last one from "in"; item 0 reads "in
  // FORESIM1".
  return question + StringPrintf("in FORESIM%d", instanceItem + 1);
}

namespace {

// The estimation's signs become copies of the second prediction instance's.
void TakeOverSecondInstanceSigns()
{
  // The list is emptied first so it ends up holding exactly the second instance's signs.
  g_VMSArray.RemoveAll();
  for (const auto& v : g_VMSArrayPredict1)
    g_VMSArray.Add(std::make_unique<CVMS>(*v));
}

}  // namespace

StrategyResult SelectStrategy(const std::vector<std::string>& selected, int instanceItem,
                              const fs::path& runDir, IOperatorPrompts& prompts)
{
  if (!prompts.AskYesNo(StrategyQuestion(selected, instanceItem)))
    return StrategyResult::kDeclined;
  // The list offers the second prediction instance only.
  const fs::path source = "predict1";
  const fs::path destination = "estimate";
  for (const std::string& name : selected) {
    // A name with a separator is skipped without a message.
    if (!IsPlainFileName(name))
      continue;
    const fs::path from = source / name;
    const fs::path to = destination / ("new_" + name);
    // A missing source stops the whole selection; copies already made stay in place.
    if (!std::ifstream(runDir / from).is_open()) {
      prompts.ShowMessage(StringPrintf("Source file %s cannot be found. Please check your selection.",
                                       from.generic_string().c_str()));
      return StrategyResult::kStopped;
    }
    std::string reason;
    if (!ReplaceFileCopy((runDir / from).string(), (runDir / to).string(), &reason)) {
      prompts.ShowMessage(std::string(kCopyFailedMessage) + "\n" +
                          CannotWriteMessage((runDir / to).string(), reason));
      // A failed copy is reported and the remaining files are still tried.
      continue;
    }
    prompts.ShowInfo(StringPrintf("Copy %s to %s successfully", from.generic_string().c_str(),
                                  to.generic_string().c_str()));
    // The sign list is replaced only after vms.dat itself was copied.
    if (name == "vms.dat")
      TakeOverSecondInstanceSigns();
  }
  return StrategyResult::kDone;
}
