/*
 * Carries out the network view's menu commands on the view models and the console's global state.
 * ApplyViewCommand maps each command id to a change of tool mode, selection kind, display flag or
 * view transform, and returns what the caller must repaint or do next (export, origin or
 * destination). The path-mode and origin/destination helpers share the path-mode and OD node
 * globals and work on path lists the caller has locked.
 */
#include "ViewCommands.h"

#include "CDrawObj.h"
#include "Commands.h"
#include "ConsoleState.h"
#include "GlobalArrays.h"
#include "ResultStores.h"

void ZoomViewStep(NetworkViewModel& view, int clientWidthLogical, int clientHeightLogical, double factor)
{
  // The step zooms about the middle of the client area, e.g. (400, 300) for 800 by 600.
  view.m_transform.ZoomStep(static_cast<int>(clientWidthLogical / 2.0),
                            static_cast<int>(clientHeightLogical / 2.0), factor);
  view.PushView();
}

void SameViewForPrediction(const ViewSet& views)
{
  if (!views.estimation)
    return;
  // Only the estimation view's transform is copied, into each prediction view that exists; without
  // an estimation view nothing changes.
  const ViewState s = views.estimation->m_transform.State();
  for (NetworkViewModel* v : {views.prediction0, views.prediction1})
    if (v)
      v->m_transform.SetState(s);
}

void RunPathMode(PathModeKind kind, LockedPathLists& paths, int currentMinute)
{
  const int wasOn = g_nPathModeOn;
  // A UE press flips the mode unless the kind is SO; an SO press flips it unless the kind is UE.
  // Example: on with UE, SO pressed: no flip, the kind becomes SO and, as the mode was on, the OD
  // pair's paths are collected for the current minute.
  const bool toggles = kind == kPathModeUE ? g_nPathModeKind != kPathModeSO : g_nPathModeKind != kPathModeUE;
  if (toggles)
    g_nPathModeOn = g_nPathModeOn ? 0 : 1;
  if (g_nPathModeOn) {
    g_nToolMode = kToolPathMode;
    g_nPathModeKind = kind;
    // Paths are collected only when the mode was already on; switching it on leaves them to the OD
    // picking.
    if (wasOn)
      CollectODPairPaths(paths, g_nODOriginNode, g_nODDestinationNode, currentMinute);
  } else {
    // The kind is left as it was, so the next UE or SO press is compared against it.
    g_nToolMode = kToolPan;
  }
}

namespace {

void ClearNodeODMarks()
{
  for (const auto& n : g_NodeArray) {
    n->m_bOrigin = false;
    n->m_bDestination = false;
    n->m_nSelectMark = 0;
  }
}

}  // namespace

void SpecifyOrigin(LockedPathLists& paths)
{
  // A new origin drops the paths of list 0. Every selected node is marked as origin, but the last
  // one's key becomes the origin.
  paths.List(0).RemoveAll();
  ClearNodeODMarks();
  for (CDrawNode* n : g_SelectedNodes) {
    n->m_bOrigin = true;
    g_nODOriginNode = n->m_nODKey;
  }
  g_SelectedNodes.clear();
}

bool SpecifyDestination(LockedPathLists& paths, int currentMinute)
{
  // -1 means no destination; only selected nodes that are highlighted count, and the last one
  // wins.
  g_nODDestinationNode = -1;
  for (CDrawNode* n : g_SelectedNodes)
    if (n->m_nHighlight != 0) {
      n->m_bDestination = true;
      g_nODDestinationNode = n->m_nODKey;
    }
  const bool valid = g_nODDestinationNode != -1;
  // Without a destination the paths, the selection and all node marks are cleared.
  if (!valid) {
    paths.List(0).RemoveAll();
    g_SelectedNodes.clear();
    ClearNodeODMarks();
  }
  CollectODPairPaths(paths, g_nODOriginNode, g_nODDestinationNode, currentMinute);
  for (const auto& n : g_NodeArray)
    n->m_nSelectMark = 0;
  g_SelectedNodes.clear();
  return valid;
}

ViewCommandStep ApplyViewCommand(int id, const ViewCommandTarget& target)
{
  NetworkViewModel& view = target.view;
  auto setSelectKind = [&](SelectKind kind) {
    // Node and link selection is set on all three views; Show CCTV below sets only the current
    // view.
    for (NetworkViewModel* v : {target.views.estimation, target.views.prediction0, target.views.prediction1})
      if (v)
        v->m_nSelectKind = kind;
  };
  auto toggle = [](bool& flag) {
    flag = !flag;
    return ViewCommandStep::kRepaintView;
  };
  auto pathMode = [](PathModeKind kind) {
    // The path lists stay locked until RunPathMode returns.
    LockedPathLists paths = g_PredictedPaths.Lock();
    RunPathMode(kind, paths, g_CurrentMinute);
    return ViewCommandStep::kRepaintView;
  };
  switch (id) {
  case kCmdZoomIn: g_nToolMode = kToolZoomBox; return ViewCommandStep::kNothing;
  case kCmdZoomInStep:
  case kCmdZoomOut:
    ZoomViewStep(view, target.clientWidthLogical, target.clientHeightLogical,
                 id == kCmdZoomInStep ? kZoomStepFactor : 1.0 / kZoomStepFactor);
    return ViewCommandStep::kRepaintView;
  case kCmdSameViewForPrediction:
    SameViewForPrediction(target.views);
    return ViewCommandStep::kRepaintAllViews;
  case kCmdPreviousView: return view.PopView() ? ViewCommandStep::kRepaintView : ViewCommandStep::kNothing;
  case kCmdResetView: view.ResetView(); return ViewCommandStep::kRepaintView;
  case kCmdPan: g_nToolMode = kToolPan; return ViewCommandStep::kNothing;
  case kCmdSelector: g_nToolMode = kToolSelect; return ViewCommandStep::kNothing;
  case kCmdODDemandSelection:
    view.m_bShowZones = true;
    // The OD demand pick shows the zones and restarts at step 0.
    g_nToolMode = kToolODPick;
    g_nODStep = 0;
    return ViewCommandStep::kRepaintView;
  case kCmdNodeSelection: setSelectKind(kSelectNode); return ViewCommandStep::kNothing;
  case kCmdLinkSelection: setSelectKind(kSelectLink); return ViewCommandStep::kNothing;
  case kCmdShowCCTV:
    view.m_nSelectKind = kSelectCamera;
    g_nToolMode = kToolSelect;
    return ViewCommandStep::kNothing;
  case kCmdShowDetectors: return toggle(view.m_bShowDetectors);
  case kCmdShowCCTVs: return toggle(view.m_bShowCCTV);
  case kCmdODZone: return toggle(view.m_bShowZones);
  case kCmdExportLinkPerformance:
  // Both exports give the same step; the caller tells them apart by id.
  case kCmdExportODDemand: return ViewCommandStep::kExport;
  case kCmdViewUEPaths: return pathMode(kPathModeUE);
  case kCmdViewSOPaths: return pathMode(kPathModeSO);
  // Origin and destination are left to the caller, since SpecifyOrigin and SpecifyDestination need
  // the locked path lists.
  case kCmdSpecifyOrigin: return ViewCommandStep::kSpecifyOrigin;
  case kCmdSpecifyDestination: return ViewCommandStep::kSpecifyDestination;
  default: return ViewCommandStep::kNothing;
  }
}
