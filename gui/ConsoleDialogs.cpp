/*
 * Registers one callback per Input command on the frame; the frame calls it with a parent widget,
 * and it builds its dialog on the stack, runs it modally and destroys it when exec returns. The
 * incident, VMS and work zone callbacks hold the sender, and the VMS one the frame, by reference,
 * so both must outlive the bindings.
 */
#include "ConsoleDialogs.h"

#include "CDlgIncident.h"
#include "CDlgScenarioMan.h"
#include "CDlgStrategySelction.h"
#include "CDlgVMSInput.h"
#include "CDlgWorkzone.h"
#include "CMainFrame.h"
#include "CommandQueue.h"
#include "Commands.h"
#include "ConsoleWindows.h"
#include "DebugLog.h"
#include "GlobalArrays.h"
#include "LinkPropertiesDlg.h"

namespace {

// A row of a dialog's link list chosen: the link selected in the views and
// shown as a click on it shows it.
void SelectDialogLink(CMainFrame& frame, int link)
{
  // A null entry in the link array means nothing is selected or shown.
  CDrawLine* line = g_LineArray[link];
  if (line && SelectEstimationLink(line))
    frame.ShowLinkInfo();
}

}  // namespace

void BindInputDialogs(CMainFrame& frame, ICommandSender& sender, std::filesystem::path runDir)
{
  frame.SetInputDialog(kCmdInputIncident, [&sender](QWidget* parent) {
    CDlgIncident dlg(sender, parent);
    dlg.exec();
  });
  frame.SetInputDialog(kCmdInputVMS, [&sender, &frame](QWidget* parent) {
    VMSDialogHooks hooks;
    hooks.selectLink = [&frame](int link) { SelectDialogLink(frame, link); };
    hooks.redrawViews = [] { InvalidateNetworkViews(); };
    CDlgVMSInput dlg(sender, hooks, parent);
    dlg.exec();
  });
  frame.SetInputDialog(kCmdInputWorkzone, [&sender](QWidget* parent) {
    CDlgWorkzone dlg(
        sender, [] { InvalidateNetworkViews(); }, parent);
    dlg.exec();
  });
  // runDir is captured by copy because the parameter ends when BindInputDialogs returns.
  frame.SetInputDialog(kCmdNetworkModification, [runDir](QWidget* parent) {
    LinkPropertiesDlg dlg(runDir, parent);
    dlg.exec();
  });
  frame.SetInputDialog(kCmdStrategySelection, [runDir](QWidget* parent) {
    CDlgStrategySelction dlg(runDir, parent);
    dlg.exec();
  });
  frame.SetInputDialog(kCmdScenarioManagement, [runDir](QWidget* parent) {
    CDlgScenarioMan dlg(runDir, parent);
    dlg.exec();
  });
}

void CloseCommandsWithFrame(CMainFrame& frame, CommandQueue& queue)
{
  frame.SetOnClose([&queue] {
    // Logged only when the queue reports unsent commands; level 1 also sends the line to the
    // control panel.
    if (const std::string line = UnsentCommandsLine(queue.Close()); !line.empty())
      DebugLog(line, 1);
  });
}
