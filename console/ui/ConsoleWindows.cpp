/*
 * Carries out the cross-window calls of ConsoleWindows.h by forwarding each to the clock view, the
 * control panel or the main frame through its global pointer. When that pointer is null, the call
 * does nothing.
 */
#include "ConsoleWindows.h"

#include "CClockView.h"
#include "CComponentView.h"
#include "CMainFrame.h"

void RepaintClockView()
{
  if (g_pClockView)
    g_pClockView->update();
}

void SetPanelDisplayModes(DisplayMeasure estimationMode, DisplayMeasure predictionMode)
{
  // Both display modes are set together or not at all, with the estimation mode first.
  if (!g_pComponentView)
    return;
  g_pComponentView->SetEstimationDisplayMode(estimationMode);
  g_pComponentView->SetPredictionDisplayMode(predictionMode);
}

void CheckPanelZones(bool checked)
{
  if (g_pComponentView)
    g_pComponentView->CheckZones(checked);
}

void ResetPanelDisplayOptions(int viewKind)
{
  if (g_pComponentView)
    g_pComponentView->ResetDisplayOptions(viewKind);
}

void ShowSelectedLinkProperties()
{
  if (g_pComponentView)
    g_pComponentView->ShowLinkProperties();
}

void AddPanelMessage(const std::string& text)
{
  if (g_pComponentView)
    g_pComponentView->AddMessage(text);
}

void UpdateFrameCommands()
{
  if (g_pMainFrame)
    g_pMainFrame->UpdateCommandUi();
}

void SetFrameStatusText(int pane, const std::string& text)
{
  if (g_pMainFrame)
    g_pMainFrame->SetStatusText(pane, text);
}

void ShowFrameMessage(const std::string& text, MessageKind kind)
{
  if (g_pMainFrame)
    g_pMainFrame->ShowMessage(text, kind);
}

// The frame's RefreshPreviews repaints the charts through its information sheet and collects the
// OD pair's paths again.
void RefreshChartWindows()
{
  if (g_pMainFrame)
    g_pMainFrame->RefreshPreviews();
}
