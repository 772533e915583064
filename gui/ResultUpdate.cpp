// The handler's entry: the steps of each message in order, the codes it
// reacts to with one step on the window thread, and what every step uses
// to read a record and to write its lines (ResultApply.h).
#include "ResultUpdate.h"
#include "StringPrintf.h"

#include "ResultApply.h"
#include "ResultStores.h"
#include "qelm_msg_codes.h"

namespace result_apply {

// ---- reading a record's values --------------------------------------------

const PlainRecord* Find(const FetchedMessage& msg, int kind)
{
  // Scans the records in fetch order and returns the first of the kind, so a later record of the
  // same kind is never read. The pointer points into msg.records and lives only as long as the
  // message does. Returns null when no record has the kind.
  for (const PlainRecord& r : msg.records)
    if (r.kind == kind)
      return &r;
  return nullptr;
}

int LinkCount()
{
  // The loaded network's line count. The record checks compare link arrays and link numbers
  // against it.
  return g_LineArray.GetSize();
}

// True only when each of the first count arrays holds exactly size values. Fewer than count arrays
// fails, and arrays past count are not looked at. For example, with count 4 and 3 steps of 100
// links, F[0] to F[3] must each hold exactly 300 values.
bool ArraysOfSize(const std::vector<RecordArray<float>>& F, std::size_t count, std::uint64_t size)
{
  if (F.size() < count)
    return false;
  for (std::size_t f = 0; f < count; ++f)
    if (F[f].size() != size)
      return false;
  return true;
}

// ---- the handler's lines -----------------------------------------------------

void Shown(IResultDisplay& d, const std::string& text)
{
  // Shown goes to debug.log and the control panel, while FileLine goes to debug.log only.
  d.DebugLog(text, true);
}

void FileLine(IResultDisplay& d, const std::string& text)
{
  d.DebugLog(text, false);
}

void Skipped(IResultDisplay& d, const std::string& text)
{
  // Every skipped part is one panel line with the same prefix.
  d.DebugLog("Skipped " + text, true);
}

void NotFinite(IResultDisplay& d, const std::string& record, int count)
{
  // A count of zero writes nothing, and one value gets the singular wording.
  if (count == 1)
    Skipped(d, record + ": 1 value that is not finite, taken as no value");
  else if (count > 1)
    Skipped(d, StringPrintf("%s: %d values that are not finite, taken as no value", record.c_str(), count));
}

}  // namespace result_apply

using namespace result_apply;

namespace {

void MarkStarted(int module)
{
  // The running flag is always set, but the start mark is written only when the current minute
  // lies in the per-minute stores. A minute outside them leaves the marks untouched.
  g_ModuleRunning[module] = true;
  const int minute = g_CurrentMinute.load();
  if (IsStoreMinute(minute))
    g_ModuleStartMarks[module][minute] = true;
}

// The codes whose reaction is one step on the window thread.
void ApplyOnWindow(const FetchedMessage& msg, IResultDisplay& d)
{
  switch (msg.code) {
  case MSG_CYCLIC_STARTED: Shown(d, "Cyclic executive started."); break;
  case MSG_CYCLIC_STOPPED:
  case MSG_CYCLIC_HALTED: Shown(d, "Cyclic executive stoped."); break;
  case MSG_CYCLIC_FAILED: Shown(d, "Cyclic executive stoped. System failure."); break;
  case MSG_NOWSIM_STARTED:
    Shown(d, "NOWSIM simulation started.");
    MarkStarted(kModuleNowsim);
    break;
  case MSG_FORESIM_STARTED:
    MarkStarted(kModuleForesim);
    d.RefreshPreviews();
    Shown(d, "FORESIM simulation started.");
    break;
  case MSG_FORESIM1_STARTED:
    MarkStarted(kModuleForesim1);
    d.RefreshPreviews();
    Shown(d, "FORESIM1 simulation started.");
    break;
  case MSG_FARVET_STARTED:
    MarkStarted(kModuleFarvet);
    d.RefreshPreviews();
    Shown(d, "FARVET started.");
    break;
  case MSG_FARVET_ENDED: ApplyFarvet(msg, d); break;
  case MSG_NEARVET_STARTED:
    MarkStarted(kModuleNearvet);
    d.RefreshPreviews();
    Shown(d, "NEARVET started.");
    break;
  default: {
    // ODE, ODEC and ODP: a flag, a mark, a line.
    struct Step
    {
      long code;
      int module;
      bool started;
      const char* text;
    };
    // The started and ended codes of ODE, ODEC and ODP differ only in module, flag and text. A
    // started code also marks the minute, while an ended code only clears the flag.
    static const Step steps[] = {
        {MSG_ODE_STARTED, kModuleODE, true, "ODE started."},
        {MSG_ODE_ENDED, kModuleODE, false, "ODE ended."},
        {MSG_ODEC_STARTED, kModuleODEC, true, "ODEC started."},
        {MSG_ODEC_ENDED, kModuleODEC, false, "ODEC ended."},
        {MSG_ODP_STARTED, kModuleODP, true, "ODP started."},
        {MSG_ODP_ENDED, kModuleODP, false, "ODP ended."},
    };
    for (const Step& s : steps) {
      if (s.code != msg.code)
        continue;
      if (s.started)
        MarkStarted(s.module);
      else
        g_ModuleRunning[s.module] = false;
      d.RefreshPreviews();
      Shown(d, s.text);
    }
    break;
  }
  }
}

ApplyStep OnWindow(std::function<void(IResultDisplay&)> f)
{
  // Only onWindow is set, which keeps the rule that an ApplyStep has exactly one of its two
  // functions.
  ApplyStep s;
  s.onWindow = std::move(f);
  return s;
}

ApplyStep OffWindow(std::function<void()> f)
{
  ApplyStep s;
  s.offWindow = std::move(f);
  return s;
}

}  // namespace

std::string ResultKindName(int kind)
{
  switch (kind) {
  case kKindCCACorrection: return "CCA_CORRECTION";
  case kKindCCBUpdatedSpeed: return "CCB_UPDATED_SPEED";
  case kKindRTLink: return "GUIRTLINKDATA";
  case kKindRTStat: return "GUIRTSTATDATA";
  case kKindPredLink: return "GUIPLINKDATA";
  case kKindPredStat: return "GUIPSTATDATA";
  case kKindPredLink1: return "GUIPLINKDATA_1";
  case kKindPredStat1: return "GUIPSTATDATA_1";
  case kKindSTLink: return "GUISTLINKDATA";
  default: return "kind " + std::to_string(kind);
  }
}

bool IsHandledCode(long code)
{
  // Decides both whether ApplySteps returns any steps and whether ApplyMessage returns 0 or 1.
  switch (code) {
  case MSG_CYCLIC_STARTED:
  case MSG_CYCLIC_STOPPED:
  case MSG_CYCLIC_HALTED:
  case MSG_CYCLIC_FAILED:
  case MSG_NOWSIM_STARTED:
  case MSG_NOWSIM_ENDED:
  case MSG_FORESIM_STARTED:
  case MSG_FORESIM_ENDED:
  case MSG_ODE_STARTED:
  case MSG_ODE_ENDED:
  case MSG_ODEC_STARTED:
  case MSG_ODEC_ENDED:
  case MSG_ODP_STARTED:
  case MSG_ODP_ENDED:
  case MSG_FARVET_STARTED:
  case MSG_FARVET_ENDED:
  case MSG_NEARVET_STARTED:
  case MSG_NEARVET_ENDED:
  case MSG_FORESIM1_STARTED:
  case MSG_FORESIM1_ENDED: return true;
  default: return false;
  }
}

int PredictionInstanceOfCode(long code)
{
  if (code == MSG_FORESIM_ENDED)
    return 0;
  if (code == MSG_FORESIM1_ENDED)
    return 1;
  return -1;
}

std::vector<ApplyStep> ApplySteps(std::shared_ptr<FetchedMessage> msg)
{
  // A null message or an ignored code yields no steps.
  if (!msg || !IsHandledCode(msg->code))
    return {};
  // A dropped message becomes a single window step that logs the reason. No record is read and no
  // running flag changes.
  if (!msg->dropReason.empty())
    return {OnWindow([msg](IResultDisplay& d) { Shown(d, msg->dropReason); })};
  switch (msg->code) {
  case MSG_NOWSIM_ENDED: {
    // The checks are shared between the two steps. The off-window step fills them and writes the
    // link values first, and only then does the window step apply the minute and clocks.
    auto checks = std::make_shared<EstimationChecks>();
    return {OffWindow([msg, checks] {
              *checks = CheckEstimation(*msg);
              WriteEstimationLinks(*checks);
            }),
            OnWindow([msg, checks](IResultDisplay& d) { ApplyEstimation(*checks, d); })};
  }
  case MSG_FORESIM_ENDED:
  case MSG_FORESIM1_ENDED: {
    // The plan is shared by the three steps. Begin and Show run in one window step, so the stage
    // is shown before the off-window write starts, and Finish runs only after the rows hold it.
    auto plan = std::make_shared<PredictionPlan>();
    plan->instance = PredictionInstanceOfCode(msg->code);
    return {OnWindow([msg, plan](IResultDisplay& d) {
              BeginPrediction(msg, *plan, d);
              ShowPrediction(*plan, d);
            }),
            OffWindow([msg, plan] { WritePredictionLinks(*plan); }),
            OnWindow([msg, plan](IResultDisplay& d) { FinishPrediction(*plan, d); })};
  }
  case MSG_NEARVET_ENDED: {
    // If BeginNearvet finds no usable record, plan.record stays null and WriteObservedLinks does
    // nothing.
    auto plan = std::make_shared<ObservedPlan>();
    return {OnWindow([msg, plan](IResultDisplay& d) { BeginNearvet(*msg, *plan, d); }),
            OffWindow([msg, plan] { WriteObservedLinks(*plan); }),
            OnWindow([msg, plan](IResultDisplay& d) { FinishNearvet(*plan, d); })};
  }
  default: return {OnWindow([msg](IResultDisplay& d) { ApplyOnWindow(*msg, d); })};
  }
}

int ApplyMessage(FetchedMessage& msg, IResultDisplay& d)
{
  if (!IsHandledCode(msg.code))
    return 1;
  // The caller keeps the message: a pointer that owns nothing.
  const std::shared_ptr<FetchedMessage> borrowed(std::shared_ptr<FetchedMessage>(), &msg);
  // Steps run in their order, the off-window ones on this same thread too.
  for (ApplyStep& step : ApplySteps(borrowed)) {
    if (step.onWindow)
      step.onWindow(d);
    else
      step.offWindow();
  }
  // Returns 0 even when parts of the message were skipped.
  return 0;
}
